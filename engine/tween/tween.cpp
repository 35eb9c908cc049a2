/*
 * Builds tweens and sequences and lets game code configure, control and query them through
 * handles. A factory asks the current TweenManager for a record and fills in its end values and
 * callbacks; nothing here advances a tween. Handle methods first resolve the handle to its record,
 * so on a dead handle setters and controls do nothing and queries return false or zero. A sequence
 * keeps its children and callbacks as items sorted by start time, and can be built only until it
 * starts. Building calls and setters return the handle, so they can be chained.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_manager.h"

namespace engine {

using detail::SequenceItem;
using detail::TweenKind;
using detail::TweenRecord;

namespace {

// Looks the manager up on each call instead of caching it. Callers must handle null, which the
// factories turn into an empty handle.
TweenManager* ManagerFor(const char* what) {
  TweenManager* m = TweenManager::Current();
  if (m == nullptr) Log::Error(std::string("Tween.") + what + ": no TweenManager for the current runtime");
  return m;
}

// The manager a factory uses, or null (logged) when the target or the manager is missing.
TweenManager* Begin(const Object* target, const char* what) {
  if (target == nullptr) {
    Log::Error(std::string("Tween.") + what + ": no target");
    return nullptr;
  }
  return ManagerFor(what);
}

// Negative, infinite and NaN times all become 0, which keeps bad input out of the sums that lay
// out a timeline.
float Seconds(float s) {
  return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

}  // namespace

// ---- factories -------------------------------------------------------------------------------

Tween Tween::Move(Transform* t, const Vector3& to, float duration) {
  TweenManager* m = Begin(t, "Move");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::Move, t, duration);
  // The handle has just come from Create, so the record is used without a null test. Only the end
  // is stored here; the fourth component is unused padding for a position.
  Live(m, h)->end = Vector4(to, 0.0f);
  return h;
}

Tween Tween::LocalMove(Transform* t, const Vector3& to, float duration) {
  TweenManager* m = Begin(t, "LocalMove");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::LocalMove, t, duration);
  Live(m, h)->end = Vector4(to, 0.0f);
  return h;
}

Tween Tween::Rotate(Transform* t, const Vector3& toDegrees, float duration, RotateMode mode) {
  TweenManager* m = Begin(t, "Rotate");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::Rotate, t, duration);
  TweenRecord& r = *Live(m, h);
  // The angles stay in degrees next to the mode instead of becoming a quaternion, which could not
  // tell a turn of 370 degrees from one of 10.
  r.end = Vector4(toDegrees, 0.0f);
  r.rotateMode = mode;
  return h;
}

Tween Tween::Rotate(Transform* t, const Quaternion& to, float duration) {
  TweenManager* m = Begin(t, "Rotate");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::Rotate, t, duration);
  TweenRecord& r = *Live(m, h);
  // Normalized because only a unit quaternion is a pure rotation. The flag records that the end is
  // in qEnd, not in the Euler angles of end.
  r.qEnd = glm::normalize(to);
  r.endIsQuaternion = true;
  return h;
}

Tween Tween::LocalRotate(Transform* t, const Vector3& toDegrees, float duration, RotateMode mode) {
  TweenManager* m = Begin(t, "LocalRotate");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::LocalRotate, t, duration);
  TweenRecord& r = *Live(m, h);
  r.end = Vector4(toDegrees, 0.0f);
  r.rotateMode = mode;
  return h;
}

Tween Tween::LocalRotate(Transform* t, const Quaternion& to, float duration) {
  TweenManager* m = Begin(t, "LocalRotate");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::LocalRotate, t, duration);
  TweenRecord& r = *Live(m, h);
  r.qEnd = glm::normalize(to);
  r.endIsQuaternion = true;
  return h;
}

Tween Tween::Scale(Transform* t, const Vector3& to, float duration) {
  TweenManager* m = Begin(t, "Scale");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::Scale, t, duration);
  Live(m, h)->end = Vector4(to, 0.0f);
  return h;
}

Tween Tween::Path(Transform* t, std::span<const Vector3> points, float duration) {
  TweenManager* m = Begin(t, "Path");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::Path, t, duration);
  // Copies the waypoints, so the caller's array need not outlive this call. The start position is
  // not among them yet.
  Live(m, h)->points.assign(points.begin(), points.end());
  return h;
}

Tween Tween::LocalPath(Transform* t, std::span<const Vector3> points, float duration) {
  TweenManager* m = Begin(t, "LocalPath");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::LocalPath, t, duration);
  Live(m, h)->points.assign(points.begin(), points.end());
  return h;
}

Tween Tween::ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato,
                           float randomness, bool snapping, bool fadeOut) {
  TweenManager* m = Begin(t, "ShakePosition");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::ShakePosition, t, duration);
  TweenRecord& r = *Live(m, h);
  r.strength = strength;
  r.vibrato = vibrato;
  r.randomness = randomness;
  r.snapping = snapping;
  r.fadeOut = fadeOut;
  // Replaces the record's OutQuad default, so the shake's progress is not eased unless SetEase is
  // called afterwards.
  r.ease = Ease::Linear;
  return h;
}

Tween Tween::ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato,
                           float randomness, bool fadeOut) {
  TweenManager* m = Begin(t, "ShakeRotation");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::ShakeRotation, t, duration);
  TweenRecord& r = *Live(m, h);
  r.strength = strength;
  r.vibrato = vibrato;
  r.randomness = randomness;
  r.fadeOut = fadeOut;
  r.ease = Ease::Linear;
  return h;
}

Tween Tween::FieldOfView(Camera* camera, float to, float duration) {
  if (camera == nullptr) {
    Log::Error("Tween.FieldOfView: no target");
    return {};
  }
  // The float travels in x of a Vector4. The zero start is only a placeholder, as hasFrom is
  // false. The callbacks hold a raw camera pointer, so the camera is also passed as the target,
  // the object whose death the tween is checked against.
  return MakeValue(
      TweenValueKind::Float, camera, Vector4(0.0f), false, Vector4(to, 0.0f, 0.0f, 0.0f), duration,
      [camera] { return Vector4(camera->fieldOfView(), 0.0f, 0.0f, 0.0f); },
      [camera](const Vector4& v) { camera->SetFieldOfView(v.x); });
}

Tween Tween::ColorTo(Renderer* renderer, const engine::Color& to, float duration) {
  if (renderer == nullptr) {
    Log::Error("Tween.ColorTo: no target");
    return {};
  }
  // Supplies the accessors for the general ColorTo. Both go through material() on each call
  // instead of keeping a reference to the color.
  return ColorTo(
      renderer, [renderer] { return renderer->material().color; },
      [renderer](const engine::Color& c) { renderer->material().color = c; }, to, duration);
}

Tween Tween::Fade(Renderer* renderer, float alpha, float duration) {
  if (renderer == nullptr) {
    Log::Error("Tween.Fade: no target");
    return {};
  }
  return Fade(
      renderer, [renderer] { return renderer->material().color; },
      [renderer](const engine::Color& c) { renderer->material().color = c; }, alpha, duration);
}

// Common end point for value tweens: the value is carried in a Vector4 whatever its type, and kind
// records how to read it. The from argument counts only when hasFrom is true.
Tween Tween::MakeValue(TweenValueKind kind, Object* target, const Vector4& from, bool hasFrom,
                       const Vector4& to, float duration, std::function<Vector4()> get,
                       std::function<void(const Vector4&)> set) {
  TweenManager* m = ManagerFor("Value");
  if (m == nullptr) return {};
  Tween h = m->Create(TweenKind::Value, target, duration);
  TweenRecord& r = *Live(m, h);
  r.valueKind = kind;
  r.from = from;
  r.hasFrom = hasFrom;
  r.end = to;
  r.get = std::move(get);
  r.set = std::move(set);
  return h;
}

Tween Tween::Sequence() {
  TweenManager* m = ManagerFor("Sequence");
  if (m == nullptr) return {};
  // A sequence has no target of its own and starts with length 0; adding items and intervals makes
  // it longer.
  Tween h = m->Create(TweenKind::Sequence, nullptr, 0.0f);
  Live(m, h)->ease = Ease::Linear;
  return h;
}

// ---- sequences -------------------------------------------------------------------------------

namespace {

// The sequence a building call applies to, or null (logged) when it cannot be changed.
TweenRecord* Building(TweenManager* m, TweenRecord* s, const char* what) {
  // A dead handle is ignored without a message, while a wrong kind or a late call is logged.
  // Changes stop at the start, so a timeline never shifts while it is playing.
  if (m == nullptr || s == nullptr) return nullptr;
  if (s->kind != TweenKind::Sequence) {
    Log::Error(std::string("Tween.") + what + ": not a sequence");
    return nullptr;
  }
  if (s->started) {
    Log::Error(std::string("Tween.") + what + ": the sequence has already started");
    return nullptr;
  }
  return s;
}

// upper_bound places the new item after those with the same start, so items due at the same moment
// keep the order in which they were added.
void InsertSorted(std::vector<SequenceItem>& items, SequenceItem item) {
  auto at = std::upper_bound(items.begin(), items.end(), item.start,
                             [](float start, const SequenceItem& it) { return start < it.start; });
  items.insert(at, std::move(item));
}

}  // namespace

Tween Tween::Append(Tween t) {
  if (!TweenManager::IsLive(manager_)) return *this;
  TweenRecord* s = Building(manager_, Live(manager_, *this), "Append");
  if (s == nullptr) return *this;
  // The current length is where the timeline ends, trailing intervals included, so the tween
  // begins after everything added so far.
  return Insert(s->duration, t);
}

Tween Tween::Join(Tween t) {
  if (!TweenManager::IsLive(manager_)) return *this;
  TweenRecord* s = Building(manager_, Live(manager_, *this), "Join");
  if (s == nullptr) return *this;
  // Lines up with the tween added last, whether by Append, Join or Insert. Callbacks and intervals
  // at the end do not move this point.
  const float at = s->lastAppendStart;
  return Insert(at, t);
}

Tween Tween::Insert(float atSeconds, Tween t) {
  if (!TweenManager::IsLive(manager_)) return *this;
  TweenRecord* s = Building(manager_, Live(manager_, *this), "Insert");
  if (s == nullptr) return *this;
  TweenRecord* c = Live(manager_, t);
  // A child may have one parent only and must not have begun, because from here on the sequence
  // decides when it runs.
  if (c == nullptr || c == s || c->started || c->parent != detail::kNoRecord) {
    Log::Error(
        "Tween.Append: the tween is dead, already started, already in a sequence or the sequence itself");
    return *this;
  }
  // An endless child would have no finite length to place on the timeline.
  if (c->loops < 0) {
    Log::Warning("Tween.Append: a tween looping forever plays one pass inside a sequence");
    c->loops = 1;
  }
  SequenceItem item;
  item.kind = SequenceItem::Kind::Tween;
  // The child's delay becomes part of its start and is then cleared so it is not waited out twice.
  // Inserted at 1 s, a tween with delay 0.5, duration 2 and 3 loops starts at 1.5, has length 6
  // and stretches the sequence to at least 7.5. The length is measured once, here, so finish
  // building a nested sequence before inserting it.
  item.start = Seconds(atSeconds) + c->delayLeft;
  item.length = c->duration * static_cast<float>(std::max(1, c->loops));
  item.child = t.index_;
  c->delayLeft = 0.0f;
  c->parent = index_;
  s->lastAppendStart = item.start;
  s->duration = std::max(s->duration, item.start + item.length);
  InsertSorted(s->items, std::move(item));
  return *this;
}

Tween Tween::AppendInterval(float seconds) {
  if (!TweenManager::IsLive(manager_)) return *this;
  TweenRecord* s = Building(manager_, Live(manager_, *this), "AppendInterval");
  // Adds no item, only length: the next Append starts later, and an interval at the very end still
  // counts as part of the pass.
  if (s != nullptr) s->duration += Seconds(seconds);
  return *this;
}

Tween Tween::PrependInterval(float seconds) {
  if (!TweenManager::IsLive(manager_)) return *this;
  TweenRecord* s = Building(manager_, Live(manager_, *this), "PrependInterval");
  if (s == nullptr) return *this;
  const float d = Seconds(seconds);
  // Each start moves by the same amount, so the items stay sorted. The join point moves too, or a
  // later Join would miss the tween it should run beside.
  for (SequenceItem& it : s->items) it.start += d;
  s->duration += d;
  s->lastAppendStart += d;
  return *this;
}

Tween Tween::AppendCallback(std::function<void()> cb) {
  if (!TweenManager::IsLive(manager_)) return *this;
  TweenRecord* s = Building(manager_, Live(manager_, *this), "AppendCallback");
  if (s == nullptr) return *this;
  return InsertCallback(s->duration, std::move(cb));
}

Tween Tween::InsertCallback(float atSeconds, std::function<void()> cb) {
  if (!TweenManager::IsLive(manager_)) return *this;
  TweenRecord* s = Building(manager_, Live(manager_, *this), "InsertCallback");
  if (s == nullptr) return *this;
  SequenceItem item;
  item.kind = SequenceItem::Kind::Callback;
  item.start = Seconds(atSeconds);
  item.callback = std::move(cb);
  // A callback has no length but can still extend the timeline: placed at 5 s in a 3 s sequence,
  // it makes the next Append start at 5 s.
  s->duration = std::max(s->duration, item.start);
  InsertSorted(s->items, std::move(item));
  return *this;
}

// ---- settings --------------------------------------------------------------------------------

TweenRecord* Tween::Live(TweenManager* m, const Tween& t) {
  // The manager is checked before it is dereferenced, since a handle may be kept longer than its
  // manager. Null means there is no record to act on, and callers have to test for it.
  return TweenManager::IsLive(m) ? m->Resolve(t) : nullptr;
}

Tween Tween::SetEase(Ease ease) {
  if (TweenRecord* r = Live(manager_, *this)) {
    r->ease = ease;
    // Named eases and curves exclude each other, and the later SetEase call wins. The old curve
    // stays in the record but is switched off.
    r->useCurve = false;
  }
  return *this;
}

Tween Tween::SetEase(const AnimationCurve& curve) {
  if (TweenRecord* r = Live(manager_, *this)) {
    r->curve = curve;
    r->useCurve = true;
  }
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  if (TweenRecord* r = Live(manager_, *this)) {
    // Insert has already turned a child's delay into its start time, so setting one afterwards
    // would not move it on the timeline.
    if (r->started || r->parent != detail::kNoRecord)
      Log::Warning("Tween.SetDelay: too late, the tween has started or is in a sequence");
    else
      r->delayLeft = Seconds(seconds);
  }
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
  if (TweenRecord* r = Live(manager_, *this)) {
    // The sequence measured this tween's length from its loop count when it was inserted, so the
    // count may not change any more.
    if (r->parent != detail::kNoRecord) {
      Log::Warning("Tween.SetLoops: the tween is in a sequence already");
      return *this;
    }
    // Any negative count is stored as -1, meaning forever, and 0 becomes 1: -5 gives -1, 0 gives 1
    // and 3 stays 3.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
    if (r->kind == TweenKind::Sequence && type != LoopType::Restart) {
      Log::Warning("Tween.SetLoops: sequences loop by restarting");
      r->loopType = LoopType::Restart;
    }
  }
  return *this;
}

Tween Tween::SetUpdate(TweenTime time) {
  if (TweenRecord* r = Live(manager_, *this)) r->unscaled = time == TweenTime::Unscaled;
  return *this;
}

Tween Tween::SetTarget(Object* target) {
  if (TweenRecord* r = Live(manager_, *this)) {
    // Keeps the object's id, not a pointer. The separate flag tells "no link" apart from a link
    // whose object is gone; passing nullptr removes the link.
    r->hasLink = target != nullptr;
    r->link = target != nullptr ? target->Id() : ObjectId{};
  }
  return *this;
}

Tween Tween::SetRelative(bool relative) {
  if (TweenRecord* r = Live(manager_, *this)) {
    // Whether the end is an offset from the start has to be settled before the tween starts. A
    // child waiting in a sequence can still be changed.
    if (r->started)
      Log::Warning("Tween.SetRelative: too late, the tween has started");
    else
      r->relative = relative;
  }
  return *this;
}

Tween Tween::SetAutoKill(bool autoKill) {
  if (TweenRecord* r = Live(manager_, *this)) r->autoKill = autoKill;
  return *this;
}

Tween Tween::OnStart(std::function<void()> cb) {
  // There is one slot per event, so a second call replaces the earlier callback instead of adding
  // to it. The same goes for the three setters below.
  if (TweenRecord* r = Live(manager_, *this)) r->onStart = std::move(cb);
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> cb) {
  if (TweenRecord* r = Live(manager_, *this)) r->onUpdate = std::move(cb);
  return *this;
}

Tween Tween::OnComplete(std::function<void()> cb) {
  if (TweenRecord* r = Live(manager_, *this)) r->onComplete = std::move(cb);
  return *this;
}

Tween Tween::OnKill(std::function<void()> cb) {
  if (TweenRecord* r = Live(manager_, *this)) r->onKill = std::move(cb);
  return *this;
}

// ---- control ---------------------------------------------------------------------------------

// A root tween that game code may control, or null (a child is driven by its sequence).
TweenRecord* Tween::Controllable(TweenManager* m, const Tween& t, const char* what) {
  // Gives null without a message for a dead handle, and with a warning for a child, whose timing
  // would otherwise drift from its sequence.
  TweenRecord* r = Live(m, t);
  if (r != nullptr && r->parent != detail::kNoRecord) {
    Log::Warning(std::string("Tween.") + what + ": the tween belongs to a sequence; control the sequence");
    return nullptr;
  }
  return r;
}

void Tween::Kill(bool complete) {
  if (Controllable(manager_, *this, "Kill") == nullptr) return;
  if (complete) manager_->CompleteRecord(index_);
  manager_->KillRecord(index_, true);
}

void Tween::Complete() {
  // The manager is given a bare index, which says nothing about generations, so the handle has to
  // be resolved first or a stale one could reach a reused record.
  if (Controllable(manager_, *this, "Complete") == nullptr) return;
  manager_->CompleteRecord(index_);
}

void Tween::Pause() {
  if (TweenRecord* r = Controllable(manager_, *this, "Pause")) r->paused = true;
}

void Tween::Play() {
  // Clears only the pause flag. A completed tween stays completed, and IsPlaying goes on returning
  // false for it.
  if (TweenRecord* r = Controllable(manager_, *this, "Play")) r->paused = false;
}

// ---- state -----------------------------------------------------------------------------------

bool Tween::IsActive() const {
  const TweenRecord* r = Live(manager_, *this);
  // Paused and completed tweens still count as active while their record lives. A dead target ends
  // that at once, even if the record has not been released yet.
  return r != nullptr && !manager_->TargetDead(*r);
}

bool Tween::IsPlaying() const {
  const TweenRecord* r = Live(manager_, *this);
  // A tween still waiting out its delay counts as playing. For a child, only its own flags are
  // read, not those of its sequence.
  return r != nullptr && !manager_->TargetDead(*r) && !r->paused && !r->completed;
}

bool Tween::IsComplete() const {
  const TweenRecord* r = Live(manager_, *this);
  // Needs the record, so a finished tween reads as not complete once it has been released.
  return r != nullptr && r->completed;
}

float Tween::Elapsed() const {
  const TweenRecord* r = Live(manager_, *this);
  // Covers all loops without the delay, while Duration gives one pass: halfway through the second
  // loop of a 2 s tween this is 3 and Duration is 2.
  return r != nullptr ? static_cast<float>(r->elapsed) : 0.0f;
}

float Tween::Duration() const {
  const TweenRecord* r = Live(manager_, *this);
  return r != nullptr ? r->duration : 0.0f;
}

int Tween::CompletedLoops() const {
  const TweenRecord* r = Live(manager_, *this);
  return r != nullptr ? r->completedLoops : 0;
}

}  // namespace engine
