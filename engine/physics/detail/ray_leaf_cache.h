#pragma once
// Internal to engine/physics: the resting colliders near one ray that is cast again every step (a
// wheel's ground ray), so the ray need not walk the broadphase's resting tree each time.
//
// The list holds the resting tree's leaves whose box meets a box around the ray, in the order the
// tree's depth-first walk reaches them. A later ray whose box lies inside that box reaches, in
// the walk, exactly the listed leaves its box meets and in the listed order (a node's box holds
// its children's), so taking them from the list gives the same tests in the same order. The list
// holds while the tree is unchanged: see PhysicsWorld's ray cast for how that is told.
//
// A listed road piece (a mesh at the origin) with no triangle within a box around the ray is
// also remembered as such while the ray stays inside that box: its ray test would report nothing,
// so it is left out (the walls of a bend, whose bounds reach across the road).
#include <cstdint>

#include "engine/core/math_types.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct RaycastHit;

namespace detail {

struct RayLeafCache {
  /// Most leaves listed; a box meeting more is not listed (the ray walks the tree).
  static constexpr int kCapacity = 32;
  /// Metres the listed box reaches beyond the ray's box on every side.
  static constexpr float kMargin = 6.0f;

  const void* broadphase = nullptr;  // whose resting tree; nullptr: nothing listed
  int treeLeaves = 0;                // the tree's state when listed
  unsigned treePasses = 0;
  unsigned treeSteps = 0;
  float lo[3] = {0.0f, 0.0f, 0.0f};  // the listed box
  float hi[3] = {0.0f, 0.0f, 0.0f};
  int count = -1;  // leaves listed, or -1: more than kCapacity
  const void* leaves[kCapacity] = {};

  /// Metres the box a mesh was found to have no triangle in reaches beyond the ray's box.
  static constexpr float kQuietMargin = 1.0f;
  // Per listed leaf: its mesh shape (nullptr: not a mesh with a grid), and a box (world, the mesh
  // at the origin unturned) checked for triangles, with the answer: whether none is in it.
  const void* meshes[kCapacity] = {};
  const void* grids[kCapacity] = {};  // the mesh's grid when listed (a rescaled mesh gets another)
  float quietLo[kCapacity][3] = {};
  float quietHi[kCapacity][3] = {};
  bool checked[kCapacity] = {};
  bool quiet[kCapacity] = {};

  void Clear() {
    broadphase = nullptr;
    count = -1;
  }
};

/// PhysicsWorld's closest-hit ray cast (unit direction, no sync first) taking the resting
/// colliders from `cache` where it still holds, and listing them into it where it does not.
/// The hit is the one the plain cast finds, to the bit.
bool CastRayNear(PhysicsWorld& world, RayLeafCache& cache, const Vector3& origin,
                 const Vector3& unitDirection, float length, std::uint32_t layerMask, bool hitTriggers,
                 const Rigidbody* exclude, RaycastHit& hit);
/// The same cast answered by Bullet's own world query: its broadphase walk and each object's own
/// ray test (a mesh's tree walk rather than its grid). For comparing with the engine's.
bool CastRayByBullet(PhysicsWorld& world, const Vector3& origin, const Vector3& unitDirection, float length,
                     std::uint32_t layerMask, bool hitTriggers, const Rigidbody* exclude, RaycastHit& hit);

}  // namespace detail
}  // namespace engine
