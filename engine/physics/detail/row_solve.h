#pragma once
// Internal to engine/physics: the switch of the engine's solver rows (solver_rows.h), free of
// Bullet's headers so the engine's tests can reach it.

namespace engine::detail {

/// Whether worlds solve with the engine's constraint rows (the default, where the machine has them)
/// or Bullet's own scalar rows. Both give the same bits; tests compare the two.
void UseEngineRows(bool on);
bool EngineRowsInUse();

}  // namespace engine::detail
