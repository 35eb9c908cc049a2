// Scenes by name: single and additive loads, objects that survive scene changes, asynchronous
// loads that complete on a later frame, and failed loads that leave the loaded scenes alone.
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "tests/engine/scene/scene_test_support.h"

namespace scene_test {
namespace {

using engine::LoadSceneMode;
using engine::Scene;
using engine::SceneManager;

// Names come in the order of LoadedScenes(), and the tests compare the whole list, so load order
// matters. The persistent scene does not appear in it, even while it holds objects.
std::vector<std::string> LoadedNames() {
  std::vector<std::string> out;
  for (Scene* s : SceneManager::LoadedScenes()) out.push_back(s->name());
  return out;
}

// Listens to the manager's load and unload events and records them in order, so tests can check
// which notices were sent as well as the state that resulted.
class SceneManagerTest : public SceneTest {
 protected:
  // Stores the name and mode as one string, such as "Tests/Second additive", so that one list
  // comparison checks both. The flag changes only when the first root carries a SceneTestBeta;
  // other scenes leave it as it was.
  void OnLoaded(Scene* scene, LoadSceneMode mode) {
    loaded_.push_back(scene->name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
    // Listeners run after the scene's components awoke and before any started.
    auto* beta = scene->rootCount() > 0 ? scene->rootObjects()[0]->GetComponent<SceneTestBeta>() : nullptr;
    if (beta != nullptr) awokeBeforeNotice_ = beta->awoken && !beta->started;
  }
  void OnUnloaded(std::string name) { unloaded_.push_back(name); }

  // Subscribing here means the listeners are in place before a test body loads anything. The scene
  // the runtime starts with was created earlier and so is not in loaded_.
  void SetUp() override {
    SceneManager::sceneLoaded().Add(
        engine::Delegate<Scene*, LoadSceneMode>::Bind<SceneManagerTest, &SceneManagerTest::OnLoaded>(this));
    SceneManager::sceneUnloaded().Add(
        engine::Delegate<std::string>::Bind<SceneManagerTest, &SceneManagerTest::OnUnloaded>(this));
  }
  // The delegates hold a pointer to this fixture, so they must be gone before it is destroyed.
  // Removal passes newly bound delegates instead of a stored handle, so type, method and object
  // have to match those in SetUp exactly.
  void TearDown() override {
    SceneManager::sceneLoaded().Remove(
        engine::Delegate<Scene*, LoadSceneMode>::Bind<SceneManagerTest, &SceneManagerTest::OnLoaded>(this));
    SceneManager::sceneUnloaded().Remove(
        engine::Delegate<std::string>::Bind<SceneManagerTest, &SceneManagerTest::OnUnloaded>(this));
  }

  std::vector<std::string> loaded_;
  std::vector<std::string> unloaded_;
  bool awokeBeforeNotice_ = false;
};

TEST_F(SceneManagerTest, SceneNameMapsToAFileUnderScenes) {
  // ScenePath gives the resource path without root or extension. The loaded scene's path() has
  // both, so "Tests/Second" ends up as assets/Scenes/Tests/Second.json.
  EXPECT_EQ(SceneManager::ScenePath("Tests/Second"), "Scenes/Tests/Second");
  Scene* s = SceneManager::LoadScene("Tests/Second", LoadSceneMode::Additive);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), "Tests/Second");
  EXPECT_EQ(s->path(), "assets/Scenes/Tests/Second.json");
  EXPECT_EQ(s->rootCount(), 2);
  EXPECT_EQ(SceneManager::GetSceneByName("Tests/Second"), s);
  EXPECT_EQ(loaded_, (std::vector<std::string>{"Tests/Second additive"}));
  EXPECT_TRUE(awokeBeforeNotice_);
}

TEST_F(SceneManagerTest, AdditiveLoadsKeepTheOthersAndTheActiveScene) {
  Scene* main = SceneManager::GetActiveScene();
  rt().CreateGameObject("InMain");
  Scene* a = SceneManager::LoadScene("Tests/Second", LoadSceneMode::Additive);
  Scene* b = SceneManager::LoadScene("Tests/AllKinds", LoadSceneMode::Additive);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // "Main" is the scene a fresh runtime already has, so it comes first.
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Main", "Tests/Second", "Tests/AllKinds"}));
  EXPECT_EQ(SceneManager::GetActiveScene(), main);
  EXPECT_NE(rt().Find("InMain"), nullptr);
  EXPECT_TRUE(SceneManager::SetActiveScene("Tests/Second"));
  // New objects go into the active scene. This one therefore belongs to the scene that is unloaded
  // next.
  EXPECT_EQ(rt().CreateGameObject("New")->scene(), a);
  EXPECT_TRUE(SceneManager::UnloadScene("Tests/Second"));
  // No Tick runs between the unload and this check, so the scene's objects must be out of reach as
  // soon as UnloadScene returns.
  EXPECT_EQ(rt().Find("SecondRoot"), nullptr);
  EXPECT_EQ(SceneManager::GetSceneByName("Tests/Second"), nullptr);
  EXPECT_EQ(unloaded_, (std::vector<std::string>{"Tests/Second"}));
  // The scene just unloaded was the active one, so the manager has to pick another. The test
  // requires that there is one but leaves open which.
  EXPECT_NE(SceneManager::GetActiveScene(), nullptr);
  EXPECT_FALSE(SceneManager::UnloadScene("Tests/Second"));
}

TEST_F(SceneManagerTest, SingleLoadReplacesEverySceneButThePersistentOne) {
  SceneManager::LoadScene("Tests/AllKinds", LoadSceneMode::Additive);
  engine::GameObject* keeper = rt().CreateGameObject("Keeper");
  keeper->AddComponent<SceneTestBeta>();
  // Moves the keeper out of Main, which the single load below unloads. "Goner" stays in Main and
  // serves as the counterpart.
  rt().DontDestroyOnLoad(keeper);
  rt().CreateGameObject("Goner");
  rt().Tick();

  Scene* s = SceneManager::LoadScene("Tests/Second", LoadSceneMode::Single);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Tests/Second"}));
  EXPECT_EQ(SceneManager::GetActiveScene(), s);
  EXPECT_EQ(rt().Find("Goner"), nullptr);
  EXPECT_EQ(rt().Find("Showcase"), nullptr);
  ASSERT_EQ(rt().Find("Keeper"), keeper);
  EXPECT_EQ(keeper->scene(), rt().PersistentScene());
  // The unload notices follow the load order, and there is none for the persistent scene.
  EXPECT_EQ(unloaded_, (std::vector<std::string>{"Main", "Tests/AllKinds"}));
  // Survivors keep surviving the next change.
  ASSERT_NE(SceneManager::LoadScene("Tests/AllKinds"), nullptr);
  EXPECT_EQ(rt().Find("Keeper"), keeper);
  EXPECT_EQ(rt().Find("SecondRoot"), nullptr);
  // The load just above passes no mode and still replaced Tests/Second, so Single is the default.
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Tests/AllKinds"}));
  EXPECT_FALSE(SceneManager::UnloadScene(rt().PersistentScene()));
}

// A failed load has to be all or nothing in both modes. Single is the harder case, because the old
// scenes may only go once the new one has been built.
TEST_F(SceneManagerTest, FailedLoadLeavesTheLoadedScenesAsTheyWere) {
  TempAssets assets;
  assets.Write("Scenes/Good.json", R"({"format": 1, "objects": [{"name": "GoodRoot"}]})");
  // "Half" is valid and comes before the object that fails, so something may already exist when
  // the error is found. The error itself is an array given for a float field.
  assets.Write(
      "Scenes/Bad.json",
      R"({"format": 1, "objects": [{"name": "Half"}, {"name": "Broken", "components": [{"type": "SceneTestBeta", "scale": []}]}]})");
  Scene* good = SceneManager::LoadScene("Good");
  ASSERT_NE(good, nullptr);
  // Taken after the good scene has replaced Main, so it is the exact count that each failed load
  // must return to. A leftover "Half" would raise it by one.
  const std::size_t objects = rt().ObjectCount();
  log_.Clear();
  loaded_.clear();
  unloaded_.clear();

  for (LoadSceneMode mode : {LoadSceneMode::Single, LoadSceneMode::Additive}) {
    EXPECT_EQ(SceneManager::LoadScene("Bad", mode), nullptr);
    EXPECT_NE(
        OnlyError().find("assets/Scenes/Bad.json: object 'Broken', component 'SceneTestBeta', field 'scale'"),
        std::string::npos);
    // OnlyError counts every error captured so far, so the log has to be emptied between steps or
    // the next call would see two.
    log_.Clear();
    EXPECT_EQ(SceneManager::LoadScene("Missing", mode), nullptr);
    EXPECT_NE(OnlyError().find("assets/Scenes/Missing.json: scene 'Missing' not found"), std::string::npos);
    log_.Clear();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Good"}));
    EXPECT_EQ(SceneManager::GetActiveScene(), good);
    EXPECT_EQ(rt().ObjectCount(), objects);
    EXPECT_NE(rt().Find("GoodRoot"), nullptr);
  }
  // Placed under Scenes/, this name would normalise to the good scene's own file, and yet it is
  // refused. The error must be about the path and not about a missing scene.
  EXPECT_EQ(SceneManager::LoadScene("../Scenes/Good"), nullptr);
  EXPECT_NE(OnlyError().find("leaves assets/"), std::string::npos);
  EXPECT_TRUE(loaded_.empty());
  EXPECT_TRUE(unloaded_.empty());
}

// Asks for a scene from its Update.
class SwitchesScene final : public engine::Component {
 public:
  engine::SceneLoadOperationPtr op;
  // -1 stands for "not yet", since it can't be a frame number.
  std::int64_t askedAt = -1;
  std::int64_t doneAt = -1;
  void Update() override {
    // Update runs every frame, so the stored operation makes sure that the load is asked for only
    // once.
    if (op) return;
    askedAt = engine::Time::FrameCount();
    op = SceneManager::LoadSceneAsync("Tests/Second", LoadSceneMode::Additive);
    // The callback captures this component, which must still exist when the load completes. The
    // additive mode ensures that, as the component's own scene stays loaded.
    op->OnCompleted([this](engine::AsyncOperation&) { doneAt = engine::Time::FrameCount(); });
  }
};

TEST_F(SceneManagerTest, AsyncLoadCompletesOnALaterFrame) {
  auto* c = rt().CreateGameObject("Switcher")->AddComponent<SwitchesScene>();
  rt().Tick();  // starts it, and its first Update asks
  ASSERT_NE(c->op, nullptr);
  EXPECT_FALSE(c->op->isDone());
  EXPECT_EQ(SceneManager::GetSceneByName("Tests/Second"), nullptr);
  const std::int64_t asked = c->askedAt;
  rt().Tick();
  EXPECT_TRUE(c->op->isDone());
  // Asking in frame n completes in frame n + 1, so the rest of the asking frame still runs without
  // the new scene.
  EXPECT_EQ(c->doneAt, asked + 1);
  ASSERT_NE(c->op->scene(), nullptr);
  EXPECT_EQ(c->op->scene(), SceneManager::GetSceneByName("Tests/Second"));
  EXPECT_EQ(loaded_, (std::vector<std::string>{"Tests/Second additive"}));
}

TEST_F(SceneManagerTest, AsyncLoadAskedBetweenFramesIsNotDoneUntilTheNextFrame) {
  // Asked outside a Tick and with the default mode, so the loaded scene replaces the others and
  // becomes the active one, as checked below.
  auto op = SceneManager::LoadSceneAsync("Tests/Second");
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(op->progress(), 0.0f);
  EXPECT_EQ(SceneManager::GetSceneByName("Tests/Second"), nullptr);
  rt().Tick();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(op->scene(), SceneManager::GetActiveScene());
  // The loaded scene's components awoke in the frame's first phase and start in the same frame.
  auto* beta = op->scene()->rootObjects()[0]->GetComponent<SceneTestBeta>();
  EXPECT_TRUE(beta->started);

  auto failing = SceneManager::LoadSceneAsync("Missing");
  rt().Tick();
  // Done does not mean loaded. A failed operation also finishes, and only its null scene() tells
  // the two apart, so callers have to check that.
  EXPECT_TRUE(failing->isDone());
  EXPECT_EQ(failing->scene(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene(), op->scene());
}

}  // namespace
}  // namespace scene_test
