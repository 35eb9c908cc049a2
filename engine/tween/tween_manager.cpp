/*
 * Steps tweens frame by frame from a pool of records that handles reach by index and generation.
 * Tweens walks the active list, and Step uses up the delay, has StartRecord capture the start
 * values once, and passes total elapsed time to Goto, which applies a value or runs a sequence's
 * timeline. Killing only marks a record dead; Compact later releases it, so callbacks may kill or
 * create tweens during a walk. User callbacks can end a tween at nearly any point, so alive is
 * tested again after they run. A sequence's children leave the active list and are driven, killed
 * and released through their parent.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

using detail::SequenceItem;
using detail::TweenKind;

namespace {

// Frame times are floats summed in doubles: a pass of one second ends after 60 steps of 1/60 even
// though their sum is a hair off.
constexpr double kEps = 1e-6;

// Registration order matters: Current and For both prefer the manager added last.
std::vector<TweenManager*>& Managers() {
  static std::vector<TweenManager*> managers;
  return managers;
}

// Any negative count means endless and becomes -1; 0 becomes one pass, so a finite tween has at
// least one pass to end on.
int Passes(int loops) {
  return loops < 0 ? -1 : std::max(1, loops);
}

}  // namespace

TweenManager::TweenManager(Runtime& runtime, TweenManagerSettings settings)
    : runtime_(&runtime),
      random_(settings.seed),
      defaultEase_(settings.defaultEase),
      pointCapacity_(settings.pointCapacity),
      sequenceCapacity_(settings.sequenceCapacity) {
  // Storage reserved here survives reuse, because Release clears these containers without giving
  // up their capacity.
  for (std::size_t i = 0; i < settings.capacity; ++i) {
    Record& r = records_.emplace_back();
    r.points.reserve(pointCapacity_);
    r.lengths.reserve(pointCapacity_);
    r.items.reserve(sequenceCapacity_);
  }
  // Hand out low indices first.
  free_.reserve(settings.capacity);
  // Counts down without wrapping below zero: a capacity of 3 pushes 2, 1, 0, and Create takes 0
  // from the back.
  for (std::size_t i = settings.capacity; i-- > 0;) free_.push_back(static_cast<std::uint32_t>(i));
  active_.reserve(settings.capacity);
  scratch_.reserve(settings.capacity);
  runtime.AddSystem(this);
  Managers().push_back(this);
}

TweenManager::~TweenManager() {
  runtime_->RemoveSystem(this);
  auto& m = Managers();
  m.erase(std::remove(m.begin(), m.end(), this), m.end());
}

// Falls back to the newest manager when no runtime is current or the current one has no manager;
// null only when none exist.
TweenManager* TweenManager::Current() {
  auto& m = Managers();
  if (m.empty()) return nullptr;
  if (const Runtime* rt = Runtime::Current())
    if (TweenManager* t = For(*rt)) return t;
  return m.back();
}

TweenManager* TweenManager::For(const Runtime& runtime) {
  auto& m = Managers();
  for (auto it = m.rbegin(); it != m.rend(); ++it)
    if ((*it)->runtime_ == &runtime) return *it;
  return nullptr;
}

// Compares addresses without dereferencing m, so it can be asked about a manager that has already
// been destroyed.
bool TweenManager::IsLive(const TweenManager* m) {
  if (m == nullptr) return false;
  const auto& all = Managers();
  return std::find(all.begin(), all.end(), m) != all.end();
}

// ---- records ---------------------------------------------------------------------------------

Tween TweenManager::Create(TweenKind kind, const Object* target, float duration) {
  std::uint32_t index = 0;
  // Reuses the most recently released record first; once the pool is empty, it grows by one record
  // with the same reserved storage.
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(records_.size());
    Record& fresh = records_.emplace_back();
    fresh.points.reserve(pointCapacity_);
    fresh.lengths.reserve(pointCapacity_);
    fresh.items.reserve(sequenceCapacity_);
  }
  Record& r = records_[index];
  // Resets only the TweenRecordState part. Release has already emptied the containers and
  // callbacks and moved the generation on, and that generation goes into the new handle.
  static_cast<detail::TweenRecordState&>(r) = detail::TweenRecordState{};
  r.kind = kind;
  r.serial = nextSerial_++;
  r.alive = true;
  r.ease = defaultEase_;
  // NaN, infinite, zero and negative durations all become 0, which Goto treats as finished on the
  // first step.
  r.duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
  if (target != nullptr) {
    r.hasTarget = true;
    r.target = target->Id();
  }
  active_.push_back(index);
  return Tween(this, index, r.generation);
}

// The generation check is what makes an old handle read as dead after its record has been reused
// for another tween.
TweenManager::Record* TweenManager::Resolve(const Tween& t) {
  if (t.manager_ != this || t.index_ >= records_.size()) return nullptr;
  Record& r = records_[t.index_];
  return r.alive && r.generation == t.generation_ ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Resolve(const Tween& t) const {
  return const_cast<TweenManager*>(this)->Resolve(t);
}

// Looks objects up by id instead of keeping pointers, so a destroyed target or link is noticed
// without touching its memory. Losing either one is enough.
bool TweenManager::TargetDead(const Record& r) const {
  return (r.hasTarget && Object::Find(r.target) == nullptr) || (r.hasLink && Object::Find(r.link) == nullptr);
}

bool TweenManager::Targets(const Record& r, ObjectId id) {
  return (r.hasTarget && r.target == id) || (r.hasLink && r.link == id);
}

// Null for values and sequences. For the other kinds it is null once the target is gone, so
// StartRecord checks TargetDead before it uses the result.
Transform* TweenManager::TransformOf(const Record& r) {
  switch (r.kind) {
    case TweenKind::Value:
    case TweenKind::Sequence:
      return nullptr;
    default:
      // Every other kind was made with its transform as the target.
      return static_cast<Transform*>(Object::Find(r.target));
  }
}

// Exceptions stop here, so a failing callback is logged and its tween carries on. This differs
// from a throwing getter, which reaches the catch in Step and kills the tween.
void TweenManager::Invoke(const std::function<void()>& cb, const char* what) {
  if (!cb) return;
  try {
    cb();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in tween ") + what + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("Exception in tween ") + what);
  }
}

void TweenManager::KillRecord(std::uint32_t index, bool callbacks) {
  Record& r = At(index);
  if (!r.alive) return;
  // Cleared before OnKill runs, so a Kill made from inside that callback returns at the check
  // above instead of recursing. The record keeps its callbacks until Release, so a callback that
  // kills its own tween is not destroyed while it runs.
  r.alive = false;
  if (r.kind == TweenKind::Sequence)
    for (const SequenceItem& it : r.items)
      if (it.kind == SequenceItem::Kind::Tween) KillRecord(it.child, false);
  if (callbacks) Invoke(r.onKill, "OnKill");
}

void TweenManager::Release(std::uint32_t index) {
  Record& r = At(index);
  // Compact drops children from the active list without releasing them, so this recursion is where
  // their records return to the pool.
  if (r.kind == TweenKind::Sequence)
    for (const SequenceItem& it : r.items)
      if (it.kind == SequenceItem::Kind::Tween) Release(it.child);
  r.alive = false;
  // Invalidates every outstanding handle to this record. On wrap-around 0 is skipped, since that
  // is the generation of a default handle.
  r.generation = r.generation + 1 == 0 ? 1 : r.generation + 1;
  r.points.clear();
  r.lengths.clear();
  r.items.clear();
  r.get = nullptr;
  r.set = nullptr;
  r.onStart = nullptr;
  r.onUpdate = nullptr;
  r.onComplete = nullptr;
  r.onKill = nullptr;
  free_.push_back(index);
}

void TweenManager::Compact() {
  scratch_.clear();
  for (std::uint32_t index : active_) {
    const Record& r = At(index);
    // Must come before the alive test. Release leaves parent set, so a child whose sequence was
    // released earlier in this walk is skipped here and not put on the free list twice.
    if (r.parent != detail::kNoRecord) continue;  // now owned by a sequence
    if (!r.alive) {
      Release(index);
      continue;
    }
    scratch_.push_back(index);
  }
  active_.swap(scratch_);
}

// ---- the frame -------------------------------------------------------------------------------

void TweenManager::Tweens() {
  const TimeState& ts = runtime_->time();
  const double scaled = ts.deltaTime;
  const double unscaled = ts.unscaledDeltaTime;
  stepping_ = true;
  // Tweens made by callbacks during the walk are appended and wait for the next frame.
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read by position, not through an iterator, because a callback that creates a tween appends
    // to active_ and may reallocate it.
    const std::uint32_t index = active_[i];
    const Record& r = At(index);
    if (!r.alive || r.parent != detail::kNoRecord) continue;
    Step(index, r.unscaled ? unscaled : scaled);
  }
  stepping_ = false;
  Compact();
}

// Advances one top-level tween by dt seconds. A sequence's children do not come through here, so
// an exception thrown while playing a child ends up in the catch below and kills the whole
// sequence.
void TweenManager::Step(std::uint32_t index, double dt) {
  Record& r = At(index);
  if (!r.alive || r.paused || r.completed) return;
  try {
    if (TargetDead(r)) {
      KillRecord(index, false);
      return;
    }
    if (r.delayLeft > 0.0f) {
      r.delayLeft -= static_cast<float>(dt);
      if (r.delayLeft > 0.0f) return;
      // delayLeft is now zero or negative, and its size is the overshoot: a delay of 0.1 s with a
      // step of 0.25 s leaves -0.15, so the tween plays 0.15 s in this frame.
      dt = -static_cast<double>(r.delayLeft);  // the rest of the frame plays
      r.delayLeft = 0.0f;
    }
    if (!r.started && !StartRecord(index)) return;
    if (!r.alive) return;
    const bool done = Goto(index, r.elapsed + dt);
    if (done && r.alive) Finish(index);
  } catch (const std::exception& e) {
    Log::Error(std::string("Tween failed and was killed: ") + e.what());
    KillRecord(index, false);
  } catch (...) {
    Log::Error("Tween failed and was killed");
    KillRecord(index, false);
  }
}

// Captures start values and works out the end, then runs OnStart. It returns false if the tween is
// dead afterwards, whether from a lost target or a kill in OnStart. It runs once per record:
// started stays true through sequence rewinds, so later passes reuse the same values.
bool TweenManager::StartRecord(std::uint32_t index) {
  Record& r = At(index);
  if (TargetDead(r)) {
    KillRecord(index, false);
    return false;
  }
  Transform* t = TransformOf(r);
  switch (r.kind) {
    case TweenKind::Move:
      r.from = Vector4(t->position(), 0.0f);
      r.to = r.relative ? r.from + r.end : r.end;
      break;
    case TweenKind::LocalMove:
      r.from = Vector4(t->localPosition(), 0.0f);
      r.to = r.relative ? r.from + r.end : r.end;
      break;
    case TweenKind::Scale:
      r.from = Vector4(t->localScale(), 0.0f);
      r.to = r.relative ? r.from + r.end : r.end;
      break;
    case TweenKind::Rotate:
    case TweenKind::LocalRotate: {
      const bool local = r.kind == TweenKind::LocalRotate;
      // Euler mode keeps plain angles, so whole turns survive: starting at 90 with a relative end
      // of 360 gives 450, which a quaternion would fold back to 90.
      if (r.rotateMode == RotateMode::Euler) {
        r.from = Vector4(local ? t->localEulerAngles() : t->eulerAngles(), 0.0f);
        r.to = r.relative ? r.from + r.end : r.end;
      } else {
        r.qFrom = local ? t->localRotation() : t->rotation();
        const Quaternion end = r.endIsQuaternion ? r.qEnd : EulerDegrees(Vector3(r.end));
        r.qTo = r.relative ? r.qFrom * end : end;
      }
      break;
    }
    case TweenKind::Value:
      // A start value given up front is kept; otherwise the getter is read now, after the delay.
      if (!r.hasFrom && r.get) {
        const Vector4 v = r.get();
        // The getter returns the whole colour with alpha in w, while the end alpha is stored in x,
        // so the start is moved to x to match.
        r.from = r.valueKind == TweenValueKind::Alpha ? Vector4(v.w, 0.0f, 0.0f, 0.0f) : v;
      }
      r.to = r.relative ? r.from + r.end : r.end;
      break;
    case TweenKind::Path:
      MakePath(r, t->position());
      break;
    case TweenKind::LocalPath:
      MakePath(r, t->localPosition());
      break;
    case TweenKind::ShakePosition:
    case TweenKind::ShakeRotation:
      r.from = Vector4(t->localPosition(), 0.0f);
      r.qFrom = t->localRotation();
      MakeShake(r);
      break;
    case TweenKind::Sequence:
      break;
  }
  // Set before OnStart, so completing the tween from that callback does not start it a second
  // time.
  r.started = true;
  Invoke(r.onStart, "OnStart");
  return r.alive;
}

// Places the tween at an absolute time and returns whether its last pass has ended. With a
// duration of 2 and a total of 3.5, pass is 1 and frac is 0.75; Yoyo plays odd passes backwards,
// giving 0.25.
bool TweenManager::Goto(std::uint32_t index, double total) {
  Record& r = At(index);
  r.elapsed = total;
  if (r.kind == TweenKind::Sequence) return GotoSequence(index, total);
  const int passes = Passes(r.loops);
  const double dur = r.duration;
  bool done = false;
  int pass = 0;
  double frac = 1.0;
  // A zero-length pass cannot be divided by, so the tween ends at once, even when set to loop
  // forever.
  if (dur <= kEps) {
    done = true;
    pass = passes > 0 ? passes - 1 : 0;
  } else if (passes > 0 && total >= dur * passes - kEps) {
    done = true;
    pass = passes - 1;
  } else {
    pass = static_cast<int>(std::floor(total / dur));
    frac = std::clamp((total - pass * dur) / dur, 0.0, 1.0);
  }
  r.completedLoops = done ? passes : pass;
  // Also applies to the final pass: two Yoyo passes end with pass 1 and frac 1, which becomes 0,
  // so the tween finishes on its start value.
  if (r.loopType == LoopType::Yoyo && (pass & 1) != 0) frac = 1.0 - frac;
  Apply(r, static_cast<float>(frac));
  if (r.alive) Invoke(r.onUpdate, "OnUpdate");
  return done;
}

bool TweenManager::GotoSequence(std::uint32_t index, double total) {
  Record& s = At(index);
  const int passes = Passes(s.loops);
  const double dur = s.duration;
  bool done = false;
  int pass = 0;
  double local = dur;
  if (dur <= kEps) {
    done = true;
    pass = passes > 0 ? passes - 1 : 0;
  } else if (passes > 0 && total >= dur * passes - kEps) {
    done = true;
    pass = passes - 1;
  } else {
    pass = static_cast<int>(std::floor(total / dur));
    local = total - pass * dur;
  }
  // Finish every pass the step went through, then start each next one from the children's starts.
  while (s.completedLoops < pass) {
    if (!RunTimeline(index, dur)) return false;
    s.completedLoops += 1;
    RewindTimeline(index);
  }
  // The last pass is run without a rewind after it, so a finished sequence rests on its end
  // values.
  if (!RunTimeline(index, local)) return false;
  if (done) s.completedLoops = passes;
  Invoke(s.onUpdate, "OnUpdate");
  return done;
}

// Brings every item due by local up to that time; done flags keep finished items from running
// again in the same pass. Returns false as soon as the sequence itself is killed, and callers must
// then stop. Children go straight to Goto, so their own paused flag, remaining delay and time
// source are not consulted.
bool TweenManager::RunTimeline(std::uint32_t index, double local) {
  Record& s = At(index);
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    SequenceItem& it = s.items[i];
    if (it.done) continue;
    if (local + kEps < it.start) break;  // sorted by start: nothing later has begun either
    if (it.kind == SequenceItem::Kind::Callback) {
      it.done = true;
      Invoke(it.callback, "sequence callback");
      if (!s.alive) return false;
      continue;
    }
    const std::uint32_t c = it.child;
    Record& child = At(c);
    if (!child.alive) {
      it.done = true;
      continue;
    }
    if (TargetDead(child)) {
      KillRecord(c, false);
      it.done = true;
      continue;
    }
    if (!child.started) {
      if (!StartRecord(c)) {
        it.done = true;
        continue;
      }
      if (!s.alive) return false;
    }
    const double t = local - it.start;
    const bool reached = t >= it.length - kEps;
    // An overshooting step is cut to the item's length: a child at 1.0 lasting 0.5 with local 1.7
    // goes to 0.5, not 0.7, so it lands on its end.
    const bool childDone = Goto(c, reached ? it.length : std::max(0.0, t));
    if (!s.alive) return false;
    if (reached || childDone) {
      it.done = true;
      child.completed = true;
      Invoke(child.onComplete, "OnComplete");
      if (!s.alive) return false;
    }
  }
  return true;
}

void TweenManager::RewindTimeline(std::uint32_t index) {
  Record& s = At(index);
  // Latest first, so where two children touch the same value the earliest start wins.
  for (std::size_t i = s.items.size(); i-- > 0;) {
    SequenceItem& it = s.items[i];
    it.done = false;
    if (it.kind != SequenceItem::Kind::Tween) continue;
    Record& child = At(it.child);
    // A child that never started has no captured start values to go back to.
    if (!child.alive || !child.started) continue;
    child.completed = false;
    child.elapsed = 0.0;
    child.completedLoops = 0;
    if (child.kind == TweenKind::Sequence)
      RewindTimeline(it.child);
    else if (!TargetDead(child))
      Apply(child, 0.0f);
  }
}

void TweenManager::Finish(std::uint32_t index) {
  Record& r = At(index);
  // Set before the callback so that the tween reads as complete inside OnComplete. With auto-kill
  // off the record stays alive and Step skips it from then on.
  r.completed = true;
  Invoke(r.onComplete, "OnComplete");
  if (r.alive && r.autoKill) KillRecord(index, true);
}

void TweenManager::CompleteRecord(std::uint32_t index) {
  Record& r = At(index);
  if (!r.alive || r.completed) return;
  try {
    if (TargetDead(r)) {
      KillRecord(index, false);
      return;
    }
    // Any remaining delay is dropped, but the tween must still start, because its end may depend
    // on the start value.
    r.delayLeft = 0.0f;
    if (!r.started && !StartRecord(index)) return;
    if (!r.alive) return;
    // With 2 passes completed, loops becomes 3 and the end is three durations. The tween is finite
    // from here on.
    if (r.loops < 0) r.loops = r.completedLoops + 1;  // endless: end the pass in progress
    const double end = static_cast<double>(r.duration) * Passes(r.loops);
    Goto(index, end);
    if (r.alive) Finish(index);
  } catch (const std::exception& e) {
    Log::Error(std::string("Tween failed and was killed: ") + e.what());
    KillRecord(index, false);
  }
}

// ---- queries ---------------------------------------------------------------------------------

std::size_t TweenManager::ActiveCount() const {
  std::size_t n = 0;
  for (std::uint32_t index : active_) {
    const Record& r = records_[index];
    // A tween whose target has gone stays alive until it is next stepped, so it is left out here.
    // Paused tweens and completed ones that are kept do count.
    if (r.alive && r.parent == detail::kNoRecord && !TargetDead(r)) ++n;
  }
  return n;
}

int TweenManager::Kill(const Object* target, bool complete) {
  if (target == nullptr) return 0;
  const ObjectId id = target->Id();
  int n = 0;
  // Only the tweens alive now: completing may run callbacks that make new ones, which stay.
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t index = active_[i];
    Record& r = At(index);
    if (!r.alive || r.parent != detail::kNoRecord || !Targets(r, id)) continue;
    if (complete) CompleteRecord(index);
    // Does nothing if completing already auto-killed the tween, so OnKill runs once; it is needed
    // for tweens with auto-kill off.
    KillRecord(index, true);
    ++n;
  }
  return n;
}

int TweenManager::Complete(const Object* target) {
  if (target == nullptr) return 0;
  const ObjectId id = target->Id();
  int n = 0;
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t index = active_[i];
    Record& r = At(index);
    // Kept tweens that have already completed are neither completed again nor counted.
    if (!r.alive || r.completed || r.parent != detail::kNoRecord || !Targets(r, id)) continue;
    CompleteRecord(index);
    ++n;
  }
  return n;
}

void TweenManager::KillAll(bool complete) {
  // As in Kill, the count is fixed first, so tweens created by callbacks during the loop survive.
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t index = active_[i];
    Record& r = At(index);
    if (!r.alive || r.parent != detail::kNoRecord) continue;
    if (complete) CompleteRecord(index);
    KillRecord(index, true);
  }
}

bool TweenManager::IsTweening(const Object* target) const {
  if (target == nullptr) return false;
  const ObjectId id = target->Id();
  for (std::uint32_t index : active_) {
    const Record& r = records_[index];
    // Checks top-level tweens only: a child inside a sequence that animates this target does not
    // make the answer true.
    if (r.alive && r.parent == detail::kNoRecord && Targets(r, id)) return true;
  }
  return false;
}

}  // namespace engine
