// Returns spread over frames: nodes posted on Msg_PoolRecyleQueue go back to their pools from the
// head of the queue, at most recyleNumOneFrame per frame.
#include "game/resources/pool_manager_delay_recycle.h"

#include <gtest/gtest.h>

#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class PoolManagerDelayRecycleTest : public ResourceTest {
 protected:
  // The recycler must already be listening when AddComponent returns, because the tests post to it
  // before any tick has run.
  PoolManagerDelayRecycle* MakeRecycler(int perFrame) {
    engine::GameObject* go = runtime->CreateGameObject("Recycler");
    auto* r = go->AddComponent<PoolManagerDelayRecycle>();
    r->recyleNumOneFrame = perFrame;
    return r;
  }
  static int Active(const std::vector<PoolNode*>& nodes) {
    int n = 0;
    for (PoolNode* p : nodes) n += p->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
};

// Setting live and p_status to 0 after the take switches each node's own countdown off, so a node
// can only go idle here through the recycler.
TEST_F(PoolManagerDelayRecycleTest, PostedNodesReturnOldestFirstAtMostSoManyAFrame) {
  FillPool(kSpark, 5);
  std::vector<PoolNode*> nodes;
  for (int i = 0; i < 5; ++i) {
    PoolNode* n = Pools().Get(kSpark);
    n->live = 0.0f;
    n->p_status = 0;
    nodes.push_back(n);
  }
  PoolManagerDelayRecycle* r = MakeRecycler(2);
  EXPECT_EQ(r->FrameTime, 16.0f) << "1000 / 60, whole milliseconds";
  // Posted as the node, or as the object that carries it.
  for (int i = 0; i < 5; ++i) {
    // Both payload types are cast to engine::Object*, since the two branches of the conditional
    // need one common type. Nodes 0, 2 and 4 travel as the node, 1 and 3 as the game object.
    engine::Object* carried = i % 2 == 0 ? static_cast<engine::Object*>(nodes[i]) : &nodes[i]->gameObject();
    NotifacitionManager::Post(NotifyType::Msg_PoolRecyleQueue, carried);
  }
  EXPECT_EQ(r->status, 1);
  EXPECT_EQ(r->recyleQueue.size(), 5u);
  EXPECT_EQ(Active(nodes), 5) << "nothing returns at the post";

  // With two returns a frame, five active nodes drop to 3, then 1, and the third frame takes the
  // single one left.
  const int expectedActive[] = {3, 1, 0};
  for (int frame = 0; frame < 3; ++frame) {
    runtime->Tick();
    EXPECT_EQ(Active(nodes), expectedActive[frame]) << "frame " << frame;
  }
  EXPECT_FALSE(nodes[0]->gameObject().activeSelf());
  EXPECT_EQ(r->status, 0);
  // All five nodes were out, so the free list was empty before the first return and its indexes
  // now show the order of the returns.
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kSpark), 5u);
  // Oldest first: the first two posted are back at the head of the free list, in order.
  EXPECT_EQ(Pools().DestoryPool.freeData.at(kSpark)[0], nodes[0]);
  EXPECT_EQ(Pools().DestoryPool.freeData.at(kSpark)[1], nodes[1]);
}

TEST_F(PoolManagerDelayRecycleTest, AMessageWithoutAPoolNodeIsIgnored) {
  PoolManagerDelayRecycle* r = MakeRecycler(50);
  engine::GameObject* plain = runtime->CreateGameObject("Plain");
  NotifacitionManager::Post(NotifyType::Msg_PoolRecyleQueue, plain);
  // A payload that is not an engine object at all must be passed over as quietly as an object
  // without a node.
  NotifacitionManager::Post(NotifyType::Msg_PoolRecyleQueue, std::string_view("Recycle"));
  EXPECT_EQ(r->recyleQueue.size(), 0u);
  EXPECT_EQ(r->status, 0);
  runtime->Tick();
  EXPECT_TRUE(plain->activeSelf());
}

TEST_F(PoolManagerDelayRecycleTest, ANodeDestroyedWhileQueuedIsSkipped) {
  FillPool(kSpark, 2);
  PoolNode* gone = Pools().Get(kSpark);
  PoolNode* kept = Pools().Get(kSpark);
  PoolManagerDelayRecycle* r = MakeRecycler(50);
  NotifacitionManager::Post(NotifyType::Msg_PoolRecyleQueue, gone);
  NotifacitionManager::Post(NotifyType::Msg_PoolRecyleQueue, kept);
  // The node dies between the post and the tick that drains the queue, so the recycler has to
  // notice a dead entry. The pointer gone must not be used after this line.
  runtime->DestroyImmediate(&gone->gameObject());
  runtime->Tick();
  EXPECT_FALSE(kept->gameObject().activeSelf());
  EXPECT_EQ(r->status, 0);
}

TEST_F(PoolManagerDelayRecycleTest, ItStopsListeningWhenDestroyed) {
  FillPool(kSpark, 1);
  PoolNode* n = Pools().Get(kSpark);
  PoolManagerDelayRecycle* r = MakeRecycler(50);
  runtime->DestroyImmediate(&r->gameObject());
  NotifacitionManager::Post(NotifyType::Msg_PoolRecyleQueue, n);
  runtime->Tick();
  // The node still has most of its three-second lifetime after one tick, so only a recycler that
  // was still listening could have made it idle.
  EXPECT_TRUE(n->gameObject().activeSelf());
  // A count of 0 means the message's own entry is gone from the map, not merely that its list of
  // listeners is empty.
  EXPECT_EQ(NotifacitionManager::instance->notifications.count(NotifyType::Msg_PoolRecyleQueue), 0u);
}

}  // namespace
}  // namespace TarnFramework::Core::test
