/*
 * Enters the three joint kinds and the ragdoll in the caller's registry.
 */
#include "engine/physics/joint_components.h"

#include "engine/core/component_registry.h"
#include "engine/physics/joint.h"
#include "engine/physics/ragdoll.h"

namespace engine {

void RegisterJointComponents(ComponentRegistry& registry) {
  registry.Register<HingeJoint>("HingeJoint");
  registry.Register<CharacterJoint>("CharacterJoint");
  registry.Register<BallJoint>("BallJoint");
  // Only the ragdoll also exposes methods by name, so these two strings must match what callers
  // look up.
  registry.Register<Ragdoll>("Ragdoll")
      .Method("SetRagdoll", &Ragdoll::SetRagdoll)
      .Method("RestorePose", &Ragdoll::RestorePose);
}

}  // namespace engine
