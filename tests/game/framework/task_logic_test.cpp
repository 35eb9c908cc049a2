/*
 * Covers the three kinds of work the scheduler does on a frame: actions run on every tick, async
 * operations whose callback waits for completion, and timed tasks. Actions and async callbacks run
 * even while the scheduler is paused, whereas timed tasks need Resume and are looked at only at
 * periodic checks on real time. The tests register work, advance the runtime by frames and then
 * inspect both the callbacks' effects and the scheduler's own lists.
 */
#include "game/framework/task_logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class TaskLogicTest : public FrameworkTest {};

TEST_F(TaskLogicTest, ActionsRunEveryFrameInRegistrationOrderUntilRemoved) {
  std::vector<std::string> order;
  auto a = std::make_shared<ProbeAction>(&order, "a");
  auto b = std::make_shared<ProbeAction>(&order, "b");
  Tasks().AddAction(a);
  Tasks().AddAction(b);
  // Registering the same action twice is allowed and makes it run twice per frame.
  Tasks().AddAction(a);
  runtime->Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a"}));
  // Taking out the first match turns a, b, a into b, a, so the order shows which registration
  // went.
  Tasks().RemoveAction(a.get());  // the first registration only
  order.clear();
  runtime->Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Tasks().status, 0) << "actions run whatever the timed-task state";
}

TEST_F(TaskLogicTest, AsyncCallbacksRunOnceTheOperationIsDone) {
  auto op = std::make_shared<engine::AsyncOperation>();
  int calls = 0;
  engine::AsyncOperation* seen = nullptr;
  Tasks().AddAsyncOperation(op, [&](engine::AsyncOperation& o) {
    ++calls;
    seen = &o;
  });
  runtime->RunFrames(3);
  EXPECT_EQ(calls, 0);
  op->Complete();
  runtime->Tick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, op.get());
  // The node is dropped once its callback has returned, which is why the next tick does not call
  // it again.
  EXPECT_TRUE(Tasks().asyncOperationNodes.empty());
  runtime->Tick();
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskLogicTest, AFailingAsyncCallbackIsSwallowedAndOfferedAgain) {
  auto failing = std::make_shared<engine::AsyncOperation>();
  auto fine = std::make_shared<engine::AsyncOperation>();
  int attempts = 0;
  int fineCalls = 0;
  Tasks().AddAsyncOperation(failing, [&](engine::AsyncOperation&) {
    if (++attempts < 3) throw std::runtime_error("not yet");
  });
  Tasks().AddAsyncOperation(fine, [&](engine::AsyncOperation&) { ++fineCalls; });
  // A null callback is accepted, and its node is still removed when the operation completes.
  Tasks().AddAsyncOperation(std::make_shared<engine::AsyncOperation>(), nullptr);
  failing->Complete();
  fine->Complete();
  // The test kept no pointer to the third operation, so it is reached through the last node in the
  // list.
  Tasks().asyncOperationNodes.back().op->Complete();
  engine::LogCapture log;
  runtime->Tick();
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(fineCalls, 1) << "the error does not stop the others";
  EXPECT_EQ(Tasks().asyncOperationNodes.size(), 1u) << "only the failed node stays";
  // The second attempt throws again and the third succeeds, which finally lets the node go.
  runtime->Tick();
  runtime->Tick();
  EXPECT_EQ(attempts, 3);
  EXPECT_TRUE(Tasks().asyncOperationNodes.empty());
  EXPECT_TRUE(log.Of(engine::LogLevel::Error).empty()) << "swallowed, not reported";
}

