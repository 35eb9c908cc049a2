/*
 * Makes Animator known to the registry by name, with two methods that can be called by name with
 * an argument.
 */
#include "engine/animation/animation_components.h"

#include "engine/animation/animator.h"
#include "engine/core/component_registry.h"

namespace engine {

void RegisterEngineAnimationComponents(ComponentRegistry& registry) {
  registry.Register<Animator>("Animator")
      .Method("Play", &Animator::PlayState)
      .Method("SetTrigger", &Animator::SetTriggerByName);
}

}  // namespace engine
