/*
 * Drives the input system with made-up touches and checks what game code reads back through the
 * static Input calls. A test queues downs, moves and ups on a synthetic source, and a runtime tick
 * turns them into that frame's event list and pointer states. The events keep each step in order,
 * while a pointer sums up its whole frame, so many tests check both. The last tests cover the
 * pointer limit, reading without an input system, and the screen size.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/screen.h"
#include "engine/input/synthetic_pointer_source.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  // Input is built on the runtime and so is declared after it. The source is added in the
  // constructor body, when all three members exist.
  InputTest() { input.AddSource(&touch); }

  // Reduces the frame's events to their kinds, in order, so that a whole sequence can be compared
  // at once.
  std::vector<PointerEventType> Types() const {
    std::vector<PointerEventType> out;
    for (const PointerEvent& e : Input::pointerEvents()) out.push_back(e.type);
    return out;
  }

  Runtime runtime;
  InputSystem input{runtime};
  SyntheticPointerSource touch;
};

using T = PointerEventType;

TEST_F(InputTest, OneFingerDownDragAndUpOverFrames) {
  touch.Down(3, {100.0f, 200.0f});
  EXPECT_EQ(Input::touchCount(), 0);  // seen from the next frame on
  runtime.Tick();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Types(), (std::vector<T>{T::Down}));
  EXPECT_EQ(Input::GetTouch(0).id, 3);
  EXPECT_EQ(Input::GetTouch(0).phase, PointerPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));

  touch.Move(3, {130.0f, 190.0f});
  touch.Move(3, {150.0f, 200.0f});
  runtime.Tick();
  ASSERT_EQ(Input::pointerEvents().size(), 2u);
  EXPECT_EQ(Input::pointerEvents()[0].delta, Vector2(30.0f, -10.0f));
  EXPECT_EQ(Input::pointerEvents()[1].delta, Vector2(20.0f, 10.0f));
  // The events keep their separate deltas, while the pointer adds them up: (30, -10) + (20, 10) =
  // (50, 0). Its down position stays where the touch began.
  const Pointer& p = Input::GetTouch(0);
  EXPECT_EQ(p.phase, PointerPhase::Moved);
  EXPECT_EQ(p.delta, Vector2(50.0f, 0.0f));
  EXPECT_EQ(p.position, Vector2(150.0f, 200.0f));
  EXPECT_EQ(p.downPosition, Vector2(100.0f, 200.0f));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));

  runtime.Tick();  // nothing happened: still down, not moving
  EXPECT_TRUE(Input::pointerEvents().empty());
  EXPECT_EQ(Input::GetTouch(0).phase, PointerPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).delta, Vector2(0.0f));

  // No position is given, so the lift happens at the last known one, (150, 200). The ended pointer
  // stays listed for this one frame and is gone after the next tick.
  touch.Up(3);
  runtime.Tick();
  EXPECT_EQ(Types(), (std::vector<T>{T::Up}));
  EXPECT_EQ(Input::GetTouch(0).phase, PointerPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(150.0f, 200.0f));

  runtime.Tick();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, SeveralFingersKeepTheirOwnIdsPositionsAndOrder) {
  touch.Down(0, {100.0f, 100.0f});
  touch.Down(1, {900.0f, 100.0f});
  runtime.Tick();
  EXPECT_EQ(Input::heldCount(), 2);
  EXPECT_EQ(Types(), (std::vector<T>{T::Down, T::Down}));
  EXPECT_EQ(Input::mousePosition(), Vector2(100.0f, 100.0f));  // the first finger down

  // Events come out in the order they were sent, across fingers, and each delta is measured from
  // that finger's own last position: (800, 150) - (900, 100) = (-100, 50).
  touch.Move(1, {800.0f, 150.0f});
  touch.Move(0, {120.0f, 100.0f});
  touch.Up(0);
  runtime.Tick();
  ASSERT_EQ(Input::pointerEvents().size(), 3u);
  EXPECT_EQ(Input::pointerEvents()[0].pointerId, 1);
  EXPECT_EQ(Input::pointerEvents()[0].delta, Vector2(-100.0f, 50.0f));
  EXPECT_EQ(Input::pointerEvents()[1].pointerId, 0);
  EXPECT_EQ(Input::pointerEvents()[2].type, T::Up);
  EXPECT_EQ(Input::pointerEvents()[2].position, Vector2(120.0f, 100.0f));
  EXPECT_EQ(Input::heldCount(), 1);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));  // another finger is still down
  ASSERT_NE(Input::FindPointer(1), nullptr);
  EXPECT_EQ(Input::FindPointer(1)->position, Vector2(800.0f, 150.0f));
  EXPECT_EQ(Input::FindPointer(0)->phase, PointerPhase::Ended);
  EXPECT_EQ(Input::mousePosition(), Vector2(800.0f, 150.0f));  // the remaining finger leads

  touch.Down(0, {300.0f, 300.0f});  // the id comes back for a new finger
  runtime.Tick();
  EXPECT_EQ(Input::heldCount(), 2);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));  // a finger was already down
  EXPECT_EQ(Input::FindPointer(0)->downPosition, Vector2(300.0f, 300.0f));
  // The returning id 0 counts as a new touch and goes behind finger 1, which has been down longer.
  EXPECT_EQ(Input::GetTouch(0).id, 1);  // order of touch-down
}

TEST_F(InputTest, ATapWithinOneFrameShowsBothEdges) {
  touch.Down(5, {10.0f, 10.0f});
  // The lift brings its own position, and the distance from the down counts towards the pointer's
  // delta: 12 - 10 = 2.
  touch.Up(5, {12.0f, 10.0f});
  runtime.Tick();
  EXPECT_EQ(Types(), (std::vector<T>{T::Down, T::Up}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::GetTouch(0).phase, PointerPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).delta, Vector2(2.0f, 0.0f));
}

TEST_F(InputTest, StrayEventsAreDroppedAndARepeatedDownLiftsTheFirst) {
  // Neither id has gone down before, so the move and the lift leave no event and no pointer.
  touch.Move(7, {1.0f, 1.0f});
  touch.Up(8, {1.0f, 1.0f});
  runtime.Tick();
  EXPECT_TRUE(Input::pointerEvents().empty());
  EXPECT_EQ(Input::touchCount(), 0);

  touch.Down(2, {50.0f, 50.0f});
  runtime.Tick();
  touch.Down(2, {70.0f, 80.0f});  // its lift was lost
  runtime.Tick();
  // The missing lift is made up at the old position before the new down, so downs and ups stay
  // paired and one pointer is held, not two.
  EXPECT_EQ(Types(), (std::vector<T>{T::Up, T::Down}));
  EXPECT_EQ(Input::pointerEvents()[0].position, Vector2(50.0f, 50.0f));
  EXPECT_EQ(Input::heldCount(), 1);
  EXPECT_EQ(Input::FindPointer(2)->position, Vector2(70.0f, 80.0f));
}

TEST(InputLimitTest, TouchesBeyondTheLimitAreIgnored) {
  Runtime runtime;
  InputSettings settings;
  settings.maxPointers = 2;
  InputSystem input(runtime, settings);
  SyntheticPointerSource touch;
  input.AddSource(&touch);
  touch.Down(0, {1.0f, 1.0f});
  touch.Down(1, {2.0f, 2.0f});
  // Two pointers are already held, so this down is ignored, and so is the move that follows for
  // the same id. Of four events sent, two arrive.
  touch.Down(2, {3.0f, 3.0f});
  touch.Move(2, {4.0f, 4.0f});
  runtime.Tick();
  EXPECT_EQ(Input::heldCount(), 2);
  EXPECT_EQ(Input::pointerEvents().size(), 2u);
  EXPECT_EQ(Input::FindPointer(2), nullptr);
}

TEST(InputWithoutSystemTest, ReadsAsNoPointer) {
  // No InputSystem is built here, so the static calls must fall back to empty values and must not
  // show pointers from a system that existed earlier.
  Runtime runtime;
  runtime.Tick();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::pointerEvents().empty());
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(0.0f));
}

TEST(ScreenTest, PortraitByDefaultAndConfigurable) {
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 1920);
  // A height of 0 is raised to 1, while the width is taken as given.
  Screen::SetResolution(720, 0);
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1);
  // The resolution is static and outlives the test, so it is put back for whatever runs next in
  // the same process.
  Screen::ResetResolution();
  EXPECT_EQ(Screen::height(), 1920);
}

}  // namespace
}  // namespace engine
