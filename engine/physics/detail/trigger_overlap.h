#pragma once
// Internal to engine/physics: the switch of the trigger overlap pass (TriggerOverlapAlgorithm),
// free of Bullet's headers so the engine's tests can reach it.

namespace engine::detail {

/// Whether worlds made from now on answer trigger pairs of boxes and spheres with the engine's
/// exact overlap test (the default) or with Bullet's own contact passes. Both begin and end the
/// same pairs at the same steps; tests compare the two.
void UseTriggerOverlapPass(bool on);
bool TriggerOverlapPassInUse();

}  // namespace engine::detail
