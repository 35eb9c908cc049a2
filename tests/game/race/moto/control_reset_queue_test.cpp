// The race's reset queue: occupied re-entry spots, found within 0.5, freed once their motorbike is
// more than 7.5 away (or gone), and a bounded set of entries that never runs out.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/race/moto/reset_queue.h"

namespace RaceGame::Moto::test {
namespace {

using engine::Vector3;

// Drives the reset queue by hand, with no road, physics or race: a test adds spots with AddTarget,
// moves or destroys the motorbikes that hold them, and calls Logic itself to let the queue free
// what it can. Each spot uses one pool entry, so the length of the queue and the entries left in
// the pool are checked against each other. The runtime owns the queue object, so the raw pointer
// is good only until TearDown.
class ResetQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    runtime = std::make_unique<engine::Runtime>();
    log = std::make_unique<engine::LogCapture>();
    queue = runtime->CreateGameObject("ResetQueue")->AddComponent<ResetQueue>();
  }
  void TearDown() override {
    log.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }
  // A plain object with a position is enough, because the queue is handed only the motorbike's
  // transform.
  engine::Transform* Moto(const Vector3& at) {
    engine::GameObject* go = runtime->CreateGameObject("Moto");
    go->transform().SetPosition(at);
    return &go->transform();
  }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::LogCapture> log;
  ResetQueue* queue = nullptr;
};

TEST_F(ResetQueueTest, MakesItsEntriesAtCreation) {
  EXPECT_EQ(queue->EntryCount(), 10);
  EXPECT_EQ(queue->pool.Left(), 10);
  EXPECT_TRUE(queue->queue.empty());
}

TEST_F(ResetQueueTest, ASpotIsFoundWithinHalfAMetre) {
  engine::Transform* m = Moto(Vector3(0.0f, 0.0f, 100.0f));
  // The spot lies 1 m beside its motorbike, so the lookups below can succeed only by the spot's
  // own position and not by the motorbike's.
  ResetQueueData* spot = queue->AddTarget(100.0f, 1.0f, Vector3(1.0f, 0.0f, 100.0f), m);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->target.Get(), m);
  EXPECT_EQ(queue->pool.Left(), 9);
  struct Case {
    Vector3 at;
    bool found;
  };
  // The cases lie 0, 0.49, 0.5 and 8 m from the spot. The one at exactly 0.5 is not found, so the
  // limit itself is outside the range.
  for (const Case c : {Case{Vector3(1.0f, 0.0f, 100.0f), true}, Case{Vector3(1.0f, 0.0f, 100.49f), true},
                       Case{Vector3(1.0f, 0.0f, 100.5f), false}, Case{Vector3(1.0f, 0.0f, 92.0f), false}}) {
    EXPECT_EQ(queue->GetNearTarget(c.at) == spot, c.found) << c.at.z;
  }
}

TEST_F(ResetQueueTest, ASpotIsFreedOnceItsMotorbikeIsMoreThanSevenAndAHalfAway) {
  const Vector3 at(0.0f, 0.0f, 100.0f);
  engine::Transform* m = Moto(at);
  queue->AddTarget(100.0f, 0.0f, at, m);
  // Only the motorbike moves and the spot stays at 100. At 7.4 m Logic keeps the entry, at 7.6 m
  // it gives it back to the pool.
  m->SetPosition(at + Vector3(0.0f, 0.0f, 7.4f));
  queue->Logic();
  EXPECT_EQ(queue->queue.size(), 1u) << "still within 7.5";
  m->SetPosition(at + Vector3(0.0f, 0.0f, 7.6f));
  queue->Logic();
  EXPECT_TRUE(queue->queue.empty());
  EXPECT_EQ(queue->pool.Left(), 10);
  EXPECT_EQ(queue->GetNearTarget(at), nullptr);
}

