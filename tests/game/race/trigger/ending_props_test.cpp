// The finish fireworks and the boss figure as the level prefabs build them: the fireworks' order
// and timing, their authoring set-up, and the figure's countdown with the start at its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/render/particle_system.h"
#include "game/race/trigger/prop_trigger_boss_girl.h"
#include "game/race/trigger/road_trigger_ending_fireworks.h"
#include "trigger_test_support.h"

namespace RaceGame::Trigger::test {
namespace {

class EndingPropsTest : public TriggerTest {
 protected:
  // A failed load is recorded but does not stop the test, and null is returned; callers that go on
  // to use the object assert on it first.
  engine::GameObject* Spawn(const char* path, const Vector3& at) {
    engine::GameObject* go = engine::Resources::Instantiate(engine::Resources::LoadPrefab(path));
    EXPECT_NE(go, nullptr) << path;
    if (go != nullptr) go->transform().SetPosition(at);
    return go;
  }
  // Gives the state of all systems in list order, so one comparison shows both which ones play and
  // which stay quiet. An empty entry counts as not playing.
  static std::vector<bool> Playing(const RoadTrigger_EndingFireworks& f) {
    std::vector<bool> out;
    for (const auto& p : f.particleSystems) out.push_back(p && p->isPlaying());
    return out;
  }
};

TEST_F(EndingPropsTest, FireworksPrefabHasSixQuietSystemsFrontToBackAndAOnceBox) {
  engine::GameObject* go = Spawn("Level/Props/Fireworks", Vector3(0.0f));
  ASSERT_NE(go, nullptr);
  auto* fireworks = go->GetComponent<RoadTrigger_EndingFireworks>();
  ASSERT_NE(fireworks, nullptr);
  EXPECT_TRUE(fireworks->isOnce);
  EXPECT_EQ(fireworks->delayToShow, 500);
  auto* box = go->GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger());
  EXPECT_EQ(box->size(), Vector3(50.0f, 15.0f, 1.0f));
  EXPECT_EQ(fireworks->collider.Get(), box);
  ASSERT_EQ(fireworks->particleSystems.size(), 6u);
  // Lower than any real position, so the first system passes; after that each must lie at or
  // beyond the one before it.
  float z = -1e9f;
  for (const auto& p : fireworks->particleSystems) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->transform().parent(), &go->transform());
    EXPECT_GE(p->transform().localPosition().z, z);
    z = p->transform().localPosition().z;
    // Nothing may play just because the prefab was put into the scene; the show waits for the
    // trigger.
    EXPECT_FALSE(p->isPlaying());
  }
}

TEST_F(EndingPropsTest, FireworksGoOffInPairsHalfASecondApartOnceOnly) {
  engine::GameObject* go = Spawn("Level/Props/Fireworks", Vector3(0.0f));
  auto* fireworks = go->GetComponent<RoadTrigger_EndingFireworks>();
  // Made 100 m up, clear of the 15 m high box, and then moved down, so that it enters the volume
  // instead of being created inside it.
  Moto::MotoUserControl* m = Moto(true, Vector3(0.0f, 100.0f, 0.0f));
  m->gameObject().transform().SetPosition(Vector3(0.0f, 0.0f, 0.0f));
  while (!fireworks->particleSystems[0]->isPlaying() && engine::Time::GameTime() < 2.0) runtime->Tick();
  // Taken in the frame where the first pair is seen playing, so the time the trigger needs to
  // notice the bike does not count.
  const double start = engine::Time::GameTime();
  EXPECT_EQ(Playing(*fireworks), (std::vector<bool>{true, true, false, false, false, false}));
  // The volume is switched off as soon as it fires; this is what keeps the show to one time.
  EXPECT_FALSE(fireworks->collider->enabled());
  // The delay is 500 ms: 0.45 s is just short of the second pair, 0.55 s just past it, and 1.05 s
  // just past the third.
  runtime->RunSeconds(0.45);
  EXPECT_EQ(Playing(*fireworks), (std::vector<bool>{true, true, false, false, false, false}));
  runtime->RunSeconds(0.1);
  EXPECT_EQ(Playing(*fireworks), (std::vector<bool>{true, true, true, true, false, false}));
  runtime->RunSeconds(0.5);
  EXPECT_EQ(Playing(*fireworks), (std::vector<bool>{true, true, true, true, true, true}));
  EXPECT_NEAR(engine::Time::GameTime() - start, 1.05, 0.02);

  // A second motorbike later finds the volume off: no second show.
  runtime->RunSeconds(5.0);
  // Stopped by hand, so that a second show would be visible as systems playing again.
  for (const auto& p : fireworks->particleSystems) p->Stop();
  runtime->RunSeconds(0.1);
  Moto::MotoUserControl* late = Moto(false, Vector3(0.0f, 200.0f, 0.0f));
  Place(late->gameObject(), Vector3(0.0f));
  // Longer than the 1 s between the first and the last pair, so a late or partial second show
  // would also be caught.
  runtime->RunSeconds(1.5);
  EXPECT_EQ(Playing(*fireworks), (std::vector<bool>(6, false)));
}

