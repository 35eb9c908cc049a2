// The touch helper and the input gate, fed through the engine's pointer input as a finger would.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/synthetic_pointer_source.h"
#include "game/race/moto/tarn_input_manager.h"
#include "game/race/moto/tarn_touch_helper.h"

namespace RaceGame::Moto {
namespace {

using engine::Vector2;
using engine::Vector3;

// Only the touch helper and the input system on a bare runtime. Events scripted on `touch` are
// read at the next Tick, so several scripted before one Tick arrive together.
class PlayerTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    r.Register<TarnTouchHelper>("TarnTouchHelper");
    runtime = std::make_unique<engine::Runtime>();
    input = std::make_unique<engine::InputSystem>(*runtime);
    input->AddSource(&touch);
    helper = runtime->CreateGameObject("Touch")->AddComponent<TarnTouchHelper>();
    helper->IsAcitve(true);
  }
  void TearDown() override {
    // The gate is a single shared instance; without this, its open or closed state would carry
    // over into the next test.
    TarnInputManager::ReleaseInstance();
    input.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::InputSystem> input;
  engine::SyntheticPointerSource touch;
  TarnTouchHelper* helper = nullptr;
};

TEST_F(PlayerTouchTest, TracksOneFingerAndReportsDownMoveUp) {
  int downs = 0, ups = 0, moves = 0;
  Vector3 lastMove{0.0f};
  helper->OnTouchDown.Add(engine::Delegate<Vector3>::FromCallable([&](Vector3) { ++downs; }, &downs));
  helper->OnTouchUp.Add(engine::Delegate<Vector3>::FromCallable([&](Vector3) { ++ups; }, &ups));
  helper->OnTouchMove.Add(engine::Delegate<Vector3, Vector3>::FromCallable(
      [&](Vector3, Vector3 d) {
        ++moves;
        lastMove = d;
      },
      &moves));
  // Finger 3 rather than 0, so that TouchId must come from the pointer and not from a default.
  touch.Down(3, {100, 200});
  runtime->Tick();
  EXPECT_TRUE(helper->IsTouch());
  EXPECT_EQ(helper->TouchId, 3);
  EXPECT_EQ(helper->TouchDownPosition(), Vector3(100, 200, 0));
  touch.Move(3, {160, 210});
  runtime->Tick();
  EXPECT_EQ(helper->Position(), Vector3(160, 210, 0));
  // (160 - 100, 210 - 200). With a single move, the distance from the press and from the previous
  // frame are the same.
  EXPECT_EQ(lastMove, Vector3(60, 10, 0));
  touch.Up(3);
  runtime->Tick();
  EXPECT_FALSE(helper->IsTouch());
  EXPECT_EQ(helper->TouchId, -1);
  EXPECT_EQ(downs, 1);
  // Neither the tick of the press nor that of the release counts as a move.
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(ups, 1);
}

TEST_F(PlayerTouchTest, SecondFingerTakesOverWithoutATouchUp) {
  int ups = 0;
  helper->OnTouchUp.Add(engine::Delegate<Vector3>::FromCallable([&](Vector3) { ++ups; }, &ups));
  // Both fingers land in the same tick, and the helper follows the one that went down first.
  touch.Down(0, {100, 100});
  touch.Down(1, {500, 500});
  runtime->Tick();
  touch.Up(1);  // the second finger lifting changes nothing
  runtime->Tick();
  EXPECT_EQ(helper->TouchId, 0);
  EXPECT_EQ(helper->TouchDownPosition(), Vector3(100, 100, 0));
  // Finger 1 lands and moves, and finger 0 lifts, all within one tick: the helper has to hand over
  // without a moment of no touch, so no touch-up is raised.
  touch.Down(1, {500, 500});
  touch.Move(1, {520, 500});
  touch.Up(0);
  runtime->Tick();
  EXPECT_EQ(ups, 0);
  EXPECT_TRUE(helper->IsTouch());
  EXPECT_EQ(helper->TouchId, 1);
  EXPECT_EQ(helper->TouchDownPosition(), Vector3(520, 500, 0)) << "re-anchored where finger 1 is";
  touch.Up(1);
  runtime->Tick();
  // Only the last finger to leave raises the touch-up.
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(helper->IsTouch());
}

TEST_F(PlayerTouchTest, InactiveHelperRemembersButDoesNotTrack) {
  helper->IsAcitve(false);
  touch.Down(0, {100, 100});
  runtime->Tick();
  EXPECT_FALSE(helper->IsTouch());
  EXPECT_EQ(helper->TouchId, -1);
  // The finger is listed although it is not tracked.
  ASSERT_EQ(helper->TouchIdList().size(), 1u);
  helper->IsAcitve(true);
  touch.Down(1, {300, 100});
  runtime->Tick();
  // Activating does not pick up finger 0, which was already down; the new press is the one
  // tracked.
  EXPECT_EQ(helper->TouchId, 1);
  EXPECT_EQ(helper->TouchIdList().size(), 2u);
}

TEST_F(PlayerTouchTest, InputGateHoldsAPressAcrossReopening) {
  TarnInputManager* gate = TarnInputManager::Init();
  ASSERT_EQ(gate, TarnInputManager::Init()) << "one instance";
  // Closed before the finger lands, so the gate has to hide the press itself.
  gate->DeActive();
  touch.Down(0, {10, 10});
  runtime->Tick();
  EXPECT_FALSE(gate->GetMouseButtonDown(0)) << "closed";
  EXPECT_FALSE(gate->GetMouseButton(0));
  // One more tick, so that the press is no longer new when the gate opens and the report below can
  // only be the one held back.
  runtime->Tick();
  gate->Active();  // the finger is still down: reported once as a press
  EXPECT_EQ(gate->isOpenDown, 2);
  EXPECT_TRUE(gate->GetMouseButtonDown(0));
  // No tick runs between the two calls: asking uses the held press up.
  EXPECT_FALSE(gate->GetMouseButtonDown(0)) << "only once";
  // The held state is not used up by asking; it lasts as long as the finger is down.
  EXPECT_TRUE(gate->GetMouseButton(0));
  EXPECT_FALSE(gate->GetKeyDown(32)) << "no keyboard bound";
}

}  // namespace
}  // namespace RaceGame::Moto
