#pragma once
// Internal to engine/physics: the innermost step of Bullet's sequential impulse solver, one
// constraint row against its two bodies, done four lanes at a time. Bullet's scalar rows work one
// float at a time; these do the same operations on the same values in the same order (every lane
// its own float operation, every sum in Bullet's order), so a solve gives the same result to the bit.
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

/// Gives the solver the engine's rows (bounded below and above: joints, friction; bounded below:
/// contact normals) in place of Bullet's scalar ones, or Bullet's back when the engine's rows are
/// switched off. A solver running other rows (Bullet's SIMD ones) is left alone, and so is every
/// solver where the machine has no SSE2. Bullet sets its rows again when the solver mode changes,
/// so this is called before each solve.
void FitRows(btSequentialImpulseConstraintSolver& solver);

}  // namespace engine::detail
