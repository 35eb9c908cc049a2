// The UI-rendered pooled model: its renderers drop to layer 0 when it returns and get their layers
// back on request; it never re-parents; a prefab that lists too many renderers is named.
#include "game/resources/pool_node_ui_render.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene_loader.h"
#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class PoolNodeUIRenderTest : public ResourceTest {};

TEST_F(PoolNodeUIRenderTest, AReturnDropsTheLayersAndRestoreBringsThemBack) {
  engine::Transform* container = FillPool(kUIRenderTip, 1, false);
  // The cast succeeds only if the pool kept the prefab's own node; a plain PoolNode added by the
  // pool would give null.
  auto* tip = dynamic_cast<PoolNode_UIRender*>(Pools().Get(kUIRenderTip, false));
  ASSERT_NE(tip, nullptr) << "the prefab's own node is the pool node";
  // The size is asserted before the list is indexed, and the order matters: the saved layers below
  // follow the order of the renderers.
  ASSERT_EQ(tip->renderers.size(), 2u);
  ASSERT_TRUE(tip->renderers[0]);
  engine::GameObject& body = tip->renderers[0]->gameObject();
  engine::GameObject& badge = tip->renderers[1]->gameObject();
  EXPECT_EQ(body.name(), "Body");
  EXPECT_EQ(body.layer(), 5);

  engine::GameObject* stage = runtime->CreateGameObject("Stage");
  tip->transform().SetParent(&stage->transform());
  // The argument asks for a move back to the container, but this kind of node ignores it and stays
  // under Stage.
  tip->Recycle(true);
  EXPECT_EQ(body.layer(), 0);
  EXPECT_EQ(badge.layer(), 0);
  // The return saves each layer before it writes 0, so 5 and 7 are still there to be restored.
  EXPECT_EQ(tip->rendersLayer[0], 5);
  EXPECT_EQ(tip->rendersLayer[1], 7);
  EXPECT_EQ(tip->transform().parent(), &stage->transform()) << "never re-parented";
  EXPECT_FALSE(tip->gameObject().activeSelf());
  // The node counts as free even though it is not under its container; the free list does not
  // depend on the parent.
  EXPECT_EQ(Pools().DontDestoryPool.FreeCount(kUIRenderTip), 1u);
  (void)container;

  // Restoring works while the object is inactive, so a caller can do it before the model is shown
  // again.
  tip->RestoreRenderLayer();
  EXPECT_EQ(body.layer(), 5);
  EXPECT_EQ(badge.layer(), 7);
}

TEST_F(PoolNodeUIRenderTest, SetRenderLayerMovesEveryRendererAndRemembersWhereTheyWere) {
  engine::Transform* container = FillPool(kUIRenderTip, 1, false);
  (void)container;
  auto* tip = dynamic_cast<PoolNode_UIRender*>(Pools().Get(kUIRenderTip, false));
  ASSERT_NE(tip, nullptr);
  // Setting a layer by hand saves the old ones just as a return does, and the one value 12
  // replaces both 5 and 7.
  tip->SetRenderLayer(12);
  EXPECT_EQ(tip->renderers[0]->gameObject().layer(), 12);
  EXPECT_EQ(tip->renderers[1]->gameObject().layer(), 12);
  tip->RestoreRenderLayer();
  EXPECT_EQ(tip->renderers[0]->gameObject().layer(), 5);
  EXPECT_EQ(tip->renderers[1]->gameObject().layer(), 7);
}

// The scene text is built here: nine children r0 to r8, each on layer 3 with a mesh renderer, and
// a node that refers to them in the same order. That order makes index 8 the one past the limit.
TEST_F(PoolNodeUIRenderTest, MoreThanEightRenderersAreNamedAndOnlyTheFirstEightChange) {
  std::string children;
  std::string refs;
  for (int i = 0; i < 9; ++i) {
    const std::string id = "r" + std::to_string(i);
    children += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "name": "Piece)" + std::to_string(i) +
                R"(", "layer": 3, "components": [{"type": "MeshRenderer"}]})";
    refs += std::string(i ? "," : "") + R"({"ref": ")" + id + R"("})";
  }
  const std::string doc =
      R"({"format": 1, "objects": [{"name": "Crowded", "components": [{"type": "PoolNode_UIRender", "renderers": [)" +
      refs + R"(]}], "children": [)" + children + "]}]}";
  engine::LogCapture log;
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(doc, "assets/Tests/Resources/Crowded.json", nullptr, &roots));
  ASSERT_EQ(roots.size(), 1u);
  // The message names the object, component and field, so the author of a prefab can find the list
  // that is too long. It comes while the scene is built, before any layer is changed.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "object 'Crowded', component 'PoolNode_UIRender', field 'renderers'"));
  auto* node = roots[0]->GetComponent<PoolNode_UIRender>();
  ASSERT_NE(node, nullptr);
  node->SetRenderLayer(0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(node->renderers[i]->gameObject().layer(), 0) << i;
  // The ninth renderer stays in the list and remains usable; only the layer changes skip it.
  EXPECT_EQ(node->renderers[8]->gameObject().layer(), 3) << "beyond the eighth: left alone";
  // Restoring must stay within the eight saved layers as well, although the list of renderers is
  // longer.
  node->RestoreRenderLayer();
  EXPECT_EQ(node->renderers[0]->gameObject().layer(), 3);
}

}  // namespace
}  // namespace TarnFramework::Core::test