TEST_F(EndingPropsTest, FireworksAuthoringSetUpSortsTheChildrenAndReusesTheBox) {
  engine::GameObject* go = runtime->CreateGameObject("Show");
  auto* existing = go->AddComponent<engine::BoxCollider>();
  // Deliberately out of order along z, so that the sorted list cannot be mistaken for the order of
  // the children.
  for (float z : {8.0f, -2.0f, 4.0f, 0.0f, 12.0f, 6.0f}) {
    engine::GameObject* child = runtime->CreateGameObject("Fx", &go->transform());
    child->transform().SetLocalPosition(Vector3(0.0f, 0.0f, z));
    child->AddComponent<engine::ParticleSystem>();
  }
  // A child without a particle system must be passed over: the list has six entries, not seven.
  runtime->CreateGameObject("NotAFirework", &go->transform());
  auto* fireworks = go->AddComponent<RoadTrigger_EndingFireworks>();
  fireworks->Reset();
  EXPECT_TRUE(fireworks->isOnce);
  ASSERT_EQ(fireworks->particleSystems.size(), 6u);
  std::vector<float> zs;
  for (const auto& p : fireworks->particleSystems) {
    zs.push_back(p->transform().localPosition().z);
    // Left on, the systems would play when the scene wakes and not when the trigger fires.
    EXPECT_FALSE(p->playOnAwake);
  }
  EXPECT_EQ(zs, (std::vector<float>{-2.0f, 0.0f, 4.0f, 6.0f, 8.0f, 12.0f}));
  std::vector<engine::BoxCollider*> boxes;
  go->GetComponents(boxes);
  // The box already there is set up as the trigger volume. A second one would leave two colliders
  // on the object.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], existing);
  EXPECT_TRUE(existing->isTrigger());
  EXPECT_EQ(existing->size(), Vector3(50.0f, 15.0f, 1.0f));
}

TEST_F(EndingPropsTest, FireworksWithFewerSystemsPlayWhatThereIs) {
  engine::GameObject* go = runtime->CreateGameObject("Short");
  engine::GameObject* child = runtime->CreateGameObject("Fx", &go->transform());
  auto* only = child->AddComponent<engine::ParticleSystem>();
  only->playOnAwake = false;
  auto* fireworks = go->AddComponent<RoadTrigger_EndingFireworks>();
  // Three entries with a gap stand in for the full six: the first pair has one empty place and the
  // second only one system.
  fireworks->particleSystems = {only, nullptr, only};
  // Called directly, so neither a collider nor a motorbike is needed. The run that follows lasts
  // past the time of the third pair, which has no entries here.
  fireworks->PlayParticles();
  runtime->RunSeconds(1.5);
  EXPECT_TRUE(only->isPlaying());
}

TEST_F(EndingPropsTest, BossFigureCountsDownThreeTwoOneZeroAndStartsTheRaceAtZero) {
  engine::GameObject* go = Spawn("Level/Props/BossGirl", Vector3(0.0f));
  ASSERT_NE(go, nullptr);
  auto* girl = go->GetComponent<PropTrigger_BossGirl>();
  ASSERT_NE(girl, nullptr);
  ASSERT_TRUE(girl->girl);
  EXPECT_EQ(girl->girl.Get(), go->GetComponent<engine::Animator>());
  ASSERT_TRUE(girl->girl->runtimeAnimatorController()) << "the countdown controller is installed";

  BusSpy ui(NotifyType::Msg_GameUiCmd);
  // Messages and the start callback go into one list, which is the only way to see that the start
  // comes after the 0.
  std::vector<std::string> order;
  ui.onMessage = [&](const BusRecord& r) { order.push_back(r.cmd + " " + std::to_string(r.paramsInt)); };
  // Game time is not negative, so -1 means that the callback has not run.
  double started = -1.0;
  runtime->RunSeconds(0.5);
  // The scene has already run for half a second, so times are taken relative to this moment and
  // not to zero.
  const double begun = engine::Time::GameTime();
  girl->Begin([&] {
    started = engine::Time::GameTime();
    order.push_back("start");
  });
  runtime->RunSeconds(1.0);
  EXPECT_EQ(started, -1.0) << "nobody starts during the countdown";
  runtime->RunSeconds(3.0);
  EXPECT_EQ(order,
            (std::vector<std::string>{"CountDown 3", "CountDown 2", "CountDown 1", "CountDown 0", "start"}));
  ASSERT_EQ(ui.records.size(), 4u);
  EXPECT_NEAR(ui.records[0].time - begun, PropTrigger_BossGirl::kShow3, 0.05);
  EXPECT_NEAR(ui.records[3].time - begun, PropTrigger_BossGirl::kClipEnd, 0.05);
  // Exactly equal, because the last message and the callback come in the same frame and read the
  // same game time.
  EXPECT_EQ(started, ui.records[3].time) << "the start comes with the 0, not when the figure leaves";
  EXPECT_TRUE(go->activeSelf());
  // 4 s have passed since Begin and the start came at about 3.5 s, so this ends 2.8 s after the
  // start, and the next 0.4 s lead to 3.2 s, past the figure's 3 s stay.
  runtime->RunSeconds(2.3);  // 2.8 s after the start
  EXPECT_TRUE(go->activeSelf()) << "stays 3 s after the start";
  runtime->RunSeconds(0.4);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(EndingPropsTest, BossFigureWithoutAnimatorStartsTheRaceAtOnce) {
  engine::GameObject* go = runtime->CreateGameObject("Figure");
  auto* girl = go->AddComponent<PropTrigger_BossGirl>();
  BusSpy ui(NotifyType::Msg_GameUiCmd);
  int starts = 0;
  // With no animator there is no clip to time the countdown, so the callback runs inside Begin
  // itself; the checks follow without a tick.
  girl->Begin([&] { ++starts; });
  EXPECT_EQ(starts, 1);
  // The 0 is still sent, so a listener waiting for the end of the countdown gets it; 3, 2 and 1
  // are left out.
  EXPECT_EQ(ui.Ints("CountDown"), (std::vector<int>{0}));
}

}  // namespace
}  // namespace RaceGame::Trigger::test
