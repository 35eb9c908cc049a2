#pragma once
// SequenceAction: a chain of delayed calls run by the scheduler, in real time (a time scale of 0
// does not stop it). Each step waits its own delay from the moment the previous step ran (the first
// from Execute); at most one step runs per frame.
//
//   SequenceAction::Create()->Delay(1.0f, ShowHint).Do(PlayChime).Execute();
#include <functional>
#include <memory>
#include <vector>

#include "game/framework/task_logic.h"

namespace TarnFramework::Core {

class SequenceAction final : public IAction, public std::enable_shared_from_this<SequenceAction> {
 public:
  /// A new chain, already registered with TaskLogic::Instance; the scheduler keeps it alive until
  /// it has run its last step or Destory is called. The returned pointer may be dropped.
  static std::shared_ptr<SequenceAction> Create();

  /// Steps and their delays (seconds), in order.
  std::vector<std::function<void()>> _list;
  std::vector<float> _listTime;
  /// The step waiting to run; -1 before Execute.
  int index = -1;
  /// Real time (seconds since start-up) at which the current step's wait began.
  double timestamp = 0.0;
  /// The current step's delay in seconds.
  float currentDelay = 0.0f;

  /// A step with no delay (it runs on the frame after the previous one at the earliest).
  SequenceAction& Do(std::function<void()> callback);
  /// Appends a step that runs `_delay` seconds of real time after the previous one.
  SequenceAction& Delay(float _delay, std::function<void()> callback);
  /// Starts the chain; a chain with no steps unregisters at once.
  void Execute();

  /// Called by the scheduler every frame.
  void Update() override;
  /// Registers with the scheduler (Create does it).
  void Init() override;
  /// Clears the steps and unregisters.
  void Destory() override;

 private:
  void Next();
};

}  // namespace TarnFramework::Core
