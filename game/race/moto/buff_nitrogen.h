#pragma once
// Buff_Nitrogen: nitro. While it runs the player's speed cap is 80 display units higher, the
// throttle is held full without a finger (throttle slot 1), the throttle ramp runs twice as fast,
// the torque regain rises by 5000, every rival's speed cap is cut to 0.89, the camera blur and
// wind lines open, the nitro exhaust shows and the nitro sound plays once; the HUD's nitro timer
// counts the time down above the motorbike. Its end undoes every one of these.
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "game/race/moto/buff_base.h"

namespace engine {
class Component;
}

namespace RaceGame::Moto {

/// The HUD's nitro timer as the nitro buff drives it.
class INitrogenBuffUI {
 public:
  virtual ~INitrogenBuffUI() = default;
  /// Every step: `_left_time` seconds left, `_percent` of the time left (1 at the start), shown at
  /// screen point `_pos` (pixels).
  virtual void UpdateInfo(float _left_time, float _percent, const engine::Vector3& _pos) = 0;
  /// Off screen.
  virtual void Hide() = 0;
};

class Buff_Nitrogen final : public BuffBase {
 public:
  /// Display units added to the speed cap.
  static constexpr float kSpeedAdd = 80.0f;
  /// Torque regain added (the drive model's SpeedUp).
  static constexpr float kSpeedUpAdd = 5000.0f;
  /// Throttle-time multiplier during nitro.
  static constexpr float kAccParams = 2.0f;
  /// Every rival's cap factor during nitro.
  static constexpr float kRivalSpeed = 0.89f;
  /// Value of N2Speed while nitro runs.
  static constexpr int kN2Speed = 100;

  /// The HUD's nitro timer (a component implementing INitrogenBuffUI), from the race manager.
  engine::Ref<engine::Component> n2UI;

  void Begin(MotoUserControl* _control, float _duration) override;
  /// Updates the nitro timer.
  void BuffLogic(float _deltaTime) override;
  /// Undoes the nitro, then leaves the control. Nothing when it is on no control.
  void End() override;

  /// Every rider but the player gets the cap factor `_p` (nothing with fewer than two riders).
  void SetSpeed(float _p);
  /// The race actor attaches / releases the nitro exhaust effect.
  void SetEffect();
  void UnloadEffect();
};

}  // namespace RaceGame::Moto
