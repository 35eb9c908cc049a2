#pragma once
// Registers the animation components scenes may name: "Animator".
namespace engine {
class ComponentRegistry;
void RegisterEngineAnimationComponents(ComponentRegistry& registry);
}  // namespace engine
