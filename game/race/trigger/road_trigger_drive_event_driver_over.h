#pragma once
// The finish line. Each body collider of a racing motorbike that enters adds one crossing to the
// motorbike's RoundCount (a motorbike brings three, so one passage adds 3); the player's HUD hears
// every completed lap. At laps x 3 the motorbike has finished: it drives to the next parking slot,
// gets the rank bonus that fixes its place ahead of every later finisher and every rider still
// racing, and, for the player, the ending starts.
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/race/trigger/road_trigger.h"

namespace RaceGame::Trigger {

class RoadTrigger_EndingEvent;

class RoadTrigger_DriveEvent_DriverOver final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;

  engine::Ref<RoadTrigger_EndingEvent> endingEvent;  ///< set by the ending's Init
  std::vector<engine::Ref<engine::Transform>> pos;   ///< parking slots, used in array order
  engine::AnimationCurve curve;                      ///< steering curve handed to every finisher
  int id = 0;                                        ///< next free slot = finishers so far
  int RoundCount = 0;                                ///< crossings at which a motorbike has finished

  /// Places the finish line at `_pos`, `rotate`, sets the parking slots on the ground below the
  /// first one (a downward ray from 10 m above it; without a hit they stay) and RoundCount =
  /// `_RoundCount` x 3.
  void Init(const engine::Vector3& _pos, const engine::Quaternion& rotate, int _RoundCount);
  /// Orders the slots by descending local z, then ascending local x (authoring).
  void Sort();

  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoUserControl& m) override;

  void Fields(engine::Fields& f);

 private:
  bool warnedNoSlot_ = false;
};

}  // namespace RaceGame::Trigger
