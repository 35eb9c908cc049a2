#pragma once
// Internal to engine/physics: Bullet's per-step damping of a body's velocities, left out where it
// changes nothing. btRigidBody::applyDamping scales the velocities by (1 - damping) to the power of
// the step, which for a body without damping is 1 to any power, exactly 1; and a body without
// Bullet's additional damping does nothing more. The engine damps its bodies itself (its drag), so
// every body it makes is such a body, and the two powf calls a body and step are saved.
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

/// Whether body.applyDamping(step) would leave the body as it is, for any step: no linear or
/// angular damping and no additional damping. (Scaling by exactly 1 keeps every velocity's bits;
/// a signalling NaN, which no arithmetic makes, would be the one exception.)
bool Undamped(const btRigidBody& body);

/// body.applyDamping(timeStep), left out for an undamped body (see DampingSkipInUse).
void ApplyDamping(btRigidBody& body, btScalar timeStep);

}  // namespace engine::detail
