// The race manager's ranking, collider look-up and read-outs on bare riders.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/flow/game_manager.h"
#include "game/race/moto/moto_user_control.h"

namespace RaceGame::Flow {
namespace {

using Moto::MotoUserControl;

// Drives a race manager over bare riders that have a control component but no motorbike, physics
// or track. Tests set progress through RankOffset, then either call the ranking directly or tick
// the runtime, and read Rank back from the riders. Log output is captured instead of printed.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    runtime = std::make_unique<engine::Runtime>();
    log = std::make_unique<engine::LogCapture>();
    manager = runtime->CreateGameObject("GameManager")->AddComponent<GameManager>();
  }
  void TearDown() override {
    // The console stays off until the runtime is gone, so messages from the teardown are not
    // printed.
    log.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }
  /// `n` riders whose progress the test sets through RankOffset.
  std::vector<MotoUserControl*> Riders(int n) {
    std::vector<MotoUserControl*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(runtime->CreateGameObject("Rider" + std::to_string(i))->AddComponent<MotoUserControl>());
    // The list is replaced, not extended, so a test can call this again for each case and rank
    // only the newest riders. Its order also decides ties.
    manager->drivers = out;
    return out;
  }
  static std::vector<int> Ranks(const std::vector<MotoUserControl*>& r) {
    std::vector<int> out;
    for (const MotoUserControl* c : r) out.push_back(c->Rank);
    return out;
  }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::LogCapture> log;
  GameManager* manager = nullptr;
};

TEST_F(GameManagerTest, RanksByProgressFurthestFirst) {
  struct Case {
    std::vector<int> progress;
    std::vector<int> ranks;
  };
  // In the third case 5 is furthest and gets rank 1, then 4, 2 and 1 follow, which gives {3, 1, 4,
  // 2} in rider order.
  for (const Case& c : {Case{{1, 2, 3}, {3, 2, 1}}, Case{{3, 2, 1}, {1, 2, 3}},
                        Case{{2, 5, 1, 4}, {3, 1, 4, 2}}, Case{{7}, {1}}}) {
    std::vector<MotoUserControl*> r = Riders(static_cast<int>(c.progress.size()));
    for (std::size_t i = 0; i < r.size(); ++i) r[i]->RankOffset = c.progress[i];
    manager->RankLogic();
    EXPECT_EQ(Ranks(r), c.ranks);
    ASSERT_EQ(manager->rank.size(), r.size() + 1);
    EXPECT_EQ(manager->rank.back(), -1) << "one spare slot";
  }
}

TEST_F(GameManagerTest, EqualProgressPutsTheLaterRiderAhead) {
  std::vector<MotoUserControl*> r = Riders(3);
  for (MotoUserControl* c : r) c->RankOffset = 1;
  manager->RankLogic();
  // The last rider in the list takes rank 1 and the first takes rank 3, so a tie reverses the list
  // order.
  EXPECT_EQ(Ranks(r), (std::vector<int>{3, 2, 1}));
}

TEST_F(GameManagerTest, RanksFollowProgressEveryFrameOnlyWhileRacing) {
  std::vector<MotoUserControl*> r = Riders(2);
  r[0]->RankOffset = 2;
  r[1]->RankOffset = 1;
  manager->status = 2;  // placed and waiting: no ranking
  runtime->Tick();
  // Rank still holds its starting 0, which no ranked rider has, since ranks count from 1.
  EXPECT_EQ(Ranks(r), (std::vector<int>{0, 0}));
  manager->status = 1;
  runtime->Tick();
  EXPECT_EQ(Ranks(r), (std::vector<int>{1, 2}));
  r[1]->RankOffset = 3;
  runtime->Tick();
  EXPECT_EQ(Ranks(r), (std::vector<int>{2, 1}));
}

TEST_F(GameManagerTest, ColliderLookUpKeepsTheFirstOwnerOfAName) {
  std::vector<MotoUserControl*> r = Riders(2);
  manager->AddCache("101", r[0]);
  // The second owner of "101" is dropped, not swapped in. The log check below comes after both
  // this call and the failed look-up of "102", so it does not tell which of them wrote the error.
  manager->AddCache("101", r[1]);
  EXPECT_EQ(manager->GetCache("101"), r[0]);
  EXPECT_EQ(manager->GetCache("102"), nullptr);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "colliderCache"));
  manager->Clear();
  EXPECT_EQ(manager->GetCache("101"), nullptr);
}

TEST_F(GameManagerTest, ReadOutsWithoutAPlayerAreNeutral) {
  // No player is set, so each read-out must return its zero value without reaching for a rider.
  EXPECT_EQ(manager->PlayerRank(), 0);
  EXPECT_EQ(manager->PlayerSpeed(), 0);
  EXPECT_EQ(manager->PlayerLevelProgress(), 0.0f);
  manager->PlayerUseN2();  // nothing to give it to
  EXPECT_FALSE(manager->IsBossLevel());
  manager->RoundCount = 3;
  EXPECT_TRUE(manager->IsBossLevel());
}

}  // namespace
}  // namespace RaceGame::Flow
