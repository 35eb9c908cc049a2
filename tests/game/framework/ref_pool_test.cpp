/*
 * Exercises the pool's bookkeeping through a probe object that counts its own resets, destroys and
 * deletions in a shared global. Objects taken with Get come back through Recycle, and the tests
 * then compare the use count, the queue length and those counters. The rule under test is that
 * counted plus queued objects stay within the cap given to the constructor. The fixture zeroes the
 * counters before each test, since they outlive any single pool.
 */
#include "game/framework/ref_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace TarnFramework::Core::test {
namespace {

struct Counters {
  int resets = 0;
  int destroys = 0;
  int deleted = 0;
};
Counters g;

class Pooled final : public IRef {
 public:
  Pooled() = default;
  ~Pooled() override { ++g.deleted; }
  void Reset() override {
    ++g.resets;
    value = 0;
  }
  // Only counts the call and leaves deletion to the pool, so destroys and deleted can be checked
  // separately.
  void Destroy() override { ++g.destroys; }
  int value = 0;
};

class RefPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { g = {}; }
};

TEST_F(RefPoolTest, AFreeObjectIsReusedOldestFirstAndCounted) {
  RefPool pool(4);
  Pooled* a = pool.Get<Pooled>();
  Pooled* b = pool.Get<Pooled>();
  EXPECT_EQ(pool.RefUseCount, 2);
  a->value = 7;
  // With a cap of 4, two counted and none queued leaves room, so this object is queued and the
  // count drops to 1. The next sees 1 + 1 and is queued too.
  pool.Recycle(a);
  pool.Recycle(b);
  EXPECT_EQ(g.resets, 2);
  EXPECT_EQ(a->value, 0) << "recycled objects are reset";
  EXPECT_EQ(pool.RefUseCount, 0);
  EXPECT_EQ(pool.GetRefCount(), 2);
  EXPECT_EQ(pool.ToString(), "Ref Count:0  Queue Count:2");

  EXPECT_EQ(pool.Get<Pooled>(), a) << "oldest free first";
  EXPECT_EQ(pool.Get<Pooled>(), b);
  EXPECT_EQ(pool.ToString(), "Ref Count:2  Queue Count:0");
  pool.Recycle(a);
  pool.Recycle(b);
}

TEST_F(RefPoolTest, AtTheCapRecycledObjectsAreDestroyedAndNewOnesGoUncounted) {
  RefPool pool(2);
  Pooled* a = pool.Get<Pooled>();
  Pooled* b = pool.Get<Pooled>();
  // Two counted plus none queued already equals the cap of 2, so the object is destroyed and the
  // count is not lowered. The second Recycle meets the same state.
  pool.Recycle(a);
  pool.Recycle(b);
  EXPECT_EQ(g.destroys, 2) << "both are destroyed: counted + queued had reached the cap";
  EXPECT_EQ(g.deleted, 2);
  EXPECT_EQ(pool.RefUseCount, 2) << "the count stays";
  EXPECT_EQ(pool.GetRefCount(), 0);

  Pooled* c = pool.Get<Pooled>();
  EXPECT_EQ(pool.RefUseCount, 2) << "a fresh object past the cap is not counted";
  pool.Recycle(c);
  EXPECT_EQ(g.destroys, 3);
  EXPECT_EQ(pool.ToString(), "Ref Count:2  Queue Count:0");
}

TEST_F(RefPoolTest, RulesTable) {
  // Operations: 'g' get (kept), 'r' recycle the oldest kept, 'a' add a new object.
  struct Case {
    int max;
    const char* ops;
    int useCount;
    int queue;
    int destroyed;
  };
  // Example: with max 3, "ggggr" counts three gets and leaves the fourth uncounted. The recycle
  // then finds 3 + 0 at the cap and destroys, giving 3, 0, 1.
  const Case cases[] = {
      {3, "g", 1, 0, 0},    {3, "gr", 0, 1, 0},    {3, "grg", 1, 0, 0},  {3, "ggg", 3, 0, 0},
      {3, "gggg", 3, 0, 0}, {3, "ggggr", 3, 0, 1}, {3, "aa", 0, 2, 0},   {3, "aaaa", 0, 3, 0},
      {3, "aag", 1, 1, 0},  {3, "gaaa", 1, 2, 0},  {3, "ggrr", 0, 2, 0}, {1, "ggrr", 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "max " << c.max << " ops " << c.ops);
    g = {};
    std::vector<Pooled*> kept;
    {
      RefPool pool(c.max);
      for (const char* op = c.ops; *op != 0; ++op) {
        if (*op == 'g') kept.push_back(pool.Get<Pooled>());
        if (*op == 'a') pool.Add(std::make_unique<Pooled>());
        if (*op == 'r') {
          pool.Recycle(kept.front());
          // A recycled pointer now belongs to the pool, so it must leave the list that is deleted
          // below.
          kept.erase(kept.begin());
        }
      }
      EXPECT_EQ(pool.RefUseCount, c.useCount);
      EXPECT_EQ(pool.GetRefCount(), c.queue);
      EXPECT_LE(pool.RefUseCount + pool.GetRefCount(), c.max) << "never past the cap";
      EXPECT_EQ(g.destroys, c.destroyed);
    }
    for (Pooled* p : kept) delete p;
  }
}

TEST_F(RefPoolTest, TheQueueRingWrapsAroundManyTimes) {
  RefPool pool(3);
  std::vector<Pooled*> out;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 2; ++i) out.push_back(pool.Get<Pooled>());
    // Two in use stays below the cap of 3, so both are queued again and later rounds create
    // nothing new.
    for (Pooled* p : out) pool.Recycle(p);
    out.clear();
  }
  EXPECT_EQ(pool.RefUseCount, 0);
  EXPECT_EQ(pool.GetRefCount(), 2);
  EXPECT_EQ(g.destroys, 0);
  EXPECT_EQ(g.deleted, 0) << "the same two objects went round";
}

}  // namespace
}  // namespace TarnFramework::Core::test