TEST_F(ResetQueueTest, ASpotWhoseMotorbikeIsGoneIsFreed) {
  const Vector3 at(0.0f, 0.0f, 100.0f);
  engine::Transform* m = Moto(at);
  queue->AddTarget(100.0f, 0.0f, at, m);
  // The Tick lets the destruction take effect before Logic looks at the spot. From here on m must
  // not be used.
  runtime->Destroy(&m->gameObject());
  runtime->Tick();
  queue->Logic();
  EXPECT_TRUE(queue->queue.empty());
  EXPECT_EQ(queue->pool.Left(), 10);
}

TEST_F(ResetQueueTest, WhenEverySpotIsTakenTheOldestIsGivenUp) {
  std::vector<engine::Transform*> motos;
  // The motorbikes stand 10 m apart, each on its own spot, so no spot is found in place of
  // another. Logic is not called either, so nothing is freed before the eleventh arrives.
  for (int i = 0; i < 10; ++i) {
    motos.push_back(Moto(Vector3(0.0f, 0.0f, 10.0f * static_cast<float>(i))));
    ASSERT_NE(queue->AddTarget(10.0f * static_cast<float>(i), 0.0f, motos.back()->position(), motos.back()),
              nullptr);
  }
  EXPECT_EQ(queue->pool.Left(), 0);
  engine::Transform* late = Moto(Vector3(0.0f, 0.0f, 500.0f));
  ResetQueueData* spot = queue->AddTarget(500.0f, 0.0f, late->position(), late);
  ASSERT_NE(spot, nullptr) << "the eleventh re-entry still gets a spot";
  EXPECT_EQ(queue->queue.size(), 10u);
  EXPECT_EQ(queue->queue.back(), spot);
  // Only the spot at 0 is gone and the one at 10 is still held, so entries are given up in the
  // order they were added.
  EXPECT_EQ(queue->GetNearTarget(Vector3(0.0f)), nullptr) << "the oldest spot was given up";
  EXPECT_NE(queue->GetNearTarget(Vector3(0.0f, 0.0f, 10.0f)), nullptr);
  EXPECT_EQ(queue->EntryCount(), 10) << "no entry was made";
}

TEST_F(ResetQueueTest, RecyclingAnEntryTwiceLeavesThePoolWhole) {
  engine::Transform* m = Moto(Vector3(0.0f));
  ResetQueueData* spot = queue->AddTarget(0.0f, 0.0f, Vector3(0.0f), m);
  queue->Recycle(spot);
  // If the second call put the entry back again, the pool would count 11 and could hand the same
  // entry to two motorbikes, which the two additions below would show.
  queue->Recycle(spot);
  EXPECT_EQ(queue->pool.Left(), 10);
  ResetQueueData* a = queue->AddTarget(1.0f, 0.0f, Vector3(0.0f, 0.0f, 1.0f), m);
  ResetQueueData* b = queue->AddTarget(2.0f, 0.0f, Vector3(0.0f, 0.0f, 20.0f), m);
  EXPECT_NE(a, b) << "two spots never share an entry";
}

TEST_F(ResetQueueTest, AQueueWithoutEntriesInItsSceneIsMendedAndSaysSo) {
  // The batch holds back the component's set-up until EndBatch. Without it the queue would have
  // made its entries before MaxCount could be set to 0.
  runtime->BeginBatch();
  auto* broken = runtime->CreateGameObject("BrokenQueue")->AddComponent<ResetQueue>();
  broken->MaxCount = 0;
  runtime->EndBatch();
  EXPECT_EQ(broken->EntryCount(), 1);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "'BrokenQueue', ResetQueue, field 'MaxCount'"));
  engine::Transform* m = Moto(Vector3(0.0f));
  EXPECT_NE(broken->AddTarget(0.0f, 0.0f, Vector3(0.0f), m), nullptr);
  // With a single entry the second spot can only be had by giving up the first, the same rule as
  // with ten.
  EXPECT_NE(broken->AddTarget(9.0f, 0.0f, Vector3(0.0f, 0.0f, 9.0f), m), nullptr);
}

}  // namespace
}  // namespace RaceGame::Moto::test
