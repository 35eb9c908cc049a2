// The motorbike's effects: wind lines that follow the speed, the nitro camera move, the end of the
// race, wheel sparks, hit sparks from the pool, the crash fire and the camera shake.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "game/race/moto/agent_effect_control.h"
#include "game/race/moto/effect_control.h"
#include "game/resources/pool_manager.h"
#include "game/resources/pool_node.h"
#include "rider_test_support.h"

namespace RaceGame::Moto::rider_test {
namespace {

using engine::Vector3;

/// The camera's nitro move as the effects see it: records what it was asked.
class RecordingCameraMove final : public engine::Component, public ICameraN2 {
 public:
  // One request as it was asked for; kept in call order, so a test can tell the start of the nitro
  // (index 0) from its end (index 1).
  struct Call {
    float to;
    float time;
  };
  std::vector<Call> calls;
  // Only records: the camera does not move, so the nitro test judges the request and not its
  // outcome.
  void AnimationTo(float _per, float _time) override { calls.push_back({_per, _time}); }
};

// Wires an EffectControl by hand to a camera, wind lines and a recording camera move. Tests feed
// it through the fake drive, whose `speed` is the input that matters here.
class EffectTest : public RiderWorldTest {
 protected:
  EffectControl* effects = nullptr;
  engine::ParticleSystem* lines = nullptr;
  engine::Transform* cam = nullptr;
  RecordingCameraMove* cameraMove = nullptr;
  FakeDrive drive;

  void SetUp() override {
    engine::GameObject* camera = runtime.CreateGameObject("Camera");
    cam = &camera->transform();
    cameraMove = camera->AddComponent<RecordingCameraMove>();
    engine::GameObject* wind = runtime.CreateGameObject("Fx_WindLine", cam);
    lines = wind->AddComponent<engine::ParticleSystem>();
    // Not started on awake, then stopped and cleared, so that any emission a test sees was started
    // by the effects and the emitted count begins at 0.
    lines->playOnAwake = false;
    lines->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    engine::GameObject* moto = runtime.CreateGameObject("Moto");
    // Sits under a parent of its own so that a test can move the motorbike and have the effects
    // carried along.
    effects = runtime.CreateGameObject("Effects", &moto->transform())->AddComponent<EffectControl>();
    effects->windLine = lines;
    effects->camera = cam;
    effects->CameraN2 = cameraMove;
  }

