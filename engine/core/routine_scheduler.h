#pragma once
// Runs the routines of one runtime: resumes each when its wait is over, in the order they were
// started, and ends those whose owner went away or whose token was cancelled.
#include <cstdint>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Takes the routine and runs it up to its first wait.
  RoutineHandle Start(Component* owner, Routine routine, CancellationToken token);
  void Stop(RoutineHandle handle);
  /// Ends every routine of the owner (its object was deactivated or destroyed).
  void StopOwner(const Component* owner);
  void Cancel(std::uint64_t tokenId);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t Count() const { return live_; }

  /// The frame phase: resumes routines waiting on time, frames or conditions.
  void ResumeFrame(double gameTime, double realTime, std::int64_t frame);
  /// The end-of-frame phase.
  void ResumeEndOfFrame();

  static RoutineScheduler* Current();

 private:
  struct Entry {
    Routine routine;
    RoutineState state;
    Component* owner = nullptr;
    std::uint64_t token = 0;
    std::uint32_t generation = 0;
    std::uint32_t index = 0;  // place in entries_
    bool alive = false;
    bool running = false;
    bool killRequested = false;
  };
  void Resume(Entry& e);
  void Finish(Entry& e);
  bool Ready(const Entry& e, double gameTime, double realTime, std::int64_t frame) const;
  /// Calls visit(entry) for each live entry of the first `n`, in index order, as a loop over them
  /// all would: routines started or ended by a visit are seen if their place is still ahead.
  template <class Visit>
  void EachLive(std::size_t n, Visit visit);
  void SetAlive(const Entry& e, bool alive);

  std::vector<Entry*> entries_;  // stable addresses: promises point at their entry's state
  std::vector<std::uint32_t> free_;
  // Bit i set while entries_[i] is alive: the frame's walks pass over runs of free entries (most of
  // them, once a race's start-up routines are done) a word at a time.
  std::vector<std::uint64_t> aliveBits_;
  std::vector<std::uint64_t> cancelledTokens_;
  std::size_t live_ = 0;
  RoutineScheduler* previous_ = nullptr;
};

}  // namespace engine
