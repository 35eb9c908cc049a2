#pragma once
// Internal to engine/physics (and its tests): whether posed figures' parts' poses wait until read.

namespace engine::detail {

/// Whether dormant parts' poses wait until read (the default). Off, every step makes them, as it
/// once did: the check the waiting poses are held against.
bool CarriedPosesWait();
void SetCarriedPosesWait(bool on);

}  // namespace engine::detail
