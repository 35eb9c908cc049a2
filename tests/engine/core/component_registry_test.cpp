/*
 * Registers a component type twice under one name and checks that the second registration changes
 * nothing, then calls a registered method by name on a live component. The name is particular to
 * this test because the registry is shared through Instance() and the entry is not removed
 * afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace {

struct Registered : engine::Component {
  int pings = 0;
  void Ping() { ++pings; }
  // The empty override is what makes the registered steps equal kStepUpdate.
  void Update() override {}
};

TEST(ComponentRegistryTest, RegisteringAgainKeepsTheFirstTypeAndItsMethods) {
  engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
  r.Register<Registered>("RegistryTestType").Method("Ping", &Registered::Ping);
  // The repeated chain is still accepted, but its methods are discarded, so Pong is never added.
  r.Register<Registered>("RegistryTestType")
      .Method("Ping", &Registered::Ping)
      .Method("Pong", &Registered::Ping);
  const engine::ComponentType* t = r.Find("RegistryTestType");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->methods.size(), 1u);
  EXPECT_EQ(t->FindMethod("Pong"), nullptr);
  EXPECT_EQ(t->steps, engine::kStepUpdate);

  // Components added in code take the registered name.
  engine::Runtime rt;
  Registered* c = rt.CreateGameObject("A")->AddComponent<Registered>();
  EXPECT_EQ(c->TypeName(), "RegistryTestType");
  t->FindMethod("Ping")->invoke(*c, engine::CallArgument{});
  EXPECT_EQ(c->pings, 1);
}

}  // namespace
