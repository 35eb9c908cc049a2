/*
 * Drives chains of delayed steps through the scheduler by running frames and noting when each
 * callback fires. Create registers a chain with the scheduler at once, Delay and Do append steps,
 * and Execute starts them. After that each frame may finish the current step, and the chain leaves
 * the scheduler's action list when its steps run out or Destory is called.
 */
#include "game/framework/sequence_action.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/time.h"
#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class SequenceActionTest : public FrameworkTest {
 protected:
  // Compares addresses without dereferencing, so it can be asked about a chain that may already
  // have been freed.
  bool Registered(const IAction* a) const {
    const auto& list = Tasks().actionList;
    return std::any_of(list.begin(), list.end(), [a](const auto& p) { return p.get() == a; });
  }
};

TEST_F(SequenceActionTest, StepsWaitTheirDelayThenTheNextRunsOnTheFollowingFrame) {
  runtime->Tick();
  std::int64_t aFrame = -1;
  std::int64_t bFrame = -1;
  double aAfter = -1.0;
  const double executedAt = engine::Time::RealtimeSinceStartup();
  auto chain = SequenceAction::Create();
  chain
      ->Delay(1.0f,
              [&] {
                aFrame = engine::Time::FrameCount();
                aAfter = engine::Time::RealtimeSinceStartup() - executedAt;
              })
      .Do([&] { bFrame = engine::Time::FrameCount(); })
      .Execute();
  const IAction* raw = chain.get();
  chain.reset();  // the scheduler keeps it alive
  EXPECT_TRUE(Registered(raw));

  // At 60 frames a second the 1 s delay takes about 60 frames, and the remaining ones leave room
  // for the second step.
  runtime->RunFrames(70);
  EXPECT_NEAR(aAfter, 1.0, 1e-6) << "A about 1 s after Execute";
  EXPECT_EQ(bFrame, aFrame + 1) << "B on the following frame";
  EXPECT_FALSE(Registered(raw)) << "a finished chain unregisters";
}

TEST_F(SequenceActionTest, AChainNeverExecutedCallsNothingAndStaysRegistered) {
  int calls = 0;
  auto chain = SequenceAction::Create();
  chain->Do([&] { ++calls; }).Delay(0.1f, [&] { ++calls; });
  runtime->RunFrames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Registered(chain.get()));
  // The index stays at -1 until Execute moves the chain to its first step.
  EXPECT_EQ(chain->index, -1);
}

TEST_F(SequenceActionTest, ExecuteOnAnEmptyChainUnregistersAtOnce) {
  auto chain = SequenceAction::Create();
  ASSERT_TRUE(Registered(chain.get()));
  chain->Execute();
  EXPECT_FALSE(Registered(chain.get()));
}

TEST_F(SequenceActionTest, DelaysAreRealTime) {
  engine::Time::SetTimeScale(0.0f);
  int calls = 0;
  SequenceAction::Create()->Delay(0.5f, [&] { ++calls; }).Execute();
  // 29 frames are about 0.483 s, just short of the delay. Two more make about 0.517 s and pass it.
  runtime->RunFrames(29);
  EXPECT_EQ(calls, 0);
  runtime->RunFrames(2);
  EXPECT_EQ(calls, 1) << "a stopped game clock does not stop a chain";
}

TEST_F(SequenceActionTest, ZeroDelayStepsRunOnConsecutiveFramesAndDestoryStopsTheRest) {
  std::vector<std::int64_t> frames;
  auto chain = SequenceAction::Create();
  for (int i = 0; i < 3; ++i) chain->Do([&] { frames.push_back(engine::Time::FrameCount()); });
  // Captured by reference, so the chain does not hold a shared pointer to itself. The local
  // outlives the frames run below.
  chain->Do([&] { chain->Destory(); });
  chain->Do([&] { frames.push_back(-1); });
  chain->Execute();
  runtime->RunFrames(10);
  // A fourth entry, the -1, would mean that a step ran after Destory.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1], frames[0] + 1);
  EXPECT_EQ(frames[2], frames[1] + 1);
  EXPECT_FALSE(Registered(chain.get()));
}

}  // namespace
}  // namespace TarnFramework::Core::test
