/*
 * Fills a component registry by calling one registration function per group of components, first
 * the engine's groups and then the game's. It holds no state and only passes the registry on, so
 * the types in a group are decided by that group's own function.
 */
#include "game/game_components.h"

#include "engine/animation/animation_components.h"
#include "engine/audio/audio_components.h"
#include "engine/physics/joint_components.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_components.h"
#include "game/animation/animation_components.h"
#include "game/data/data_components.h"
#include "game/flow/flow_components.h"
#include "game/framework/framework_components.h"
#include "game/race/camera/camera_components.h"
#include "game/race/moto/moto_control_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_player_components.h"
#include "game/race/moto/moto_rider_components.h"
#include "game/race/road/road_components.h"
#include "game/race/trigger/trigger_components.h"
#include "game/resources/resource_components.h"

namespace ridgeline {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterJointComponents(registry);
  engine::RegisterSplineComponents(registry);
  engine::RegisterEngineRenderComponents(registry);
  engine::RegisterEngineAnimationComponents(registry);
  engine::RegisterEngineAudioComponents(registry);
  // The game's groups start here. A new group needs its header included above and a call in this
  // list, or this function leaves its types out.
  TarnFramework::Core::RegisterFrameworkComponents(registry);
  TarnFramework::Core::RegisterResourceComponents(registry);
  RaceGame::Data::RegisterDataComponents(registry);
  RaceGame::Road::RegisterRoadComponents(registry);
  // The RaceGame::Moto components come in four groups: this one and the three registered after the
  // flow group, so all four calls are needed for a complete set.
  RaceGame::Moto::RegisterMotoPlayerComponents(registry);
  Tarn::Lerp::RegisterLerpComponents(registry);
  RaceGame::Flow::RegisterFlowComponents(registry);
  RaceGame::Moto::RegisterMotoDriveComponents(registry);
  RaceGame::Moto::RegisterMotoRiderComponents(registry);
  RaceGame::Moto::RegisterMotoControlComponents(registry);
  RaceGame::Trigger::RegisterRoadTriggerComponents(registry);
  RaceGame::Camera::RegisterRaceCameraComponents(registry);
}

}  // namespace ridgeline
