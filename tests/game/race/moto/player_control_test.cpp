// The player's stick and throttle, fed through the engine's pointer input as a finger would.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/screen.h"
#include "engine/input/synthetic_pointer_source.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/spline/spline_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_components.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/road_components.h"

namespace RaceGame::Moto {
namespace {

using engine::Vector2;
using engine::Vector3;

// Runs a motorbike from its prefab in a real runtime with physics and input. Tests script a finger
// on `touch`, and what they script takes effect in the next Tick.
class PlayerControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    // The registry is one shared instance, so these registrations are repeated on it for every
    // test.
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterSplineComponents(r);
    engine::RegisterEngineRenderComponents(r);
    Road::RegisterRoadComponents(r);
    RegisterMotoDriveComponents(r);
    RegisterMotoPlayerComponents(r);
    runtime = std::make_unique<engine::Runtime>();
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    input = std::make_unique<engine::InputSystem>(*runtime);
    input->AddSource(&touch);
    helper = runtime->CreateGameObject("Touch")->AddComponent<TarnTouchHelper>();
    // A helper that is not active does not track fingers, so no test here would see a touch
    // without this.
    helper->IsAcitve(true);
  }
  void TearDown() override {
    // Input and physics were built on the runtime, so they go before it.
    input.reset();
    physics.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  /// The player's control on a motorbike from its prefab, racing.
  MotoPlayerControl* Player() {
    engine::PrefabHandle prefab = engine::Resources::LoadPrefab("Tests/Moto/Moto01");
    // EXPECT rather than ASSERT, since ASSERT returns void and cannot be used here. The caller
    // gets null and has to check it.
    EXPECT_NE(prefab, nullptr);
    if (prefab == nullptr) return nullptr;
    engine::GameObject* go = engine::Resources::Instantiate(prefab);
    auto* p = go->AddComponent<MotoPlayerControl>();
    // Only a racing player takes the stick; the idle case is tested further down.
    p->status = MotoUserStatus::Logic;
    return p;
  }

  // Drags are given as shares of this width, so the cases hold at any screen size.
  static float W() { return static_cast<float>(engine::Screen::width()); }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> physics;
  std::unique_ptr<engine::InputSystem> input;
  // The input system is given this member's address. It is declared after `input` and so would be
  // destroyed before it; TearDown resets `input` while this is still alive.
  engine::SyntheticPointerSource touch;
  TarnTouchHelper* helper = nullptr;
};

TEST_F(PlayerControlTest, StickFollowsDragShareOfScreenWidth) {
  // The sign of `share` is the drag's direction. Up to 0.04 the stick stays at 0, and from there
  // it rises evenly to 1 at 0.07: 0.055 gives (0.055 - 0.04) / 0.03 = 0.5. Longer drags stay at 1.
  struct Case {
    float share;
    float axis;
  };
  MotoPlayerControl* p = Player();
  ASSERT_NE(p, nullptr);
  // Riding at half the top speed, where the sideways sensitivity is well above 0.
  p->driveControl->SetParams(0.45f, 120.0f, 4000.0f);
  p->driveControl->CurrentSpeed = 60.0f;
  const float sens = p->driveControl->HorMoveSpeedSensitivity();
  ASSERT_GT(sens, 0.0f) << "a standing motorbike still steers";
  int id = 0;
  for (const Case c : {Case{0.03f, 0.0f}, Case{0.04f, 0.0f}, Case{0.055f, 0.5f}, Case{0.07f, 1.0f},
                       Case{0.2f, 1.0f}, Case{-0.055f, -0.5f}, Case{-0.07f, -1.0f}}) {
    // Back to the middle, so that the drift of one case does not carry into the next.
    p->fixHor = 0.0f;
    touch.Down(id, {540, 400});
    // The press gets a tick of its own, which fixes the start position the drag is measured from.
    runtime->Tick();
    touch.Move(id, {540 + c.share * W(), 400});
    runtime->Tick();
    EXPECT_NEAR(p->_Axis_x, c.axis, 1e-4f) << "drag " << c.share;
    const float before = p->fixHor;
    runtime->Tick();  // finger held still: the target keeps moving at the same speed
    // The stick sets a speed, not a position. One tick of 0.02 s adds axis * 0.02 * fixHor_Speed *
    // sens, so a drag within the dead zone adds nothing.
    EXPECT_NEAR(p->fixHor - before, c.axis * 0.02f * p->fixHor_Speed * sens, 1e-5f) << "drag " << c.share;
    touch.Up(id);
    runtime->Tick();
    // Each case uses a new finger, after the old one's release has had its own tick.
    ++id;
  }
}

TEST_F(PlayerControlTest, ThrottleRampsOverAThirdOfASecondAndDropsOnRelease) {
  MotoPlayerControl* p = Player();
  ASSERT_NE(p, nullptr);
  touch.Down(0, {540, 400});
  runtime->Tick();
  // The tick of the press already counts: 0.02 / 0.35 is about 0.057.
  EXPECT_NEAR(p->_Axis_y, 0.02f / 0.35f, 1e-5f);
  for (int i = 0; i < 8; ++i) runtime->Tick();
  // 1 + 8 ticks make 0.18 s, about 0.51 of full throttle.
  EXPECT_NEAR(p->_Axis_y, 9 * 0.02f / 0.35f, 1e-4f);
  for (int i = 0; i < 20; ++i) runtime->Tick();
  // 29 ticks make 0.58 s, past the 0.35 s ramp, so the value is held at 1.
  EXPECT_FLOAT_EQ(p->_Axis_y, 1.0f);
  touch.Up(0);
  runtime->Tick();
  EXPECT_FALSE(p->_isTouch);
  // Release has no ramp: one tick takes the throttle from 1 to 0. The cleared timer makes the next
  // press start its ramp from the beginning.
  EXPECT_EQ(p->_Axis_y, 0.0f);
  EXPECT_EQ(p->_Tick_y, 0.0f);
  EXPECT_EQ(p->_touchStartPos, Vector3(0.0f));
}

TEST_F(PlayerControlTest, NoStickWhileNotRacing) {
  MotoPlayerControl* p = Player();
  ASSERT_NE(p, nullptr);
  p->status = MotoUserStatus::Idle;
  touch.Down(0, {540, 400});
  // A share of 0.1 would be full stick while racing, so the zeros below come from the idle status.
  touch.Move(0, {540 + 0.1f * W(), 400});
  runtime->Tick();
  runtime->Tick();
  EXPECT_FALSE(p->_isTouch);
  EXPECT_EQ(p->_Axis_x, 0.0f);
  EXPECT_EQ(p->fixHor, 0.0f);
}

/// The player's control with its contact reaction reachable, as a rival's contact calls it.
class HitPlayer final : public MotoPlayerControl {
 public:
  using MotoPlayerControl::OnMotoHit;
};

TEST_F(PlayerControlTest, RivalHitBlocksSidewaysMovementTowardTheRival) {
  struct Case {
    float x;  // rival's side in the player's frame
    float left, right;
  };
  engine::PrefabHandle prefab = engine::Resources::LoadPrefab("Tests/Moto/Moto01");
  ASSERT_NE(prefab, nullptr);
  // The limit on the rival's side closes to where the player is (fixHor 1.5) and the other stays
  // open: a rival at x 1 turns -6..6 into -6..1.5, one at x -1 into 1.5..6.
  for (const Case c : {Case{1.0f, -6.0f, 1.5f}, Case{-1.0f, 1.5f, 6.0f}}) {
    engine::GameObject* go = engine::Resources::Instantiate(prefab);
    auto* p = go->AddComponent<HitPlayer>();
    p->horClamp = Race::FloatRange(-6.0f, 6.0f);
    p->fixHor = 1.5f;
    // Any value but 0, so that the reset by the hit can be seen.
    p->FrameCount = 7;
    p->OnMotoHit(nullptr, Vector3(c.x, 0.0f, -2.0f));
    EXPECT_EQ(p->hitClamp, Race::FloatRange(c.left, c.right)) << "rival at x " << c.x;
    EXPECT_EQ(p->FrameCount, 0);
    EXPECT_FLOAT_EQ(p->driveControl->ground_time, 0.1f);
  }
}

TEST_F(PlayerControlTest, RoadWidthIsSmoothedIntoTheSidewaysLimit) {
  MotoPlayerControl* p = Player();
  ASSERT_NE(p, nullptr);
  p->lastWidth = 8.0f;  // the level has no widths: the target is 12
  // Called directly, without a tick: a single call must cover less than 1 of the 4 units to the
  // target.
  p->UpdateWidth();
  EXPECT_GT(p->lastWidth, 8.0f);
  EXPECT_LT(p->lastWidth, 9.0f) << "no jump";
  for (int i = 0; i < 150; ++i) p->UpdateWidth();
  EXPECT_NEAR(p->lastWidth, 12.0f, 0.01f);
  // The sideways limit is half the smoothed width on each side, so it settles near -6..6 and never
  // jumps ahead of lastWidth.
  EXPECT_NEAR(p->horClamp.right, p->lastWidth / 2.0f, 1e-5f);
  EXPECT_NEAR(p->horClamp.left, -p->lastWidth / 2.0f, 1e-5f);
}

}  // namespace
}  // namespace RaceGame::Moto
