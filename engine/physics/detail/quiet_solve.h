#pragma once
// Internal to engine/physics: the switch of the quiet-step shortcut of the solver
// (SparseDynamicsWorld), free of Bullet's headers so the engine's tests can reach it.

namespace engine::detail {

/// Whether worlds made from now on hand a batch without contact points or joints to the
/// shortcut (the default) or to Bullet's solver. Both move every body to the same bits; tests
/// compare the two.
void UseQuietSolve(bool on);
bool QuietSolveInUse();

}  // namespace engine::detail
