#include "engine/physics/detail/sparse_broadphase.h"

#include <cmath>

#include "engine/physics/detail/sparse_broadphase_probe.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::detail {

namespace {

// The broadphase's stage lists, as Bullet keeps them.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

bool Finite(const btDbvtVolume& v) {
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(v.Mins()[a]) || !std::isfinite(v.Maxs()[a])) return false;
  return true;
}

bool listsOn = true;

constexpr int kNone = -1;     // a slot's count: nothing listed
constexpr int kTooMany = -2;  // a slot's count: too many leaves in its box

}  // namespace

SparseBroadphase::SparseBroadphase() {
  stack_.resize(256);
}

SparseBroadphase::Slot* SparseBroadphase::SlotOf(const btDbvtProxy* proxy, bool take) {
  Slot& slot = slots_[static_cast<unsigned>(proxy->m_uniqueId) % kSlots];
  if (slot.proxy == proxy && slot.uid == proxy->m_uniqueId) return &slot;
  if (!take || slot.proxy != nullptr) return nullptr;
  slot.proxy = proxy;
  slot.uid = proxy->m_uniqueId;
  slot.count = kNone;
  return &slot;
}

void SparseBroadphase::Push(int& depth, const btDbvtNode* a, const btDbvtNode* b) {
  if (depth + 2 > stack_.size()) stack_.resize(stack_.size() * 2);
  stack_[depth++] = a;
  stack_[depth++] = b;
}

// Lists the resting tree's leaves meeting `volume` grown by the margin, in the walk's order. Not
// listed (false) when they are too many (remembered for that box), a box is not finite, or a box
// met does not hold its children's (then the walk's pruning could differ from the list's filter).
bool SparseBroadphase::List(Slot& slot, const btDbvtVolume& volume) {
  slot.count = kNone;
  if (!Finite(volume)) return false;
  const btVector3 margin(kMargin, kMargin, kMargin);
  const btDbvtVolume wide = btDbvtVolume::FromMM(volume.Mins() - margin, volume.Maxs() + margin);
  if (!Finite(wide) || !wide.Contain(volume)) return false;
  int count = 0;
  int depth = 0;
  if (m_sets[1].m_root != nullptr) stack_[depth++] = m_sets[1].m_root;
  while (depth > 0) {
    const btDbvtNode* n = stack_[--depth];
    if (!Intersect(n->volume, wide)) continue;
    if (n->isinternal()) {
      // Each box met holds its children's, so a listed leaf's box lies inside all boxes above it.
      if (!n->volume.Contain(n->childs[0]->volume) || !n->volume.Contain(n->childs[1]->volume)) return false;
      Push(depth, n->childs[0], n->childs[1]);
      continue;
    }
    if (count == kLeaves) {
      // Too many to list: the tree is walked while the body stays inside this box, rather than
      // listing them again every step.
      slot.count = kTooMany;
      slot.box = wide;
      slot.version = restingVersion_;
      return false;
    }
    if (!Finite(n->volume)) return false;
    slot.leaves[count++] = n;
  }
  slot.count = count;
  slot.box = wide;
  slot.version = restingVersion_;
  ++listsMade_;
  return true;
}

void SparseBroadphase::AddPair(const btDbvtNode* na, const btDbvtNode* nb) {
  m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(na->data), static_cast<btDbvtProxy*>(nb->data));
  ++m_newpairs;
}

// The resting tree's part of a moved leaf's walk: from the list when it holds, else the walk.
void SparseBroadphase::WalkResting(btDbvtProxy* proxy) {
  const btDbvtNode* leaf = proxy->leaf;
  Slot* slot = m_fixedleft == 0 ? SlotOf(proxy, true) : nullptr;
  if (slot != nullptr) {
    const bool holds = slot->count != kNone && slot->version == restingVersion_ && Finite(leaf->volume) &&
                       slot->box.Contain(leaf->volume);
    if (holds ? slot->count >= 0 : List(*slot, leaf->volume)) {
      // The listed leaves are resting ones, never the moving leaf itself.
      for (int i = 0; i < slot->count; ++i)
        if (Intersect(slot->leaves[i]->volume, leaf->volume)) AddPair(slot->leaves[i], leaf);
      ++listedWalks_;
      return;
    }
  }
  WalkTree(m_sets[1].m_root, leaf);
}

