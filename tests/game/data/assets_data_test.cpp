// The committed tables under assets/Data: they load through the start-up step, and they hold the
// game's content as the game expects it.
#include <algorithm>
#include <set>

#include "game/data/game_data_helper.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/init_loader_doc.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Runs the real start-up loader before each test and keeps the four loaded tables at hand, so the
// tests can read rows directly.
class AssetsDataTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    loader.Init(root, [this] { ++ended; });
    loader.Begin();
    // Loading has to finish within three frames and report its end exactly once.
    runtime->RunFrames(3);
    ASSERT_EQ(ended, 1) << "the committed tables did not load";
    levels = ScriptDataManager::GetInstance<LevelDataNode, LevelData<LevelDataNode>>();
    motos = ScriptDataManager::GetInstance<MotoDataNode, MotoData<MotoDataNode>>();
    roles = ScriptDataManager::GetInstance<RoleDataNode, RoleData<RoleDataNode>>();
    paints = ScriptDataManager::GetInstance<PaintDataNode, PaintData<PaintDataNode>>();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the four
    // pointers without checking them again.
    ASSERT_TRUE(levels && motos && roles && paints);
  }
  InitLoader_Doc loader;
  int ended = 0;
  std::shared_ptr<LevelData<LevelDataNode>> levels;
  std::shared_ptr<MotoData<MotoDataNode>> motos;
  std::shared_ptr<RoleData<RoleDataNode>> roles;
  std::shared_ptr<PaintData<PaintDataNode>> paints;
};

TEST_F(AssetsDataTest, LoadWithoutAnyError) {
  EXPECT_FALSE(loader.HasFailed());
  // The base fixture's log already covers the load done in SetUp, so this sees messages from
  // reading the tables.
  EXPECT_FALSE(Logged({"Error"}));
  EXPECT_FALSE(Logged({"Warning"}));
}

