// The plain queue pool and the scene container built on it.
#include "game/resources/simple_pool.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene/scene_loader.h"
#include "game/resources/simple_pool_container.h"
#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

// Exercises a first-in, first-out pool, first with plain ints and then through a scene component
// that fills it from its child transforms. The container tests build a parent with three inactive
// children from JSON text, then take children out and put them back by hand. GetWithParams adds a
// timed path: it places and shows a child, and later frames of the runtime hide and requeue it.
TEST(SimplePoolTest, ThingsComeOutInTheOrderTheyWentIn) {
  SimplePool<int> pool;
  pool.Init({1, 2, 3});
  EXPECT_EQ(pool.Left(), 3);
  EXPECT_EQ(pool.Get(), 1);
  EXPECT_EQ(pool.Get(), 2);
  // Add and Recycle both append at the back: 3 is still queued, so the order becomes 3, 1, 9.
  pool.Add(1);
  pool.Recycle(9);
  EXPECT_EQ(pool.Left(), 3);
  EXPECT_EQ(pool.Get(), 3);
  EXPECT_EQ(pool.Get(), 1);
  EXPECT_EQ(pool.Get(), 9);
  EXPECT_EQ(pool.Left(), 0);
  EXPECT_THROW(pool.Get(), std::out_of_range);
}

TEST(SimplePoolTest, ClearEmptiesAndItFillsAgain) {
  SimplePool<int> pool;
  pool.Init({4, 5});
  pool.Clear();
  EXPECT_EQ(pool.Left(), 0);
  pool.Init({6});
  EXPECT_EQ(pool.Get(), 6);
}

TEST(SimplePoolTest, CyclingThroughTheQueueKeepsItsStorage) {
  SimplePool<int> pool;
  pool.Init({0, 1, 2, 3, 4});
  const std::size_t capacity = pool.freeObject.capacity();
  // Each round takes one out before putting it back, so no more than five are held and the freed
  // slots must be reused. 1000 rounds are 200 full turns of the five.
  for (int i = 0; i < 1000; ++i) pool.Recycle(pool.Get());
  EXPECT_EQ(pool.freeObject.capacity(), capacity);
  EXPECT_EQ(pool.Get(), 0) << "1000 rounds of 5: back at the start";
  // Past the initial size it grows, keeping the order.
  SimplePool<int> grow;
  for (int i = 0; i < 20; ++i) grow.Add(i);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(grow.Get(), i);
}

class SimplePoolContainerTest : public ResourceTest {
 protected:
  // Returns null when the text does not build, so callers check the result before use.
  SimplePoolContainer* MakeContainer() {
    const char* doc =
        R"({"format": 1, "objects": [{"name": "Sparkles", "components": [{"type": "SimplePoolContainer"}],
        "children": [{"name": "S0", "active": false}, {"name": "S1", "active": false}, {"name": "S2", "active": false}]}]})";
    std::vector<engine::GameObject*> roots;
    EXPECT_TRUE(engine::SceneLoader::BuildText(doc, "assets/Tests/Resources/Sparkles.json", nullptr, &roots));
    return roots.empty() ? nullptr : roots[0]->GetComponent<SimplePoolContainer>();
  }
};

TEST_F(SimplePoolContainerTest, ChildrenAreQueuedInChildOrderAtCreation) {
  SimplePoolContainer* c = MakeContainer();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->pool.Left(), 3);
  engine::Transform* first = c->Get();
  EXPECT_EQ(first->gameObject().name(), "S0");
  EXPECT_FALSE(first->gameObject().activeSelf()) << "Get does not activate";
  EXPECT_EQ(c->Get()->gameObject().name(), "S1");
  // S2 is the one child still queued, so S0 goes behind it.
  c->Recyle(first);
  EXPECT_EQ(c->Get()->gameObject().name(), "S2");
  EXPECT_EQ(c->Get()->gameObject().name(), "S0");
  EXPECT_THROW(c->Get(), std::out_of_range);
}

TEST_F(SimplePoolContainerTest, GetWithParamsShowsOneForTheWholeSecondsOfTheDelay) {
  struct Case {
    float delay;
    int framesShown;  // frames after which it is back in the queue (60 a second)
  };
  // The fraction of the delay is dropped: 1.9 runs for 1 second, or 60 frames, and 0.5 becomes 0,
  // which ends on the next frame.
  const Case cases[] = {{1.0f, 60}, {1.9f, 60}, {0.5f, 1}, {2.0f, 120}};
  for (const Case& k : cases) {
    SCOPED_TRACE("delay " + std::to_string(k.delay));
    SimplePoolContainer* c = MakeContainer();
    ASSERT_NE(c, nullptr);
    engine::Transform* t = c->GetWithParams(engine::Vector3(4.0f, 5.0f, 6.0f), k.delay);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->gameObject().activeSelf());
    EXPECT_EQ(t->position(), engine::Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(c->pool.Left(), 2);
    int frames = 0;
    // The cap of 400 lies well above the longest case, 120 frames, and ends the loop if a child is
    // never hidden.
    while (t->gameObject().activeSelf() && frames < 400) {
      runtime->Tick();
      ++frames;
    }
    EXPECT_NEAR(frames, k.framesShown, 1);
    EXPECT_EQ(c->pool.Left(), 3) << "requeued";
    runtime->Destroy(&c->gameObject());
  }
}

TEST_F(SimplePoolContainerTest, TheDelayCountsGameTime) {
  SimplePoolContainer* c = MakeContainer();
  ASSERT_NE(c, nullptr);
  engine::Transform* t = c->GetWithParams(engine::Vector3(0.0f), 1.0f);
  engine::Time::SetTimeScale(0.0f);
  // Twice the delay in frames, yet no game time passes at scale 0. The later 62 frames are the
  // full second plus two spare.
  runtime->RunFrames(120);
  EXPECT_TRUE(t->gameObject().activeSelf()) << "stopped with the game";
  engine::Time::SetTimeScale(1.0f);
  runtime->RunFrames(62);
  EXPECT_FALSE(t->gameObject().activeSelf());
}

}  // namespace
}  // namespace TarnFramework::Core::test
