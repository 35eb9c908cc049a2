/*
 * Carries out what happens when a motorbike enters each kind of road trigger. A drive event writes
 * its own setting into the entering bike's drive model or user control, an agent event turns a
 * position range into one sideways job for a rival, and the remaining kinds run a callback list or
 * let physics bodies go. Nothing here puts a drive setting back on exit, so it stays until
 * something else, such as a further trigger, changes it. The body-freeing kind depends on Start
 * having gathered and frozen its bodies before the first entry.
 */
#include "game/race/trigger/road_trigger_kinds.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/fields.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/util/framework_tools.h"

namespace RaceGame::Trigger {

// FloatRange itself has no Fields, so the scene lists hold this record type instead.
void FloatRangeRecord::Fields(engine::Fields& f) {
  f.Field("left", left);
  f.Field("right", right);
}

// ---- drive events -----------------------------------------------------------------------------

void RoadTrigger_DriveEvent_ChangeAirBlance::_OnTriggerEnterCall(engine::Collider&,
                                                                 Moto::MotoUserControl& userControl) {
  if (Moto::MotoDriveControl* drive = userControl.driveControl.Get()) drive->AirBlanceWeight = AirBlance;
}

void RoadTrigger_DriveEvent_ChangeAirBlance::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("AirBlance", AirBlance);
}

void RoadTrigger_DriveEvent_ChangeGravity::_OnTriggerEnterCall(engine::Collider&,
                                                               Moto::MotoUserControl& userControl) {
  Moto::MotoDriveControl* drive = userControl.driveControl.Get();
  if (drive == nullptr) return;
  drive->isSimulationGravity = isSimulationGravity;
  // Back under the simulated pull, the airborne clock starts again from the ground.
  if (isSimulationGravity) drive->floor_time = 0.0f;
}

void RoadTrigger_DriveEvent_ChangeGravity::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("isSimulationGravity", isSimulationGravity);
}

void RoadTrigger_DriveEvent_ClampWidth::_OnTriggerEnterCall(engine::Collider&,
                                                            Moto::MotoUserControl& userControl) {
  // Width is the full width: 12 gives a clamp from -6 to 6.
  userControl.horClamp.InitHalf(Width);
}

void RoadTrigger_DriveEvent_ClampWidth::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("Width", Width);
}

void RoadTrigger_DriveEvent_GroundFixForceY::_OnTriggerEnterCall(engine::Collider&,
                                                                 Moto::MotoUserControl& userControl) {
  if (Moto::MotoDriveControl* drive = userControl.driveControl.Get()) drive->isFixTargetForceY = IsAttractY;
}

void RoadTrigger_DriveEvent_GroundFixForceY::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("IsAttractY", IsAttractY);
}

void RoadTrigger_DriveEvent_GroundTorqueX::_OnTriggerEnterCall(engine::Collider&,
                                                               Moto::MotoUserControl& userControl) {
  Moto::MotoDriveControl* drive = userControl.driveControl.Get();
  if (drive == nullptr) return;
  if (IsResotre) {
    // Restoring leaves the saved value in place, so the bike's second and third colliders write
    // the same value again.
    drive->targetAuglarX_Ground_time = drive->targetAuglarX_Ground_time_Save;
  } else {
    // Each of a motorbike's three body colliders enters: the second and third must not save the
    // value the first one set, or the restoring trigger would have nothing to give back.
    if (drive->targetAuglarX_Ground_time != GroundTorqueXTime)
      drive->targetAuglarX_Ground_time_Save = drive->targetAuglarX_Ground_time;
    // With the drive at 2 and this field at 5, the first collider saves 2 and sets 5; the next
    // finds 5 and keeps the saved 2. The exact float comparison holds because the value was copied
    // from this same field.
    drive->targetAuglarX_Ground_time = GroundTorqueXTime;
  }
}

void RoadTrigger_DriveEvent_GroundTorqueX::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("GroundTorqueXTime", GroundTorqueXTime);
  f.Field("IsResotre", IsResotre);
}

