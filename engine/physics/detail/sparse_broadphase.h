#pragma once
// Internal to engine/physics: Bullet's two-tree broadphase, with the resting tree's answer for a
// moving body kept between steps.
//
// Each step a body that left its fattened box is re-inserted in the moving tree and walked against
// both trees, adding a pair for every leaf whose box meets its own. The resting tree (the level's
// static colliders) hardly ever changes, so its leaves near a moving body are listed once, for a
// box grown by a margin around the body's, in the order the tree's depth-first walk reaches them.
// While the tree is unchanged and the body's box stays inside the listed box, the walk reaches
// exactly the listed leaves that meet the body's box, in the listed order (a node's box holds its
// children's), so the pairs are added by the same calls in the same order and the pair array,
// its new-pair count and its clean-up go exactly as in Bullet's own walk.
#include <btBulletCollisionCommon.h>

#include <cstdint>

namespace engine::detail {

class SparseBroadphase : public btDbvtBroadphase {
 public:
  /// Bodies whose resting-tree leaves can be listed at once; others take the tree walk.
  static constexpr int kSlots = 64;
  /// Most leaves listed for one body; a box meeting more is walked.
  static constexpr int kLeaves = 48;
  /// Metres the listed box reaches beyond the body's box on every side.
  static constexpr float kMargin = 12.0f;

  SparseBroadphase();

  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void resetPool(btDispatcher* dispatcher) override;

  /// Pairs counted as new before the last step's clean-up.
  int LastNewPairs() const { return lastNewPairs_; }
  /// Resting-tree walks answered from a list, and lists made, since the world was made.
  std::uint64_t ListedWalks() const { return listedWalks_; }
  std::uint64_t ListsMade() const { return listsMade_; }
  /// Changes to the resting tree seen (leaves in or out, re-sorting passes).
  std::uint64_t RestingChanges() const { return restingVersion_; }

 private:
  struct Slot {
    const btDbvtProxy* proxy = nullptr;
    int uid = -1;
    std::uint64_t version = 0;  // the resting tree's version when listed
    int count = -1;             // leaves listed, or none (-1) or too many (-2) for the box
    btDbvtVolume box;           // the listed box
    const btDbvtNode* leaves[kLeaves] = {};
  };

  Slot* SlotOf(const btDbvtProxy* proxy, bool take);
  void WalkResting(btDbvtProxy* proxy);
  bool List(Slot& slot, const btDbvtVolume& volume);
  void AddPair(const btDbvtNode* na, const btDbvtNode* nb);
  void WalkTree(const btDbvtNode* root, const btDbvtNode* leaf);
  void Push(int& depth, const btDbvtNode* a, const btDbvtNode* b);

  Slot slots_[kSlots];
  btAlignedObjectArray<const btDbvtNode*> stack_;  // the walks' stack, grown only for a deep tree
  std::uint64_t restingVersion_ = 1;
  std::uint64_t listedWalks_ = 0;
  std::uint64_t listsMade_ = 0;
  int lastNewPairs_ = 0;
};

}  // namespace engine::detail
