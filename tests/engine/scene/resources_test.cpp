// Resources: paths to files under the assets root, the roots' precedence, the prefab cache and
// loads that complete on a later frame.
#include "engine/resources/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/core/game_object.h"
#include "engine/resources/resource_path.h"
#include "tests/engine/scene/scene_test_support.h"

namespace scene_test {
namespace {

TEST(ResourcePathTest, RefusesPathsThatLeaveAssets) {
  struct Case {
    const char* path;
    const char* problem;  // "" = accepted
  };
  // "Data/../../secret" goes down one folder and up two, so it ends outside the root although it
  // starts inside. "C:/Windows/win" and "file:Data" count as absolute because of what stands
  // before the colon, on whatever platform the test runs.
  for (const Case& c : std::vector<Case>{{"Level/Moto/Moto01", ""},
                                         {"Data/Level", ""},
                                         {"UI/UILoading", ""},
                                         {"Level/..Moto", ""},  // only a whole ".." part climbs
                                         {"", "is empty"},
                                         {"/etc/passwd", "is absolute"},
                                         {"C:/Windows/win", "is absolute"},
                                         {"file:Data", "is absolute"},
                                         {"..", "leaves assets/"},
                                         {"../secret", "leaves assets/"},
                                         {"Data/../../secret", "leaves assets/"},
                                         {"Data\\Level", "uses '\\'"},
                                         {"Data//Level", "empty or '.' part"},
                                         {"Data/", "empty or '.' part"},
                                         {"./Data", "empty or '.' part"},
                                         {"Data\nLevel", "control character"}}) {
    const std::string problem = engine::ResourcePathProblem(c.path);
    // Accepted paths need a branch of their own: find("") succeeds at position 0 in any string, so
    // the search below would pass them whatever the problem was.
    if (c.problem[0] == '\0')
      EXPECT_TRUE(problem.empty()) << c.path << ": " << problem;
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.path << ": " << problem;
  }
}

// Adds nothing to SceneTest; it gives these tests a suite name of their own.
class ResourcesTest : public SceneTest {};

TEST_F(ResourcesTest, TextResourcesMapToJsonOrTxtFiles) {
  EXPECT_EQ(engine::Resources::AssetsRoot(), std::filesystem::path(RIDGELINE_ASSETS_DIR));
  // Paths are given without an extension. The lookup supplies it, here .json and for the greeting
  // below .txt.
  EXPECT_EQ(engine::Resources::LoadText("Tests/Data/Numbers"),
            std::optional<std::string>("{\"numbers\": [1, 2, 3]}\n"));
  EXPECT_EQ(engine::Resources::LoadText("Tests/Text/Greeting"),
            std::optional<std::string>("Hello from the assets folder.\n"));
  EXPECT_EQ(*engine::Resources::FindText("Tests/Data/Numbers"),
            std::filesystem::path(RIDGELINE_ASSETS_DIR) / "Tests/Data/Numbers.json");
  engine::ResourceHandle r = engine::Resources::Load("Tests/Text/Greeting");
  ASSERT_NE(r, nullptr);
  // file() is the form for messages, starting with "assets/" and not with the real root directory,
  // whereas FindText above returns the location on disk.
  EXPECT_EQ(r->file(), "assets/Tests/Text/Greeting.txt");
  EXPECT_EQ(r->path(), "Tests/Text/Greeting");
  // Missing is not an error: the caller decides.
  EXPECT_FALSE(engine::Resources::LoadText("Tests/Data/Nothing").has_value());
  EXPECT_EQ(engine::Resources::Load("Tests/Data/Nothing"), nullptr);
  EXPECT_FALSE(engine::Resources::Exists("Tests/Data/Nothing"));
  // Checks the whole log, not just errors, so even a warning about the missing path would fail.
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ResourcesTest, JsonIsPreferredOverTxt) {
  // The files written here are what the loads below find, so the test can set up a name that
  // exists with both extensions.
  TempAssets assets;
  assets.Write("Both.json", "json");
  assets.Write("Both.txt", "txt");
  assets.Write("Only.txt", "txt only");
  EXPECT_EQ(engine::Resources::LoadText("Both"), std::optional<std::string>("json"));
  EXPECT_EQ(engine::Resources::LoadText("Only"), std::optional<std::string>("txt only"));
}

TEST_F(ResourcesTest, RefusedPathsAreLoggedAndLoadNothing) {
  TempAssets assets;
  // A file the climbing path would reach if it were followed.
  assets.Write("inner/x.json", "{}");
  // With the root moved down to "inner", "../inner/x" leaves it and comes back to a file that
  // exists. An empty result therefore means that the path was refused, not that nothing was there.
  engine::Resources::SetAssetsRoot(assets.root() / "inner");
  for (const char* path : {"../inner/x", "/etc/passwd", "inner\\x"}) {
    // OnlyError wants a single error, so the log is emptied before each of the two loads.
    log_.Clear();
    EXPECT_FALSE(engine::Resources::LoadText(path).has_value()) << path;
    EXPECT_NE(OnlyError().find(std::string("'") + path + "'"), std::string::npos);
    log_.Clear();
    EXPECT_EQ(engine::Resources::LoadPrefab(path), nullptr);
    // The prefab route has to report the refusal once, not once for the path and again for the
    // prefab.
    EXPECT_EQ(log_.Of(engine::LogLevel::Error).size(), 1u);
  }
}

TEST_F(ResourcesTest, CommandLineBeatsEnvironmentBeatsTheBuild) {
  const char* saved = std::getenv("RIDGELINE_ASSETS");
  // Copied because the pointer from getenv may stop being valid once setenv or unsetenv changes
  // the variable.
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("RIDGELINE_ASSETS", "/tmp/ridgeline-env-assets", 1);
  EXPECT_EQ(engine::Resources::AssetsRoot(), std::filesystem::path("/tmp/ridgeline-env-assets"));
  engine::Resources::SetAssetsRoot("/tmp/ridgeline-cli-assets");
  EXPECT_EQ(engine::Resources::AssetsRoot(), std::filesystem::path("/tmp/ridgeline-cli-assets"));
  // An empty path withdraws the explicit root, so the environment variable counts again.
  engine::Resources::SetAssetsRoot({});
  EXPECT_EQ(engine::Resources::AssetsRoot(), std::filesystem::path("/tmp/ridgeline-env-assets"));
  unsetenv("RIDGELINE_ASSETS");
  EXPECT_EQ(engine::Resources::AssetsRoot(), std::filesystem::path(RIDGELINE_ASSETS_DIR));
  // The environment belongs to the whole process, so the earlier value is put back for the tests
  // that follow. If there was none, the unsetenv above has already restored that state.
  if (saved != nullptr) setenv("RIDGELINE_ASSETS", savedValue.c_str(), 1);
}

TEST_F(ResourcesTest, PrefabsAreParsedOnceAndCachedByFile) {
  TempAssets assets;
  assets.Write("P.json", R"({"format": 1, "objects": [{"name": "First"}]})");
  engine::PrefabHandle a = engine::Resources::LoadPrefab("P");
  ASSERT_NE(a, nullptr);
  // Changes the file behind the cache. The next load still returns the first document, because the
  // file is not read again until ClearCache.
  assets.Write("P.json", R"({"format": 1, "objects": [{"name": "Second"}]})");
  EXPECT_EQ(engine::Resources::LoadPrefab("P"), a);  // the cached document
  EXPECT_EQ(engine::Resources::Instantiate(a)->name(), "First");
  engine::Resources::ClearCache();
  // After the clear, the same path is parsed afresh and gives a new handle with the new text.
  engine::PrefabHandle b = engine::Resources::LoadPrefab("P");
  EXPECT_NE(b, a);
  EXPECT_EQ(b->name(), "Second");
  EXPECT_EQ(a->name(), "First");  // a holder keeps its own
  EXPECT_EQ(engine::Resources::LoadPrefab("Missing"), nullptr);
  // A missing prefab gives null without an error; the caller decides whether that matters.
  EXPECT_TRUE(log_.Of(engine::LogLevel::Error).empty());
}

TEST_F(ResourcesTest, TextThatIsNotADocumentIsNoPrefab) {
  // Loading succeeds because the file is plain text at this stage. It is AsPrefab that reads it as
  // a document, and so AsPrefab that refuses it and logs the error.
  engine::ResourceHandle table = engine::Resources::Load("Tests/Data/Numbers");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->AsPrefab(), nullptr);
  EXPECT_NE(OnlyError().find("assets/Tests/Data/Numbers.json: field 'numbers': unknown member"),
            std::string::npos);
  log_.Clear();
  engine::ResourceHandle moto = engine::Resources::Load("Tests/Prefabs/TestMoto");
  ASSERT_NE(moto, nullptr);
  ASSERT_NE(moto->AsPrefab(), nullptr);
  EXPECT_EQ(moto->AsPrefab()->name(), "TestMoto");
}

TEST_F(ResourcesTest, AsyncLoadCompletesOnTheNextFrameInRequestOrder) {
  std::vector<std::string> order;
  auto first = engine::Resources::LoadAsync("Tests/Text/Greeting");
  auto second = engine::Resources::LoadAsync("Tests/Data/Nothing");
  // Callbacks are added after the request is made, which works because completion waits for a
  // Tick.
  first->OnCompleted([&](engine::AsyncOperation&) { order.push_back("first"); });
  second->OnCompleted([&](engine::AsyncOperation&) { order.push_back("second"); });
  EXPECT_FALSE(first->isDone());
  EXPECT_FALSE(second->isDone());
  rt().Tick();
  // The missing resource keeps its place in the order: an empty result is neither dropped nor
  // moved forward.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  ASSERT_NE(first->resource(), nullptr);
  EXPECT_EQ(first->resource()->text(), "Hello from the assets folder.\n");
  EXPECT_EQ(first->progress(), 1.0f);
  // A missing path completes as empty, without a word.
  EXPECT_TRUE(second->isDone());
  EXPECT_EQ(second->resource(), nullptr);
  EXPECT_TRUE(log_.Lines().empty());
}

// Asks for a resource in its Update and notes the frames.
class AsksInUpdate final : public engine::Component {
 public:
  engine::ResourceRequestPtr request;
  // -1 stands for "not yet", so a step that did not happen can't be mistaken for a frame number.
  std::int64_t askedAt = -1;
  std::int64_t doneAt = -1;
  engine::ResourceRequestPtr chained;
  std::int64_t chainedDoneAt = -1;
  void Update() override {
    // Asks once. Without this, each later Update would start a new request and overwrite askedAt.
    if (request) return;
    askedAt = engine::Time::FrameCount();
    request = engine::Resources::LoadAsync("Tests/Data/Numbers");
    // The callbacks hold a bare this, so the component has to live until both requests complete.
    // Here its object stays in the runtime for the whole test.
    request->OnCompleted([this](engine::AsyncOperation&) {
      doneAt = engine::Time::FrameCount();
      // Asked while completing: waits for the frame after.
      chained = engine::Resources::LoadAsync("Tests/Text/Greeting");
      chained->OnCompleted([this](engine::AsyncOperation&) { chainedDoneAt = engine::Time::FrameCount(); });
    });
  }
};

TEST_F(ResourcesTest, AsyncLoadAskedDuringAFrameCompletesOnALaterOne) {
  auto* c = rt().CreateGameObject("Asker")->AddComponent<AsksInUpdate>();
  // Leaves room for the whole chain: asked in frame 1, done in frame 2, chained request done in
  // frame 3.
  rt().RunFrames(4);
  ASSERT_GE(c->askedAt, 1);
  EXPECT_EQ(c->doneAt, c->askedAt + 1);
  // The chained request must not complete within the pass that created it, or loads that ask for
  // further loads could all run in one frame.
  EXPECT_EQ(c->chainedDoneAt, c->doneAt + 1);
  ASSERT_NE(c->request->resource(), nullptr);
  EXPECT_EQ(c->request->resource()->path(), "Tests/Data/Numbers");
}

TEST_F(ResourcesTest, RefusedAsyncLoadIsLoggedAndCompletesEmpty) {
  auto request = engine::Resources::LoadAsync("../outside");
  // The refusal is logged at the call, before any Tick, while completion still waits for the
  // frame. A caller thus gets its callback at the same point as for a good path.
  EXPECT_NE(OnlyError().find("'../outside' leaves assets/"), std::string::npos);
  EXPECT_FALSE(request->isDone());
  rt().Tick();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->resource(), nullptr);
}

TEST_F(ResourcesTest, RequestsOfAnEndedRuntimeDoNotRunInTheNextOne) {
  bool ran = false;
  {
    // This runtime ends with its request still pending, as it is not ticked inside the block.
    engine::Runtime other;
    engine::Resources::LoadAsync("Tests/Text/Greeting")->OnCompleted([&](engine::AsyncOperation&) {
      ran = true;
    });
  }
  // Frames of the fixture's runtime would run the callback if the request had been left in a queue
  // that outlives its runtime.
  rt().RunFrames(2);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace scene_test
