/*
 * Ties each component's scene name to its class, running both motorbike controls through one
 * shared template so that they offer the same callable methods.
 */
#include "game/race/moto/moto_control_components.h"

#include "engine/core/component_registry.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/moto/reset_queue.h"

namespace RaceGame::Moto {

namespace {

// Methods scene callbacks (trigger relays, timeline events) may call on any motorbike control.
template <class T>
void AddControlMethods(engine::ComponentTypeBuilder<T> type) {
  // For a rival, &T::Begin picks its own override, while the other seven are inherited and so
  // yield MotoUserControl member pointers, which Method must accept. Callbacks look methods up by
  // these strings, so keep the spellings when renaming a C++ method.
  type.Method("Begin", &T::Begin)
      .Method("ResetOnPoint", &T::ResetOnPoint)
      .Method("CallReset", &T::CallReset)
      .Method("ChangeWidth", &T::ChangeWidth)
      .Method("ChangeMotoBody", &T::ChangeMotoBody)
      .Method("LockRigidbody", &T::LockRigidbody)
      .Method("UnlcokRigidbody", &T::UnlcokRigidbody)
      .Method("BuffDestory", &T::BuffDestory);
}

}  // namespace

void RegisterMotoControlComponents(engine::ComponentRegistry& registry) {
  AddControlMethods(registry.Register<MotoUserControl>("MotoUserControl"));
  AddControlMethods(registry.Register<MotoAgentControl>("MotoAgentControl"));
  registry.Register<MotoAgentVisibilityRelay>("MotoAgentVisibilityRelay");
  registry.Register<ResetQueue>("ResetQueue");
}

}  // namespace RaceGame::Moto
