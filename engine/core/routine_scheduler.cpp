#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
RoutineScheduler* g_current = nullptr;
std::uint64_t g_nextToken = 1;
/// Routine entries a scheduler makes up front (a race runs a few dozen routines at once).
constexpr std::uint32_t kReservedEntries = 64;
}  // namespace

namespace detail {
void Suspend(Routine::Handle h, const RoutineWait& wait) {
  RoutineState* s = h.promise().state;
  if (s == nullptr) return;  // a routine resumed by hand outside a scheduler: nothing to record
  s->wait = wait;
  s->current = h;
}
double NowGame() {
  return Time::GameTime();
}
double NowReal() {
  return Time::RealtimeSinceStartup();
}
std::int64_t NowFrame() {
  return Time::FrameCount();
}
}  // namespace detail

CancellationSource::CancellationSource() : id_(g_nextToken++) {}

void CancellationSource::Cancel() {
  cancelled_ = true;
  if (RoutineScheduler* s = RoutineScheduler::Current()) s->Cancel(id_);
}

RoutineScheduler::RoutineScheduler() : previous_(g_current) {
  g_current = this;
  // Entries made up front: a routine started mid-race (a crash's reset delay, an effect's timer)
  // takes a free one instead of allocating. Lowest index first, as appending would give.
  entries_.reserve(kReservedEntries * 4);
  free_.reserve(kReservedEntries * 4);
  for (std::uint32_t i = 0; i < kReservedEntries; ++i) {
    entries_.push_back(new Entry());
    entries_.back()->index = i;
  }
  for (std::uint32_t i = kReservedEntries; i-- > 0;) free_.push_back(i);
  aliveBits_.reserve(kReservedEntries * 4 / 64);
  aliveBits_.resize(kReservedEntries / 64, 0);
}

void RoutineScheduler::SetAlive(const Entry& e, bool alive) {
  const std::size_t word = e.index / 64;
  if (word >= aliveBits_.size()) aliveBits_.resize(word + 1, 0);
  const std::uint64_t bit = std::uint64_t{1} << (e.index % 64);
  if (alive)
    aliveBits_[word] |= bit;
  else
    aliveBits_[word] &= ~bit;
}

template <class Visit>
void RoutineScheduler::EachLive(std::size_t n, Visit visit) {
  for (std::size_t base = 0; base < n; base += 64) {
    // Entries at or before the last one visited are behind the walk, whatever happens to them.
    const std::uint64_t ahead = n - base >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - base)) - 1;
    std::uint64_t behind = 0;
    for (;;) {
      // Read again after every visit: it may have started or ended routines ahead.
      const std::uint64_t bits = aliveBits_[base / 64] & ahead & ~behind;
      if (bits == 0) break;
      const int b = std::countr_zero(bits);
      behind = b == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << b) - 1;
      visit(*entries_[base + static_cast<std::size_t>(b)]);
    }
  }
}

RoutineScheduler::~RoutineScheduler() {
  for (Entry* e : entries_) delete e;  // destroys the coroutine frames of live routines
  if (g_current == this) g_current = previous_;
}

RoutineScheduler* RoutineScheduler::Current() {
  return g_current;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, CancellationToken token) {
  if (!routine.Valid() || routine.Done()) return {};
  if (token.id != 0 &&
      std::find(cancelledTokens_.begin(), cancelledTokens_.end(), token.id) != cancelledTokens_.end())
    return {};
  std::uint32_t index = 0;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(new Entry());
    entries_.back()->index = index;
  }
  Entry& e = *entries_[index];
  e.routine = std::move(routine);
  e.state = RoutineState{};
  e.state.current = e.routine.GetHandle();
  e.routine.GetHandle().promise().state = &e.state;
  e.owner = owner;
  e.token = token.id;
  e.generation += 1;
  e.alive = true;
  SetAlive(e, true);
  e.killRequested = false;
  ++live_;
  const RoutineHandle handle{index, e.generation};
  Resume(e);
  return handle;
}

void RoutineScheduler::Resume(Entry& e) {
  e.running = true;
  try {
    e.state.current.resume();
  } catch (...) {
    // Awaited routines rethrow into their caller; the top frame keeps it in its promise.
  }
  e.running = false;
  Routine::Handle top = e.routine.GetHandle();
  if (top.done()) {
    if (top.promise().error) {
      std::string what = "unknown error";
      try {
        std::rethrow_exception(top.promise().error);
      } catch (const std::exception& ex) {
        what = ex.what();
      } catch (...) {
      }
      std::string who = "routine";
      if (e.owner != nullptr) who = e.owner->gameObject().name() + "/" + e.owner->TypeName();
      Log::Error("Exception in a routine of " + who + ": " + what);
    }
    Finish(e);
  } else if (e.killRequested) {
    Finish(e);
  }
}

void RoutineScheduler::Finish(Entry& e) {
  if (!e.alive) return;
  e.alive = false;
  SetAlive(e, false);
  e.routine = Routine();
  e.owner = nullptr;
  --live_;
  free_.push_back(e.index);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!handle || handle.index >= entries_.size()) return;
  Entry& e = *entries_[handle.index];
  if (!e.alive || e.generation != handle.generation) return;
  if (e.running) {
    e.killRequested = true;  // it is on the stack: end it when it next suspends
    return;
  }
  Finish(e);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle || handle.index >= entries_.size()) return false;
  const Entry& e = *entries_[handle.index];
  return e.alive && e.generation == handle.generation && !e.killRequested;
}

void RoutineScheduler::StopOwner(const Component* owner) {
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.alive && e.owner == owner) Stop({i, e.generation});
  }
}

void RoutineScheduler::Cancel(std::uint64_t tokenId) {
  if (tokenId == 0) return;
  if (std::find(cancelledTokens_.begin(), cancelledTokens_.end(), tokenId) == cancelledTokens_.end())
    cancelledTokens_.push_back(tokenId);
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.alive && e.token == tokenId) Stop({i, e.generation});
  }
}

bool RoutineScheduler::Ready(const Entry& e, double gameTime, double realTime, std::int64_t frame) const {
  const RoutineWait& w = e.state.wait;
  switch (w.kind) {
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::Frames:
      return frame >= w.frame;
    // Frame lengths of 1/60 s do not add up exactly: allow a nanosecond.
    case RoutineWait::Kind::GameTime:
      return frame >= w.frame && gameTime + 1e-9 >= w.until;
    case RoutineWait::Kind::RealTime:
      return frame >= w.frame && realTime + 1e-9 >= w.until;
    case RoutineWait::Kind::EndOfFrame:
      return false;
    case RoutineWait::Kind::Condition:
      return frame >= w.frame && w.predicate(w.predicateContext);
  }
  return false;
}

void RoutineScheduler::ResumeFrame(double gameTime, double realTime, std::int64_t frame) {
  // Routines started during this walk already ran to their first wait; the length is read once.
  EachLive(entries_.size(), [&](Entry& e) {
    if (!e.running && Ready(e, gameTime, realTime, frame)) Resume(e);
  });
}

void RoutineScheduler::ResumeEndOfFrame() {
  EachLive(entries_.size(), [&](Entry& e) {
    if (!e.running && e.state.wait.kind == RoutineWait::Kind::EndOfFrame) Resume(e);
  });
}

}  // namespace engine
