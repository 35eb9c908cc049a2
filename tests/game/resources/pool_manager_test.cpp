// Object pools: filled through the resource manager, taken oldest first, returned to the end,
// never grown on demand; lifetimes in real time; the two groups' parenting rules; clearing.
#include "game/resources/pool_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/resources/pool_group.h"
#include "game/resources/pool_node.h"
#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

/// A pooled kind that records what the pool does to it.
class ProbeNode final : public PoolNode {
 public:
  // Counts activations, so a test can tell a second activation from a second entry in the logic
  // list.
  void OnActive() override { ++actives; }
  void ChildLogic(float dt) override {
    ++ticks;
    lastDt = dt;
    // Several probes may share one vector, which then shows the order in which nodes were ticked,
    // even across groups.
    if (log != nullptr) log->push_back(gameObject().name());
  }
  int actives = 0;
  int ticks = 0;
  float lastDt = 0.0f;
  // Not owned and optional; a vector set here has to outlive the ticks that write to it.
  std::vector<std::string>* log = nullptr;
};

class PoolManagerTest : public ResourceTest {
 protected:
  /// A probe node handed to `group` as a loaded copy of `path`.
  ProbeNode* AddProbe(PoolGroup& group, const std::string& path, const std::string& name, float live) {
    engine::GameObject* go = runtime->CreateGameObject(name);
    auto* node = go->AddComponent<ProbeNode>();
    // The lifetime is set before the hand-over, so the group receives a node that is already
    // complete. OnLoad then finds this probe on the object and leaves it idle in the free list,
    // ready for Get.
    node->live = live;
    group.OnLoad(path, go, {});
    return node;
  }
};

TEST_F(PoolManagerTest, APoolOfTwoHandsOutBothThenNothingThenTheReturnedOne) {
  engine::Transform* container = FillPool(kSpark, 2);
  PoolNode* a = Pools().Get(kSpark);
  PoolNode* b = Pools().Get(kSpark);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(Pools().Get(kSpark), nullptr) << "pools never grow on demand";
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_EQ(a->transform().parent(), container);

  // With a still out, the returned b is the only free node, so the next Get has to give exactly
  // that one.
  b->Recycle();
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_EQ(Pools().Get(kSpark), b);
  EXPECT_EQ(Pools().Get(kMissing), nullptr) << "an unknown path";
}

TEST_F(PoolManagerTest, LoadedCopiesBecomeIdleNodesOfTheGroupUnderItsContainer) {
  engine::Transform* container = FillPool(kSpark, 2);
  engine::Transform* own = FillPool(kPooledSpark, 1);
  PoolGroup& g = Pools().DestoryPool;
  ASSERT_EQ(g.FreeCount(kSpark), 2u);
  // Each node remembers the container of its own fill, so the later fill for another path does not
  // change where these belong.
  for (PoolNode* n : g.freeData.at(kSpark)) {
    EXPECT_EQ(n->path, kSpark) << "a plain PoolNode is added to a copy that has none";
    EXPECT_EQ(n->manager, &g);
    EXPECT_EQ(n->freeParent.Get(), container);
    EXPECT_FALSE(n->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(n->live, 3.0f);
  }
  // A copy with its own node keeps it, with the prefab's values.
  ASSERT_EQ(g.FreeCount(kPooledSpark), 1u);
  PoolNode* p = g.freeData.at(kPooledSpark).front();
  // A second node component added by the pool would make this three.
  EXPECT_EQ(p->gameObject().components().size(), 2u) << "its transform and its own PoolNode";
  EXPECT_FLOAT_EQ(p->live, 2.0f);
  EXPECT_TRUE(p->isChangeParent);
  EXPECT_EQ(p->freeParent.Get(), own);
}

// The free list works as a queue. From [a, b, c], taking a leaves [b, c] and its return gives [b,
// c, a], so b and c come out before a does again.
TEST_F(PoolManagerTest, ReturnedNodesAreReusedLast) {
  FillPool(kSpark, 3);
  PoolNode* a = Pools().Get(kSpark);
  a->Recycle();
  PoolNode* b = Pools().Get(kSpark);
  PoolNode* c = Pools().Get(kSpark);
  EXPECT_NE(b, a);
  EXPECT_NE(c, a);
  EXPECT_EQ(Pools().Get(kSpark), a) << "round-robin";
}

TEST_F(PoolManagerTest, ALifetimeRunsInRealTimeEvenWhileTheGameIsStopped) {
  FillPool(kSpark, 1);
  PoolNode* n = Pools().Get(kSpark);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->p_status, 1);
  // With the time scale at zero, scaled frame time would never move the countdown; only real time
  // can end it.
  engine::Time::SetTimeScale(0.0f);
  int frames = 0;
  // The cap of 400 frames, more than twice what is needed, makes a node that never returns fail
  // the test instead of hanging it.
  while (n->gameObject().activeSelf() && frames < 400) {
    runtime->Tick();
    ++frames;
  }
  // Two frames of tolerance allow for rounding while a sixtieth of a second is subtracted again
  // and again.
  EXPECT_NEAR(frames, 180, 2) << "3 s at 60 frames per second";
  EXPECT_EQ(n->p_status, 0);
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kSpark), 1u);
  EXPECT_TRUE(Pools().DestoryPool.logicData.empty());
  EXPECT_EQ(Pools().Get(kSpark), n);
}

