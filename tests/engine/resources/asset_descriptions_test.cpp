/*
 * Checks how material and texture descriptions are read, first from the test assets by path, then
 * from inline JSON. The first two tests empty the cache so that an earlier load can't answer for
 * them, and the async one needs a Runtime whose Tick completes the requests. The last test hands
 * text straight to the parsers and reads the result from a null return and the captured log.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/resources/asset_descriptions.h"

namespace {

using engine::AssetDescriptions;

TEST(AssetDescriptionsTest, MaterialsAndTexturesLoadByPathOnceAndShared) {
  AssetDescriptions::ClearCache();
  const engine::MaterialHandle red = AssetDescriptions::LoadMaterial("Tests/Materials/Red");
  ASSERT_NE(red, nullptr);
  // 0xd0 is 208, so the red channel should be 208 / 255, about 0.816. The tolerance covers float
  // rounding.
  EXPECT_NEAR(red->material.color.r, 0xd0 / 255.0f, 1e-6f);
  EXPECT_NEAR(red->material.GetColor("_Color").r, red->material.color.r, 1e-6f);
  EXPECT_FLOAT_EQ(red->material.GetFloat("_Glossiness"), 0.6f);
  EXPECT_NEAR(red->material.GetColor("_EmissionColor").b, 0x30 / 255.0f, 1e-6f);
  EXPECT_EQ(red->texture, "Tests/Textures/Stripes");
  // Handles are compared, not contents, so an equal copy would fail.
  EXPECT_EQ(AssetDescriptions::LoadMaterial("Tests/Materials/Red"), red) << "cached by path";

  // The material holds its texture as a path, which takes a load of its own.
  const engine::TextureHandle stripes = AssetDescriptions::LoadTexture(red->texture);
  ASSERT_NE(stripes, nullptr);
  EXPECT_EQ(stripes->width, 64);
  EXPECT_EQ(stripes->height, 32);
  EXPECT_EQ(stripes->pattern, "stripes");
  EXPECT_EQ(AssetDescriptions::LoadMaterial("Tests/Materials/Missing"), nullptr);
}

TEST(AssetDescriptionsTest, AsyncLoadsCompleteOnALaterFrame) {
  AssetDescriptions::ClearCache();
  engine::Runtime rt;
  auto material = AssetDescriptions::LoadMaterialAsync("Tests/Materials/Red");
  auto missing = AssetDescriptions::LoadTextureAsync("Tests/Textures/Nothing");
  EXPECT_FALSE(material->isDone());
  // One Tick is enough for both requests. The missing texture also completes, with a null asset.
  rt.Tick();
  ASSERT_TRUE(material->isDone());
  ASSERT_NE(material->asset(), nullptr);
  EXPECT_EQ(material->asset()->path, "Tests/Materials/Red");
  ASSERT_TRUE(missing->isDone());
  EXPECT_EQ(missing->asset(), nullptr);
}

TEST(AssetDescriptionsTest, BadDescriptionsNameTheFileAndTheMember) {
  struct Case {
    const char* text;
    bool material;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"material": {"color": 3}})", true, "x.json: material.color: "},
      {R"({"material": {"shine": 1}})", true, "material.shine: unknown member"},
      {R"({"material": {"texture": "../secret"}})", true, "material.texture: the texture path"},
      {R"({"material": {"floats": {"_Glossiness": "high"}}})", true, "material.floats._Glossiness"},
      {R"({"paint": {}})", true, "expected a document {\"material\""},
      {R"({"texture": {"width": 0}})", false, "texture.width: expected a size from 1 to 8192"},
      {R"({"texture": {"pattern": "dots"}})", false, "texture.pattern"},
      {R"({"texture": )", false, "x.json: bad JSON"},
  };
  for (const Case& c : cases) {
    // A fresh capture per case keeps an earlier case's error from satisfying this one's check.
    engine::LogCapture log;
    const bool loaded = c.material ? AssetDescriptions::ParseMaterial(c.text, "X", "x.json") != nullptr
                                   : AssetDescriptions::ParseTexture(c.text, "X", "x.json") != nullptr;
    EXPECT_FALSE(loaded) << c.text;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.fragment)) << c.text;
  }
}

}  // namespace
