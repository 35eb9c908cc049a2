#pragma once
// TweenManager: drives every tween of one runtime in the frame's tween phase (after routines,
// before LateUpdate). Records are pooled: once the pool is warm, making, running and killing
// tweens allocates nothing (callbacks small enough for std::function's inline storage included).
//
// Make one per runtime, after the runtime and destroyed before it:
//   engine::Runtime runtime;
//   engine::TweenManager tweens(runtime);
// Tween's factories use the manager of the current runtime (TweenManager::Current()).
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween.h"

namespace engine {

struct TweenManagerSettings {
  std::size_t capacity = 256;                       ///< records made up front
  std::size_t pointCapacity = 32;                   ///< path points / shake offsets reserved per record
  std::size_t sequenceCapacity = 16;                ///< timeline items reserved per record
  std::uint64_t seed = RandomSource::kDefaultSeed;  ///< stream the shakes draw from
  Ease defaultEase = Ease::OutQuad;                 ///< ease of a new tween
};

class TweenManager final : public RuntimeSystem {
 public:
  explicit TweenManager(Runtime& runtime, TweenManagerSettings settings = {});
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// The manager of the current runtime (the newest live one when none matches); nullptr if none.
  static TweenManager* Current();
  /// The manager of `runtime`, or nullptr.
  static TweenManager* For(const Runtime& runtime);
  /// True while `m` is a live manager (handles check it before touching theirs).
  static bool IsLive(const TweenManager* m);

  /// Tweens alive now (sequences count once, their children not).
  std::size_t ActiveCount() const;
  /// Records in the pool, used or free.
  std::size_t Capacity() const { return records_.size(); }
  /// Kills every tween whose target is `target`; with `complete` they jump to their end first.
  /// Returns how many were killed.
  int Kill(const Object* target, bool complete = false);
  /// Completes every tween whose target is `target`; returns how many.
  int Complete(const Object* target);
  /// Kills every tween.
  void KillAll(bool complete = false);
  /// True when some live tween targets `target`.
  bool IsTweening(const Object* target) const;

  /// Restarts the shake stream: the same seed shakes the same way.
  void SetSeed(std::uint64_t seed) { random_.Seed(seed); }
  RandomSource& random() { return random_; }
  Ease defaultEase() const { return defaultEase_; }
  void SetDefaultEase(Ease e) { defaultEase_ = e; }

  // RuntimeSystem.
  void Tweens() override;

 private:
  friend class Tween;
  using Record = detail::TweenRecord;

  Tween Create(detail::TweenKind kind, const Object* target, float duration);
  Record* Resolve(const Tween& t);
  const Record* Resolve(const Tween& t) const;
  Record& At(std::uint32_t i) { return records_[i]; }
  bool TargetDead(const Record& r) const;
  bool Startable(const Record& r) const { return r.alive && !r.started && r.parent == detail::kNoRecord; }

  void Step(std::uint32_t index, double dt);
  bool StartRecord(std::uint32_t index);
  /// Moves a record to `total` seconds after its delay; returns true when it reached its end.
  bool Goto(std::uint32_t index, double total);
  bool GotoSequence(std::uint32_t index, double total);
  bool RunTimeline(std::uint32_t index, double local);
  void RewindTimeline(std::uint32_t index);
  void Apply(Record& r, float fraction);
  void Finish(std::uint32_t index);
  void CompleteRecord(std::uint32_t index);
  void KillRecord(std::uint32_t index, bool callbacks);
  void Release(std::uint32_t index);
  void Compact();
  void MakeShake(Record& r);
  void MakePath(Record& r, const Vector3& start);
  static bool Targets(const Record& r, ObjectId id);
  static Transform* TransformOf(const Record& r);
  static void Invoke(const std::function<void()>& cb, const char* what);

  Runtime* runtime_;
  TweenManager* previous_ = nullptr;
  std::deque<Record> records_;  // stable addresses: callbacks may make tweens mid-step
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> active_;  // root tweens in creation order
  std::vector<std::uint32_t> scratch_;
  RandomSource random_;
  Ease defaultEase_ = Ease::OutQuad;
  std::size_t pointCapacity_ = 32;
  std::size_t sequenceCapacity_ = 16;
  std::uint64_t nextSerial_ = 1;
  bool stepping_ = false;
};

}  // namespace engine
