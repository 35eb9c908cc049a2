/*
 * Checks what a launcher does when it wakes and on its first frame: OnAwake, then the target frame
 * rate, then GameStart, which by default loads the configured scene or, when a launch screen is
 * named, loads none. Launchers are added inside a batch so that their fields are in place before
 * they wake. The scene tests write a small scene file to a temporary assets folder and point the
 * resource system at it until TearDown.
 */
#include "game/framework/framework_launcher.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class RecordingLauncher : public FrameworkLauncher {
 public:
  // Stores the rate as it stands during the call, since by the time AddLauncher returns it has
  // already been replaced.
  void OnAwake() override {
    events.push_back("OnAwake");
    rateAtAwake = engine::Time::TargetFrameRate();
  }
  void GameStart() override {
    events.push_back("GameStart frame " + std::to_string(engine::Time::FrameCount()));
  }
  std::vector<std::string> events;
  int rateAtAwake = 0;
};

class FrameworkLauncherTest : public FrameworkTest {
 protected:
  // Between BeginBatch and EndBatch the new component does not wake, so configure can still set
  // the fields OnAwake and the start-up steps read. The launcher has woken by the time the pointer
  // is returned.
  template <class L>
  L* AddLauncher(const std::function<void(L&)>& configure) {
    engine::GameObject* go = runtime->CreateGameObject("GameEnter");
    runtime->BeginBatch();
    L* launcher = go->AddComponent<L>();
    configure(*launcher);
    runtime->EndBatch();
    return launcher;
  }
};

TEST_F(FrameworkLauncherTest, CreationCallsOnAwakeThenSetsTheFrameRateAndGameStartPrecedesTheFirstFrame) {
  auto* launcher = AddLauncher<RecordingLauncher>([](RecordingLauncher& l) { l.FrameRate = 30; });
  EXPECT_EQ(launcher->events, std::vector<std::string>{"OnAwake"});
  // 60 is the rate MakeRuntime sets, not the launcher's own default, which happens to be equal.
  EXPECT_EQ(launcher->rateAtAwake, 60) << "OnAwake runs before the rate is set";
  EXPECT_EQ(engine::Time::TargetFrameRate(), 30);

  runtime->Tick();
  runtime->Tick();
  EXPECT_EQ(launcher->events, (std::vector<std::string>{"OnAwake", "GameStart frame 1"}));
  // Two ticks at 30 frames per second advance the clock by 2/30 s; at the old rate it would be
  // 2/30 of half that length, 2/60 s.
  EXPECT_DOUBLE_EQ(engine::Time::UnscaledTime(), 2.0 / 30.0) << "the virtual clock follows the new rate";
}

TEST_F(FrameworkLauncherTest, DefaultsAndSerialisedFields) {
  FrameworkLauncher fresh;
  EXPECT_EQ(fresh.FrameRate, 60);
  EXPECT_TRUE(fresh.LauncheUI.empty());
  FieldNames names;
  fresh.Fields(names);
  EXPECT_EQ(names.names, (std::vector<std::string>{"LauncheScene", "LauncheUI", "FrameRate"}));
}

// The launcher's scene: a one-object scene file in a fresh assets folder.
class LauncherSceneTest : public FrameworkLauncherTest {
 protected:
  void SetUp() override {
    FrameworkLauncherTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "ridgeline-launcher-XXXXXX").string();
    // mkdtemp overwrites the X characters in the string's own buffer, so the pattern must be
    // writable and is the real folder name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    assets_ = pattern;
    std::filesystem::create_directories(assets_ / "Scenes");
    std::ofstream(assets_ / "Scenes" / "RepairShop.json")
        << R"({"format": 1, "objects": [{"name": "ShopMarker"}]})";
    engine::Resources::SetAssetsRoot(assets_);
  }
  void TearDown() override {
    // The runtime goes first, while its assets folder still exists; the root is reset before the
    // folder is deleted.
    FrameworkLauncherTest::TearDown();
    engine::Resources::SetAssetsRoot({});
    std::error_code ec;
    // The error_code overload reports a failed removal through ec and does not throw out of
    // TearDown.
    std::filesystem::remove_all(assets_, ec);
  }
  std::filesystem::path assets_;
};

TEST_F(LauncherSceneTest, WithoutALaunchScreenItLoadsTheSceneInPlaceOfTheFirst) {
  // A copy of the name, because the scene itself is gone after the tick below.
  const std::string first = runtime->ActiveScene()->name();
  // The returned pointer is dropped on purpose: the launcher is destroyed together with the first
  // scene.
  AddLauncher<FrameworkLauncher>([](FrameworkLauncher& l) { l.LauncheScene = "RepairShop"; });
  runtime->Tick();
  engine::Scene* shop = engine::SceneManager::GetSceneByName("RepairShop");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(runtime->ActiveScene(), shop);
  EXPECT_NE(runtime->Find("ShopMarker"), nullptr);
  EXPECT_EQ(runtime->Find("GameEnter"), nullptr) << "the first scene, launcher included, was replaced";
  EXPECT_EQ(engine::SceneManager::GetSceneByName(first), nullptr);
  EXPECT_EQ(FrameworkMain::instance, root) << "the root survives the change";
  runtime->Tick();
  EXPECT_EQ(FrameworkMain::instance, root);
}

TEST_F(LauncherSceneTest, WithALaunchScreenItLoadsNoScene) {
  engine::LogCapture log;
  AddLauncher<FrameworkLauncher>([](FrameworkLauncher& l) {
    l.LauncheScene = "RepairShop";
    l.LauncheUI = "UIHome";
  });
  runtime->Tick();
  // GameStart has had its frame by now, so the absent scene and the surviving launcher object show
  // that naming a screen rules out the scene load.
  EXPECT_EQ(engine::SceneManager::GetSceneByName("RepairShop"), nullptr);
  EXPECT_EQ(runtime->Find("ShopMarker"), nullptr);
  EXPECT_NE(runtime->Find("GameEnter"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "UIHome")) << "screens cannot be opened yet: said so";
}

}  // namespace
}  // namespace TarnFramework::Core::test