TEST_F(PoolManagerTest, ANodeWithoutLifetimeStaysOutUntilReturned) {
  FillPool(kSpark, 1);
  // The lifetime is cleared while the node is still idle, because Get decides from live whether a
  // countdown starts.
  Pools().DestoryPool.freeData.at(kSpark).front()->live = 0.0f;
  PoolNode* n = Pools().Get(kSpark);
  EXPECT_EQ(n->p_status, 0);
  // 600 frames are ten seconds, well past the three seconds the prefab's own lifetime would have
  // allowed.
  runtime->RunFrames(600);
  EXPECT_TRUE(n->gameObject().activeSelf());
  EXPECT_EQ(Pools().DestoryPool.UsingCount(kSpark), 1u);
  EXPECT_EQ(Pools().DestoryPool.logicData.size(), 1u) << "it stays in the logic list";
  n->Recycle();
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kSpark), 1u);
  EXPECT_TRUE(Pools().DestoryPool.logicData.empty());
}

// Both groups are asked to change the parent, so the different outcomes come from the group and
// not from the argument. The same path is filled in each group separately, and the flag passed to
// FillPool, Get and Recycle has to match for the node to be found and returned in its own group.
TEST_F(PoolManagerTest, OnlyTheRunLongPoolPutsAReturnedNodeBackUnderItsContainer) {
  struct Case {
    bool isDestoryPool;
    bool backUnderContainer;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.isDestoryPool ? "DestoryPool" : "DontDestoryPool");
    engine::Transform* container = FillPool(kSpark, 1, c.isDestoryPool);
    engine::GameObject* rider = runtime->CreateGameObject("Rider");
    PoolNode* n = Pools().Get(kSpark, c.isDestoryPool);
    ASSERT_NE(n, nullptr);
    // The node is moved away from its container first; otherwise a return that leaves the parent
    // alone would look the same as one that restores it.
    n->transform().SetParent(&rider->transform());
    Pools().Recycle(n, c.isDestoryPool, true);
    EXPECT_EQ(n->transform().parent(), c.backUnderContainer ? container : &rider->transform());
    EXPECT_FALSE(n->gameObject().activeSelf()) << "the manager's return is a full return";
    EXPECT_TRUE(Pools().Group(c.isDestoryPool).logicData.empty());
    EXPECT_EQ(Pools().Group(c.isDestoryPool).FreeCount(kSpark), 1u);
  }
}

TEST_F(PoolManagerTest, ANodesOwnReturnWithChangeParentGoesBackUnderItsContainer) {
  engine::Transform* container = FillPool(kSpark, 1, false);
  engine::GameObject* shelf = runtime->CreateGameObject("Shelf");
  PoolNode* n = Pools().Get(kSpark, false);
  n->transform().SetParent(&shelf->transform());
  // The node finds its container through what it stored when it was loaded, so the caller needs
  // neither the manager nor the group.
  n->Recycle(true);
  EXPECT_EQ(n->transform().parent(), container);
}

TEST_F(PoolManagerTest, ClearForgetsPathsAndParentUntilTheGroupIsSetUpAgain) {
  engine::Transform* container = FillPool(kSpark, 2);
  PoolNode* inUse = Pools().Get(kSpark);
  // Clear(false) makes the group forget its lists and parent but leaves the objects in the scene,
  // both the idle one and the one in use. Whoever holds a node taken earlier can therefore go on
  // using it.
  Pools().Clear(false);
  EXPECT_EQ(Pools().Get(kSpark), nullptr);
  EXPECT_FALSE(Pools().DestoryPool.parent);
  EXPECT_EQ(container->childCount(), 2) << "not destroyed";

  // A node returned after the clear is only deactivated.
  inUse->Recycle();
  EXPECT_FALSE(inUse->gameObject().activeSelf());
  // The return must not bring the cleared path back, or the next Get would hand out a node the
  // group has already let go.
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kSpark), 0u);

  engine::LogCapture log;
  Pools().LoadRes(kSpark, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "父容器为空！！！！！ 请设置"));
  // Two frames are enough for a queued load to arrive, so an empty pool afterwards shows that the
  // request was refused and not just late.
  runtime->RunFrames(2);
  EXPECT_EQ(Pools().Get(kSpark), nullptr) << "nothing was loaded without a parent";

  // Filling again sets a parent, which is all the group needs to accept loads once more.
  FillPool(kSpark, 1);
  EXPECT_NE(Pools().Get(kSpark), nullptr);
}

