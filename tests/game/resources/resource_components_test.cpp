// Registration: every resource and pool component can be named in a scene or prefab, with its
// fields under their own names.
#include "game/resources/resource_components.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_loader.h"
#include "game/resources/pool_manager_delay_recycle.h"
#include "game/resources/pool_node_ui_render.h"
#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

// Checks, through the component registry and the scene loader, that the resource and pool
// components can be made by their text names and their fields reached by name. The fixture's
// set-up has registered the types and started a runtime before a test body runs. One test creates
// each component on its own and collects the names its field visitor reports; the other builds
// objects from JSON text and reads the values back from typed components.
class ResourceComponentsTest : public ResourceTest {};

TEST_F(ResourceComponentsTest, EveryTypeIsRegisteredWithItsFields) {
  struct Case {
    const char* type;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"ResManager", {}},
      {"PoolManager", {}},
      {"PoolNode", {"path", "live", "isChangeParent"}},
      {"PoolNode_UIRender", {"path", "live", "isChangeParent", "renderers"}},
      {"SimplePoolContainer", {}},
      {"PoolManagerDelayRecycle", {"recyleNumOneFrame"}},
  };
  engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
  RegisterResourceComponents(r);  // a second call changes nothing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const engine::ComponentType* type = r.Find(c.type);
    ASSERT_NE(type, nullptr);
    std::unique_ptr<engine::Component> made = type->create();
    ASSERT_NE(made, nullptr);
    FieldNames names;
    // A type without fields may have no visitor; the name list then stays empty and equals the
    // empty list in its case.
    if (type->fields) type->fields(*made, names);
    // Compares order as well as names, so the inherited PoolNode fields must come before
    // renderers.
    EXPECT_EQ(names.names, c.fields);
  }
  ASSERT_NE(r.Find("PoolNode_UIRender")->FindMethod("RestoreRenderLayer"), nullptr);
  // The fixture registered these types before the explicit call above, so a registration that
  // appended its methods again would leave four here.
  EXPECT_EQ(r.Find("PoolNode")->methods.size(), 2u) << "registered once";
}

TEST_F(ResourceComponentsTest, PoolComponentsAreAuthoredInADocument) {
  const char* doc = R"({"format": 1, "objects": [
      {"name": "Tip", "components": [{"type": "PoolNode", "path": "Effect/Tip", "live": 0.5, "isChangeParent": true}]},
      {"name": "Recycler", "components": [{"type": "PoolManagerDelayRecycle", "recyleNumOneFrame": 7}]}]})";
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(doc, "assets/Tests/Resources/Authored.json", nullptr, &roots));
  ASSERT_EQ(roots.size(), 2u);
  auto* node = roots[0]->GetComponent<PoolNode>();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->path, "Effect/Tip");
  EXPECT_FLOAT_EQ(node->live, 0.5f);
  EXPECT_TRUE(node->isChangeParent);
  auto* recycler = roots[1]->GetComponent<PoolManagerDelayRecycle>();
  ASSERT_NE(recycler, nullptr);
  EXPECT_EQ(recycler->recyleNumOneFrame, 7);
}

}  // namespace
}  // namespace TarnFramework::Core::test
