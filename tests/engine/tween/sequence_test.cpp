/*
 * Plays tween sequences frame by frame and checks positions, callback order and the frame each
 * callback fires on. A test builds a timeline with calls such as Append, Join and Insert, steps
 * the runtime, then typically compares the log that Note fills. A frame lasts 1/60 s, so timeline
 * seconds times 60 give the expected frame number. The TweenManager keeps a sequence going even
 * when the test drops its handle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

class SequenceTest : public ::testing::Test {
 protected:
  Transform* Make(const std::string& name) { return &runtime.CreateGameObject(name)->transform(); }
  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(Time::FrameCount())); }

  Runtime runtime;
  TweenManager tweens{runtime};
  std::vector<std::string> log;
};

TEST_F(SequenceTest, TimelineOfTweensIntervalsAndCallbacks) {
  Transform* t = Make("mover");
  Transform* s = Make("scaler");
  Tween seq = Tween::Sequence()
                  .Append(Tween::Move(t, {10.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
                    Note("first done");
                  }))
                  .AppendInterval(0.5f)
                  .AppendCallback([&] { Note("after gap"); })
                  .Append(Tween::Move(t, {20.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear))
                  .Join(Tween::Scale(s, 2.0f, 0.5f).SetEase(Ease::Linear))
                  .InsertCallback(0.1f, [&] { Note("early"); })
                  .OnComplete([&] { Note("sequence done"); });
  // 1.0 move + 0.5 gap + 0.5 second move. Join shares the second move's slot and the inserted
  // callback takes no time, so neither adds to it.
  EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);
  runtime.RunFrames(30);
  EXPECT_NEAR(t->position().x, 5.0f, 1e-3f);
  runtime.RunFrames(60);  // 1.5 s: the gap has passed, the second move and its partner just begin
  EXPECT_NEAR(t->position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(s->localScale().x, 1.0f, 1e-5f);
  // Now 0.25 s into two 0.5 s tweens, so both are halfway: 10 to 20 gives 15, 1 to 2 gives 1.5.
  runtime.RunFrames(15);
  // The second move read its start where the first one ended.
  EXPECT_NEAR(t->position().x, 15.0f, 1e-3f);
  EXPECT_NEAR(s->localScale().x, 1.5f, 1e-3f);
  runtime.RunFrames(15);
  EXPECT_EQ(t->position().x, 20.0f);
  EXPECT_EQ(s->localScale(), Vector3(2.0f));
  // Times become frames: 0.1 s is 6, 1.0 s is 60, 1.5 s is 90 and 2.0 s is 120. Order follows
  // time, not the order of the build calls.
  EXPECT_EQ(log, (std::vector<std::string>{"early@6", "first done@60", "after gap@90", "sequence done@120"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, InsertPlacesAtAnAbsoluteTimeAndPrependShiftsEverything) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  Tween seq = Tween::Sequence()
                  .Append(Tween::Move(a, {1.0f, 0.0f, 0.0f}, 1.0f))
                  .Insert(0.5f, Tween::Move(b, {1.0f, 0.0f, 0.0f}, 1.0f).OnStart([&] { Note("b starts"); }))
                  .PrependInterval(0.25f);
  // b ends at 0.5 + 1.0 = 1.5 s, later than a; the prepended 0.25 s makes 1.75 s, or 105 frames.
  EXPECT_FLOAT_EQ(seq.Duration(), 1.75f);
  runtime.RunFrames(105);
  // The prepend moves inserted children too: 0.5 + 0.25 = 0.75 s is frame 45.
  EXPECT_EQ(log, (std::vector<std::string>{"b starts@45"}));
  EXPECT_EQ(a->position().x, 1.0f);
  EXPECT_EQ(b->position().x, 1.0f);
}

TEST_F(SequenceTest, ChildDelayAddsSpaceBeforeIt) {
  Transform* t = Make("t");
  Tween seq =
      Tween::Sequence()
          .AppendCallback([&] { Note("start"); })
          .Append(Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.5f).SetDelay(0.5f).OnStart([&] { Note("move"); }));
  // The delay counts as part of the child's length: 0.5 + 0.5. OnStart waits for it to pass and
  // fires at frame 30.
  EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
  runtime.RunFrames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"start@1", "move@30"}));
}

TEST_F(SequenceTest, SequenceOnUnscaledTimeRunsWhileGameTimeStands) {
  Transform* t = Make("t");
  Tween::Sequence()
      .Append(Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.5f))
      .AppendCallback([&] { Note("done"); })
      .SetUnscaled();
  // With game time stopped, the frames below advance only unscaled time; 30 of them cover the 0.5
  // s move.
  Time::SetTimeScale(0.0f);
  runtime.RunFrames(30);
  EXPECT_EQ(t->position().x, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"done@30"}));
}

TEST_F(SequenceTest, RestartLoopsRunEveryCallbackAgainFromTheStartValues) {
  Transform* t = Make("t");
  int passes = 0;
  Tween seq = Tween::Sequence()
                  .Append(Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear))
                  .AppendCallback([&] { ++passes; })
                  .SetLoops(3);
  // 45 frames are 0.75 s: one full 0.5 s pass and half of the next.
  runtime.RunFrames(45);
  EXPECT_EQ(passes, 1);
  EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);  // second pass, back from the start
  runtime.RunFrames(45);
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(t->position().x, 1.0f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, CompleteRunsTheRestInOrder) {
  Transform* t = Make("t");
  Tween seq = Tween::Sequence()
                  .AppendCallback([&] { Note("a"); })
                  .Append(Tween::Move(t, {3.0f, 0.0f, 0.0f}, 1.0f))
                  .AppendCallback([&] { Note("b"); })
                  .AppendInterval(1.0f)
                  .AppendCallback([&] { Note("c"); })
                  .OnComplete([&] { Note("done"); });
  runtime.RunFrames(2);
  // Complete does the remaining work at once, without a tick, so b, c and done carry frame 2
  // although the interval alone lasts 1 s. The first callback has already run and is not repeated.
  seq.Complete();
  EXPECT_EQ(t->position().x, 3.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@2", "c@2", "done@2"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, KillingTheSequenceKillsItsChildrenAndChildrenObeyOnlyIt) {
  LogCapture capture;
  Log::SetConsole(false);
  Transform* t = Make("t");
  Tween child = Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
  Tween seq = Tween::Sequence().Append(child).AppendCallback([&] { Note("never"); });
  runtime.RunFrames(15);
  child.Kill();  // refused: the sequence drives it
  EXPECT_TRUE(child.IsActive());
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "belongs to a sequence"));
  seq.Kill();
  EXPECT_FALSE(child.IsActive());
  // A quarter of the way along; a child still running would reach 1 within the 60 frames below.
  const float x = t->position().x;
  runtime.RunFrames(60);
  Log::SetConsole(true);
  EXPECT_EQ(t->position().x, x);
  EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, ABuiltSequenceCannotChangeOnceStarted) {
  LogCapture capture;
  Log::SetConsole(false);
  Transform* t = Make("t");
  Tween seq = Tween::Sequence().Append(Tween::Move(t, {1.0f, 0.0f, 0.0f}, 1.0f));
  runtime.Tick();
  Tween late = Tween::Move(t, {5.0f, 0.0f, 0.0f}, 0.1f);
  // The refused append must not claim the tween, or the next sequence could not take it.
  seq.Append(late);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "already started"));
  Tween::Sequence().Append(late);  // still free: may join another
  Tween::Sequence().Append(late);  // but only one
  Log::SetConsole(true);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "already in a sequence"));
  // Would be 1.1 had the 0.1 s move got in.
  EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
}

TEST_F(SequenceTest, AChildWhoseTargetDiesIsDroppedAndTheTimelineGoesOn) {
  GameObject* doomed = runtime.CreateGameObject("doomed");
  Transform* t = Make("t");
  int doomedCalls = 0;
  Tween::Sequence()
      .Append(Tween::Move(&doomed->transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { ++doomedCalls; }))
      .Append(Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.5f))
      .AppendCallback([&] { Note("end"); });
  runtime.RunFrames(10);
  runtime.DestroyImmediate(doomed);
  // The dropped child's slot keeps its 0.5 s, so the second move still ends at frame 60, not
  // earlier.
  runtime.RunFrames(50);
  EXPECT_EQ(doomedCalls, 0);
  EXPECT_EQ(t->position().x, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"end@60"}));
}

TEST_F(SequenceTest, NestedSequencesPlayInTheirParentsTime) {
  Transform* t = Make("t");
  Tween inner = Tween::Sequence().Append(Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.25f)).AppendCallback([&] {
    Note("inner");
  });
  Tween::Sequence().AppendInterval(0.5f).Append(inner).AppendCallback([&] { Note("outer"); });
  runtime.RunFrames(45);
  EXPECT_EQ(t->position().x, 1.0f);
  // 0.5 + 0.25 = 0.75 s is frame 45. Both callbacks fall on that moment, and the nested one must
  // come first.
  EXPECT_EQ(log, (std::vector<std::string>{"inner@45", "outer@45"}));
}

TEST_F(SequenceTest, AnEmptySequenceCompletesOnItsFirstStep) {
  int done = 0;
  Tween::Sequence().OnComplete([&] { ++done; });
  // With a length of zero there is nothing to wait for, so one tick is enough.
  runtime.Tick();
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace engine
