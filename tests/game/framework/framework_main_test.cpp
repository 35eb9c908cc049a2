/*
 * Follows the framework root through its life: waking publishes the static service instances, each
 * frame ticks the task kit and then the updater kit with unscaled time, application events are
 * passed on to subscribers, and the end of the runtime clears every singleton checked here. Most
 * tests take the root from the fixture. Those that need special field values or two consecutive
 * runs build their own runtime, and therefore also silence and restore the console log themselves.
 */
#include "game/framework/framework_main.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/time.h"
#include "framework_test_support.h"
#include "game/framework/framework_kits.h"
#include "game/framework/framework_singletons.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/sequence_action.h"
#include "game/framework/tarn_debug.h"

namespace TarnFramework::Core::test {
namespace {

class FrameworkMainTest : public FrameworkTest {};

TEST_F(FrameworkMainTest, CreationMakesTheRootSurviveAndBuildsItsServices) {
  EXPECT_EQ(FrameworkMain::instance, root);
  EXPECT_EQ(root->gameObject().scene(), runtime->PersistentScene()) << "the root survives scene changes";

  ASSERT_NE(root->taskKit, nullptr);
  ASSERT_NE(root->updaterKit, nullptr);
  ASSERT_NE(root->eventKit, nullptr);
  EXPECT_EQ(TaskLogic::Instance, root->taskKit->timerTask);
  EXPECT_EQ(UpdaterManager::I, root->updaterKit->manager);
  ASSERT_NE(NotifacitionManager::instance, nullptr);
  EXPECT_EQ(NotifacitionManager::instance->eventPool.MaxCount, 100);
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:0");
  EXPECT_NE(TarnDebug::logInstance, nullptr);
  EXPECT_EQ(TaskLogic::Instance->status, 0) << "timed tasks wait for Resume";
}

TEST_F(FrameworkMainTest, DefaultsAndSerialisedFields) {
  FrameworkMain fresh;
  EXPECT_EQ(fresh.screenSize, engine::Vector2(1080.0f, 1920.0f));
  EXPECT_FLOAT_EQ(fresh.task_tick, 0.15f);
  EXPECT_EQ(fresh.sound_pool_max, 50);
  EXPECT_EQ(fresh.updater_max, 500);
  EXPECT_TRUE(fresh.isDev);
  EXPECT_TRUE(fresh.kitArr.empty());

  FieldNames names;
  fresh.Fields(names);
  EXPECT_EQ(names.names,
            (std::vector<std::string>{"screenSize", "task_tick", "sound_pool_max", "updater_max", "isDev"}));
}

// Plain TEST, not the fixture, because the values must be set on the first root before it wakes
// and builds its services.
TEST(FrameworkMainSceneValues, ServicesTakeTheRootsValues) {
  engine::Log::SetConsole(false);
  auto runtime = MakeRuntime();
  AddRoot(*runtime, [](FrameworkMain& r) {
    r.task_tick = 0.4f;
    r.updater_max = 64;
  });
  EXPECT_FLOAT_EQ(TaskLogic::Instance->checkDelay, 0.4f);
  // Capacity is compared with at least, since a vector may reserve more than asked. The recycle
  // list is expected to hold half of updater_max: 64 gives 32.
  EXPECT_GE(UpdaterManager::I->updaters.capacity(), 64u);
  EXPECT_GE(UpdaterManager::I->updatersRecyle.capacity(), 32u);
  // Ends the run before the console is switched on again, so that teardown stays silent.
  runtime.reset();
  engine::Log::SetConsole(true);
}

// Both scales must give 1/60 s. A scaled step would be 0 in the first part and 1/240 s at a scale
// of 0.25.
TEST_F(FrameworkMainTest, KitsTickWithTheUnscaledFrameTime) {
  ProbeUpdater updater;
  Updaters().Add(&updater);
  engine::Time::SetTimeScale(0.0f);
  runtime->Tick();
  runtime->Tick();
  EXPECT_EQ(updater.calls, 2) << "a stopped game clock does not stop the framework";
  EXPECT_FLOAT_EQ(updater.lastDt, 1.0f / 60.0f);

  engine::Time::SetTimeScale(0.25f);
  runtime->Tick();
  EXPECT_FLOAT_EQ(updater.lastDt, 1.0f / 60.0f);
}

// The exception leaves the whole kit loop, so kits later in the order miss that frame. Because the
// task kit precedes the updater kit, a throwing action is enough to show it.
TEST_F(FrameworkMainTest, AKitThatThrowsEndsThatFramesTick) {
  engine::LogCapture log;
  std::vector<std::string> order;
  auto failing = std::make_shared<ProbeAction>(&order, "action");
  failing->onCall = [] { throw std::runtime_error("task broke"); };
  Tasks().AddAction(failing);
  ProbeUpdater updater(&order, "updater");
  Updaters().Add(&updater);

  runtime->Tick();
  EXPECT_EQ(order, std::vector<std::string>{"action"}) << "the updater kit after the task kit is not ticked";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "task broke")) << "the engine logs what left the tick";

