/*
 * Filters vibration requests through one shared controller and passes those that are allowed and
 * far enough apart to the local haptics.
 */
#include "game/data/vibration_controller.h"

#include "engine/core/time.h"
#include "game/framework/framework_singletons.h"

namespace TarnFramework::Core {

VibrationController* VibrationController::instance = nullptr;

VibrationController::~VibrationController() {
  if (instance == this) instance = nullptr;
}

void VibrationController::Awake() {
  FrameworkSingletons::Bind(instance, this);
  vibrate = true;
  haptics.Initialise();
}

void VibrationController::OnDestroy() {
  haptics.Release();
  if (instance == this) instance = nullptr;
}

void VibrationController::Impact(HapticTypes _type) {
  if (!vibrate) return;
  const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
  // A request that comes too soon is dropped, not queued, and leaves timestamp alone: after a play
  // at 1.00 with delay 0.15, 1.10 is ignored and 1.20 plays.
  if (now - timestamp < delay) return;
  timestamp = now;
  haptics.Play(_type);
}

}  // namespace TarnFramework::Core