TEST_F(TaskLogicTest, TimedTasksWaitWhilePausedAndRunAtTheNextTickAfterResume) {
  int calls = 0;
  // A zero delay makes the task due at once, so only the pause can hold it back.
  Tasks().AddTask(0.0f, [&](TaskNode&) { ++calls; });
  runtime->RunFrames(60);
  EXPECT_EQ(calls, 0) << "the scheduler starts paused";
  Tasks().Resume();
  runtime->Tick();
  EXPECT_EQ(calls, 1) << "the first check is on the first frame after Resume";
  EXPECT_TRUE(Tasks().runingTask.empty());

  Tasks().Pause();
  Tasks().AddTask(0.0f, [&](TaskNode&) { ++calls; });
  runtime->RunFrames(30);
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskLogicTest, ATaskRunsAtTheFirstCheckAtLeastItsTimeAfterItWasAdded) {
  Tasks().Resume();
  runtime->Tick();  // first check now; the next ones every 0.15 s (9 frames)
  const double added = engine::Time::RealtimeSinceStartup();
  double ranAt = -1.0;
  std::string data;
  Tasks().AddTask("hint", 0.5f, [&](TaskNode& n) {
    ranAt = engine::Time::RealtimeSinceStartup();
    // Copies the text out, because the node is removed after its callback.
    data = n._data;
  });
  runtime->RunFrames(120);
  ASSERT_GE(ranAt, 0.0);
  EXPECT_GE(ranAt - added, 0.5 - 1e-9);
  // The task was added right after a check, so the following ones fall near 0.15, 0.30, 0.45 and
  // 0.60 s. It runs at about 0.60, at most one check interval late.
  EXPECT_LE(ranAt - added, 0.5 + Tasks().checkDelay + 1e-6);
  EXPECT_EQ(data, "hint");
}

TEST_F(TaskLogicTest, TimedTasksRunOnRealTimeWhateverTheTimeScale) {
  Tasks().Resume();
  engine::Time::SetTimeScale(0.0f);
  int calls = 0;
  Tasks().AddTask(0.3f, [&](TaskNode&) { ++calls; });
  // One second of frames covers the 0.3 s delay plus a full check interval.
  runtime->RunFrames(60);
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskLogicTest, RemoveTaskFindsTheTaskByItsIdAfterEarlierRemovals) {
  std::vector<std::string> ran;
  const int a = Tasks().AddTask("a", 10.0f, [&](TaskNode& n) { ran.push_back(n._data); });
  const int b = Tasks().AddTask("b", 10.0f, [&](TaskNode& n) { ran.push_back(n._data); });
  const int c = Tasks().AddTask("c", 10.0f, [&](TaskNode& n) { ran.push_back(n._data); });
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);

  Tasks().RemoveTask(a, false);
  EXPECT_TRUE(ran.empty()) << "removed without completing";
  // Passing true runs the callback during the removal, long before the 10 s are up. The task now
  // sits at position 1 while its id is 2, so using the id as an index would fail.
  Tasks().RemoveTask(c, true);  // after an earlier removal, c's id still names c
  EXPECT_EQ(ran, std::vector<std::string>{"c"});
  ASSERT_EQ(Tasks().runingTask.size(), 1u);
  EXPECT_EQ(Tasks().runingTask[0]->_data, "b");

  const int d = Tasks().AddTask("d", 10.0f, [&](TaskNode& n) { ran.push_back(n._data); });
  // One task is left in the list, so an id taken from the list size would be 1 and clash with b.
  EXPECT_NE(d, b) << "ids are never reused";
  Tasks().RemoveTask(b, true);
  EXPECT_EQ(ran, (std::vector<std::string>{"c", "b"}));
}

TEST_F(TaskLogicTest, RemoveTaskWithAnUnknownIdIsOutOfRange) {
  const int a = Tasks().AddTask(10.0f, [](TaskNode&) {});
  // A negative id, the next id not yet handed out and one far beyond it.
  for (int id : {-1, a + 1, 99}) {
    SCOPED_TRACE(id);
    EXPECT_THROW(Tasks().RemoveTask(id, true), std::out_of_range);
  }
  Tasks().RemoveTask(a, false);
  EXPECT_THROW(Tasks().RemoveTask(a, false), std::out_of_range) << "a removed task's id names nothing";
}

TEST_F(TaskLogicTest, ATaskCallbackErrorReachesTheFrameworkTickAndTheTaskStaysDue) {
  Tasks().Resume();
  int attempts = 0;
  Tasks().AddTask(0.0f, [&](TaskNode&) {
    if (++attempts == 1) throw std::runtime_error("task failed");
  });
  engine::LogCapture log;
  runtime->Tick();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "task failed"));
  EXPECT_EQ(Tasks().runingTask.size(), 1u);
  // Two frames are well under the usual nine between checks. A second attempt here shows that the
  // failed check did not push the next one back.
  runtime->RunFrames(2);
  EXPECT_EQ(attempts, 2) << "checked again on the next frame";
  EXPECT_TRUE(Tasks().runingTask.empty());
}

}  // namespace
}  // namespace TarnFramework::Core::test
