#pragma once
// The finish fireworks: on entry (authored isOnce) the six particle systems go off in pairs,
// front to back, delayToShow milliseconds of game time apart.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/race/trigger/road_trigger.h"

namespace engine {
class ParticleSystem;
}

namespace RaceGame::Trigger {

class RoadTrigger_EndingFireworks final : public RoadTrigger {
 public:
  /// Systems played per burst, and the bursts of a show.
  static constexpr int kPerBurst = 2;
  static constexpr int kBursts = 3;
  /// Edge lengths of the trigger box the authoring set-up gives the object, metres.
  static constexpr float kBoxWidth = 50.0f, kBoxHeight = 15.0f, kBoxDepth = 1.0f;

  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;  ///< ascending local z, six
  int delayToShow = 500;                                             ///< milliseconds between bursts

  void _OnTriggerEnterCall(engine::Collider& other) override;
  /// Plays [0] and [1], then [2] and [3], then [4] and [5], delayToShow ms apart. Missing systems
  /// are skipped.
  void PlayParticles();
  /// The set-up when the component is first put on an object: isOnce; the particle system of each
  /// direct child, not playing on creation, sorted by ascending local z; a trigger box of
  /// 50 x 15 x 1 (an existing box collider is reused).
  void Reset();

  void Fields(engine::Fields& f);

 private:
  engine::Routine Show();
  void PlayBurst(int burst);
};

}  // namespace RaceGame::Trigger