TEST_F(PoolManagerTest, ClearWithDestroyRemovesTheObjectsAtTheEndOfTheFrame) {
  engine::Transform* container = FillPool(kSpark, 3);
  // One node is taken so that the clear has to destroy nodes in use as well as idle ones.
  Pools().Get(kSpark);
  Pools().Clear(true);
  // The lists are empty at once, while the objects themselves last until the tick below.
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kSpark), 0u);
  runtime->Tick();
  EXPECT_EQ(container->childCount(), 0);
}

TEST_F(PoolManagerTest, ReturningAnIdleNodeAgainDoesNotListItTwice) {
  FillPool(kSpark, 2);
  PoolNode* a = Pools().Get(kSpark);
  a->Recycle();
  a->Recycle();
  // The repeat is tried through the manager too, because both ways of returning must recognise a
  // node that is already idle.
  Pools().Recycle(a);
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kSpark), 2u);
  PoolNode* x = Pools().Get(kSpark);
  PoolNode* y = Pools().Get(kSpark);
  EXPECT_NE(x, y);
  // A double entry for a would show here as a third node, handed out while its first user still
  // holds it.
  EXPECT_EQ(Pools().Get(kSpark), nullptr);
}

TEST_F(PoolManagerTest, NodesDestroyedWithTheirSceneLeaveThePool) {
  engine::Transform* container = FillPool(kSpark, 3);
  PoolNode* inUse = Pools().Get(kSpark);
  ASSERT_NE(inUse, nullptr);
  // Destroying the container takes its children along: two idle nodes and the one in use. Destroy
  // takes effect with the tick, after which inUse must not be read.
  runtime->Destroy(&container->gameObject());
  runtime->Tick();
  PoolGroup& g = Pools().DestoryPool;
  EXPECT_EQ(g.FreeCount(kSpark), 0u);
  EXPECT_EQ(g.UsingCount(kSpark), 0u);
  // An entry left in this list would be a dead node that the next pass tries to tick.
  EXPECT_TRUE(g.logicData.empty());
  runtime->RunFrames(3);  // the pool logic runs on without them
  EXPECT_EQ(Pools().Get(kSpark), nullptr);
}

TEST_F(PoolManagerTest, NodesStillAliveAfterTheirGroupIsGoneForgetIt) {
  PoolNode* kept = nullptr;
  {
    // The group lives only in this block while the node belongs to the runtime, so the node
    // outlives it. On its way out the group has to clear the manager pointer of its nodes, or a
    // later Recycle would go through a dangling one.
    PoolGroup group;
    kept = AddProbe(group, "Probe", "Kept", 0.0f);
    EXPECT_EQ(kept->manager, &group);
  }
  EXPECT_EQ(kept->manager, nullptr);
  kept->Recycle();  // only deactivates
  EXPECT_FALSE(kept->gameObject().activeSelf());
}

TEST_F(PoolManagerTest, AMissingPathMakesEmptyListsAndNoNode) {
  FillPool(kMissing, 2);
  runtime->RunFrames(2);
  // The path is known after the fill although nothing could be loaded, so a Get finds an empty
  // list here where a path that was never asked for has no list at all.
  EXPECT_EQ(Pools().DestoryPool.freeData.count(kMissing), 1u);
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kMissing), 0u);
  EXPECT_EQ(Pools().Get(kMissing), nullptr);
}

// The run-long probe is created and taken first, yet the scene probe ticks first, so the order
// follows the group and not the age of the node. Each group holds its own "Probe" path, which is
// why the flag alone picks the node.
TEST_F(PoolManagerTest, ThePoolPassTicksTheSceneGroupFirstWithTheUnscaledFrameTime) {
  std::vector<std::string> order;
  ProbeNode* run = AddProbe(Pools().DontDestoryPool, "Probe", "RunLong", 10.0f);
  ProbeNode* scene = AddProbe(Pools().DestoryPool, "Probe", "SceneBound", 10.0f);
  run->log = &order;
  scene->log = &order;
  ASSERT_EQ(Pools().Get("Probe", false), run);
  ASSERT_EQ(Pools().Get("Probe", true), scene);
  EXPECT_EQ(run->actives, 1);
  engine::Time::SetTimeScale(0.5f);
  runtime->Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"SceneBound", "RunLong"}));
  // At half speed the scaled step would be 1/120 s; 1/60 s shows that the pass uses real time.
  EXPECT_FLOAT_EQ(scene->lastDt, 1.0f / 60.0f);
}