  /// One physics step of the drive at `speed`, then a frame so the particles move on.
  void Drive(float speed, int steps = 1) {
    // Set once and held for all the steps. Each step decides first and the tick follows, so
    // afterwards the lines show the latest decision.
    drive.speed = speed;
    for (int i = 0; i < steps; ++i) {
      effects->FixedLogic(drive);
      runtime.Tick();
    }
  }
};

TEST_F(EffectTest, WindLinesStayOffAtTheLimitAndEmitWithoutRestartingAboveIt) {
  // Exactly the limit: the comparison is strict, so 150 must stay quiet even over 30 steps.
  Drive(150.0f, 30);
  EXPECT_FALSE(lines->isEmitting());
  EXPECT_EQ(lines->emittedCount(), 0);
  EXPECT_FLOAT_EQ(effects->speed, 150.0f);

  Drive(151.0f);
  ASSERT_TRUE(lines->isEmitting());
  float cycle = lines->time();
  // The speed changes on each pass (160 to 189) while the lines are already emitting. The cycle
  // time must grow every time, which fails if a step calls play again from the start.
  for (int i = 0; i < 30; ++i) {
    Drive(160.0f + static_cast<float>(i));
    EXPECT_TRUE(lines->isEmitting());
    EXPECT_GT(lines->time(), cycle) << "a restart would put the cycle back to 0, step " << i;
    cycle = lines->time();
  }
  EXPECT_GT(lines->emittedCount(), 0);

  // Falling back to exactly 150 is enough to stop; there is no margin between the speed that
  // starts the lines and the one that stops them.
  Drive(150.0f);
  EXPECT_FALSE(lines->isEmitting());
  Drive(120.0f, 10);
  EXPECT_FALSE(lines->isEmitting());
}

TEST_F(EffectTest, NitroMovesTheCameraAndThickensTheWindLinesAndItsEndUndoesBoth) {
  // No drive step is run, so both changes come from the call itself: the camera is asked to go to
  // 1 and the emission rate is set to 180, six times the 30 that CloseBlur leaves.
  effects->OpenBlur();
  ASSERT_EQ(cameraMove->calls.size(), 1u);
  EXPECT_FLOAT_EQ(cameraMove->calls[0].to, 1.0f);
  EXPECT_FLOAT_EQ(cameraMove->calls[0].time, 0.8f);
  EXPECT_FLOAT_EQ(lines->emission().rateOverTime, 180.0f);
  effects->CloseBlur();
  ASSERT_EQ(cameraMove->calls.size(), 2u);
  EXPECT_FLOAT_EQ(cameraMove->calls[1].to, 0.0f);
  EXPECT_FLOAT_EQ(cameraMove->calls[1].time, 0.8f);
  EXPECT_FLOAT_EQ(lines->emission().rateOverTime, 30.0f);
}

TEST_F(EffectTest, AtTheEndOfTheRaceTheWindLinesStopForGood) {
  // The lines must be running first, or the stop below would prove nothing.
  Drive(200.0f, 5);
  ASSERT_TRUE(lines->isEmitting());
  effects->DisableWind();
  // No step runs between the call and these checks, so DisableWind stops the lines itself. The
  // raised limit then keeps later steps from starting them again: 300 is far below 99999.
  EXPECT_FLOAT_EQ(effects->SpeedLimit, 99999.0f);
  EXPECT_FALSE(lines->isEmitting());
  Drive(300.0f, 20);
  EXPECT_FALSE(lines->isEmitting());
}

TEST_F(EffectTest, ARivalHasNoWindLinesAtAnySpeed) {
  auto* agent = runtime.CreateGameObject("AgentEffects")->AddComponent<AgentEffectControl>();
  // Given real wind lines, so that their silence cannot come from a missing reference.
  agent->windLine = lines;
  drive.speed = 250.0f;
  for (int i = 0; i < 10; ++i) agent->FixedLogic(drive);
  EXPECT_FALSE(lines->isEmitting());
  // The rival's step does not even take over the drive's speed of 250.
  EXPECT_FLOAT_EQ(agent->speed, 0.0f);
}

TEST_F(EffectTest, WithoutCameraOrWindLinesTheCameraEffectsDoNothing) {
  // None of its references are set; the calls below pass if they get through without one.
  auto* bare = runtime.CreateGameObject("Bare")->AddComponent<EffectControl>();
  drive.speed = 300.0f;
  bare->FixedLogic(drive);
  bare->OpenBlur();
  bare->CloseBlur();
  bare->DisableWind();
  // Waits past the time in which a shake is refused, so that ShakeCamera gets as far as needing
  // the camera.
  runtime.RunSeconds(1.0);
  bare->ShakeCamera();
  EXPECT_FLOAT_EQ(bare->speed, 300.0f);
}

TEST_F(EffectTest, TwoHitsHalfASecondApartShakeTheCameraOnce) {
  runtime.RunSeconds(1.0);  // past the first 0.8 s since start-up
  effects->ShakeCamera();
  EXPECT_TRUE(tweens.IsTweening(cam));
  const float first = effects->shakeTime;
  EXPECT_NEAR(first, static_cast<float>(engine::Time::RealtimeSinceStartup()), 1e-6f);
  // Looks while the shake is running; with the 0.4 s below it brings the second hit to 0.5 s after
  // the first.
  runtime.RunSeconds(0.1);
  EXPECT_NE(cam->localRotation(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f)) << "the shake turns the camera";
  runtime.RunSeconds(0.4);
  effects->ShakeCamera();  // 0.5 s after the first: refused
  // A refused hit leaves the time alone, so a row of quick hits cannot keep pushing the next shake
  // away.
  EXPECT_FLOAT_EQ(effects->shakeTime, first);
  runtime.RunSeconds(0.5);  // the shake is over and the camera back
  EXPECT_FALSE(tweens.IsTweening(cam));
  // Only x, y and z are measured: they are 0 for no rotation whether w is 1 or -1.
  EXPECT_NEAR(
      glm::length(glm::vec4(cam->localRotation().x, cam->localRotation().y, cam->localRotation().z, 0.0f)),
      0.0f, 1e-5f);
  effects->ShakeCamera();  // 1 s after the first: shakes again
  EXPECT_TRUE(tweens.IsTweening(cam));
  // About 1 s has passed since the first shake; 0.9 leaves room for rounding to whole frames.
  EXPECT_GT(effects->shakeTime, first + 0.9f);
}

TEST_F(EffectTest, TheCrashFireShowsAndHides) {
  engine::GameObject* fireObject = runtime.CreateGameObject("Fire");
  effects->fire = fireObject->AddComponent<engine::ParticleSystem>();
  // Hidden beforehand, so PlayFire has to activate the object as well as start its particles.
  fireObject->SetActive(false);
  effects->PlayFire();
  EXPECT_TRUE(fireObject->activeSelf());
  EXPECT_TRUE(effects->fire->isPlaying());
  effects->StopFire();
  EXPECT_FALSE(fireObject->activeSelf());
}

TEST_F(EffectTest, ALandingPlaysItsWheelsSparkOnceAndIgnoresMissingSlots) {
  engine::GameObject* rear = Load("Effect/Fx_FireSpark_TouchDown");
  ASSERT_NE(rear, nullptr);
  auto* spark = rear->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(spark, nullptr);
  EXPECT_FALSE(spark->isPlaying()) << "held under the wheel, quiet until a landing";
  effects->SetWheelEffect(1, rear);
  effects->Add_GroundedEffect(0);  // no spark in the front slot
  // Neither index has a slot behind it; both must be dropped without touching the spark held in
  // slot 1.
  effects->Add_GroundedEffect(2);
  effects->Add_GroundedEffect(-1);
  EXPECT_FALSE(spark->isPlaying());
  effects->Add_GroundedEffect(1);
  EXPECT_TRUE(spark->isPlaying());
  runtime.RunSeconds(0.2);
  // A restart would put this time back to 0, so an unchanged value shows that the second landing
  // was ignored.
  const float into = spark->time();
  effects->Add_GroundedEffect(1);  // still playing: not started again
  EXPECT_FLOAT_EQ(spark->time(), into);
  // By now 1.2 s have passed since the landing and the spark has run out, so the next landing may
  // play it again.
  runtime.RunSeconds(1.0);
  EXPECT_FALSE(spark->isPlaying());
  effects->Add_GroundedEffect(1);
  EXPECT_TRUE(spark->isPlaying());
  effects->SetWheelEffect(5, rear);  // out of range: ignored
  // Slot 0 was never filled, and the refused index 5 must not have ended up there.
  EXPECT_EQ(effects->WheelEffect[0].Get(), nullptr);
}

class HitEffectTest : public EffectTest {
 protected:
  engine::GameObject* poolRoot = nullptr;
  TarnFramework::Core::PoolManager* pools = nullptr;
  engine::GameObject* container = nullptr;

