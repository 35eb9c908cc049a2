#pragma once
// Internal to engine/physics: the switch of the engine's island pass (SparseIslandManager), free
// of Bullet's headers so the engine's tests can reach it.

namespace engine::detail {

/// Whether worlds step with the engine's island pass (the default) or Bullet's own. Both wake and
/// put to sleep the same bodies and hand the solver the same islands in the same order; tests
/// compare the two.
void UseKeyedIslandPass(bool on);
bool KeyedIslandPassInUse();

/// Steps of the engine's island pass so far (all worlds) that kept the last step's manifold order
/// because the manifolds' islands were listed as before, and steps that sorted them (for tests).
long long KeptIslandOrders();
long long SortedIslandOrders();

}  // namespace engine::detail
