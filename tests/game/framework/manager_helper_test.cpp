/*
 * Checks how ManagerHelper finds or makes manager components under a parent transform. Creation
 * names the new child object before the component wakes on it, and a name held in the component
 * registry takes the place of the type name. The lookup returns an active manager on the parent or
 * below it, and falls back to creation when it finds none.
 */
#include "game/framework/manager_helper.h"

#include <gtest/gtest.h>

#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class ProbeManager : public engine::Component {
 public:
  // Captured during the wake call itself, so a helper that renamed the object after adding the
  // component would leave a different name here.
  void Awake() override { nameAtAwake = gameObject().name(); }
  std::string nameAtAwake;
};
class RegisteredProbeManager : public engine::Component {};

class ManagerHelperTest : public FrameworkTest {
 protected:
  engine::Transform& Root() { return root->transform(); }
};

TEST_F(ManagerHelperTest, CreateManagerMakesAChildNamedAfterTheType) {
  ProbeManager* m = ManagerHelper::CreateManager<ProbeManager>(&Root());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name(), "ProbeManager") << "namespaces are dropped";
  EXPECT_EQ(m->nameAtAwake, "ProbeManager") << "named before the component wakes";
  EXPECT_EQ(m->transform().parent(), &Root());
  EXPECT_EQ(m->gameObject().scene(), runtime->PersistentScene())
      << "under the root, it survives scene changes";

  engine::ComponentRegistry::Instance().Register<RegisteredProbeManager>("ProbeManagerInScenes");
  auto* r = ManagerHelper::CreateManager<RegisteredProbeManager>(&Root());
  EXPECT_EQ(r->gameObject().name(), "ProbeManagerInScenes")
      << "a registered type goes by its registered name";
}

TEST_F(ManagerHelperTest, AcitveManagerFindsAnActiveOneOnTheParentOrBelow) {
  struct Case {
    const char* where;
    int depth;  // 0: parent itself
    bool active;
    bool found;
  };
  const Case cases[] = {
      {"on the parent", 0, true, true},
      {"on a child", 1, true, true},
      {"on a grandchild", 2, true, true},
      {"on an inactive child", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    engine::GameObject* parent = runtime->CreateGameObject(std::string("Parent ") + c.where);
    engine::GameObject* holder = parent;
    // Hangs one more child below the last holder per pass: depth 2 gives Parent, Child, Child with
    // the manager on the lowest, and depth 0 leaves it on the parent.
    for (int i = 0; i < c.depth; ++i) holder = runtime->CreateGameObject("Child", &holder->transform());
    ProbeManager* existing = holder->AddComponent<ProbeManager>();
    holder->SetActive(c.active);

    ProbeManager* got = ManagerHelper::AcitveManager<ProbeManager>(&parent->transform());
    ASSERT_NE(got, nullptr);
    if (c.found) {
      EXPECT_EQ(got, existing);
    } else {
      // The switched-off manager is passed over, not woken up, so the parent ends with two of
      // them.
      EXPECT_NE(got, existing);
      EXPECT_EQ(got->transform().parent(), &parent->transform()) << "a new one is made under the parent";
      EXPECT_EQ(got->gameObject().name(), "ProbeManager");
    }
  }
}

}  // namespace
}  // namespace TarnFramework::Core::test