  void SetUp() override {
    // Comes first, as the base builds the effects that Hit calls.
    EffectTest::SetUp();
    poolRoot = runtime.CreateGameObject("Pools");
    pools = poolRoot->AddComponent<TarnFramework::Core::PoolManager>();
    // Add_HitEffect reaches the pool through this static pointer, which outlives the fixture;
    // TearDown clears it so that the next test does not find this one's pool.
    TarnFramework::Core::PoolManager::instance = pools;
    container = runtime.CreateGameObject("EffectRoot");
    pools->SetParent(&container->transform());
  }
  void TearDown() override { TarnFramework::Core::PoolManager::instance = nullptr; }

  /// A collision record with one contact point at `at`.
  void Hit(const Vector3& at) {
    engine::ContactPoint point;
    point.point = at;
    engine::Collision col;
    // The span borrows the local `point`, so the record is good only until Hit returns.
    col.contacts = std::span<const engine::ContactPoint>(&point, 1);
    effects->Add_HitEffect(col);
  }
};

TEST_F(HitEffectTest, AHitTakesASparkFromThePoolAtTheContactAndItGoesBackWhereItCameFrom) {
  // Two copies, so that one in use and one still free can be told apart.
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* copy = Load(EffectControl::kHitEffect);
    ASSERT_NE(copy, nullptr);
    pools->DestoryPool.OnLoad(EffectControl::kHitEffect, copy, {});
  }
  ASSERT_EQ(pools->DestoryPool.FreeCount(EffectControl::kHitEffect), 2u);
  // Moves the parent so that local and world positions differ: a spark given the contact as its
  // local position would land at z 3 + 4 = 7 instead of 4.
  effects->transform().parent()->SetPosition(Vector3(0.0f, 0.0f, 3.0f));
  Hit(Vector3(1.0f, 0.5f, 4.0f));
  ASSERT_EQ(pools->DestoryPool.UsingCount(EffectControl::kHitEffect), 1u);
  std::vector<TarnFramework::Core::PoolNode*> taken;
  // A spark in use hangs under the effects, so it is found among their children by its PoolNode.
  for (engine::Transform* child : effects->transform().children())
    if (auto* node = child->gameObject().GetComponent<TarnFramework::Core::PoolNode>()) taken.push_back(node);
  ASSERT_EQ(taken.size(), 1u);
  TarnFramework::Core::PoolNode* spark = taken[0];
  EXPECT_TRUE(spark->gameObject().activeSelf());
  EXPECT_NEAR(glm::length(spark->transform().position() - Vector3(1.0f, 0.5f, 4.0f)), 0.0f, 1e-5f);
  // The spark has left the pool's container for the effects; handing this flag to Recycle below
  // sends it back there.
  EXPECT_TRUE(spark->isChangeParent);
  EXPECT_TRUE(spark->GetComponent<engine::ParticleSystem>()->isPlaying());

