/*
 * Calls an SdlPointerSource directly, with no SDL events, and reads the outcome through the static
 * Input functions. Presses, moves and lifts gather in the source until runtime.Tick lets the
 * InputSystem take them, so a Tick stands between a call and its check. Only held() answers at
 * once.
 */
#include "engine/app/sdl_pointer_source.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/screen.h"

namespace engine {
namespace {

// Sets a fixed 540 by 960 screen, since y is flipped against its height, and gives the static size
// back at the end.
class SdlPointerSourceTest : public ::testing::Test {
 protected:
  SdlPointerSourceTest() {
    Screen::SetResolution(540, 960);
    input.AddSource(&source);
  }
  ~SdlPointerSourceTest() override { Screen::ResetResolution(); }
  Runtime runtime;
  InputSystem input{runtime};
  SdlPointerSource source;
};

TEST_F(SdlPointerSourceTest, TheMouseIsOneFingerWhileItsButtonIsHeld) {
  source.MouseMove({10.0f, 10.0f});  // no button: no pointer
  source.MouseDown({100.0f, 900.0f});
  source.MouseMove({130.0f, 880.0f});
  runtime.Tick();
  ASSERT_EQ(Input::touchCount(), 1);
  const Pointer& p = Input::GetTouch(0);
  EXPECT_EQ(p.id, 0);
  // Window y runs down, screen y up.
  EXPECT_EQ(p.downPosition, Vector2(100.0f, 60.0f));
  // The height turns 900 into 960 - 900 = 60 and 880 into 80. Press and move arrive in one Tick,
  // yet the press keeps its own position.
  EXPECT_EQ(p.position, Vector2(130.0f, 80.0f));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  source.MouseUp({130.0f, 880.0f});
  runtime.Tick();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The release shows for one tick; the pointer is gone in the next.
  runtime.Tick();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlPointerSourceTest, FingersAreSeveralPointersWithTheLowestFreeIds) {
  source.FingerDown(9001, {100.0f, 100.0f});
  source.FingerDown(42, {400.0f, 100.0f});
  runtime.Tick();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::FindPointer(0)->position, Vector2(100.0f, 860.0f));
  EXPECT_EQ(Input::FindPointer(1)->position, Vector2(400.0f, 860.0f));
  // The first finger lifts; a new one (the mouse, even) takes its id, the second keeps its own.
  source.FingerUp(9001, {100.0f, 100.0f});
  source.MouseDown({270.0f, 480.0f});
  source.FingerMove(42, {410.0f, 100.0f});
  runtime.Tick();
  EXPECT_EQ(input.heldCount(), 2);
  const Pointer* mouse = nullptr;
  // The lifted finger had id 0 too, so the newcomer is looked up by its phase.
  for (const Pointer& p : Input::pointers())
    if (p.phase == PointerPhase::Began) mouse = &p;
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->id, 0);
  EXPECT_EQ(Input::FindPointer(1)->delta, Vector2(10.0f, 0.0f));
}

TEST_F(SdlPointerSourceTest, LosingFocusLiftsEveryPointerAndExtraFingersAreIgnored) {
  // The second argument is the room for held pointers, here two.
  SdlPointerSource two(8, 2);
  input.AddSource(&two);
  two.FingerDown(1, {10.0f, 10.0f});
  two.FingerDown(2, {20.0f, 10.0f});
  two.FingerDown(3, {30.0f, 10.0f});  // a third finger: no room
  EXPECT_EQ(two.held(), 2u);
  runtime.Tick();
  EXPECT_EQ(input.heldCount(), 2);
  two.FingerMove(3, {40.0f, 10.0f});  // the ignored finger does nothing later either
  two.LiftAll();
  EXPECT_EQ(two.held(), 0u);
  runtime.Tick();
  EXPECT_EQ(input.heldCount(), 0);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The source is a local and dies before the fixture's input system, so it has to be taken out
  // first.
  input.RemoveSource(&two);
}

}  // namespace
}  // namespace engine
