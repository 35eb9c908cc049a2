#pragma once
// Internal to engine/physics: the switch of the world's damping step (ApplyDamping), free of
// Bullet's headers so the engine's tests can reach it.
#include <cstdint>

namespace engine::detail {

/// Whether the world leaves Bullet's damping out for bodies it would not change (the default) or
/// always runs it. Both give the same velocities to the bit; tests compare the two.
void UseDampingSkip(bool on);
bool DampingSkipInUse();
/// Bodies whose damping was left out since the program started.
std::uint64_t DampingSkips();

}  // namespace engine::detail
