#pragma once
// Internal to engine/physics: the switch of the engine's broadphase lists (SparseBroadphase) and
// a reading of the broadphase's state, free of Bullet's headers so the engine's tests can reach
// them.
#include <cstdint>
#include <vector>

namespace engine {
class PhysicsWorld;
}

namespace engine::detail {

/// Whether worlds answer a moving body's walk of the resting tree from its list (the default) or
/// run Bullet's own setAabb. Both add the same pairs in the same order; tests compare the two.
void UseBroadphaseLists(bool on);
bool BroadphaseListsInUse();

/// The broadphase after a step, as plain numbers.
struct BroadphaseReading {
  std::vector<int> pairs;  // the pair array's proxies' unique ids, two a pair, in array order
  int newPairs = 0;        // new pairs counted before the last step's clean-up
  int cleanupIndex = 0;    // where the next clean-up starts
  int steps = 0;           // the broadphase's steps
  int resortLeft = 0;      // resting leaves still to be re-sorted
  int movingLeaves = 0;
  int restingLeaves = 0;
  std::uint64_t listedWalks = 0;     // resting-tree walks answered from a list
  std::uint64_t restingChanges = 0;  // changes to the resting tree seen
};
void ReadBroadphase(const PhysicsWorld& world, BroadphaseReading& out);

}  // namespace engine::detail
