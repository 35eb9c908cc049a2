// The boss cadence and the level to play: the saved step counter, the choice between ordinary and
// boss levels, wrapping round after the last level, and the faults around them.
#include "engine/scene/scene_manager.h"
#include "game/data/data_progress.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/store_tools.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Drives the saved boss counter and the choice of level through the state they share: the global
// group, GameDefine's level and boss_level, and the keys in engine::Prefs. Counter tests build a
// bare DataProgress and compare its fields with the "step,length" text under its key. Level tests
// load a level list first and, where a boss matters, register the counter too, because GameHelper
// finds both through the registry. A counter at its full length switches the look-up from level
// and the ordinary rows to boss_level and the boss rows.
class ProgressionTest : public DataTest {
 protected:
  /// The boss progress as the table loader makes it.
  std::shared_ptr<DataProgress> MakeBossProgress() {
    auto progress = std::make_shared<DataProgress>();
    progress->Init(0, 4, "BossProgress");
    // GameHelper::GetBossProgress gives null until the counter is in the global group under this
    // key, so tests that step it through GameHelper call this first.
    GlobalGroup().SetObject(DocDefine::BossProgress, progress);
    return progress;
  }
};

TEST_F(ProgressionTest, FourStepsMakeTheCounterActiveAndAFifthStartsAgain) {
  DataProgress p;
  p.Init(0, 4, "BossProgress");
  EXPECT_FALSE(engine::Prefs::HasKey("BossProgress"));  // nothing written until it changes
  // The fifth call finds the counter at its length of 4 and goes to 1, not to 5 or 0, so the call
  // that starts a new round already counts as its first step.
  const int expectedSteps[] = {1, 2, 3, 4, 1};
  const bool expectedActive[] = {false, false, false, true, false};
  for (int i = 0; i < 5; ++i) {
    p.Step();
    EXPECT_EQ(p.step, expectedSteps[i]) << "step call " << i + 1;
    EXPECT_EQ(p.isActive(), expectedActive[i]) << "step call " << i + 1;
    EXPECT_EQ(engine::Prefs::GetString("BossProgress"), std::to_string(expectedSteps[i]) + ",4");
  }
}

TEST_F(ProgressionTest, ASavedCounterIsRestoredAndItsLengthWins) {
  engine::Prefs::SetString("BossProgress", "2,4");
  DataProgress p;
  p.Init(0, 4, "BossProgress");
  EXPECT_EQ(p.step, 2);
  EXPECT_EQ(p.stepLen, 4);
  EXPECT_FALSE(p.isActive());

  // The saved length 3 beats the 4 passed to Init, so step 3 is already the last one and the
  // counter comes back active.
  engine::Prefs::SetString("BossProgress", "3,3");
  DataProgress q;
  q.Init(0, 4, "BossProgress");
  EXPECT_EQ(q.stepLen, 3);
  EXPECT_TRUE(q.isActive());
}

TEST_F(ProgressionTest, ASavedCounterThatDoesNotReadBackStartsFresh) {
  // One text lacks a piece, one has a step that is no number, and two have a length that is not
  // positive. Init then falls back to its own arguments, 0 and 4.
  for (const char* bad : {"3", "x,4", "2,0", "1,-4"}) {
    engine::Prefs::SetString("BossProgress", bad);
    // Without clearing, the warning from the text before would satisfy the check at the end of the
    // loop.
    log.Clear();
    DataProgress p;
    p.Init(0, 4, "BossProgress");
    EXPECT_EQ(p.step, 0) << bad;
    EXPECT_EQ(p.stepLen, 4) << bad;
    EXPECT_FALSE(p.isActive()) << bad;
    EXPECT_TRUE(Logged({"Warning", "BossProgress"})) << bad;
  }
}

TEST_F(ProgressionTest, PercentsResetAndSetStep) {
  DataProgress p;
  p.Init(0, 4, "BossProgress");
  // At step 0 the step before would be -1 of 4, yet the result stays at 0 instead of going to
  // -0.25.
  EXPECT_EQ(p.GetLastPercent(), 0.0f);
  // Step 3 of 4 gives 3 / 4 = 0.75, and the last percent is that of the step before, 2 / 4 = 0.5.
  p.SetStep(3);
  EXPECT_EQ(p.GetPercent(), 0.75f);
  EXPECT_EQ(p.GetLastPercent(), 0.5f);
  EXPECT_EQ(engine::Prefs::GetString("BossProgress"), "3,4");
  p.SetStep(4);
  EXPECT_TRUE(p.isActive());
  // Reset(false) lets memory and store differ: a counter initialised from the key at this point
  // would still come back as due.
  p.Reset(false);
  EXPECT_FALSE(p.isActive());
  EXPECT_EQ(p.step, 0);
  EXPECT_EQ(engine::Prefs::GetString("BossProgress"), "4,4");  // not saved
  p.Reset();
  EXPECT_EQ(engine::Prefs::GetString("BossProgress"), "0,4");

  DataProgress none;  // a counter without length never divides by zero
  EXPECT_EQ(none.GetPercent(), 0.0f);
  EXPECT_EQ(none.GetLastPercent(), 0.0f);
}

