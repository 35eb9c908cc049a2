/*
 * Counts collider crossings at the finish line and handles each motorbike that completes the race.
 * Init has to run first, since it places the line and sets the crossing target that
 * _OnTriggerEnterCall compares against. On reaching the target a motorbike gets the slot at index
 * id and a rank bonus from the same index, then id moves on; a finishing player also sets off the
 * linked ending event.
 */
#include "game/race/trigger/road_trigger_drive_event_driver_over.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/fields.h"
#include "game/framework/vell_notify_msg_helper.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/trigger/road_trigger_ending_event.h"

namespace RaceGame::Trigger {

namespace {

// Crossings per lap: one per body collider of a motorbike.
constexpr int kCrossingsPerLap = 3;
// Height above the first slot the ground ray starts from, metres.
constexpr float kGroundRayLift = 10.0f;

}  // namespace

void RoadTrigger_DriveEvent_DriverOver::Init(const engine::Vector3& _pos, const engine::Quaternion& rotate,
                                             int _RoundCount) {
  transform().SetPositionAndRotation(_pos, rotate);
  engine::Transform* first = pos.empty() ? nullptr : pos[0].Get();
  engine::PhysicsWorld* world = engine::PhysicsWorld::For(gameObject().runtime());
  if (first != nullptr && world != nullptr) {
    // Read after the line has been placed, so the ray follows the line's own tilt rather than the
    // world's vertical.
    const engine::Vector3 up = transform().up();
    const engine::Vector3 from = first->position() + up * kGroundRayLift;
    engine::RaycastHit hit;
    // Trigger volumes are no ground to park on (the fireworks box stands over the finish).
    if (world->Raycast(from, -up, hit, std::numeric_limits<float>::max(), engine::layers::kAllLayers,
                       engine::QueryTriggerInteraction::Ignore)) {
      // Taken once, before the loop moves the first slot, and added to every slot, which keeps
      // their layout. With up vertical, a first slot at height 2 and ground at 0.5, the ray starts
      // at 12 and all slots drop by 1.5.
      const engine::Vector3 shift = hit.point - first->position();
      for (const engine::Ref<engine::Transform>& slot : pos)
        if (engine::Transform* t = slot.Get()) t->SetPosition(t->position() + shift);
    }
  }
  RoundCount = _RoundCount * kCrossingsPerLap;
}

void RoadTrigger_DriveEvent_DriverOver::Sort() {
  // Slots with (x, z) of (1, 5), (0, 2) and (-1, 5) end up as (-1, 5), (1, 5), (0, 2). Two missing
  // slots compare as equal, which the strict ordering needs. Init grounds the slots by pos[0], so
  // sorting can change which slot is the reference.
  std::stable_sort(pos.begin(), pos.end(),
                   [](const engine::Ref<engine::Transform>& a, const engine::Ref<engine::Transform>& b) {
                     const engine::Transform* ta = a.Get();
                     const engine::Transform* tb = b.Get();
                     if (ta == nullptr || tb == nullptr)
                       return ta != nullptr && tb == nullptr;  // missing slots last
                     const engine::Vector3 pa = ta->localPosition();
                     const engine::Vector3 pb = tb->localPosition();
                     if (pa.z != pb.z) return pa.z > pb.z;
                     return pa.x < pb.x;
                   });
}

void RoadTrigger_DriveEvent_DriverOver::_OnTriggerEnterCall(engine::Collider&, Moto::MotoUserControl& m) {
  if (m.status != Moto::MotoUserStatus::Logic) return;  // idle, fallen or finished: no crossing
  m.RoundCount += 1;
  // In a two-lap race the target is 6: the player's crossing 3 reports lap 1, and crossing 6
  // reports lap 2 and goes on to the finish below.
  if (m.RoundCount % kCrossingsPerLap == 0 && m.isPlayer)
    TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd_Int("UpdateRoundCount",
                                                               m.RoundCount / kCrossingsPerLap);
  if (m.RoundCount < RoundCount) return;

  const int slots = static_cast<int>(pos.size());
  engine::Transform* slot = id < slots ? pos[static_cast<std::size_t>(id)].Get() : nullptr;
  if (slot == nullptr && !warnedNoSlot_) {
    warnedNoSlot_ = true;
    engine::Log::Error("RoadTrigger_DriveEvent_DriverOver on " + gameObject().name() +
                       ": field pos: no parking slot " + std::to_string(id) + " for finisher " +
                       m.gameObject().name() + " (" + std::to_string(slots) +
                       " slots); finishers without one stop where they are");
  }
  // The motorbike has to be out of Logic before its next crossing; otherwise it would pass the
  // status test again and take a second slot.
  m.DriveEnd(slot, curve);
  // Past the last slot the bonus keeps falling, so later finishers still rank behind earlier ones.
  m.RankOffset = slots - id;
  // Raised only after the slot and bonus have used it: with 4 slots, finishers get bonuses 4, 3,
  // 2, 1, then 0 and -1.
  id += 1;
  if (m.isPlayer) {
    if (RoadTrigger_EndingEvent* ending = endingEvent.Get()) {
      ending->OnEnd();
    } else {
      engine::Log::Error("RoadTrigger_DriveEvent_DriverOver on " + gameObject().name() +
                         ": field endingEvent: unset when the player finished");
    }
  }
}

void RoadTrigger_DriveEvent_DriverOver::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("endingEvent", endingEvent);
  f.List("pos", pos);
  f.Field("curve", curve);
  f.Field("id_", id);  // "id" is the component record's own member in a scene
  f.Field("RoundCount", RoundCount);
}

}  // namespace RaceGame::Trigger