TEST_F(PoolManagerTest, ANodeThatReturnsItselfDoesNotCostTheNextOneItsFrame) {
  PoolGroup& g = Pools().DestoryPool;
  // A lifetime of exactly one step makes this node return itself in the middle of the first pass,
  // which takes it out of the list being walked.
  ProbeNode* first = AddProbe(g, "Probe", "First", 1.0f / 60.0f);
  ProbeNode* second = AddProbe(g, "Probe", "Second", 10.0f);
  ProbeNode* third = AddProbe(g, "Probe", "Third", 10.0f);
  for (int i = 0; i < 3; ++i) g.Get("Probe");
  // The pass is called directly to fix the step length. When the first node leaves, the second
  // moves up into its place, and a loop that simply stepped on would miss it.
  g.UsingLogic(1.0f / 60.0f);
  EXPECT_FALSE(first->gameObject().activeSelf()) << "its lifetime ended";
  EXPECT_EQ(second->ticks, 1);
  EXPECT_EQ(third->ticks, 1);
  g.UsingLogic(1.0f / 60.0f);
  // Its one tick came in the pass that ended its lifetime; once idle it is not ticked again.
  EXPECT_EQ(first->ticks, 1);
  EXPECT_EQ(second->ticks, 2);
}

TEST_F(PoolManagerTest, ActivatingANodeTwiceListsItOnceInTheLogicPass) {
  PoolGroup& g = Pools().DestoryPool;
  ProbeNode* n = AddProbe(g, "Probe", "Twice", 10.0f);
  g.Get("Probe");
  // A second activation without a return calls OnActive again and must find the node already
  // listed.
  n->Acitve();
  EXPECT_EQ(g.logicData.size(), 1u);
  EXPECT_EQ(n->actives, 2);
  g.UsingLogic(0.5f);
  // Listed twice, the node would lose the half second two times and stand at 9.0.
  EXPECT_FLOAT_EQ(n->leftTime, 9.5f);
}

TEST_F(PoolManagerTest, ANodeReturnedEarlyAndTakenWithoutLifetimeStaysOut) {
  FillPool(kSpark, 1);
  PoolNode* n = Pools().Get(kSpark);
  runtime->RunFrames(10);
  // Ten frames are a sixth of a second out of three, so the countdown is still running when the
  // node goes back.
  n->Recycle();  // before its lifetime ended
  n->live = 0.0f;
  ASSERT_EQ(Pools().Get(kSpark), n);
  // Taking the node has to switch the old countdown off as well as leave a new one unstarted.
  EXPECT_EQ(n->p_status, 0);
  runtime->RunFrames(5);
  EXPECT_TRUE(n->gameObject().activeSelf()) << "no countdown left over from its last use";
}

TEST_F(PoolManagerTest, BeginLogicRestartsTheLifetime) {
  FillPool(kSpark, 1);
  PoolNode* n = Pools().Get(kSpark);
  runtime->RunFrames(60);
  // One second of the three is used up, leaving about 2.0; the margin covers rounding.
  EXPECT_LT(n->leftTime, 2.1f);
  n->BeginLogic();
  EXPECT_FLOAT_EQ(n->leftTime, 3.0f);
  EXPECT_EQ(n->p_status, 1);
  n->live = 0.0f;
  // With no lifetime, BeginLogic does more than skip the restart: it ends the countdown that was
  // running.
  n->BeginLogic();
  EXPECT_EQ(n->p_status, 0);
}

TEST_F(PoolManagerTest, TakingAndReturningFromAWarmPoolKeepsEveryListsStorage) {
  FillPool(kSpark, 8);
  PoolGroup& g = Pools().DestoryPool;
  std::vector<PoolNode*> out;
  out.reserve(8);
  // Warm: every node once out and back.
  for (int i = 0; i < 8; ++i) out.push_back(g.Get(kSpark));
  for (PoolNode* n : out) n->Recycle();
  out.clear();
  // These pointers are only compared with the later ones, never followed. A list that had to
  // reallocate would report a different address.
  const PoolNode* const* freeStore = g.freeData.at(kSpark).data();
  const PoolNode* const* usingStore = g.usingData.at(kSpark).data();
  const PoolNode* const* logicStore = g.logicData.data();
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 8; ++i) out.push_back(g.Get(kSpark));
    // The step is tiny so that no lifetime ends during the rounds: fifty passes come to 0.05 s
    // against three seconds.
    g.UsingLogic(0.001f);
    for (PoolNode* n : out) n->Recycle();
    out.clear();
  }
  EXPECT_EQ(g.freeData.at(kSpark).data(), freeStore);
  EXPECT_EQ(g.usingData.at(kSpark).data(), usingStore);
  EXPECT_EQ(g.logicData.data(), logicStore);
  EXPECT_EQ(g.FreeCount(kSpark), 8u);
}

}  // namespace
}  // namespace TarnFramework::Core::test