void RoadTrigger_DriveEvent_ResetTrigger::_OnTriggerEnterCall(engine::Collider&,
                                                              Moto::MotoUserControl& userControl) {
  userControl.ResetByParams(distance, hor);
}

void RoadTrigger_DriveEvent_ResetTrigger::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("distance", distance);
  f.Field("hor", hor);
}

// ---- agent events -----------------------------------------------------------------------------

void RoadTrigger_AgentEvent_HorMove::_OnTriggerEnterCall(engine::Collider&, Moto::MotoAgentControl& agent) {
  const float r = Race::FrameworkTools::Random(target_hor_range);
  // Subtracting half the range centres the draw on target_hor: 3 with a range of 2 gives 2 to 4,
  // and a range of 0 gives exactly 3.
  agent.AddHorJob(target_hor + r - 0.5f * target_hor_range);
}

void RoadTrigger_AgentEvent_HorMove::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("target_hor", target_hor);
  f.Field("target_hor_range", target_hor_range);
}

int RoadTrigger_AgentEvent_HorMove_Group::ChooseRange(float current_hor) const {
  if (target_hor_group.empty()) return -1;
  // For a single range RandomIndex returns 0 without drawing, so this step does not advance the
  // random stream.
  if (isRandom) return Race::FrameworkTools::RandomIndex(target_hor_group.size());
  int chosen = 0;
  float best = kFarthestStart;
  for (std::size_t i = 0; i < target_hor_group.size(); ++i) {
    const float d = std::fabs(target_hor_group[i].left - current_hor);
    // With centres -4, 0 and 4 and a rival at 2 the distances are 6, 2 and 2; none exceeds 110, so
    // chosen stays 0.
    if (d > best) {
      best = d;
      chosen = static_cast<int>(i);
    }
  }
  return chosen;
}

void RoadTrigger_AgentEvent_HorMove_Group::_OnTriggerEnterCall(engine::Collider&,
                                                               Moto::MotoAgentControl& agent) {
  const int index = ChooseRange(agent.current_hor);
  if (index < 0) return;  // an empty group sends nobody anywhere
  // Here left is a centre and right a full width, so {3, 2} gives a goal between 2 and 4.
  agent.AddHorJob(target_hor_group[static_cast<std::size_t>(index)].Random());
}

void RoadTrigger_AgentEvent_HorMove_Group::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.List("target_hor_group", target_hor_group);
  f.Field("isRandom", isRandom);
}

// ---- scene events and props -------------------------------------------------------------------

void RoadTrigger_EventCall::_OnTriggerEnterCall(engine::Collider&) {
  if (OnTrigger.HasAny()) OnTrigger.Invoke();
}

void RoadTrigger_EventCall::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("OnTrigger", OnTrigger);
}

void GatherAndFreeze(engine::GameObject& root, std::vector<engine::Ref<engine::Rigidbody>>& out) {
  std::vector<engine::Rigidbody*> found;
  root.GetComponentsInChildren<engine::Rigidbody>(found, true);
  // Start passes its scene field here; clearing first drops entries already in the list and keeps
  // a repeated gather from listing a body twice.
  out.clear();
  for (engine::Rigidbody* body : found) {
    // A kinematic body is not moved by gravity or impacts, so the props stay where they were
    // placed until Release.
    body->SetIsKinematic(true);
    out.emplace_back(body);
  }
}

void Release(const std::vector<engine::Ref<engine::Rigidbody>>& bodies) {
  // The references are resolved at release time, since a prop may be destroyed between the gather
  // and the entry.
  for (const engine::Ref<engine::Rigidbody>& ref : bodies)
    if (engine::Rigidbody* body = ref.Get()) body->SetIsKinematic(false);
}

void RoadTrigger_RigbodyFree::Start() {
  GatherAndFreeze(gameObject(), rigidbodies);
}

void RoadTrigger_RigbodyFree::_OnTriggerEnterCall(engine::Collider&) {
  Release(rigidbodies);
}

void RoadTrigger_RigbodyFree::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.List("rigidbodies", rigidbodies);
}

}  // namespace RaceGame::Trigger
