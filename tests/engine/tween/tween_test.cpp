/*
 * Drives tweens frame by frame on a real Runtime and checks transforms, callbacks and handles
 * after counted frames. The static factories on Tween return a handle whose setters chain, and the
 * runtime's frames step the tweens once a TweenManager exists. A frame lasts 1/60 s, so frame
 * counts double as times: 30 frames are half a second. Mid-run values are compared with a
 * tolerance, while end values are mostly compared exactly, because a finished tween must land on
 * its target and not merely near it.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

// Gives each test its own runtime and manager, so frame counts, active tweens and pool size start
// afresh and can be checked as absolute numbers.
class TweenTest : public ::testing::Test {
 protected:
  // The runtime owns the object behind the returned pointer, so tests never delete it.
  Transform* Make(const std::string& name = "Thing") { return &runtime.CreateGameObject(name)->transform(); }

  Runtime runtime;
  // Must stay declared after runtime: members are built in declaration order and destroyed in
  // reverse, so the manager receives a finished runtime and goes away before it.
  TweenManager tweens{runtime};
};

TEST_F(TweenTest, MoveTakesExactlyItsDurationAndCompletesOnce) {
  Transform* t = Make();
  int completed = 0;
  Tween h = Tween::Move(t, {6.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  runtime.RunFrames(30);
  // 30 frames are 0.5 s of a 1 s linear move, so x is 6 * 0.5 = 3.
  EXPECT_NEAR(t->position().x, 3.0f, 1e-4f);
  EXPECT_TRUE(h.IsPlaying());
  // Frame 59 is the last one before the end: x is about 5.9 and the callback must not have run
  // yet.
  runtime.RunFrames(29);
  EXPECT_EQ(completed, 0);
  EXPECT_LT(t->position().x, 6.0f);
  runtime.RunFrames(1);  // 60 frames of 1/60 s
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(t->position(), Vector3(6.0f, 0.0f, 0.0f));
  EXPECT_FALSE(h.IsActive());  // killed on completion
  // Extra frames would expose a second OnComplete call or a record that stays active after its
  // tween has ended.
  runtime.RunFrames(10);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheTweenStartsNotWhenItIsMade) {
  Transform* t = Make();
  Tween::Move(t, {10.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  runtime.RunFrames(15);
  EXPECT_EQ(t->position().x, 0.0f);  // still waiting
  t->SetPosition({4.0f, 0.0f, 0.0f});
  // Frame 60 is 1.0 s after creation, less the 0.5 s delay, so the move is half done: 4 + (10 - 4)
  // * 0.5 = 7. A start value read at creation would give 5 instead.
  runtime.RunFrames(45);  // 0.5 s into the move, which began at x = 4
  EXPECT_NEAR(t->position().x, 7.0f, 1e-3f);
  runtime.RunFrames(30);
  EXPECT_EQ(t->position().x, 10.0f);
}

TEST_F(TweenTest, EaseByNameAndByCurveShapeTheMove) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  Transform* c = Make("c");
  Tween::Move(a, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::InQuad);
  Tween::Move(b, {1.0f, 0.0f, 0.0f}, 1.0f);  // the default ease
  // The middle key puts the value 0.9 at time 0.5, which is exactly where frame 30 samples it. A
  // linear ease would give 0.5 there.
  const AnimationCurve curve{Keyframe(0.0f, 0.0f), Keyframe(0.5f, 0.9f), Keyframe(1.0f, 1.0f)};
  Tween::Move(c, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(curve);
  runtime.RunFrames(30);
  // InQuad squares the progress, 0.5 * 0.5 = 0.25. OutQuad mirrors it, 1 - 0.5 * 0.5 = 0.75, so
  // the three results tell the eases apart.
  EXPECT_NEAR(a->position().x, 0.25f, 1e-3f);
  EXPECT_NEAR(b->position().x, 0.75f, 1e-3f);  // OutQuad
  EXPECT_NEAR(c->position().x, 0.9f, 1e-3f);
}

TEST_F(TweenTest, BackEaseOvershootsTheEnd) {
  Transform* t = Make();
  Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::OutBack);
  float most = 0.0f;
  for (int i = 0; i < 60; ++i) {
    runtime.Tick();
    // The overshoot exists only in the middle of the run, so the peak has to be collected frame by
    // frame. The final position alone would look like any other ease.
    most = std::max(most, t->position().x);
  }
  EXPECT_GT(most, 1.05f);
  EXPECT_EQ(t->position().x, 1.0f);
}

TEST_F(TweenTest, LocalMoveScaleAndRelativeMove) {
  Transform* parent = Make("parent");
  parent->SetPosition({100.0f, 0.0f, 0.0f});
  Transform* child = &runtime.CreateGameObject("child", parent)->transform();
  Transform* other = Make("other");
  other->SetPosition({5.0f, 1.0f, 0.0f});
  // The target is in the parent's space, so neither the parent's offset of 100 nor its scaling
  // during the same frames may change the child's local result.
  Tween::LocalMove(child, {0.0f, 2.0f, 0.0f}, 0.5f);
  Tween::Scale(parent, 3.0f, 0.5f);
  // SetRelative turns the target into an offset from the start: 5 + 1 = 6 in x, while y keeps its
  // 1. Without it the object would end at (1, 0, 0).
  Tween::Move(other, {1.0f, 0.0f, 0.0f}, 0.5f).SetRelative();
  runtime.RunFrames(30);
  EXPECT_EQ(child->localPosition(), Vector3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(parent->localScale(), Vector3(3.0f));
  EXPECT_EQ(other->position(), Vector3(6.0f, 1.0f, 0.0f));
}

TEST_F(TweenTest, RotateTakesTheShortestArc) {
  Transform* t = Make();
  t->SetEulerAngles({0.0f, 170.0f, 0.0f});
  Tween::Rotate(t, Vector3(0.0f, -170.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  runtime.RunFrames(30);
  // Halfway along the 20 degree arc through 180, not the 340 degree way round through 0.
  EXPECT_NEAR(t->forward().z, -1.0f, 1e-3f);
  runtime.RunFrames(30);
  // Forward for a yaw is (sin yaw, 0, cos yaw), so yaw 0 looks along +z. Comparing directions
  // avoids depending on which of several equal angle triples is reported.
  EXPECT_NEAR(t->forward().x, std::sin(-170.0f * 3.14159265f / 180.0f), 1e-4f);
  EXPECT_NEAR(t->forward().z, std::cos(-170.0f * 3.14159265f / 180.0f), 1e-4f);
}

TEST_F(TweenTest, RotateToANegatedQuaternionStillTurnsTheShortWay) {
  Transform* t = Make();
  // A quaternion and its negation describe one orientation, but blending towards the negated one
  // without a sign check goes the long way round.
  const Quaternion to = -EulerDegrees({0.0f, 40.0f, 0.0f});  // the same orientation, other sign
  float widest = 0.0f;
  Tween::Rotate(t, to, 1.0f).SetEase(Ease::Linear);
  for (int i = 0; i < 60; ++i) {
    runtime.Tick();
    // Yaw may be reported as 0 to 360, so values above 180 are folded to negative: 350 counts as
    // 10 degrees, not 350. A turn the long way would pass far beyond the 40 degree limit, and the
    // extra 0.01 leaves room for rounding.
    widest = std::max(
        widest, std::fabs(t->eulerAngles().y > 180.0f ? t->eulerAngles().y - 360.0f : t->eulerAngles().y));
  }
  EXPECT_LT(widest, 40.01f);
  EXPECT_NEAR(t->forward().x, std::sin(40.0f * 3.14159265f / 180.0f), 1e-4f);
}

TEST_F(TweenTest, EulerModeTurnsThroughTheNumbers) {
  Transform* t = Make();
  t->SetLocalEulerAngles({0.0f, 170.0f, 0.0f});
  // Euler mode interpolates the angles as plain numbers, so halfway between 170 and -170 is 0 and
  // the object faces +z. The default mode, given the same two angles, passes through 180 and faces
  // -z.
  Tween::LocalRotate(t, Vector3(0.0f, -170.0f, 0.0f), 1.0f, RotateMode::Euler).SetEase(Ease::Linear);
  runtime.RunFrames(30);
  EXPECT_NEAR(t->forward().z, 1.0f, 1e-3f);  // through yaw 0
}

TEST_F(TweenTest, ValuesFloatIntAndThroughAccessors) {
  std::vector<float> floats;
  std::vector<int> ints;
  Tween::Value(2.0f, 4.0f, 0.5f, [&](float v) { floats.push_back(v); }).SetEase(Ease::Linear);
  // Ten units over 60 frames is a sixth of a unit per frame, slow enough that no whole number can
  // be skipped. The callback runs every frame even when the rounded value repeats, hence 60
  // entries.
  Tween::ValueInt(0, 10, 1.0f, [&](int v) { ints.push_back(v); }).SetEase(Ease::Linear);
  float held = 10.0f;
  Transform* owner = Make();
  // The start comes from the getter, 10 here, so halfway to 20 is 15. The getter and setter
  // capture held by reference, so it has to outlive the tween.
  Tween::To(
      owner, [&] { return held; }, [&](float v) { held = v; }, 20.0f, 1.0f)
      .SetEase(Ease::Linear);
  runtime.RunFrames(30);
  EXPECT_NEAR(held, 15.0f, 1e-3f);
  runtime.RunFrames(30);
  ASSERT_EQ(floats.size(), 30u);
  // The first call already includes one frame of progress: 1/30 of the way from 2 to 4. The start
  // value itself is never reported.
  EXPECT_NEAR(floats.front(), 2.0f + 2.0f / 30.0f, 1e-4f);
  EXPECT_EQ(floats.back(), 4.0f);
  ASSERT_EQ(ints.size(), 60u);
  for (std::size_t i = 1; i < ints.size(); ++i) EXPECT_GE(ints[i], ints[i - 1]);
  for (int v = 0; v <= 10; ++v)  // every whole value on the way is shown
    EXPECT_NE(std::find(ints.begin(), ints.end(), v), ints.end()) << v;
  EXPECT_EQ(ints.back(), 10);
  EXPECT_EQ(held, 20.0f);
}

TEST_F(TweenTest, FieldOfViewColourAndFade) {
  GameObject* go = runtime.CreateGameObject("cam");
  auto* cam = go->AddComponent<Camera>();
  auto* r = go->AddComponent<MeshRenderer>();
  r->material().color = Color(1.0f, 1.0f, 1.0f, 1.0f);
  GameObject* other = runtime.CreateGameObject("other");
  auto* r2 = other->AddComponent<MeshRenderer>();
  Tween::FieldOfView(cam, 75.0f, 1.0f).SetEase(Ease::Linear);
  Tween::Fade(r, 0.0f, 1.0f).SetEase(Ease::Linear);
  Tween::ColorTo(r2, Color(0.0f, 0.5f, 1.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  runtime.RunFrames(30);
  // The camera's starting value is not set here, so this also pins the default at 60: halfway from
  // 60 to 75 is 67.5.
  EXPECT_NEAR(cam->fieldOfView(), 67.5f, 1e-3f);
  EXPECT_NEAR(r->material().color.a, 0.5f, 1e-3f);
  r->material().color.g = 0.25f;  // fading touches alpha only
  runtime.RunFrames(30);
  EXPECT_EQ(cam->fieldOfView(), 75.0f);
  // The green value written in mid-fade survives, which shows that the fade does not write back a
  // whole colour remembered from its start.
  EXPECT_EQ(r->material().color, Color(1.0f, 0.25f, 1.0f, 0.0f));
  EXPECT_EQ(r2->material().color, Color(0.0f, 0.5f, 1.0f, 0.0f));
}

TEST_F(TweenTest, PathRunsStraightSegmentsAtConstantSpeedFromWhereItStarts) {
  Transform* t = Make();
  const std::vector<Vector3> points = {{0.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 10.0f}};
  // The path includes the stretch from the object's own position: 10 m to the first point and 10 m
  // to the second. At 20 m in 2 s, frame 60 is at the corner and frame 90 is 5 m past it.
  Tween::Path(t, points, 2.0f).SetEase(Ease::Linear);
  runtime.RunFrames(60);  // half of 20 m
  EXPECT_NEAR(glm::length(t->position() - Vector3(0.0f, 0.0f, 10.0f)), 0.0f, 1e-3f);
  runtime.RunFrames(30);
  EXPECT_NEAR(glm::length(t->position() - Vector3(5.0f, 0.0f, 10.0f)), 0.0f, 1e-3f);
  runtime.RunFrames(30);
  EXPECT_EQ(t->position(), Vector3(10.0f, 0.0f, 10.0f));
}

TEST_F(TweenTest, LocalPathFollowsTheParent) {
  Transform* parent = Make("parent");
  parent->SetPosition({0.0f, 5.0f, 0.0f});
  Transform* child = &runtime.CreateGameObject("child", parent)->transform();
  const std::vector<Vector3> points = {{2.0f, 0.0f, 0.0f}};
  Tween::LocalPath(child, points, 0.5f);
  runtime.RunFrames(30);
  // The point (2, 0, 0) is in the parent's space, so the parent's height of 5 is added in world
  // space.
  EXPECT_EQ(child->position(), Vector3(2.0f, 5.0f, 0.0f));
}

TEST_F(TweenTest, GameTimeStopsAtTimeScaleZeroWhileUnscaledRuns) {
  Transform* game = Make("game");
  Transform* real = Make("real");
  Tween::Move(game, {1.0f, 0.0f, 0.0f}, 0.5f);
  Tween::Move(real, {1.0f, 0.0f, 0.0f}, 0.5f).SetUnscaled();
  // The scale is set through a static call and affects scaled tweens already created, so the test
  // puts it back to 1 before going on.
  Time::SetTimeScale(0.0f);
  runtime.RunFrames(60);
  EXPECT_EQ(game->position().x, 0.0f);
  EXPECT_EQ(real->position().x, 1.0f);
  Time::SetTimeScale(1.0f);
  // The stopped tween used up none of its time in the 60 frames, so it still needs its full 30.
  runtime.RunFrames(30);
  EXPECT_EQ(game->position().x, 1.0f);
}

TEST_F(TweenTest, TimeScaleSpeedsGameTweens) {
  Transform* t = Make();
  Time::SetTimeScale(2.0f);
  Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
  // At double speed 15 frames count as 0.5 s of game time, half of the move.
  runtime.RunFrames(15);
  EXPECT_NEAR(t->position().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, KillStopsWhereItIsAndCallsOnlyOnKill) {
  Transform* t = Make();
  int completed = 0;
  int killed = 0;
  Tween h = Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f)
                .SetEase(Ease::Linear)
                .OnComplete([&] { ++completed; })
                .OnKill([&] { ++killed; });
  runtime.RunFrames(30);
  // Kill without an argument leaves the value where the last frame put it, about 0.5, and runs
  // OnKill but not OnComplete.
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  const float x = t->position().x;
  runtime.RunFrames(60);
  EXPECT_EQ(t->position().x, x);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed, 1);
  h.Kill();  // a dead handle: nothing
  h.Complete();
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillWithCompleteAndCompleteJumpToTheEnd) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  std::vector<std::string> log;
  Tween ha = Tween::Move(a, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { log.push_back("a done"); });
  Tween hb =
      Tween::Move(b, {2.0f, 0.0f, 0.0f}, 1.0f).SetDelay(5.0f).OnComplete([&] { log.push_back("b done"); });
  runtime.RunFrames(3);
  // Passing true finishes the tween first, so the end value is written and OnComplete runs.
  ha.Kill(true);
  hb.Complete();  // not even started yet: starts and ends at once
  EXPECT_EQ(a->position().x, 1.0f);
  EXPECT_EQ(b->position().x, 2.0f);
  // No frame runs between the two calls and this check, so the callbacks must have been called
  // from inside Kill and Complete, in that order.
  EXPECT_EQ(log, (std::vector<std::string>{"a done", "b done"}));
  EXPECT_FALSE(ha.IsActive());
  EXPECT_FALSE(hb.IsActive());
}

TEST_F(TweenTest, KeptTweenStaysReadableAfterCompleting) {
  Transform* t = Make();
  // With auto kill off the finished record stays in the manager and the handle stays valid until
  // Kill is called explicitly.
  Tween h = Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.5f).SetAutoKill(false);
  runtime.RunFrames(40);
  EXPECT_TRUE(h.IsActive());
  EXPECT_TRUE(h.IsComplete());
  EXPECT_FALSE(h.IsPlaying());
  // 40 frames are about 0.67 s, but elapsed time stops at the duration.
  EXPECT_NEAR(h.Elapsed(), 0.5f, 1e-4f);
  h.Kill();
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Transform* t = Make();
  Tween h = Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
  runtime.RunFrames(30);
  h.Pause();
  runtime.RunFrames(30);
  EXPECT_NEAR(t->position().x, 0.5f, 1e-4f);
  EXPECT_FALSE(h.IsPlaying());
  h.Play();
  // The 30 paused frames do not count, so the tween needs exactly the other half of its 60 frames
  // to finish.
  runtime.RunFrames(30);
  EXPECT_EQ(t->position().x, 1.0f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  int aDone = 0;
  Tween::Move(a, {1.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear).SetLoops(2).OnComplete([&] { ++aDone; });
  Tween hb = Tween::Move(b, {1.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo);
  // A pass takes 30 frames, so frame 45 is one and a half passes. Restart is at 0.5 going out
  // again and yoyo is at 1 - 0.5 on the way back, which gives the same x, so the loop counter is
  // checked too.
  runtime.RunFrames(45);  // a: second pass half done; b: on its way back
  EXPECT_NEAR(a->position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(b->position().x, 0.5f, 1e-4f);
  EXPECT_EQ(hb.CompletedLoops(), 1);
  runtime.RunFrames(15);
  // OnComplete belongs to the whole tween, not to each pass: two passes give one call.
  EXPECT_EQ(aDone, 1);
  EXPECT_EQ(a->position().x, 1.0f);
  // An odd number of yoyo passes ends at the target. An even number would end back at the start.
  runtime.RunFrames(30);  // three passes: out, back, out
  EXPECT_EQ(b->position().x, 1.0f);
  EXPECT_FALSE(hb.IsActive());
}

TEST_F(TweenTest, EndlessLoopCompletesAtTheEndOfThePassInProgress) {
  Transform* t = Make();
  Tween h = Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).SetLoops(-1);
  // 150 frames are 2.5 passes of 1 s, so the third pass is half done. A count of -1 never finishes
  // by itself, so only Complete or a kill ends it.
  runtime.RunFrames(150);
  EXPECT_TRUE(h.IsActive());
  EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);
  h.Complete();
  EXPECT_EQ(t->position().x, 1.0f);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DestroyedTargetKillsTheTweenQuietly) {
  GameObject* go = runtime.CreateGameObject("doomed");
  int calls = 0;
  Tween h = Tween::Move(&go->transform(), {1.0f, 0.0f, 0.0f}, 1.0f)
                .OnComplete([&] { ++calls; })
                .OnKill([&] { ++calls; })
                .OnUpdate([&] { ++calls; });
  runtime.RunFrames(10);
  EXPECT_EQ(calls, 10);
  runtime.Destroy(go);
  runtime.Tick();  // destroyed at the end of this frame
  EXPECT_FALSE(h.IsActive());
  runtime.RunFrames(100);
  // Ten updates plus one for the frame in which Destroy was requested, since the object lives
  // until that frame ends. Neither OnComplete nor OnKill may add to this.
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, SetTargetLinksAValueTweenToAnObject) {
  GameObject* go = runtime.CreateGameObject("owner");
  float v = 0.0f;
  // A value tween has no object of its own. SetTarget ties its life to one, so the callback stops
  // once the owner is destroyed.
  Tween h = Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetTarget(go);
  EXPECT_TRUE(tweens.IsTweening(go));
  runtime.RunFrames(5);
  runtime.DestroyImmediate(go);
  const float seen = v;
  runtime.RunFrames(30);
  EXPECT_EQ(v, seen);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, KillByTargetAndKillAll) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  Tween::Move(a, {1.0f, 0.0f, 0.0f}, 1.0f);
  Tween::Scale(a, 2.0f, 1.0f);
  Tween hb = Tween::Move(b, {1.0f, 0.0f, 0.0f}, 1.0f);
  // Returns how many tweens it ended: the move and the scale on a, not the move on b. With true
  // both jump to their end values first.
  EXPECT_EQ(tweens.Kill(a, true), 2);
  EXPECT_EQ(a->position().x, 1.0f);
  EXPECT_EQ(a->localScale(), Vector3(2.0f));
  EXPECT_FALSE(tweens.IsTweening(a));
  EXPECT_TRUE(hb.IsActive());
  tweens.KillAll();
  EXPECT_FALSE(hb.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillingByTargetSparesTweensItsCallbacksStart) {
  Transform* t = Make();
  // Declared outside because the callback assigns it by reference and the handle is read after the
  // callback has returned.
  Tween next;
  Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] {
    next = Tween::Move(t, {0.0f, 0.0f, 0.0f}, 1.0f);
  });
  // Completing the move runs its callback, which starts a new tween on the same target while Kill
  // is still working. Only tweens that existed when Kill was called may be ended, so the count is
  // 1.
  EXPECT_EQ(tweens.Kill(t, true), 1);
  EXPECT_TRUE(next.IsActive());
}

TEST_F(TweenTest, ACallbackMayStartTheNextTweenWhichBeginsNextFrame) {
  Transform* t = Make();
  Tween second;
  Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
    second = Tween::Move(t, {1.0f, 3.0f, 0.0f}, 0.5f).SetEase(Ease::Linear);
  });
  runtime.RunFrames(30);
  EXPECT_TRUE(second.IsActive());
  // The second tween, created during frame 30, must not advance in that frame, so y is still 0.
  // Its 30 frames then end exactly on frame 60.
  EXPECT_EQ(t->position(), Vector3(1.0f, 0.0f, 0.0f));
  runtime.RunFrames(30);
  EXPECT_EQ(t->position(), Vector3(1.0f, 3.0f, 0.0f));
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheRestRunOn) {
  LogCapture capture;
  Log::SetConsole(false);
  Transform* a = Make("a");
  Transform* b = Make("b");
  // Both tweens end in the same frame, so an exception that escaped a's callback could keep b from
  // finishing.
  Tween::Move(a, {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([] { throw std::runtime_error("boom"); });
  Tween::Move(b, {1.0f, 0.0f, 0.0f}, 0.5f);
  runtime.RunFrames(30);
  Log::SetConsole(true);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(a->position().x, 1.0f);
  EXPECT_EQ(b->position().x, 1.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// The routine keeps both pointers across its suspension, so the transform and the vector must live
// until it has resumed and finished.
Routine AwaitMove(Transform* t, std::vector<std::int64_t>* frames) {
  co_await Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.5f);
  frames->push_back(Time::FrameCount());
}

// An empty component is enough, because StartRoutine is called on a component, which hosts the
// routine.
struct Host : Component {};

TEST_F(TweenTest, ARoutineAwaitsATween) {
  GameObject* go = runtime.CreateGameObject("host");
  Host* host = go->AddComponent<Host>();
  std::vector<std::int64_t> frames;
  host->StartRoutine(AwaitMove(&go->transform(), &frames));
  runtime.RunFrames(30);  // the move completes in frame 30's tween phase
  EXPECT_TRUE(frames.empty());
  // The awaiting routine does not continue within the frame that completes the tween but in the
  // next one, so the recorded frame number is 31.
  runtime.Tick();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], 31);
}

TEST_F(TweenTest, TheStepsOfAPlayingTweenMakeNoRecordsOnceWarm) {
  Transform* t = Make();
  for (int round = 0; round < 3; ++round) {
    // Each tween lasts 0.1 s, six frames, so the ten frames that follow end all 50 before the next
    // round asks for records.
    for (int i = 0; i < 50; ++i) Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.1f);
    runtime.RunFrames(10);
  }
  // Killed records return to the pool instead of growing it.
  EXPECT_EQ(tweens.Capacity(), 256u);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, FactoriesRefuseMissingTargetsAndManagers) {
  LogCapture capture;
  Log::SetConsole(false);
  Tween h = Tween::Move(nullptr, {1.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_FALSE(h.IsActive());
  h.SetEase(Ease::InQuad).OnComplete([] {}).Kill();  // every call on a dead handle is harmless
  Log::SetConsole(true);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Tween.Move: no target"));
}

// Uses plain TEST, since the fixture would create the manager whose absence is being tested.
TEST(TweenWithoutManagerTest, FactoryLogsAndGivesADeadHandle) {
  Runtime runtime;
  LogCapture capture;
  Log::SetConsole(false);
  Transform* t = &runtime.CreateGameObject("x")->transform();
  Tween h = Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f);
  Log::SetConsole(true);
  EXPECT_FALSE(h.IsActive());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "no TweenManager"));
}

}  // namespace
}  // namespace engine