  // Without removal the action would throw again on the next tick and the updater would still not
  // be reached.
  Tasks().RemoveAction(failing.get());
  runtime->Tick();
  // One call in total: none in the failed frame, one in this frame.
  EXPECT_EQ(updater.calls, 1) << "the next frame ticks every kit again";
}

// Needs no framework base class, since a delegate binds an object pointer and a member function.
struct PauseProbe {
  std::vector<bool> pauses;
  std::vector<bool> focuses;
  void OnPause(bool p) { pauses.push_back(p); }
  void OnFocus(bool f) { focuses.push_back(f); }
};

TEST_F(FrameworkMainTest, PauseAndFocusReachSubscribers) {
  runtime->SendApplicationPause(true);  // no subscribers: nothing happens
  PauseProbe probe;
  root->OnPause.Add(OnFrameworkPause::Bind<PauseProbe, &PauseProbe::OnPause>(&probe));
  root->OnFocus.Add(OnFrameworkFocus::Bind<PauseProbe, &PauseProbe::OnFocus>(&probe));
  runtime->Tick();  // the root takes part in application events once it has started

  runtime->SendApplicationPause(true);
  runtime->SendApplicationPause(false);
  runtime->SendApplicationFocus(false);
  EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(probe.focuses, (std::vector<bool>{false}));

  // A delegate built anew names the same handler and unsubscribes it.
  root->OnPause.Remove(OnFrameworkPause::Bind<PauseProbe, &PauseProbe::OnPause>(&probe));
  runtime->SendApplicationPause(true);
  // Still the two entries from before the removal; the third pause was not recorded.
  EXPECT_EQ(probe.pauses.size(), 2u);
}

// Fills every service in a first run, ends it, and looks for leftovers in a second. The listener
// and the updater live outside both runs, so a registration that survived would show up in their
// counters.
TEST(FrameworkMainLifetime, ANewRootStartsEverySingletonFresh) {
  engine::Log::SetConsole(false);
  struct Listener {
    int calls = 0;
    void On(NotifyEvent*) { ++calls; }
  } listener;
  ProbeUpdater updater;
  {
    auto runtime = MakeRuntime();
    // isDev differs from its default only in the first run, so the log type checked in the second
    // run can't be a carry-over.
    AddRoot(*runtime, [](FrameworkMain& r) { r.isDev = false; });
    NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd,
                                     EventListenerDelegate::Bind<Listener, &Listener::On>(&listener));
    TaskLogic::Instance->AddTask(0.0f, [](TaskNode&) {});
    SequenceAction::Create();
    UpdaterManager::I->Add(&updater);
    runtime->Tick();
    // Proves the updater really was registered; otherwise the unchanged count at the end would
    // mean nothing.
    ASSERT_EQ(updater.calls, 1);
  }
  // The root went with its run, and its services with it.
  EXPECT_EQ(FrameworkMain::instance, nullptr);
  EXPECT_EQ(TaskLogic::Instance, nullptr);
  EXPECT_EQ(UpdaterManager::I, nullptr);
  EXPECT_EQ(NotifacitionManager::instance, nullptr);
  EXPECT_EQ(TarnDebug::logInstance, nullptr);
  EXPECT_EQ(FrameworkSingletons::Count(), 0u);

  auto runtime = MakeRuntime();
  FrameworkMain* root = AddRoot(*runtime);
  EXPECT_EQ(FrameworkMain::instance, root);
  EXPECT_TRUE(NotifacitionManager::instance->notifications.empty());
  EXPECT_TRUE(TaskLogic::Instance->runingTask.empty());
  EXPECT_TRUE(TaskLogic::Instance->actionList.empty());
  EXPECT_TRUE(UpdaterManager::I->updaters.empty());
  EXPECT_NE(dynamic_cast<TarnDebugLog*>(TarnDebug::logInstance), nullptr) << "the new root's isDev decides";
  // Same message type the listener observed in the first run, so a surviving subscription would
  // raise its count.
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, std::string_view("GameStart"));
  runtime->Tick();
  EXPECT_EQ(listener.calls, 0);
  // The one call is from the first run.
  EXPECT_EQ(updater.calls, 1);
  runtime.reset();
  engine::Log::SetConsole(true);
}

// Updaters() reads the static instance, so before AddRoot it means the first root's manager and
// afterwards the second's. The updater stays with the first, which is why the new list is empty
// and no call arrives.
TEST_F(FrameworkMainTest, ASecondRootReplacesTheFirstsServices) {
  ProbeUpdater updater;
  Updaters().Add(&updater);
  FrameworkMain* second = AddRoot(*runtime);
  EXPECT_EQ(FrameworkMain::instance, second);
  EXPECT_EQ(TaskLogic::Instance, second->taskKit->timerTask);
  EXPECT_TRUE(Updaters().updaters.empty());
  runtime->Tick();
  EXPECT_EQ(updater.calls, 0) << "the replaced root no longer ticks";
}

}  // namespace
}  // namespace TarnFramework::Core::test
