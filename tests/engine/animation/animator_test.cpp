/*
 * Checks the Animator against controllers built in code: parameters, state changes, clip timing,
 * overrides and clip events. A controller holds the parameters' defaults, the clips, the states
 * and the transitions; the animator keeps the current values and its position, which move on with
 * the runtime's frames or by Advance. Frames last 1/60 s here, so expected positions and event
 * frames follow from frame counts. Warnings and errors are read back from a captured log.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Notes each clip event as text, in the order of the calls. OnStep adds the frame number, so a
// test can check when an event came and not only that it came.
struct Receiver : Component {
  std::vector<std::string> calls;
  void OnStep() { calls.push_back("step@" + std::to_string(Time::FrameCount())); }
  void OnValue(float v) { calls.push_back("value " + std::to_string(static_cast<int>(v))); }
};

void RegisterReceiver() {
  // The registry is shared by the whole process and more than one test calls this, so a static
  // initialiser makes the registration happen once.
  static const bool once = [] {
    ComponentRegistry::Instance()
        .Register<Receiver>("AnimatorTestReceiver")
        .Method("OnStep", &Receiver::OnStep)
        .Method("OnValue", &Receiver::OnValue);
    return true;
  }();
  (void)once;
}

// Each call builds a new controller, so a test may change its own freely. Idle is added first and
// is where the animator starts. Fall does not loop and names Lie as the state to follow it.
std::shared_ptr<AnimatorController> RiderController() {
  auto c = std::make_shared<AnimatorController>("Rider");
  // Defaults are given as floats for every type: 1.0 reads back as true for the bool and 2.0 as 2
  // for the int. The transition names no source state and is taken from Idle when crash is set.
  c->AddParameter("lean", AnimatorParameterType::Float)
      .AddParameter("moveAlong", AnimatorParameterType::Float, 0.25f)
      .AddParameter("crash", AnimatorParameterType::Trigger)
      .AddParameter("grounded", AnimatorParameterType::Bool, 1.0f)
      .AddParameter("gear", AnimatorParameterType::Int, 2.0f)
      .AddClip(AnimationClip::Make("Idle", 1.0f, true))
      .AddClip(AnimationClip::Make("Fall", 0.5f, false))
      .AddClip(AnimationClip::Make("Lie", 2.0f, true))
      .AddState({"Idle", "Idle", 1.0f, ""})
      .AddState({"Fall", "Fall", 1.0f, "Lie"})
      .AddState({"Lie", "Lie", 1.0f, ""})
      .AddTransition({"", "Fall", "crash"});
  return c;
}

// Gives every test an object with an Animator but no controller. The console is silenced because
// many tests provoke warnings on purpose.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    Log::SetConsole(false);
    go = runtime.CreateGameObject("Rider");
    animator = go->AddComponent<Animator>();
  }
  ~AnimatorTest() override { Log::SetConsole(true); }

  // Declared before the runtime and so destroyed after it: the capture outlives the objects that
  // log.
  LogCapture capture;
  Runtime runtime;
  GameObject* go = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
  animator->SetController(RiderController());
  EXPECT_EQ(animator->GetFloat("lean"), 0.0f);
  EXPECT_EQ(animator->GetFloat("moveAlong"), 0.25f);
  EXPECT_TRUE(animator->GetBool("grounded"));
  EXPECT_EQ(animator->GetInteger("gear"), 2);
  animator->SetFloat("lean", -0.75f);
  animator->SetBool("grounded", false);
  animator->SetInteger("gear", 4);
  EXPECT_EQ(animator->GetFloat("lean"), -0.75f);
  EXPECT_FALSE(animator->GetBool("grounded"));
  EXPECT_EQ(animator->GetInteger("gear"), 4);
  // Setting parameters alone does not move the state.
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreRefusedWithOneWarningEach) {
  animator->SetController(RiderController());
  for (int i = 0; i < 5; ++i) animator->SetFloat("speeed", 1.0f);
  animator->SetFloat("crash", 1.0f);  // a trigger, not a float
  // Five refusals of the same name make one warning, and the wrongly typed crash makes the second.
  EXPECT_EQ(capture.Of(LogLevel::Warning).size(), 2u);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"speeed\""));
  EXPECT_FALSE(animator->HasParameter("speeed"));
  EXPECT_FALSE(animator->GetTrigger("crash"));
}

TEST_F(AnimatorTest, FloatsSetByIdLandWhereTheirNamesPointUntilTheControllerChanges) {
  animator->SetController(RiderController());
  // Ids belong to one controller; a caller that stores them compares this version to learn when to
  // look them up again.
  const std::uint64_t version = animator->parametersVersion();
  const int lean = animator->ParameterId("lean", AnimatorParameterType::Float);
  const int moveAlong = animator->ParameterId("moveAlong", AnimatorParameterType::Float);
  ASSERT_GE(lean, 0);
  ASSERT_GE(moveAlong, 0);
  EXPECT_NE(lean, moveAlong);
  // The type is part of the lookup, so a name that exists with another type gives -1, just like an
  // unknown one.
  EXPECT_EQ(animator->ParameterId("crash", AnimatorParameterType::Float), -1);  // a trigger
  EXPECT_EQ(animator->ParameterId("speeed", AnimatorParameterType::Float), -1);
  animator->SetFloat(lean, 0.5f);
  animator->SetFloat(moveAlong, -1.0f);
  EXPECT_EQ(animator->GetFloat("lean"), 0.5f);
  EXPECT_EQ(animator->GetFloat("moveAlong"), -1.0f);

  // Ids that name no float change nothing.
  const int gear = animator->ParameterId("gear", AnimatorParameterType::Int);
  ASSERT_GE(gear, 0);
  // Three kinds of bad id: a valid one of another type, the -1 of a failed lookup, and one past
  // the end.
  animator->SetFloat(gear, 9.0f);
  animator->SetFloat(-1, 9.0f);
  animator->SetFloat(1000, 9.0f);
  EXPECT_EQ(animator->GetInteger("gear"), 2);
  EXPECT_EQ(animator->GetFloat("lean"), 0.5f);
  EXPECT_EQ(animator->GetFloat("moveAlong"), -1.0f);

  // A new controller: the version moves on and its parameters start over.
  animator->SetController(RiderController());
  EXPECT_NE(animator->parametersVersion(), version);
  // The new controller has the same parameters, yet the 0.5 set earlier is gone: values do not
  // carry over.
  EXPECT_EQ(animator->GetFloat("lean"), 0.0f);
  // Unlike setting by name, failed lookups and bad ids stay silent.
  EXPECT_TRUE(capture.Of(LogLevel::Warning).empty());
}

TEST_F(AnimatorTest, ATriggerMovesToItsStateOnceAndIsConsumed) {
  animator->SetController(RiderController());
  animator->SetTrigger("crash");
  EXPECT_TRUE(animator->GetTrigger("crash"));
  // Withdrawn before a frame has run, the trigger must leave no trace.
  animator->ResetTrigger("crash");
  runtime.Tick();
  EXPECT_EQ(animator->currentStateName(), "Idle");
  animator->SetTrigger("crash");
  runtime.Tick();
  EXPECT_EQ(animator->currentStateName(), "Fall");
  EXPECT_FALSE(animator->GetTrigger("crash"));
  // The fall clip does not loop: at its end the state moves on.
  runtime.RunFrames(30);
  EXPECT_EQ(animator->currentStateName(), "Lie");
}

TEST_F(AnimatorTest, FramesAdvanceByGameTimeAndSpeedUnlessDisabled) {
  animator->SetController(RiderController());
  runtime.RunFrames(30);
  EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
  animator->speed = 2.0f;
  // 15 frames are 0.25 s, doubled by the speed to 0.5, which brings the position to 1.0.
  runtime.RunFrames(15);
  EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f);
  animator->set_enabled(false);
  runtime.RunFrames(30);
  EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f);
  // Speed applies here too: 0.25 s counts as 0.5. The state time goes on to 1.5 although the clip
  // is 1 s long, so it is not wrapped at the loop.
  animator->Advance(0.25f);  // the manual update works while disabled
  EXPECT_NEAR(animator->stateTime(), 1.5f, 1e-4f);
  Time::SetTimeScale(0.0f);
  animator->set_enabled(true);
  runtime.RunFrames(30);
  EXPECT_NEAR(animator->stateTime(), 1.5f, 1e-4f);
  // Unscaled time ignores the zero time scale: 15 frames at double speed add 0.5 s.
  animator->updateMode = AnimatorUpdateMode::UnscaledTime;
  runtime.RunFrames(15);
  EXPECT_NEAR(animator->stateTime(), 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, AnOverrideReplacesClipsByName) {
  const auto base = RiderController();
  auto over = std::make_shared<AnimatorOverrideController>(base);
  animator->SetController(over);
  EXPECT_EQ(animator->currentClip()->name, "Idle");
  // Overrides are keyed by the base clip's name, and the animator sees the change without being
  // given the controller again.
  EXPECT_TRUE(over->SetOverride("Idle", AnimationClip::Make("Moto02_Idle", 2.0f, true)));
  EXPECT_EQ(animator->currentClip()->name, "Moto02_Idle");
  runtime.RunFrames(60);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);  // over the new clip's 2 s
  // The base has no clip called Wheelie, so there is nothing to replace and the count stays at 1.
  EXPECT_FALSE(over->SetOverride("Wheelie", AnimationClip::Make("X", 1.0f)));
  EXPECT_EQ(over->overridesCount(), 1);
  // A second override of the same clip takes the place of the first instead of adding an entry.
  EXPECT_TRUE(over->SetOverride("Idle", AnimationClip::Make("Moto03_Idle", 1.0f, true)));
  EXPECT_EQ(over->overridesCount(), 1);
  EXPECT_EQ(animator->currentClip()->name, "Moto03_Idle");
  EXPECT_EQ(base->FindClip("Idle")->name, "Idle");  // the base is untouched
  // A null clip removes the override and brings the base's clip back.
  EXPECT_TRUE(over->SetOverride("Idle", nullptr));
  EXPECT_EQ(animator->currentClip()->name, "Idle");
  // Parameters and states are the base's.
  EXPECT_TRUE(animator->HasParameter("lean"));
}

TEST_F(AnimatorTest, AControllerChangedWhilePlayingIsFollowedFromTheNextFrame) {
  RegisterReceiver();
  auto* receiver = go->AddComponent<Receiver>();
  auto c = std::make_shared<AnimatorController>();
  // The default state is named before it exists; until it is added the position stays at 0.
  c->SetDefaultState("Ride");
  animator->SetController(c);
  runtime.RunFrames(30);
  EXPECT_EQ(animator->stateTime(), 0.0f) << "no such state yet";
  // The state names a clip that is not there yet. Its time runs all the same, from frame 30 on.
  c->AddState({"Ride", "Loop", 1.0f, ""});
  runtime.RunFrames(30);
  EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-4f);
  EXPECT_TRUE(receiver->calls.empty()) << "no such clip yet";
  c->AddClip(AnimationClip::Make("Loop", 1.0f, true, {{0.75f, "OnStep", {}}}));
  runtime.RunFrames(30);
  // The state began after frame 30 and the event lies 0.75 s, or 45 frames, into it: frame 75.
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"step@75"}));

  // An override in front of it, given a clip while playing.
  auto over = std::make_shared<AnimatorOverrideController>(c);
  // Setting a controller starts the state again from 0, here after frame 90.
  animator->SetController(over);
  receiver->calls.clear();
  runtime.RunFrames(30);  // to 0.5 s: the base clip's event is still ahead
  EXPECT_TRUE(receiver->calls.empty());
  CallArgument seven;
  seven.kind = CallArgument::Kind::Float;
  seven.floatValue = 7.0f;
  ASSERT_TRUE(
      over->SetOverride("Loop", AnimationClip::Make("Other", 1.0f, true, {{0.6f, "OnValue", seven}})));
  runtime.RunFrames(30);  // to 1 s on the replacement
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"value 7"}));
  // Back to the base's clip, which has moved on since: its event at 0.75 s comes round again.
  ASSERT_TRUE(over->SetOverride("Loop", nullptr));
  receiver->calls.clear();
  runtime.RunFrames(60);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"step@195"}));
}

TEST_F(AnimatorTest, PlayEntersAStateAtAPosition) {
  animator->SetController(RiderController());
  // The position is a fraction of the clip: half of Lie's 2 s is 1 s.
  animator->Play("Lie", 0.5f);
  EXPECT_EQ(animator->currentStateName(), "Lie");
  EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-5f);
  // An unknown state is reported and the current one goes on.
  animator->Play("Nowhere");
  EXPECT_EQ(animator->currentStateName(), "Lie");
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no state \"Nowhere\""));
}

TEST_F(AnimatorTest, ClipEventsCallRegisteredMethodsAsThePositionPassesThem) {
  RegisterReceiver();
  auto* receiver = go->AddComponent<Receiver>();
  CallArgument seven;
  seven.kind = CallArgument::Kind::Float;
  seven.floatValue = 7.0f;
  auto c = std::make_shared<AnimatorController>();
  // The events are listed out of order but must be called by their time. The one at 0 comes at the
  // start and again at each wrap.
  c->AddClip(AnimationClip::Make("Loop", 1.0f, true, {{0.5f, "OnStep", {}}, {0.0f, "OnValue", seven}}))
      .AddState({"Loop", "Loop", 1.0f, ""});
  animator->SetController(c);
  runtime.RunFrames(150);  // 2.5 s
  // Half-second marks fall on frames 30, 90 and 150. The last is exactly where the run ends, so an
  // event at the end of a step belongs to that step.
  EXPECT_EQ(receiver->calls,
            (std::vector<std::string>{"value 7", "step@30", "value 7", "step@90", "value 7", "step@150"}));
}

TEST_F(AnimatorTest, AnEventNobodyReceivesIsReported) {
  auto c = std::make_shared<AnimatorController>();
  c->AddClip(AnimationClip::Make("Once", 1.0f, false, {{0.1f, "OnNothing", {}}}))
      .AddState({"Once", "Once", 1.0f, ""});
  animator->SetController(c);
  // 10 frames pass 0.1 s, which is reached at frame 6.
  runtime.RunFrames(10);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "OnNothing has no receiver"));
}

TEST_F(AnimatorTest, ASceneControllerPathIsLoadedAtAwake) {
  // The loader is set on the class and serves every Animator, so the test takes it away again
  // below.
  Animator::SetControllerLoader([](const std::string& path) -> Animator::ControllerPtr {
    if (path == "Anim/Rider") return RiderController();
    return nullptr;
  });
  GameObject* a = runtime.CreateGameObject("A");
  // An inactive object does not wake its components, which leaves time to set the path before
  // Awake reads it.
  a->SetActive(false);
  auto* good = a->AddComponent<Animator>();
  good->controllerPath.path = "Anim/Rider";
  GameObject* b = runtime.CreateGameObject("B");
  b->SetActive(false);
  auto* bad = b->AddComponent<Animator>();
  bad->controllerPath.path = "Anim/Missing";
  // Activation wakes the component, so both loads happen here, while the loader is still set.
  a->SetActive(true);
  b->SetActive(true);
  Animator::SetControllerLoader(nullptr);
  ASSERT_NE(good->runtimeAnimatorController(), nullptr);
  EXPECT_EQ(good->currentStateName(), "Idle");
  EXPECT_EQ(bad->runtimeAnimatorController(), nullptr);
  // The message names the object, the field and the path, so a bad scene value can be found from
  // the log alone.
  EXPECT_TRUE(capture.Contains(
      LogLevel::Error, "Animator on B: field controller: no animator controller at \"Anim/Missing\""));
}

TEST_F(AnimatorTest, WithoutAControllerNothingHappens) {
  runtime.RunFrames(5);
  animator->Advance(1.0f);
  // Neither the five frames nor the manual Advance counts as an update when there is no
  // controller.
  EXPECT_EQ(animator->updateCount(), 0);
  EXPECT_EQ(animator->currentClip(), nullptr);
  EXPECT_EQ(animator->GetFloat("lean"), 0.0f);
}

}  // namespace
}  // namespace engine
