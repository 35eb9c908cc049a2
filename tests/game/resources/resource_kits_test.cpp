// The pool and resource kits: their managers live under the framework root, one per root.
#include "game/resources/resource_kits.h"

#include <gtest/gtest.h>

#include "game/framework/framework_singletons.h"
#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

// Checks where the pool and resource managers come from, how long they last and that running
// frames drives them. The fixture builds a runtime and a framework root, whose kits either make
// the managers on child objects or take ones already placed below the root. Tests that need
// another root drop the old runtime first, because the managers are reached through static
// instances that are cleared with it.
class ResourceKitsTest : public ResourceTest {};

TEST_F(ResourceKitsTest, TheKitsMakeTheirManagersOnChildObjectsOfTheRoot) {
  ASSERT_NE(root->poolKit, nullptr);
  ASSERT_NE(root->resourceKit, nullptr);
  ASSERT_NE(PoolManager::instance, nullptr);
  ASSERT_NE(ResManager::instance, nullptr);
  EXPECT_EQ(root->poolKit->poolManager, PoolManager::instance);
  EXPECT_EQ(root->resourceKit->resManager, ResManager::instance);
  EXPECT_EQ(PoolManager::instance->gameObject().name(), "PoolManager");
  EXPECT_EQ(ResManager::instance->gameObject().name(), "ResManager");
  EXPECT_EQ(PoolManager::instance->transform().parent(), &root->transform());
  EXPECT_EQ(ResManager::instance->transform().parent(), &root->transform());
  EXPECT_EQ(ResManager::instance->frameLoadNum, ResManager::Frame_Load_Count);
}

TEST_F(ResourceKitsTest, AManagerAlreadyUnderTheRootIsUsed) {
  runtime.reset();
  runtime = MakeRuntime();
  ResManager* placed = nullptr;
  PoolManager* placedPools = nullptr;
  // The callback puts both managers on one child called Loader. The child names checked below
  // would give away a second manager made by a kit.
  root = AddRoot(*runtime, [&](FrameworkMain& r) {
    engine::GameObject* child = runtime->CreateGameObject("Loader", &r.transform());
    placed = child->AddComponent<ResManager>();
    placedPools = child->AddComponent<PoolManager>();
  });
  EXPECT_EQ(ResManager::instance, placed);
  EXPECT_EQ(PoolManager::instance, placedPools);
  for (engine::Transform* child : root->transform().children()) {
    EXPECT_NE(child->gameObject().name(), "ResManager") << "no second loader made";
    EXPECT_NE(child->gameObject().name(), "PoolManager") << "no second pool manager made";
  }
}

TEST_F(ResourceKitsTest, AFreshRootStartsFreshManagers) {
  // Asks for copies but runs no frame before the runtime goes, so the empty list at the end shows
  // that no request carries over to the next root.
  Res().LoadRes(kSpark, 3);
  runtime.reset();
  EXPECT_EQ(ResManager::instance, nullptr);
  EXPECT_EQ(PoolManager::instance, nullptr);
  runtime = MakeRuntime();
  root = AddRoot(*runtime);
  ASSERT_NE(ResManager::instance, nullptr);
  EXPECT_TRUE(Res().resLoadCells.empty());
}

TEST_F(ResourceKitsTest, TheResourceKitHandsOutEveryFrameAndThePoolKitRunsLifetimes) {
  RecordingCallback cb;
  // With one copy a frame, the three requested copies take three frames. A path without a file
  // still calls back for each copy.
  Res().frameLoadNum = 1;
  Res().LoadRes(kMissing, 3, &cb);
  runtime->RunFrames(3);
  EXPECT_EQ(cb.seen.size(), 3u);

  FillPool(kPooledSpark, 1);
  PoolNode* n = Pools().Get(kPooledSpark);
  ASSERT_NE(n, nullptr);
  runtime->RunFrames(60);
  EXPECT_NEAR(n->leftTime, 1.0f, 0.01f) << "one second of its two";
}

}  // namespace
}  // namespace TarnFramework::Core::test
