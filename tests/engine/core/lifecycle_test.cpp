/*
 * Checks when and in what order the runtime calls a component's callbacks, from waking to
 * destruction. Recorder components append a line per callback to a list shared through a global
 * pointer, and each test compares that list with the expected sequence, often clearing it first to
 * leave out the setup. Frames last 1/60 s by default, so the first one has no fixed step and the
 * second has one. Activation, enabling and batches act at once, while Destroy waits for the end of
 * a frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace {

using engine::GameObject;
using engine::Runtime;

// Points to the running test's list between SetUp and TearDown and is null otherwise, in which
// case callbacks record nothing.
std::vector<std::string>* g_calls = nullptr;

struct Recorder : engine::Component {
  std::string tag;
  // The tag is read at the moment of the call, so a callback that runs before Make has set it is
  // recorded with an empty tag, as ":Awake".
  void Note(const std::string& what) {
    if (g_calls != nullptr) g_calls->push_back(tag + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
};

struct UpdateOnly : engine::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

struct Thrower : engine::Component {
  void Update() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  // On an active object outside a batch, AddComponent runs Awake and OnEnable before it returns
  // and so before the tag is set. Tests that check those two calls therefore create the component
  // while it cannot wake yet.
  Recorder* Make(const std::string& tag, GameObject* go = nullptr) {
    if (go == nullptr) go = rt.CreateGameObject(tag);
    auto* r = go->AddComponent<Recorder>();
    r->tag = tag;
    return r;
  }
  std::vector<std::string> calls;
  // Declared after calls, so it is destroyed first. By then TearDown has cleared g_calls, so
  // teardown callbacks of remaining objects are not recorded.
  Runtime rt;
};

TEST_F(LifecycleTest, StepFlagsFollowOverrides) {
  EXPECT_EQ(engine::StepsOf<UpdateOnly>(), engine::kStepUpdate);
  EXPECT_EQ(
      engine::StepsOf<Recorder>() & (engine::kStepFixedUpdate | engine::kStepUpdate |
                                     engine::kStepLateUpdate | engine::kStepApplication),
      engine::kStepFixedUpdate | engine::kStepUpdate | engine::kStepLateUpdate | engine::kStepApplication);
  EXPECT_EQ(engine::StepsOf<engine::Component>(), 0u);
}

TEST_F(LifecycleTest, FirstFrameRunsAwakeEnableStartThenTheSteps) {
  Recorder* r = Make("a");
  r->tag = "a";
  calls.clear();  // Awake and OnEnable ran inside AddComponent, before the tag was set
  rt.Tick();      // 1/60 s: no fixed step yet (0.0167 < 0.02)
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate"}));
  calls.clear();
  rt.Tick();  // accumulated 0.033: one fixed step
  EXPECT_EQ(calls, (std::vector<std::string>{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeAndEnableRunAtCreationOnlyWhenActive) {
  GameObject* parent = rt.CreateGameObject("P");
  parent->SetActive(false);
  // The child is itself active but sits under an inactive parent, and that is enough to hold back
  // its Awake.
  GameObject* child = rt.CreateGameObject("C", &parent->transform());
  Make("c", child);
  EXPECT_TRUE(calls.empty()) << "inactive objects do not wake";
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"c:OnDisable"}));
  calls.clear();
  rt.RunFrames(3);
  EXPECT_TRUE(calls.empty()) << "inactive objects neither start nor update";
  // Awake has already run, so the second activation begins with OnEnable. Start is still due,
  // because no frame has run while the object was active.
  parent->SetActive(true);
  rt.Tick();
  EXPECT_EQ(calls.front(), "c:OnEnable");
  EXPECT_EQ(calls[1], "c:Start");
}

TEST_F(LifecycleTest, ComponentsRunInObjectCreationOrder) {
  Recorder* second = nullptr;
  GameObject* first = rt.CreateGameObject("first");
  GameObject* late = rt.CreateGameObject("second");
  second = Make("second", late);
  Make("first", first);  // added later, but its object is older
  (void)second;
  // This frame uses up Start and has no fixed step. The next brings the accumulated time to 0.033
  // s, so each of the three phases appears, and a phase finishes for both objects before the next
  // begins.
  rt.Tick();
  calls.clear();
  rt.Tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"first:FixedUpdate", "second:FixedUpdate", "first:Update",
                                             "second:Update", "first:LateUpdate", "second:LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsStepsAndGetsEnableDisable) {
  Recorder* r = Make("r");
  rt.Tick();
  calls.clear();
  // OnDisable runs inside set_enabled, not at the next frame, and the same holds for OnEnable
  // below.
  r->set_enabled(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:OnDisable"}));
  calls.clear();
  rt.RunFrames(3);
  EXPECT_TRUE(calls.empty());
  r->set_enabled(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  Recorder* r = Make("r");
  engine::Ref<Recorder> ref(r);
  // Handles are used because the raw pointers dangle once the frame has ended.
  engine::Ref<GameObject> goRef(&r->gameObject());
  rt.Tick();
  calls.clear();
  rt.Destroy(&r->gameObject());
  EXPECT_TRUE(ref) << "still there until the frame ends";
  EXPECT_TRUE(calls.empty());
  rt.Tick();
  // Already queued objects skip their steps; their teardown runs at the end of the frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(goRef);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenAndAComponentAlone) {
  GameObject* p = rt.CreateGameObject("P");
  GameObject* c = rt.CreateGameObject("C", &p->transform());
  Recorder* onChild = Make("c", c);
  Recorder* onParent = Make("p", p);
  UpdateOnly* extra = p->AddComponent<UpdateOnly>();
  engine::Ref<Recorder> childRef(onChild);
  engine::Ref<UpdateOnly> extraRef(extra);
  rt.Tick();
  // Destroying a component leaves its object and the other components alone; destroying the object
  // further down takes the child object with it.
  rt.Destroy(extra);
  rt.Tick();
  EXPECT_FALSE(extraRef);
  EXPECT_NE(p->GetComponent<Recorder>(), nullptr);
  rt.Destroy(p);
  rt.Tick();
  EXPECT_FALSE(childRef);
  EXPECT_EQ(rt.ObjectCount(), 0u);
  (void)onParent;
}

TEST_F(LifecycleTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  // Created before the frames run so that their messages are captured.
  engine::LogCapture log;
  GameObject* go = rt.CreateGameObject("Bad");
  go->AddComponent<Thrower>();
  // Created after the throwing object, so it updates later in the same frame. Its count of 2 shows
  // that the exception did not cut the frame short.
  UpdateOnly* after = rt.CreateGameObject("Good")->AddComponent<UpdateOnly>();
  rt.RunFrames(2);
  EXPECT_EQ(after->updates, 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Bad/Thrower"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

TEST_F(LifecycleTest, ApplicationPauseAndFocusReachStartedComponents) {
  Make("r");
  // The frame lets the component start first. The notifications that follow are delivered at once,
  // without another Tick.
  rt.Tick();
  calls.clear();
  rt.SendApplicationPause(true);
  rt.SendApplicationFocus(false);
  rt.SendApplicationPause(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Pause", "r:Blur", "r:Resume"}));
}

TEST_F(LifecycleTest, BatchedComponentsWakeTogetherAtTheEnd) {
  rt.BeginBatch();
  Recorder* a = Make("a");
  Recorder* b = Make("b");
  // Waking is held back until EndBatch, so the tags are in place by then and appear in the
  // recorded calls. Each component gets Awake and OnEnable before the next one wakes.
  a->tag = "a";
  b->tag = "b";
  EXPECT_TRUE(calls.empty());
  rt.EndBatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
}

TEST_F(LifecycleTest, AbortedBatchLeavesNothingBehind) {
  rt.CreateGameObject("Kept");
  rt.BeginBatch();
  GameObject* root = rt.CreateGameObject("Half");
  Make("x", rt.CreateGameObject("Child", &root->transform()));
  root->AddComponent<UpdateOnly>();
  // The batch never woke its components, so dropping them runs no OnDisable or OnDestroy either.
  // The object made before BeginBatch stays, as the one root of the scene.
  rt.AbortBatch();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(rt.ObjectCount(), 1u);
  EXPECT_EQ(rt.ActiveScene()->rootCount(), 1);
}

TEST_F(LifecycleTest, DontDestroyOnLoadSurvivesUnloadingTheScene) {
  GameObject* keep = rt.CreateGameObject("Keep");
  rt.CreateGameObject("Child", &keep->transform());
  rt.CreateGameObject("Gone");
  // The child follows its parent into the persistent scene, which is why two objects survive.
  // Unloading the active scene still leaves an active scene to create objects in.
  rt.DontDestroyOnLoad(keep);
  rt.UnloadScene(rt.ActiveScene());
  EXPECT_EQ(rt.ObjectCount(), 2u);
  EXPECT_EQ(keep->scene(), rt.PersistentScene());
  EXPECT_NE(rt.ActiveScene(), nullptr);
}

}  // namespace
