/*
 * Exercises delayed and end-of-frame callbacks that are started through a component. Each test
 * uses one object with one script, ticked once in SetUp, then counts frames of the virtual
 * 60-per-second clock to tell when a callback ran. The active state at the moment of the call
 * matters: an active object's wait ends with its deactivation or destruction, while a delay
 * requested on an inactive object runs on real time, independent of that object. End-of-frame
 * calls have no such fallback.
 */
#include "game/framework/component_extension_methods.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class Script : public engine::Component {
 public:
  void LateUpdate() override { order.push_back("late update"); }
  std::vector<std::string> order;
};

class DelayToDoTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    go = runtime->CreateGameObject("Script");
    script = go->AddComponent<Script>();
    runtime->Tick();
  }
  engine::GameObject* go = nullptr;
  Script* script = nullptr;
};

TEST_F(DelayToDoTest, ClocksTable) {
  struct Case {
    const char* what;
    bool active;
    bool isTimeScale;
    float timeScale;
    bool firesWithinASecond;
  };
  const Case cases[] = {
      {"active, game time", true, true, 1.0f, true},
      {"active, game time stopped", true, true, 0.0f, false},
      {"active, real time while stopped", true, false, 0.0f, true},
      {"inactive falls back to real time", false, true, 0.0f, true},
      {"inactive, real time", false, false, 1.0f, true},
  };
  // The cases share one object, so each has to leave nothing pending for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Time::SetTimeScale(c.timeScale);
    go->SetActive(c.active);
    const double start = engine::Time::RealtimeSinceStartup();
    double firedAfter = -1.0;
    ComponentExtensionMethods::DelayToDo(
        script, 0.5f, [&] { firedAfter = engine::Time::RealtimeSinceStartup() - start; }, c.isTimeScale);
    // 29 frames are 29/60 = 0.483 s, just short of the 0.5 s delay; the 31 that follow complete
    // one second.
    runtime->RunFrames(29);
    EXPECT_LT(firedAfter, 0.0) << "not before the delay";
    runtime->RunFrames(31);
    if (c.firesWithinASecond) {
      EXPECT_NEAR(firedAfter, 0.5, 1.0 / 60.0 + 1e-6);
    } else {
      EXPECT_LT(firedAfter, 0.0);
    }
    // Reset for the next case: run time again and let anything pending go.
    engine::Time::SetTimeScale(1.0f);
    // The stopped-clock case still has a waiting call here, and it captures this iteration's
    // firedAfter by reference. Switching the object off cancels it before that variable goes out
    // of scope.
    go->SetActive(false);
    go->SetActive(true);
    runtime->RunFrames(60);
  }
}

TEST_F(DelayToDoTest, GameTimeWaitResumesWhenTimeRunsAgain) {
  engine::Time::SetTimeScale(0.0f);
  int calls = 0;
  // Leaves out the clock argument, so this also pins game time as the default. 0.25 s is 15
  // frames, and the 16 run below leave one spare.
  ComponentExtensionMethods::DelayToDo(script, 0.25f, [&] { ++calls; });
  runtime->RunFrames(120);
  EXPECT_EQ(calls, 0);
  engine::Time::SetTimeScale(1.0f);
  runtime->RunFrames(16);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayToDoTest, DeactivatingOrDestroyingTheObjectCancelsTheCall) {
  int calls = 0;
  ComponentExtensionMethods::DelayToDo(script, 0.2f, [&] { ++calls; });
  // Off and on again within the same frame is enough to cancel; reactivating does not revive the
  // wait.
  go->SetActive(false);
  go->SetActive(true);
  runtime->RunFrames(30);
  EXPECT_EQ(calls, 0);

  ComponentExtensionMethods::DelayToDo(script, 0.2f, [&] { ++calls; });
  runtime->Destroy(go);
  runtime->RunFrames(30);
  EXPECT_EQ(calls, 0);
}

TEST_F(DelayToDoTest, TheInactiveFallbackOutlivesTheObject) {
  go->SetActive(false);
  int calls = 0;
  ComponentExtensionMethods::DelayToDo(script, 0.2f, [&] { ++calls; });
  runtime->Destroy(go);
  runtime->RunFrames(30);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayToDoTest, WaitForEndFrameCallsAfterTheFramesLateUpdateOnActiveObjectsOnly) {
  ComponentExtensionMethods::WaitForEndFrame(script, [&] { script->order.push_back("end of frame"); });
  script->order.clear();
  runtime->Tick();
  EXPECT_EQ(script->order, (std::vector<std::string>{"late update", "end of frame"}));
  script->order.clear();
  runtime->Tick();
  EXPECT_EQ(script->order, std::vector<std::string>{"late update"}) << "once";

  go->SetActive(false);
  int calls = 0;
  ComponentExtensionMethods::WaitForEndFrame(script, [&] { ++calls; });
  // Active again before any frame runs, so a zero count means the request was dropped, not
  // postponed.
  go->SetActive(true);
  runtime->RunFrames(2);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace TarnFramework::Core::test
