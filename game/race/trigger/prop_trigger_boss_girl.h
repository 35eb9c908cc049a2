#pragma once
// The figure that starts a boss race: Begin sets its animator's "Start" trigger; the countdown
// clip then calls PostMsg for each number it shows (the HUD shows it) and End at its end, which
// posts the final 0, releases the riders through the stored callback and hides the figure 3 s
// later. The figure's animator gets the built-in countdown controller when its scene names none.
#include <functional>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/flow/game_manager.h"
#include "game/race/trigger/prop_trigger.h"

namespace RaceGame::Trigger {

class PropTrigger_BossGirl final : public PropTrigger, public Flow::IRaceBossStarter {
 public:
  /// Milliseconds the figure stays after the start.
  static constexpr double kHideDelayMs = 3000.0;
  static constexpr const char* kStartTrigger = "Start";
  /// Seconds into the countdown clip at which it shows 3, 2, 1 and ends.
  static constexpr float kShow3 = 0.5f, kShow2 = 1.5f, kShow1 = 2.5f, kClipEnd = 3.5f;

  engine::Ref<engine::Animator> girl;  ///< the figure's animator (its own object's when unset)
  std::function<void()> callback;      ///< set by Begin

  void Awake() override;

  /// Starts the countdown and keeps `_callback` for its end. Without an animator the countdown
  /// is skipped and the race starts at once.
  void Begin(std::function<void()> _callback) override;
  /// The countdown clip's first call; nothing to do.
  void BeginCountDown() {}
  /// Posts "CountDown" with ParamsInt = `snd` on Msg_GameUiCmd.
  void PostMsg(int snd);
  /// The end of the countdown: "CountDown" 0, the callback, the figure hidden 3 s later.
  void End();

  /// The countdown controller: "Idle" until the trigger "Start", then the clip "CountDown" with
  /// the calls BeginCountDown, PostMsg 3, 2, 1 and End.
  static std::shared_ptr<const engine::AnimatorController> CountDownController();

  void Fields(engine::Fields& f);

 private:
  engine::Routine EndRoutine();
};

}  // namespace RaceGame::Trigger