TEST_F(AssetsDataTest, SevenMotorbikesWithRisingSpeedsAndPrices) {
  const std::vector<std::string> names{"Moto01", "Moto02", "Moto03",           "Moto04",
                                       "Moto05", "Moto06", "Moto_Technology01"};
  // Fatal on purpose, because the loop indexes seven rows and would read past a shorter list.
  ASSERT_EQ(motos->Count(), 7);
  for (int i = 0; i < 7; ++i) {
    const MotoDataNode& m = motos->dataList[static_cast<std::size_t>(i)];
    EXPECT_EQ(m.Name, names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(m.Res, "Level/Moto/" + m.Name) << m.Name;
    EXPECT_FALSE(m.UIRes.empty() || m.Effect.empty()) << m.Name;
    EXPECT_NE(m.Icon.find("Texture"), std::string::npos) << m.Name;  // goes to the texture cache
    // Two-element fields hold a low and a high value. Within a row speed and price must rise from
    // the first to the second, and further down both ends are compared with the previous row.
    EXPECT_LT(m.MaxSpeed[0], m.MaxSpeed[1]) << m.Name;
    EXPECT_LE(m.MaxSpeed[1], 300.0f) << m.Name;  // the player's speed clamp
    EXPECT_LT(m.Money[0], m.Money[1]) << m.Name;
    EXPECT_LE(m.Drive[1], 16.0f) << m.Name;
    EXPECT_LE(m.Acceleration[1], 150.0f) << m.Name;
    // The first motorbike has no predecessor to compare with and must cost nothing, because the
    // player begins with it.
    if (i == 0) {
      EXPECT_EQ(m.BuyMoney, 0);
      continue;
    }
    const MotoDataNode& prev = motos->dataList[static_cast<std::size_t>(i - 1)];
    EXPECT_GT(m.MaxSpeed[0], prev.MaxSpeed[0]) << m.Name;
    EXPECT_GT(m.MaxSpeed[1], prev.MaxSpeed[1]) << m.Name;
    EXPECT_GT(m.BuyMoney, prev.BuyMoney) << m.Name;
    EXPECT_GT(m.Money[0], prev.Money[0]) << m.Name;
    EXPECT_GT(m.Acceleration[1], prev.Acceleration[1]) << m.Name;
    EXPECT_GT(m.Drive[1], prev.Drive[1]) << m.Name;
  }
}

TEST_F(AssetsDataTest, TheRidersTheGameNames) {
  std::vector<std::string> names;
  for (const auto& r : roles->dataList) names.push_back(r.Name);
  // The order is part of the check: rows refer to riders by index, so inserting or moving a rider
  // would shift every later reference.
  EXPECT_EQ(names, (std::vector<std::string>{"Player01", "Npc02_Moto01", "Npc02_Moto02", "Npc02_Moto03",
                                             "Npc02_Moto04", "Npc02_Moto05", "Npc02_Moto06",
                                             "Npc02_Moto_Technology01", "Npc_Boss01", "Npc_Boss02",
                                             "Npc_Boss03", "Npc_BossGirl"}));
  EXPECT_EQ(roles->dataList[0].Res, "Level/Driver/Npc02_Moto01");  // the player's rider model
  // Rider 0 is the player, so motorbike m belongs to rider m + 1. For example, motorbike 6,
  // Moto_Technology01, pairs with rider 7, Npc02_Moto_Technology01.
  for (std::size_t m = 0; m < motos->dataList.size(); ++m)
    EXPECT_EQ(roles->dataList[m + 1].Res, "Level/Driver/Npc02_" + motos->dataList[m].Name);
}

TEST_F(AssetsDataTest, AtLeastEightPaintsAndTheFirstIsFree) {
  EXPECT_GE(paints->Count(), 8);
  std::set<std::string> materials;
  for (const auto& p : paints->dataList) {
    EXPECT_NE(p.Material.find("Material"), std::string::npos) << p.Name;  // goes to the material cache
    EXPECT_NE(p.Icon.find("Texture"), std::string::npos) << p.Name;
    materials.insert(p.Material);
  }
  // The set drops duplicates, so equal sizes mean that no two paints share a material.
  EXPECT_EQ(materials.size(), paints->dataList.size());
  EXPECT_TRUE(paints->IsUnlock(0));
}

TEST_F(AssetsDataTest, TheLevelListNamesTheLevelScenes) {
  std::vector<std::string> ordinary;
  for (const auto* row : levels->levels) ordinary.push_back(row->Scene);
  // Both the names and their order are fixed. The numbering has gaps, with no Level10 or Level14,
  // so a row's position cannot be worked out from its scene name.
  EXPECT_EQ(ordinary, (std::vector<std::string>{
                          "Level01", "Level02", "Level03", "Level04", "Level05", "Level06", "Level07",
                          "Level08", "Level09", "Level11", "Level12", "Level13", "Level15", "Level16",
                          "Level17", "Level19", "Level20", "Level21", "Level22", "Level23", "Level24",
                          "Level26", "Level27", "Level28", "Level29", "Level31", "Level33"}));
  std::vector<std::string> bosses;
  for (const auto* row : levels->bossLevels) bosses.push_back(row->Scene);
  EXPECT_EQ(bosses, (std::vector<std::string>{"Level_Boss1", "Level_Boss2", "Level_Boss3", "Level_Boss4"}));
  levels->Format(1);  // every level is in every variant
  // The count covers the 27 ordinary levels only. The four boss levels are kept in their own list.
  EXPECT_EQ(levels->LevelCount(), 27);
}

TEST_F(AssetsDataTest, LevelRowsNameRidersAndMotorbikesThatExist) {
  for (const auto* row : levels->levels) {
    // The player's motorbike leaves the draw once; at least two candidates must remain.
    EXPECT_GE(row->MotoId.size(), 3u) << row->Scene;
    EXPECT_EQ(row->RoleId.size(), row->MotoId.size()) << row->Scene;
    for (std::size_t i = 0; i < row->MotoId.size(); ++i) {
      EXPECT_TRUE(row->MotoId[i] >= 0 && row->MotoId[i] < motos->Count()) << row->Scene;
      // Each opponent's rider must match its motorbike by the same offset of one that the rider
      // table uses: motorbike 3 goes with rider 4.
      EXPECT_EQ(row->RoleId[i], row->MotoId[i] + 1) << row->Scene;
    }
  }
  std::set<std::string> bossRiders;
  for (const auto* row : levels->bossLevels) {
    // Fatal because the first element of both lists is read straight afterwards.
    ASSERT_FALSE(row->RoleId.empty() || row->MotoId.empty()) << row->Scene;
    const RoleDataNode* boss = roles->GetData(row->RoleId[0]);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_TRUE(boss->Name.rfind("Npc_Boss", 0) == 0) << row->Scene;
    EXPECT_FALSE(boss->Icon.empty()) << row->Scene;  // shown on the boss ladder
    EXPECT_TRUE(row->MotoId[0] >= 0 && row->MotoId[0] < motos->Count()) << row->Scene;
    bossRiders.insert(boss->Name);
  }
  // Four distinct names from the boss rows mean that no boss rider is used twice.
  EXPECT_EQ(bossRiders.size(), 4u);
}

TEST_F(AssetsDataTest, AllEightGlobalNumbersAreIntsAPlayerFindsFair) {
  ASSERT_NE(GameDataHelper::I, nullptr);
  ASSERT_GE(GameDataHelper::I->Data.size(), 8u);
  // The checks below read intValue, so each entry must first be marked as an integer.
  for (int id = 0; id < 8; ++id) EXPECT_TRUE(GameDataHelper::I->GetValue(id)->isInt) << id;
  const auto value = [](GameDataPkgId id) { return GameDataHelper::I->GetValue(id)->intValue; };
  // The worst place still pays: the win screen takes 5 per place, up to 50.
  EXPECT_GT(value(GameDataPkgId::Number_Level_Get), 50);
  EXPECT_GT(value(GameDataPkgId::Number_Boss_Level_Get), value(GameDataPkgId::Number_Level_Get));
  const int paintAdd = value(GameDataPkgId::Number_Paint_Add);
  EXPECT_TRUE(paintAdd > 0 && paintAdd <= 100);
  EXPECT_GT(value(GameDataPkgId::Number_AdReward_N2), 0);
  EXPECT_GT(value(GameDataPkgId::Number_N2_Duration), 0);
  EXPECT_GT(value(GameDataPkgId::Number_LevelResult_AdReward), 1);
  // Fully upgrading the starter takes a dozen or so ordinary wins, not hundreds.
  int starter = 0;
  for (int level = 0; level < GameDefine::UpgradeMax; ++level)
    starter += 3 * GameHelper::CalcMotoParams(motos->dataList[0].Money, level, GameDefine::UpgradeMax);
  // Integer division rounds down: a total of 1000 at 60 a win would count as 16 wins.
  const int wins = starter / value(GameDataPkgId::Number_Level_Get);
  EXPECT_GE(wins, 5);
  EXPECT_LE(wins, 30);
}

TEST_F(AssetsDataTest, AFreshGameStartsOnTheFirstLevelWithTheStarter) {
  const LevelDataNode* first = GameHelper::GetLevelData();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Scene, "Level01");
  // Six of the seven motorbikes are still locked, so only the free first one is available.
  EXPECT_EQ(motos->GetLockMoto().size(), 6u);
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(1, 0), 120.0f);
  EXPECT_EQ(GameHelper::GetMotoColor(), "Material/Paint/Paint01");
}

}  // namespace
}  // namespace RaceGame::Data::test
