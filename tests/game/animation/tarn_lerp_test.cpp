// The value-interpolation base and its transform member: progress, curve, threshold events and
// the tweened progress.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_manager.h"
#include "game/animation/tarn_lerp_transform.h"

namespace Tarn::Lerp {
namespace {

using engine::Vector3;

class TarnLerpTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::TweenManager tweens{runtime};

  TarnLerpTransform* Make(TarnLerpTransformType type) {
    auto* l = runtime.CreateGameObject("Lerp")->AddComponent<TarnLerpTransform>();
    l->type = type;
    l->moveData = {Vector3(0, 0, 0), Vector3(10, 0, 0)};
    l->scaleData = {Vector3(1), Vector3(3)};
    return l;
  }
  static void AddEvent(TarnLerpBase* l, float at, int* count) {
    TarnLerpEvent e;
    e.progress = at;
    // The listener keeps the raw pointer, so the counter must outlive every later Lerp call on the
    // component.
    e.mEvent.AddListener([count] { ++*count; });
    l->eventData.push_back(std::move(e));
  }
};

TEST_F(TarnLerpTest, MovesAndScalesBetweenTheTwoPoses) {
  TarnLerpTransform* l = Make(TarnLerpTransformType::TransAllLocal);
  l->Lerp(0.25f);
  EXPECT_NEAR(l->transform().localPosition().x, 2.5f, 1e-5f);
  EXPECT_NEAR(l->transform().localScale().y, 1.5f, 1e-5f);
  l->Lerp(2.0f);  // clamped without isValueCurve
  EXPECT_NEAR(l->transform().localPosition().x, 10.0f, 1e-5f);
  // Only the value used for the pose is limited. The stored progress keeps the number that was
  // passed in.
  EXPECT_EQ(l->percent, 2.0f);
}

TEST_F(TarnLerpTest, OvershootingCurveMovesPastTheEndOnlyWithValueCurve) {
  for (const bool valueCurve : {false, true}) {
    TarnLerpTransform* l = Make(TarnLerpTransformType::Position);
    l->isCurve = true;
    l->isValueCurve = valueCurve;
    // The curve reaches 1.2 at progress 1, which maps to x = 12. Unless isValueCurve is set, the
    // curve's result is limited to 1 and x stops at 10.
    l->curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.2f);
    l->Lerp(1.0f);
    EXPECT_NEAR(l->transform().position().x, valueCurve ? 12.0f : 10.0f, 1e-4f);
  }
}

TEST_F(TarnLerpTest, EventsFireOnceUntilReArmed) {
  TarnLerpTransform* l = Make(TarnLerpTransformType::Position);
  int fired = 0;
  AddEvent(l, 0.5f, &fired);
  l->Lerp(0.4f);
  EXPECT_EQ(fired, 0);
  l->Lerp(0.6f);
  l->Lerp(0.9f);
  // Going back below the threshold does not re-arm the event, so crossing it again at 0.7 adds
  // nothing. Only CleanExec or Init re-arms it.
  l->Lerp(0.1f);
  l->Lerp(0.7f);
  EXPECT_EQ(fired, 1);
  l->CleanExec();
  l->Lerp(0.7f);
  EXPECT_EQ(fired, 2);
  l->isOnceEvent = true;
  l->CleanExec();  // a once-only event stays fired
  l->Lerp(0.7f);
  EXPECT_EQ(fired, 2);
  l->Lerp(0.8f, false, false);
  l->Init();  // initialising re-arms even once-only events
  // A call with events off must not use up the event either: it stays armed after Init, and the
  // next normal call raises the count to 3.
  l->Lerp(0.8f, false, false);
  EXPECT_EQ(fired, 2) << "events off";
  l->Lerp(0.8f);
  EXPECT_EQ(fired, 3);
}

TEST_F(TarnLerpTest, LockedByGroupIgnoresGroupCallsOnly) {
  TarnLerpTransform* l = Make(TarnLerpTransformType::Position);
  l->lockByGroup = true;
  // The second argument marks the call as coming from a group, and the lock refuses just those
  // calls.
  l->Lerp(0.5f, true);
  EXPECT_EQ(l->transform().position().x, 0.0f);
  l->Lerp(0.5f);
  EXPECT_NEAR(l->transform().position().x, 5.0f, 1e-5f);
}

TEST_F(TarnLerpTest, AnimationToTweensTheProgressAndFiresCrossedEvents) {
  TarnLerpTransform* l = Make(TarnLerpTransformType::Position);
  int fired = 0;
  AddEvent(l, 0.5f, &fired);
  l->Lerp(0.2f);
  EXPECT_TRUE(l->AnimationTo(1.0f, 0.4f).IsActive());
  // Three frames are 0.05 s of a 0.4 s tween, so progress lies strictly between its start and its
  // end. The half second afterwards covers the rest, including the crossing at 0.5.
  runtime.RunFrames(3);
  EXPECT_GT(l->percent, 0.2f);
  EXPECT_LT(l->percent, 1.0f);
  runtime.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(l->percent, 1.0f);
  EXPECT_NEAR(l->transform().position().x, 10.0f, 1e-4f);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace Tarn::Lerp