  // Returned (its lifetime, or by hand): back under the pool's container, idle.
  spark->Recycle(spark->isChangeParent);
  EXPECT_EQ(spark->transform().parent(), &container->transform());
  EXPECT_FALSE(spark->gameObject().activeSelf());
  EXPECT_EQ(pools->DestoryPool.FreeCount(EffectControl::kHitEffect), 2u);
}

TEST_F(HitEffectTest, AHitWithTheSparksAllInUseOrNoPoolShowsNothing) {
  Hit(Vector3(0.0f));  // no sparks loaded at all
  EXPECT_EQ(effects->transform().childCount(), 0);
  pools->DestoryPool.OnLoad(EffectControl::kHitEffect, Load(EffectControl::kHitEffect), {});
  Hit(Vector3(0.0f));
  Hit(Vector3(0.0f));  // the only spark is in use
  // Two hits but one copy: the second hit neither makes a new spark nor takes the one in use.
  EXPECT_EQ(effects->transform().childCount(), 1);
  // The pool object still exists, only the pointer is gone. The count would stay at 1 anyway with
  // no spark free, so this hit is about getting through without a pool.
  TarnFramework::Core::PoolManager::instance = nullptr;
  Hit(Vector3(0.0f));
  EXPECT_EQ(effects->transform().childCount(), 1);
}

TEST_F(HitEffectTest, AContactWithoutPointsShowsNothing) {
  pools->DestoryPool.OnLoad(EffectControl::kHitEffect, Load(EffectControl::kHitEffect), {});
  engine::Collision ended;
  effects->Add_HitEffect(ended);
  EXPECT_EQ(effects->transform().childCount(), 0);
  // The spark is still free: a collision without a contact point must not leave a copy taken and
  // unused.
  EXPECT_EQ(pools->DestoryPool.FreeCount(EffectControl::kHitEffect), 1u);
}

}  // namespace
}  // namespace RaceGame::Moto::rider_test
