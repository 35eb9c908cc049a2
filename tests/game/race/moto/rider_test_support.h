#pragma once
// Shared pieces of the rider, effect and engine-sound tests: a runtime with physics, tweens and
// sound, every component type the rider prefabs name, a drive model stand-in that answers the
// rider's two questions, and loading of the committed rider prefabs.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation_components.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "game/flow/flow_components.h"
#include "game/race/moto/i_rider_input.h"
#include "game/race/moto/moto_rider_components.h"
#include "game/resources/resource_components.h"

namespace RaceGame::Moto::rider_test {

inline constexpr float kDt = 0.02f;

/// The drive model as the rider reads it: a speed and an airborne flag the test sets.
class FakeDrive final : public IRiderInput {
 public:
  float speed = 0.0f;
  bool floor = false;
  float GetSpeed() const override { return speed; }
  bool IsFloor() const override { return floor; }
};

/// A fresh runtime per test with physics, tweens and silent sound, and every rider type registered.
class RiderWorldTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::PhysicsWorld physics{runtime};
  engine::TweenManager tweens{runtime};
  engine::AudioSystem audio{runtime};

  RiderWorldTest() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterEngineRenderComponents(r);
    engine::RegisterEngineAnimationComponents(r);
    engine::RegisterEngineAudioComponents(r);
    TarnFramework::Core::RegisterResourceComponents(r);
    RegisterMotoRiderComponents(r);
    RaceGame::Flow::RegisterFlowComponents(r);  // the rider prefabs carry their pooled rider node
  }

  /// Runs physics steps as the frame does: fixed time set, then the world's step.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) physics.PhysicsStep(kDt);
  }

  /// An instance of a committed prefab ("Level/Driver/Npc02_Moto01").
  engine::GameObject* Load(const std::string& path, engine::Transform* parent = nullptr) {
    engine::PrefabHandle prefab = engine::Resources::LoadPrefab(path);
    if (prefab == nullptr) return nullptr;
    return engine::Resources::Instantiate(prefab, parent);
  }

  /// A static box whose top face is at y = 0.
  void Ground() {
    engine::GameObject* go = runtime.CreateGameObject("Ground");
    go->transform().SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
    go->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(60.0f, 1.0f, 60.0f));
  }
};

}  // namespace RaceGame::Moto::rider_test
