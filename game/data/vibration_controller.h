#pragma once
// VibrationController: the game's vibration, one per run. The settings switch it on and off (saved
// as "ShakeSetting"); two vibrations are at least `delay` seconds of real time apart. There is no
// device behind it here: the local haptics keep what they were asked to play, for tests and tools.
#include <vector>

#include "engine/core/component.h"

namespace TarnFramework::Core {

enum class HapticTypes : int {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
};

/// The local stand-in for the device's haptics: it records every request.
class LocalHaptics {
 public:
  bool initialised = false;
  bool released = false;
  /// Every pattern played, oldest first.
  std::vector<HapticTypes> played;

  void Initialise() {
    initialised = true;
    released = false;
  }
  void Release() { released = true; }
  void Play(HapticTypes type) { played.push_back(type); }
};

class VibrationController : public engine::Component {
 public:
  /// The controller; set at creation, cleared when it goes or with the framework root.
  static VibrationController* instance;

  /// Vibration switched on.
  bool vibrate = true;
  /// Shortest interval between two vibrations, seconds of real time.
  float delay = 0.15f;
  /// Real time since start-up of the last vibration.
  float timestamp = -10.0f;
  /// The haptics the controller plays on.
  LocalHaptics haptics;

  ~VibrationController() override;
  void Awake() override;
  void OnDestroy() override;

  /// Plays `_type` unless vibration is off or the last vibration was less than `delay` ago.
  void Impact(HapticTypes _type = HapticTypes::LightImpact);
};

}  // namespace TarnFramework::Core