// Bullet's walk of a tree against one leaf (its collideTTpersistentStack), without its pair stack:
// with one side a leaf, each stacked pair is a node and that leaf, stacked and taken in the same
// order, and the leaf met by itself adds nothing.
void SparseBroadphase::WalkTree(const btDbvtNode* root, const btDbvtNode* leaf) {
  if (root == nullptr) return;
  const btDbvtNode** stack = &stack_[0];
  int capacity = stack_.size();
  int depth = 0;
  stack[depth++] = root;
  const btDbvtVolume& volume = leaf->volume;
  do {
    const btDbvtNode* n = stack[--depth];
    if (n == leaf || !Intersect(n->volume, volume)) continue;
    if (n->isinternal()) {
      if (depth + 2 > capacity) {
        stack_.resize(capacity * 2);
        stack = &stack_[0];
        capacity = stack_.size();
      }
      stack[depth++] = n->childs[0];
      stack[depth++] = n->childs[1];
    } else {
      m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(n->data),
                                      static_cast<btDbvtProxy*>(leaf->data));
      ++m_newpairs;
    }
  } while (depth > 0);
}

// Bullet's setAabb step for step (as built: no false-update check, no pair sorting, its global margin),
// the resting tree's walk aside.
void SparseBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin,
                               const btVector3& aabbMax, btDispatcher* dispatcher) {
  if (!listsOn) {
    ++restingVersion_;  // Bullet's step may move the proxy out of the resting tree
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  bool docollide = false;
  if (proxy->stage == STAGECOUNT) {  // resting -> moving tree
    m_sets[1].remove(proxy->leaf);
    ++restingVersion_;
    proxy->leaf = m_sets[0].insert(aabb, proxy);
    docollide = true;
  } else {
    ++m_updates_call;
    if (Intersect(proxy->leaf->volume, aabb)) {  // moving
      const btVector3 delta = aabbMin - proxy->m_aabbMin;
      btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
      if (delta[0] < 0) velocity[0] = -velocity[0];
      if (delta[1] < 0) velocity[1] = -velocity[1];
      if (delta[2] < 0) velocity[2] = -velocity[2];
      if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
        ++m_updates_done;
        docollide = true;
      }
    } else {  // teleporting
      m_sets[0].update(proxy->leaf, aabb);
      ++m_updates_done;
      docollide = true;
    }
  }
  ListRemove(proxy, m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->stage = m_stageCurrent;
  ListAppend(proxy, m_stageRoots[m_stageCurrent]);
  if (docollide) {
    m_needcleanup = true;
    if (!m_deferedcollide) {
      WalkResting(proxy);
      WalkTree(m_sets[0].m_root, proxy->leaf);
    }
  }
}

void SparseBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (Slot* slot = SlotOf(proxy, false)) *slot = Slot{};
  ++restingVersion_;
  btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
}

// The step moves resting bodies into the resting tree and, while leaves joined it lately,
// re-sorts it a few leaves at a time: either changes the tree.
void SparseBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  const int leaves = m_sets[1].m_leaves;
  lastNewPairs_ = m_newpairs;
  if (m_fixedleft != 0) ++restingVersion_;
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  if (m_fixedleft != 0 || m_sets[1].m_leaves != leaves) ++restingVersion_;
}

void SparseBroadphase::resetPool(btDispatcher* dispatcher) {
  ++restingVersion_;
  btDbvtBroadphase::resetPool(dispatcher);
}

void UseBroadphaseLists(bool on) {
  listsOn = on;
}

bool BroadphaseListsInUse() {
  return listsOn;
}

void ReadBroadphase(const PhysicsWorld& world, BroadphaseReading& out) {
  const SparseBroadphase& b = PhysicsAccess::Impl(world)->broadphase;
  out.pairs.clear();
  const btBroadphasePairArray& pairs = b.m_paircache->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    out.pairs.push_back(pairs[i].m_pProxy0->m_uniqueId);
    out.pairs.push_back(pairs[i].m_pProxy1->m_uniqueId);
  }
  out.newPairs = b.LastNewPairs();
  out.cleanupIndex = b.m_cid;
  out.steps = b.m_pid;
  out.resortLeft = b.m_fixedleft;
  out.movingLeaves = b.m_sets[0].m_leaves;
  out.restingLeaves = b.m_sets[1].m_leaves;
  out.listedWalks = b.ListedWalks();
  out.restingChanges = b.RestingChanges();
}

}  // namespace engine::detail
