// The kits' creation and tick order. Each row is one kit in its place in the order; a kit whose
// service has a per-frame step names a probe that makes the service record the kit's name when it
// is ticked. The UI, cache, audio, pool and resource kits join this table in their places.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "framework_test_support.h"
#include "game/data/cache_kit.h"
#include "game/framework/framework_kits.h"
#include "game/resources/pool_manager.h"
#include "game/resources/pool_node.h"
#include "game/resources/res_manager.h"
#include "game/resources/resource_kits.h"

namespace TarnFramework::Core::test {
namespace {

using Order = std::vector<std::string>;

struct KitRow {
  std::type_index type;
  const char* name;
  /// Makes the kit's service append `name` to `order` whenever the kit ticks; nullptr when the kit
  /// has nothing to tick.
  void (*probe)(FrameworkMain& root, Order& order, const char* name);
};

// Probes live for the test run; each records into the order it was given.
std::vector<std::unique_ptr<ProbeUpdater>> g_updaterProbes;

// A pooled node in the logic list whose countdown records the kit's name on every pool pass.
class ProbePoolNode final : public PoolNode {
 public:
  void ChildLogic(float) override { order->push_back(name); }
  Order* order = nullptr;
  const char* name = "";
};
void ProbePools(FrameworkMain& root, Order& order, const char* name) {
  auto* node = root.gameObject().runtime().CreateGameObject("ProbePoolNode")->AddComponent<ProbePoolNode>();
  node->order = &order;
  node->name = name;
  node->live = 1000.0f;
  node->BeginLogic();
  PoolManager::instance->JoinLogic(node);
}
// A request for a path with no file, handed out one copy per frame: its callback records the name.
class ProbeLoadCallback final : public IResLoadCallback {
 public:
  ProbeLoadCallback(Order* order, const char* name) : order_(order), name_(name) {}
  void OnLoad(const std::string&, engine::Object*, const std::any&) override { order_->push_back(name_); }

 private:
  Order* order_;
  const char* name_;
};
std::vector<std::unique_ptr<ProbeLoadCallback>> g_loadProbes;
void ProbeResources(FrameworkMain&, Order& order, const char* name) {
  g_loadProbes.push_back(std::make_unique<ProbeLoadCallback>(&order, name));
  ResManager::instance->frameLoadNum = 1;
  ResManager::instance->LoadRes("Tests/Resources/NoSuchProbe", 1000, g_loadProbes.back().get());
}
void ProbeTasks(FrameworkMain&, Order& order, const char* name) {
  TaskLogic::Instance->AddAction(std::make_shared<ProbeAction>(&order, name));
}
void ProbeUpdaters(FrameworkMain&, Order& order, const char* name) {
  g_updaterProbes.push_back(std::make_unique<ProbeUpdater>(&order, name));
  UpdaterManager::I->Add(g_updaterProbes.back().get());
}

const KitRow kKits[] = {
    // 1 UIKit
    {typeid(CacheKit), "CacheKit", nullptr},
    // 3 AudioKit
    {typeid(PoolKit), "PoolKit", &ProbePools},
    {typeid(EventKit), "EventKit", nullptr},
    {typeid(TaskKit), "TaskKit", &ProbeTasks},
    {typeid(ResourceKit), "ResourceKit", &ProbeResources},
    {typeid(UpdaterKit), "UpdaterKit", &ProbeUpdaters},
};

class KitOrderTest : public FrameworkTest {
 protected:
  void TearDown() override {
    FrameworkTest::TearDown();
    g_updaterProbes.clear();
    g_loadProbes.clear();
  }
};

TEST_F(KitOrderTest, KitsAreMadeInTheFixedOrder) {
  ASSERT_EQ(root->kitArr.size(), std::size(kKits));
  for (std::size_t i = 0; i < std::size(kKits); ++i) {
    ASSERT_NE(root->kitArr[i], nullptr);
    EXPECT_EQ(std::type_index(typeid(*root->kitArr[i])), kKits[i].type)
        << "slot " << i << ": " << kKits[i].name;
  }
  // Each kit is also in its own field.
  const std::vector<FrameworKit*> fields = {root->dataKit, root->poolKit,     root->eventKit,
                                            root->taskKit, root->resourceKit, root->updaterKit};
  EXPECT_EQ(root->kitArr, fields);
}

TEST_F(KitOrderTest, KitsTickInCreationOrderEveryFrame) {
  Order order;
  Order expected;
  // Probes set up last kit first: what is seen is the kits' order, not the probes'.
  for (auto it = std::rbegin(kKits); it != std::rend(kKits); ++it)
    if (it->probe != nullptr) it->probe(*root, order, it->name);
  for (const KitRow& row : kKits)
    if (row.probe != nullptr) expected.push_back(row.name);
  ASSERT_GE(expected.size(), 2u);

  for (int frame = 1; frame <= 3; ++frame) {
    order.clear();
    runtime->Tick();
    EXPECT_EQ(order, expected) << "frame " << frame;
  }
}

}  // namespace
}  // namespace TarnFramework::Core::test
