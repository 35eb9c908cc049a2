#pragma once
// The road trigger kinds the levels lay along the road. Each acts on entry only; stay and exit do
// nothing. The drive-event kinds change the entering motorbike's drive model or control, the
// agent-event kinds steer a rival to a new lane, and the last two fire a scene event or release
// physics props.
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/callback_list.h"
#include "game/race/trigger/road_trigger.h"
#include "game/race/util/float_range.h"

namespace engine {
class Rigidbody;
}

namespace RaceGame::Trigger {

/// A FloatRange as a scene record {"left", "right"}.
struct FloatRangeRecord : Race::FloatRange {
  FloatRangeRecord() = default;
  FloatRangeRecord(float _left, float _right) : Race::FloatRange(_left, _right) {}
  void Fields(engine::Fields& f);
};

/// The drive model's AirBlanceWeight = AirBlance.
class RoadTrigger_DriveEvent_ChangeAirBlance final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;
  float AirBlance = 1.0f;
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoUserControl& userControl) override;
  void Fields(engine::Fields& f);
};

/// The drive model's isSimulationGravity = the field; switching it on also zeroes floor_time.
class RoadTrigger_DriveEvent_ChangeGravity final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;
  bool isSimulationGravity = false;
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoUserControl& userControl) override;
  void Fields(engine::Fields& f);
};

/// The motorbike's horClamp = half Width each way (metres).
class RoadTrigger_DriveEvent_ClampWidth final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;
  float Width = 12.0f;
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoUserControl& userControl) override;
  void Fields(engine::Fields& f);
};

/// The drive model's isFixTargetForceY = IsAttractY (the pull toward the road surface).
class RoadTrigger_DriveEvent_GroundFixForceY final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;
  bool IsAttractY = false;
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoUserControl& userControl) override;
  void Fields(engine::Fields& f);
};

/// Saves the drive model's ground torque time and sets GroundTorqueXTime, or (IsResotre) puts the
/// saved value back. A value equal to GroundTorqueXTime is not saved (it is this trigger's own).
class RoadTrigger_DriveEvent_GroundTorqueX final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;
  float GroundTorqueXTime = 5.0f;  ///< seconds
  bool IsResotre = false;
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoUserControl& userControl) override;
  void Fields(engine::Fields& f);
};

/// ResetByParams(distance, hor): a negative distance re-enters at the reset point, any other
/// places the motorbike at that road distance and sideways offset (metres).
class RoadTrigger_DriveEvent_ResetTrigger final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;
  float distance = -1.0f;
  float hor = 0.0f;
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoUserControl& userControl) override;
  void Fields(engine::Fields& f);
};

/// A side-step job to target_hor + r - target_hor_range / 2, r uniform in [0, target_hor_range].
class RoadTrigger_AgentEvent_HorMove final : public RoadTrigger_AgentEvent {
 public:
  using RoadTrigger_AgentEvent::_OnTriggerEnterCall;
  float target_hor = 0.0f;        ///< metres from the centre line
  float target_hor_range = 0.0f;  ///< metres
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoAgentControl& agent) override;
  void Fields(engine::Fields& f);
};

/// A side-step job to a Random() value of one range of the group (centre `left`, width `right`).
/// With isRandom the range is drawn uniformly. Otherwise the group is scanned for a range whose
/// centre lies more than 110 m from the rival's current goal; no lane of a road is that far, so
/// the first range is the one taken. An empty group gives no job.
class RoadTrigger_AgentEvent_HorMove_Group final : public RoadTrigger_AgentEvent {
 public:
  using RoadTrigger_AgentEvent::_OnTriggerEnterCall;
  /// Starting best distance of the scan, metres: no lane on a road lies this far from another.
  static constexpr float kFarthestStart = 110.0f;
  std::vector<FloatRangeRecord> target_hor_group;
  bool isRandom = false;
  void _OnTriggerEnterCall(engine::Collider& other, Moto::MotoAgentControl& agent) override;
  /// Index of the range a rival at `current_hor` takes, or -1 for an empty group.
  int ChooseRange(float current_hor) const;
  void Fields(engine::Fields& f);
};

/// Invokes OnTrigger.
class RoadTrigger_EventCall final : public RoadTrigger {
 public:
  engine::CallbackList OnTrigger;
  void _OnTriggerEnterCall(engine::Collider& other) override;
  void Fields(engine::Fields& f);
};

/// Holds the props below it frozen until a motorbike enters, then lets them fall.
class RoadTrigger_RigbodyFree final : public RoadTrigger {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;  ///< gathered at start (self and below)
  void Start() override;
  void _OnTriggerEnterCall(engine::Collider& other) override;
  void Fields(engine::Fields& f);
};

/// Every rigid body on `root` and below it (inactive ones too) into `out`, each made kinematic.
void GatherAndFreeze(engine::GameObject& root, std::vector<engine::Ref<engine::Rigidbody>>& out);
/// Every body of `bodies` that still lives made non-kinematic.
void Release(const std::vector<engine::Ref<engine::Rigidbody>>& bodies);

}  // namespace RaceGame::Trigger
