#pragma once
// Registers the joint and ragdoll component types ("HingeJoint", "CharacterJoint", "BallJoint",
// "Ragdoll") so scenes and prefabs can name them. Safe to call more than once.
namespace engine {

class ComponentRegistry;

void RegisterJointComponents(ComponentRegistry& registry);

}  // namespace engine
