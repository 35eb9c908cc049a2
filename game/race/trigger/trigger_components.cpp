/*
 * Gives the component registry a name for the road trigger, prop, obstacle and generic trigger
 * types, through one function that has to run before these types are looked up by name. The names
 * are the class names without their namespace, so ObstacleItem stands for Obstacle::ObstacleItem.
 * A chained Method call adds a member function to the type registered just before it, under a
 * string by which it can be called.
 */
#include "game/race/trigger/trigger_components.h"

#include "game/framework/item_msg_trigger.h"
#include "game/race/trigger/collider_event.h"
#include "game/race/trigger/item_event_trigger.h"
#include "game/race/trigger/obstacle.h"
#include "game/race/trigger/prop_trigger.h"
#include "game/race/trigger/prop_trigger_boss_girl.h"
#include "game/race/trigger/road_trigger.h"
#include "game/race/trigger/road_trigger_drive_event_driver_over.h"
#include "game/race/trigger/road_trigger_ending_event.h"
#include "game/race/trigger/road_trigger_ending_fireworks.h"
#include "game/race/trigger/road_trigger_kinds.h"
#include "game/race/trigger/trigger_event.h"

namespace RaceGame::Trigger {

void RegisterRoadTriggerComponents(engine::ComponentRegistry& registry) {
  // Registering again changes nothing: the registry keeps the first registration.
  registry.Register<TriggerEvent>("TriggerEvent");
  registry.Register<RoadTrigger>("RoadTrigger");
  registry.Register<RoadTrigger_DriveEvent>("RoadTrigger_DriveEvent");
  registry.Register<RoadTrigger_AgentEvent>("RoadTrigger_AgentEvent");
  registry.Register<RoadTrigger_DriveEvent_ChangeAirBlance>("RoadTrigger_DriveEvent_ChangeAirBlance");
  registry.Register<RoadTrigger_DriveEvent_ChangeGravity>("RoadTrigger_DriveEvent_ChangeGravity");
  registry.Register<RoadTrigger_DriveEvent_ClampWidth>("RoadTrigger_DriveEvent_ClampWidth");
  registry.Register<RoadTrigger_DriveEvent_GroundFixForceY>("RoadTrigger_DriveEvent_GroundFixForceY");
  registry.Register<RoadTrigger_DriveEvent_GroundTorqueX>("RoadTrigger_DriveEvent_GroundTorqueX");
  registry.Register<RoadTrigger_DriveEvent_ResetTrigger>("RoadTrigger_DriveEvent_ResetTrigger");
  // The string and the member pointer are separate: renaming the C++ method leaves the string as
  // it was, while changing the string breaks callers that use the name.
  registry.Register<RoadTrigger_DriveEvent_DriverOver>("RoadTrigger_DriveEvent_DriverOver")
      .Method("Sort", &RoadTrigger_DriveEvent_DriverOver::Sort);
  registry.Register<RoadTrigger_AgentEvent_HorMove>("RoadTrigger_AgentEvent_HorMove");
  registry.Register<RoadTrigger_AgentEvent_HorMove_Group>("RoadTrigger_AgentEvent_HorMove_Group");
  registry.Register<RoadTrigger_EventCall>("RoadTrigger_EventCall");
  registry.Register<RoadTrigger_RigbodyFree>("RoadTrigger_RigbodyFree");
  // Init is not bound: by name the ending can be moved along the road or made to run its closing
  // sequence, while placing it together with its finish line takes a C++ call.
  registry.Register<RoadTrigger_EndingEvent>("RoadTrigger_EndingEvent")
      .Method("AlignToPercent", &RoadTrigger_EndingEvent::AlignToPercent)
      .Method("OnEnd", &RoadTrigger_EndingEvent::OnEnd);
  // Called by name, PlayParticles starts the show directly, without passing through the entry
  // handler.
  registry.Register<RoadTrigger_EndingFireworks>("RoadTrigger_EndingFireworks")
      .Method("PlayParticles", &RoadTrigger_EndingFireworks::PlayParticles);
  // OnEvent is bound separately for each of the three prop types, each time with that class's own
  // member pointer.
  registry.Register<PropTrigger>("PropTrigger").Method("OnEvent", &PropTrigger::OnEvent);
  registry.Register<PropTrigger_RigbodyFree>("PropTrigger_RigbodyFree")
      .Method("OnEvent", &PropTrigger_RigbodyFree::OnEvent);
  // The countdown clip calls BeginCountDown, PostMsg and End by name.
  registry.Register<PropTrigger_BossGirl>("PropTrigger_BossGirl")
      .Method("OnEvent", &PropTrigger_BossGirl::OnEvent)
      .Method("BeginCountDown", &PropTrigger_BossGirl::BeginCountDown)
      .Method("PostMsg", &PropTrigger_BossGirl::PostMsg)
      .Method("End", &PropTrigger_BossGirl::End);
  registry.Register<Obstacle::ObstacleItem>("ObstacleItem")
      .Method("UpdateBySample", &Obstacle::ObstacleItem::UpdateBySample);
  registry.Register<Obstacle::ObstacleManager>("ObstacleManager");
  registry.Register<ItemEventTrigger>("ItemEventTrigger");
  registry.Register<ItemStayEventTrigger>("ItemStayEventTrigger");
  registry.Register<ItemEventCall>("ItemEventCall").Method("Do", &ItemEventCall::Do);
  registry.Register<TriggerEventSender>("TriggerEventSender");
  registry.Register<ColliderEvent>("ColliderEvent");
  // These types belong to another namespace and register through their own function; calling it
  // here lets one call cover the bus message triggers too.
  TarnFramework::Core::RegisterItemMsgComponents(registry);
}

}  // namespace RaceGame::Trigger
