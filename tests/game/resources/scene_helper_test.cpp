// Scene loading by name and build index, at once or on a later frame, replacing or adding.
#include "game/resources/scene_helper.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

// The test scenes live in assets/Tests/Resources/Scenes/: that folder serves as the assets root.
class SceneHelperTest : public ResourceTest {
 protected:
  // The folder is derived from the current assets root before that root is replaced, and the
  // replacement comes before the base set-up so that the runtime starts with it.
  void SetUp() override {
    const std::filesystem::path content = engine::Resources::AssetsRoot() / "Tests" / "Resources";
    engine::Resources::SetAssetsRoot(content);
    ResourceTest::SetUp();
    SceneHelper::SetBuildScenes({"Alpha", "Beta"});
  }
  // The runtime goes first, while its content root is still in place. Without the reset of the
  // root, the next SetUp would append Tests/Resources to a path that already ends in it.
  void TearDown() override {
    ResourceTest::TearDown();
    SceneHelper::SetBuildScenes({});
    engine::Resources::SetAssetsRoot({});
  }
  // Keeps the order of the scene manager's list, so comparing whole vectors also checks the order
  // in which scenes were added.
  static std::vector<std::string> Loaded() {
    std::vector<std::string> names;
    for (engine::Scene* s : engine::SceneManager::LoadedScenes()) names.push_back(s->name());
    return names;
  }
};

TEST_F(SceneHelperTest, LoadSceneReplacesEveryLoadedSceneButKeepsTheRoot) {
  ASSERT_NE(SceneHelper::LoadScene("Alpha"), nullptr);
  ASSERT_NE(SceneHelper::LoadScene("Beta"), nullptr);
  EXPECT_EQ(Loaded(), std::vector<std::string>{"Beta"});
  EXPECT_EQ(FrameworkMain::instance, root) << "the framework survives";
  EXPECT_NE(runtime->Find("BetaGround"), nullptr);
  EXPECT_EQ(runtime->Find("AlphaGround"), nullptr);
}

TEST_F(SceneHelperTest, AddSceneKeepsTheLoadedOnesAndSetActiveChoosesWhereObjectsGo) {
  SceneHelper::LoadScene("Alpha");
  SceneHelper::AddScene("Beta");
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_TRUE(SceneHelper::SetActiveScene("Beta"));
  // An object created without a parent lands in the active scene, which makes it a probe for what
  // SetActiveScene chose.
  EXPECT_EQ(runtime->CreateGameObject("Fresh")->scene()->name(), "Beta");
  EXPECT_TRUE(SceneHelper::SetActiveScene("Alpha"));
  EXPECT_EQ(runtime->CreateGameObject("Fresh")->scene()->name(), "Alpha");

  engine::LogCapture log;
  // An unknown name returns false, logs an error and leaves the earlier choice, Alpha, active.
  EXPECT_FALSE(SceneHelper::SetActiveScene("Gamma"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Gamma"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Alpha");
}

TEST_F(SceneHelperTest, BuildIndicesNameTheScenesOfTheBuildList) {
  // The fixture's build list is Alpha, Beta, so index 1 is Beta and 0 is Alpha.
  ASSERT_NE(SceneHelper::LoadScene(1), nullptr);
  EXPECT_EQ(Loaded(), std::vector<std::string>{"Beta"});
  ASSERT_NE(SceneHelper::AddScene(0), nullptr);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Beta", "Alpha"}));

  engine::LogCapture log;
  // With two entries, 2 is one past the end and -1 lies before the start. Both forms of loading
  // answer null instead of starting anything.
  EXPECT_EQ(SceneHelper::LoadScene(2), nullptr);
  EXPECT_EQ(SceneHelper::AddSceneAsync(-1), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no scene at build index 2"));
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Beta", "Alpha"})) << "nothing changed";
}

TEST_F(SceneHelperTest, AsynchronousLoadsFinishOnALaterFrameAndCallBackThroughTheScheduler) {
  SceneHelper::LoadScene("Alpha");
  std::vector<std::string> calls;
  std::int64_t calledIn = -1;
  auto op = SceneHelper::AddSceneAsync("Beta", [&](engine::AsyncOperation& done) {
    // The callback receives the base type; the cast relies on scene loads passing a
    // SceneLoadOperation.
    auto& scene = static_cast<engine::SceneLoadOperation&>(done);
    calls.push_back(scene.scene() != nullptr ? scene.scene()->name() : "failed");
    calledIn = engine::Time::FrameCount();
  });
  ASSERT_NE(op, nullptr);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(Loaded(), std::vector<std::string>{"Alpha"});
  // Taken before the tick, so a callback within that tick sees this number plus one.
  const std::int64_t asked = Frame();
  runtime->Tick();
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(calls, std::vector<std::string>{"Beta"});
  EXPECT_EQ(calledIn, asked + 1);

  calls.clear();
  // Alpha and Beta are both loaded here, and replacing them leaves a single new Alpha.
  SceneHelper::LoadSceneAsync(0, [&](engine::AsyncOperation&) { calls.push_back("Alpha again"); });
  runtime->Tick();
  EXPECT_EQ(Loaded(), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(calls, std::vector<std::string>{"Alpha again"});
}

TEST_F(SceneHelperTest, AFailedAsynchronousLoadStillCallsBack) {
  engine::LogCapture log;
  bool failed = false;
  // A load that fails still finishes its operation, with a null scene. Callers must test scene()
  // before using it.
  SceneHelper::LoadSceneAsync("Gamma", [&](engine::AsyncOperation& done) {
    failed = static_cast<engine::SceneLoadOperation&>(done).scene() == nullptr;
  });
  runtime->Tick();
  EXPECT_TRUE(failed);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Gamma"));
}

TEST_F(SceneHelperTest, ReloadLoadsTheActiveSceneAfresh) {
  SceneHelper::LoadScene("Alpha");
  // Made at run time in the active scene, so it is not in the scene's file and must vanish on
  // reload, while AlphaProps comes back.
  runtime->CreateGameObject("Litter");
  ASSERT_NE(runtime->Find("Litter"), nullptr);
  engine::Scene* again = SceneHelper::Reload();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name(), "Alpha");
  EXPECT_EQ(Loaded(), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(runtime->Find("Litter"), nullptr);
  EXPECT_NE(runtime->Find("AlphaProps"), nullptr);
}

}  // namespace
}  // namespace TarnFramework::Core::test