TEST_F(ProgressionTest, BossCadenceAcrossWinsAndTheBossRace) {
  // Boss rows stand between the ordinary ones, yet each kind is indexed on its own: ordinary level
  // 2 is C, although X is the third row.
  Load<LevelData<>>(LevelText({{"A", 0, 0}, {"B", 0, 0}, {"X", 1, 0}, {"C", 0, 0}, {"Y", 1, 0}}));
  MakeBossProgress();

  // An ordinary race won in first place: the step counts from the third level on (level_progress > 1).
  const auto winFirst = [] {
    GameDefine::level_is_boss = false;
    GameHelper::CheckLevelProgress();
    // Wins at levels 0 and 1 add no step. Those at levels 2, 3, 4 and 5 bring the counter to 4 of
    // 4, so six races are needed before the boss is due.
    if (GameDefine::level_progress > 1) GameHelper::GetBossProgress()->Step();
    GameDefine::level += 1;
    GameHelper::SavePlayerData();
  };
  std::vector<std::string> played;
  for (int race = 0; race < 6; ++race) {
    const LevelDataNode* next = GameHelper::GetLevelData();
    ASSERT_NE(next, nullptr);
    // The scene is noted before the win raises level, so the first entry belongs to level 0.
    played.push_back(next->Scene);
    winFirst();
  }
  // Levels 0..5; the fourth qualifying win (level 5) makes the boss due.
  EXPECT_EQ(played, (std::vector<std::string>{"A", "B", "C", "A", "B", "C"}));
  EXPECT_TRUE(GameHelper::GetBossProgress()->isActive());
  ASSERT_NE(GameHelper::GetLevelData(), nullptr);
  EXPECT_EQ(GameHelper::GetLevelData()->Scene, "X");

  // The boss race won: the counter resets and the next boss is the second one.
  GameDefine::level_is_boss = true;
  GameHelper::CheckLevelProgress();
  GameHelper::GetBossProgress()->Reset();
  // A boss win raises boss_level alone. The ordinary level stays at 6, so the ordinary order goes
  // on where it stopped.
  GameDefine::boss_level += 1;
  GameHelper::SavePlayerData();
  EXPECT_EQ(engine::Prefs::GetString("BossProgress"), "0,4");
  EXPECT_EQ(engine::Prefs::GetInt("Boss_Level", -1), 1);
  EXPECT_EQ(GameHelper::GetLevelData()->Scene, "A");  // level 6 wraps to the first ordinary level

  // Looking up a level does not use up the due boss: the counter stays at 4, so both look-ups
  // below choose from the boss rows.
  GameHelper::GetBossProgress()->SetStep(4);
  EXPECT_EQ(GameHelper::GetLevelData()->Scene, "Y");
  GameDefine::boss_level = 2;
  EXPECT_EQ(GameHelper::GetLevelData()->Scene, "X");  // boss levels wrap too
}

TEST_F(ProgressionTest, ALostRaceSkippedResetsTheCadence) {
  Load<LevelData<>>(LevelText({{"A", 0, 0}, {"X", 1, 0}}));
  auto boss = MakeBossProgress();
  boss->SetStep(3);
  GameDefine::level = 4;
  GameHelper::SavePlayerData();
  // Called without an argument, Reset saves at once, so the three steps are gone from the store as
  // well, while the level saved just before stays 4.
  boss->Reset();
  EXPECT_EQ(engine::Prefs::GetString("BossProgress"), "0,4");
  EXPECT_EQ(engine::Prefs::GetInt("Level", -1), 4);
}

TEST_F(ProgressionTest, ADueBossWithNoBossRowsFallsBackToTheOrdinaryLevel) {
  Load<LevelData<>>(LevelText({{"A", 0, 0}, {"B", 0, 0}}));
  MakeBossProgress()->SetStep(4);
  // Level 1 is B, which shows that the fallback still goes by the level and does not simply take
  // the first row.
  GameDefine::level = 1;
  const LevelDataNode* next = GameHelper::GetLevelData();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Scene, "B");
  EXPECT_TRUE(Logged({"Warning", "boss"}));
}

TEST_F(ProgressionTest, NoLevelBeforeTheTablesOrWithAnEmptyList) {
  EXPECT_EQ(GameHelper::GetLevelData(), nullptr);
  EXPECT_EQ(GameHelper::GetBossProgress(), nullptr);
  // With no level to load the result is null instead of an operation, so a caller has to check it
  // before use.
  EXPECT_EQ(GameHelper::LoadLevelAsync({}), nullptr);
  Load<LevelData<>>(LevelText({{"X", 1, 0}}));
  EXPECT_EQ(GameHelper::GetLevelData(), nullptr);  // no ordinary level: logged, no crash
  EXPECT_TRUE(Logged({"Error", "ordinary level"}));
}

TEST_F(ProgressionTest, ANegativeLevelCountsBackFromTheEnd) {
  Load<LevelData<>>(LevelText({{"A", 0, 0}, {"B", 0, 0}, {"C", 0, 0}}));
  // With three rows -1 must land on index 2. The C++ remainder -1 % 3 is -1, which would index
  // before the list.
  GameDefine::level = -1;
  ASSERT_NE(GameHelper::GetLevelData(), nullptr);
  EXPECT_EQ(GameHelper::GetLevelData()->Scene, "C");
  EXPECT_TRUE(Logged({"Warning", "negative"}));
}

TEST_F(ProgressionTest, LoadLevelAsyncAddsTheLevelSceneBesideTheLoadedOnes) {
  Load<LevelData<>>(LevelText({{"Tests/NoSuchLevel", 0, 0}}));
  bool called = false;
  engine::AsyncOperationPtr op = GameHelper::LoadLevelAsync([&](engine::AsyncOperation&) { called = true; });
  ASSERT_NE(op, nullptr);
  auto* sceneOp = dynamic_cast<engine::SceneLoadOperation*>(op.get());
  ASSERT_NE(sceneOp, nullptr);
  EXPECT_EQ(sceneOp->sceneName(), "Tests/NoSuchLevel");
  EXPECT_EQ(sceneOp->mode(), engine::LoadSceneMode::Additive);
  // Completion comes through the frame loop, so frames must run before the checks. The callback
  // holds called by reference, so that variable has to outlive them.
  runtime->RunFrames(3);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace RaceGame::Data::test
