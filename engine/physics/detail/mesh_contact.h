#pragma once
// Internal to engine/physics: the switch and counters of the convex-against-mesh contact pass
// (MeshContactAlgorithm), free of Bullet's headers so the engine's tests can reach them.
#include <cstdint>

namespace engine::detail {

/// Whether worlds made from now on use the engine's convex-against-mesh pass (the default) or
/// Bullet's own. Both give the same contacts; tests compare the two.
void UseMeshContactPass(bool on);
bool MeshContactPassInUse();

/// Mesh triangles met by the pass since the program started: those handed to the exact contact
/// test and those turned away because their plane lies beyond the shape's contact reach.
struct MeshContactCounts {
  std::uint64_t tested = 0;
  std::uint64_t skipped = 0;
  /// Pair passes left at once: no contact point kept and no triangle near the shape.
  std::uint64_t idle = 0;
  /// Compound-against-mesh passes left at once, all parts together (see CompoundMeshAlgorithm).
  std::uint64_t quiet = 0;
};
MeshContactCounts MeshContactTriangleCounts();

}  // namespace engine::detail
