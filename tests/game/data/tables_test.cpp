// The table rules: the level lists and their variants, the motorbike and paint progress carried on
// their tables, the registry look-ups, and the motorbike parameters.
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/store_tools.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Loads small tables through the fixture and checks the rules that sit on top of their rows:
// filtered and wrapping level lists, saved motorbike and paint progress, and values worked out
// from upgrade levels. Saved progress is read while a table loads, so tests of it write
// engine::Prefs first and load afterwards. Later changes are made on the table in memory, and a
// save argument decides whether the store follows. GameHelper's look-ups use the registered
// tables, so they are called after a load, or without one to see the empty answers.
class TablesTest : public DataTest {};

// --- Levels ---------------------------------------------------------------------------------------

TEST_F(TablesTest, LevelRowsSplitIntoOrdinaryAndBossAndFilterByVariant) {
  // Each entry gives the scene, the boss flag and the variant. B is the one boss row, which leaves
  // A, C and D as ordinary levels.
  auto table = Load<LevelData<>>(LevelText({{"A", 0, 0}, {"B", 1, 0}, {"C", 0, 2}, {"D", 0, 1}}));
  EXPECT_EQ(table->LevelCount(), 3);
  EXPECT_EQ(table->BossLevelCount(), 1);
  EXPECT_EQ(table->GetBossLevel(0)->Scene, "B");
  // Once the rows are split into the two lists, the general row list is left empty, so code that
  // needs level rows has to use those lists.
  EXPECT_TRUE(table->dataList.empty());
  const auto scenes = [&] {
    std::vector<std::string> out;
    for (const auto* row : table->levels) out.push_back(row->Scene);
    return out;
  };
  // Rows of variant 0 belong to every variant: Format(1) keeps A (0) and D (1) and drops C (2).
  // Each call filters the full srcLevels again, so C can return under Format(2) after being
  // dropped here.
  table->Format(1);
  EXPECT_EQ(scenes(), (std::vector<std::string>{"A", "D"}));
  table->Format(0);
  EXPECT_EQ(scenes(), (std::vector<std::string>{"A"}));
  table->Format(2);
  EXPECT_EQ(scenes(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(table->srcLevels.size(), 3u);
}

TEST_F(TablesTest, LevelLookUpsWrapRound) {
  auto table =
      Load<LevelData<>>(LevelText({{"A", 0, 0}, {"B", 0, 0}, {"C", 0, 0}, {"X", 1, 0}, {"Y", 1, 0}}));
  // Three ordinary rows: 7 mod 3 = 1 gives B and 3 mod 3 = 0 gives A. Two boss rows: 3 mod 2 = 1
  // gives Y, and -1 counts back to the last row, again Y.
  EXPECT_EQ(table->GetLevel(7)->Scene, "B");
  EXPECT_EQ(table->GetLevel(3)->Scene, "A");
  EXPECT_EQ(table->GetBossLevel(3)->Scene, "Y");
  EXPECT_EQ(table->GetBossLevel(-1)->Scene, "Y");
}

TEST_F(TablesTest, AnEmptyLevelListGivesNoLevelInsteadOfCrashing) {
  auto table = Load<LevelData<>>("[]");
  EXPECT_EQ(table->GetLevel(0), nullptr);
  EXPECT_EQ(table->GetBossLevel(2), nullptr);
  // One entry for each of the two look-ups, the ordinary and the boss one.
  EXPECT_EQ(CountLogged("has no rows"), 2);
}

// --- The registry ---------------------------------------------------------------------------------

TEST_F(TablesTest, TablesAreKeptUnderTheirRowTypesName) {
  auto motos = Load<MotoData<>>(MotoText(3));
  // The same object must come back by every route: from the group by the row type's name, through
  // the base class, and through the derived class given as second template argument.
  EXPECT_EQ(GlobalGroup().GetObject<BaseData<MotoDataNode>>("MotoDataNode"), motos);
  EXPECT_EQ(ScriptDataManager::GetInstance<MotoDataNode>(), motos);
  EXPECT_EQ((ScriptDataManager::GetInstance<MotoDataNode, MotoData<MotoDataNode>>()), motos);
  EXPECT_EQ(ScriptDataManager::GetInstance<RoleDataNode>(), nullptr);
  EXPECT_EQ(ScriptDataManager::GetNode<MotoDataNode>(3)->Name, "Moto01");  // the row count wraps to row 0
  EXPECT_EQ(ScriptDataManager::GetNode<MotoDataNode>(-1)->Name, "Moto03");
}

TEST_F(TablesTest, AnotherKeyAndGroupCanHoldATable) {
  CacheManager::instance->CreateGroup("Other", false);
  auto roles = std::make_shared<RoleData<>>();
  ScriptDataManager::Prase<RoleDataNode>(roles, R"([{"Name":"Npc_Boss01"}])", "Bosses", "Other");
  EXPECT_EQ(ScriptDataManager::GetInstance<RoleDataNode>("Bosses", "Other"), roles);
  // The key alone is not enough: without the group name the look-up goes to the default group and
  // finds nothing.
  EXPECT_EQ(ScriptDataManager::GetInstance<RoleDataNode>("Bosses"), nullptr);
}

TEST_F(TablesTest, AskingForTheWrongTableClassIsAnError) {
  Load<RoleData<>>(R"([{"Name":"Player01"}])");
  // A table of another class under the key throws, whereas an absent table gives null. The extra
  // parentheses keep the comma between the template arguments from splitting the macro's argument.
  EXPECT_THROW((ScriptDataManager::GetInstance<RoleDataNode, LevelData<RoleDataNode>>()), std::runtime_error);
}

TEST_F(TablesTest, LookUpsBeforeTheTablesAreLoadedGiveNothing) {
  EXPECT_EQ(ScriptDataManager::GetInstance<LevelDataNode>(), nullptr);
  EXPECT_EQ(ScriptDataManager::GetNode<PaintDataNode>(0), nullptr);
  // GetNode needs the table to reach a row, so it reports the missing table by its row type as
  // well as giving null.
  EXPECT_TRUE(Logged({"Error", "PaintDataNode", "not loaded"}));
}

TEST_F(TablesTest, ATextThatDoesNotReadKeepsNothing) {
  GlobalGroup();
  // "{}" is an object and not a list of rows, so parsing throws and the table is not registered. A
  // caller that catches the error still finds no table.
  EXPECT_THROW(ScriptDataManager::Prase<RoleDataNode>(std::make_shared<RoleData<>>(), "{}"), TableError);
  EXPECT_EQ(ScriptDataManager::GetInstance<RoleDataNode>(), nullptr);
}

// --- Motorbikes -----------------------------------------------------------------------------------

TEST_F(TablesTest, AFreshInstallUnlocksTheFirstMotorbikeAndSavesItAtOnce) {
  auto motos = Load<MotoData<>>(MotoText(4));
  // Saves are found by this exact key, so renaming it would make stored unlocks read as a fresh
  // install.
  EXPECT_EQ(engine::Prefs::GetString("Moto_UnlcokData"), "1,0,0,0");
  EXPECT_TRUE(motos->IsUnlock(0));
  EXPECT_FALSE(motos->IsUnlock(1));
  // Three properties with five levels each: 3 * 5 = 15.
  EXPECT_EQ(motos->AllLevelMax, 15);
  EXPECT_EQ(*motos->GetUpgradeData(2), (std::array<int, 3>{0, 0, 0}));
  EXPECT_FALSE(motos->IsUnlockMotoLevelMax());
  EXPECT_EQ(motos->GetLockMoto(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(motos->GetUpgradeMotoId(), 0);
}

TEST_F(TablesTest, SavedUnlocksAreFittedToTheTable) {
  // Two saved values for four motorbikes are filled up with zeros, so rows added to the table
  // later start locked.
  engine::Prefs::SetString("Moto_UnlcokData", "1,1");
  auto shorter = Load<MotoData<>>(MotoText(4));
  EXPECT_EQ(shorter->UnlcokData, (std::vector<int>{1, 1, 0, 0}));
  // The values for a fifth and sixth motorbike are cut off in memory only; the stored text still
  // has them after the load.
  engine::Prefs::SetString("Moto_UnlcokData", "1,0,1,1,1,1");
  auto longer = Load<MotoData<>>(MotoText(4));
  EXPECT_EQ(longer->UnlcokData, (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(engine::Prefs::GetString("Moto_UnlcokData"), "1,0,1,1,1,1");  // reading writes nothing
}

TEST_F(TablesTest, SavedUpgradesAreReadAndBadOnesCountAsNone) {
  engine::Prefs::SetString("Moto_0", "5,5,4");
  engine::Prefs::SetString("Moto_1", "2,3");    // too short
  engine::Prefs::SetString("Moto_2", "1,a,1");  // not numbers
  // Surplus values are dropped and the first three count, unlike a list that is too short, which
  // counts as no upgrades.
  engine::Prefs::SetString("Moto_3", "1,2,3,4");
  engine::Prefs::SetString("Moto_UnlcokData", "1,1,1,0");
  auto motos = Load<MotoData<>>(MotoText(4));
  EXPECT_EQ(*motos->GetUpgradeData(0), (std::array<int, 3>{5, 5, 4}));
  EXPECT_EQ(*motos->GetUpgradeData(1), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(*motos->GetUpgradeData(2), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(*motos->GetUpgradeData(3), (std::array<int, 3>{1, 2, 3}));
  EXPECT_TRUE(Logged({"Warning", "Moto_1"}));
  EXPECT_TRUE(Logged({"Warning", "Moto_2"}));
  // The other keys are untouched.
  EXPECT_EQ(motos->UnlcokData, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(engine::Prefs::GetString("Moto_1"), "2,3");
  // The stars are the whole-number average of the three levels: (5 + 5 + 4) / 3 = 14 / 3 = 4.
  EXPECT_EQ(motos->GetStar(0), 4);

  engine::Prefs::SetString("Moto_0", "2147483647,2147483647,2147483647");  // never a wrapped sum
  auto huge = Load<MotoData<>>(MotoText(1));
  // The three levels add up to 6442450941, more than an int holds. The expected value shows the
  // sum stopped at 2147483647 before the division by 3.
  EXPECT_EQ(huge->GetStar(0), 2147483647 / 3);
  EXPECT_TRUE(huge->IsAllLevelMax(0));
}

TEST_F(TablesTest, UpgradingSavesTheMotorbikesThreeLevels) {
  auto motos = Load<MotoData<>>(MotoText(2));
  // The arguments are the motorbike, the property and the new level, and saving is on unless a
  // fourth argument turns it off.
  motos->SetUpgradeLevel(1, 0, 1);
  EXPECT_EQ(engine::Prefs::GetString("Moto_1"), "1,0,0");
  // With saving off, memory moves ahead of the store: the table holds 1,0,3 while the key still
  // reads 1,0,0.
  motos->SetUpgradeLevel(1, 2, 3, false);
  EXPECT_EQ(engine::Prefs::GetString("Moto_1"), "1,0,0");
  EXPECT_EQ(*motos->GetUpgradeData(1), (std::array<int, 3>{1, 0, 3}));
  // Ids and properties outside the table change nothing.
  motos->SetUpgradeLevel(2, 0, 5);
  motos->SetUpgradeLevel(-1, 0, 5);
  motos->SetUpgradeLevel(0, 3, 5);
  EXPECT_FALSE(engine::Prefs::HasKey("Moto_2"));
  EXPECT_EQ(*motos->GetUpgradeData(0), (std::array<int, 3>{0, 0, 0}));
  // An id outside the table gives null, so the result must be checked before it is dereferenced.
  // GetStar and IsAllLevelMax answer 0 and false instead.
  EXPECT_EQ(motos->GetUpgradeData(2), nullptr);
  EXPECT_EQ(motos->GetStar(9), 0);
  EXPECT_FALSE(motos->IsAllLevelMax(-3));
}

TEST_F(TablesTest, UnlockingOutsideTheTableWritesNothing) {
  auto motos = Load<MotoData<>>(MotoText(3));
  // Loading has just saved "1,0,0", so the key is removed first. Otherwise the checks could not
  // tell a new write from that one.
  engine::Prefs::DeleteKey("Moto_UnlcokData");
  motos->SetUnlock(3, true, true);
  motos->SetUnlock(-1, true, true);
  EXPECT_FALSE(engine::Prefs::HasKey("Moto_UnlcokData"));
  motos->SetUnlock(2, true);
  EXPECT_FALSE(engine::Prefs::HasKey("Moto_UnlcokData"));
  motos->SetUnlock(1, true, true);
  // Saving writes the whole list, so the unlock of motorbike 2 that was made without saving is
  // stored along with motorbike 1.
  EXPECT_EQ(engine::Prefs::GetString("Moto_UnlcokData"), "1,1,1");
}

TEST_F(TablesTest, AllUnlockedUpgradedComparesTheTwoCounts) {
  struct Case {
    const char* what;
    std::vector<int> unlocked;
    std::vector<std::array<int, 3>> levels;
    bool expected;
    int upgradeId;
  };
  // In the second case one unlocked and one full are equal, so the answer is true; in the fourth,
  // two unlocked against one full give false. GetUpgradeMotoId looks for an unlocked motorbike
  // with room left and gives -1 when there is none.
  const Case cases[] = {
      {"fresh", {1, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, false, 0},
      {"the one unlocked is full", {1, 0, 0}, {{5, 5, 5}, {0, 0, 0}, {0, 0, 0}}, true, -1},
      {"a locked one is full, the unlocked is not", {1, 0, 0}, {{5, 5, 4}, {5, 5, 5}, {0, 0, 0}}, true, 0},
      {"two unlocked, one full", {1, 1, 0}, {{5, 5, 5}, {1, 0, 0}, {0, 0, 0}}, false, 1},
  };
  auto motos = Load<MotoData<>>(MotoText(3));
  for (const Case& c : cases) {
    // The fields are set directly so that one loaded table serves all cases, whatever the fresh
    // install put there.
    motos->UnlcokData = c.unlocked;
    motos->MotoUpgrade = c.levels;
    EXPECT_EQ(motos->IsUnlockMotoLevelMax(), c.expected) << c.what;
    EXPECT_EQ(motos->GetUpgradeMotoId(), c.upgradeId) << c.what;
  }
}

TEST_F(TablesTest, TheOfferIsTheFirstTwoLockedMotorbikes) {
  auto motos = Load<MotoData<>>(MotoText(5));
  // Motorbike 0 is unlocked by the fresh install, so the offer starts at 1. The list can shrink to
  // one entry or none, so callers must check its size before indexing.
  EXPECT_EQ(GameHelper::GetNewCarId(), (std::vector<int>{1, 2}));
  motos->SetUnlock(1, true);
  motos->SetUnlock(2, true);
  motos->SetUnlock(3, true);
  EXPECT_EQ(GameHelper::GetNewCarId(), (std::vector<int>{4}));
  motos->SetUnlock(4, true);
  EXPECT_TRUE(GameHelper::GetNewCarId().empty());
}

// --- Motorbike parameters -------------------------------------------------------------------------

TEST_F(TablesTest, ParametersFollowTheUpgradeLevels) {
  auto motos = Load<MotoData<>>(MotoText(2));  // MaxSpeed [100, 150] for motorbike 0
  // The argument order differs: SetUpgradeLevel takes the motorbike first and the property second,
  // GetMotoParams the property first. Level 2 of 5 gives 100 + (150 - 100) * 2 / 5 = 120.
  motos->SetUpgradeLevel(0, 1, 2, false);
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(1, 0), 120.0f);
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(0, 0), 0.45f);
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(2, 0), 4000.0f);
  motos->SetUpgradeLevel(0, 0, 5, false);
  motos->SetUpgradeLevel(0, 2, 5, false);
  // Property 0 falls as its level rises, from 0.45 at level 0 to 0.05 at level 5, while property 2
  // climbs from 4000 to 5000.
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(0, 0), 0.05f);
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(2, 0), 5000.0f);
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(1, 1), 110.0f);  // motorbike 1 at level 0
  // There are only properties 0 to 2, so 3 gives 0 instead of reading past them.
  EXPECT_EQ(GameHelper::GetMotoParams(3, 0), 0.0f);
  EXPECT_FLOAT_EQ(GameHelper::GetMotoParams(1, 7), 110.0f);  // no such motorbike: no upgrades, row 7 mod 2
}

TEST_F(TablesTest, InterpolationIsClampedAndPricesTruncate) {
  const std::array<int, 2> money{100, 350};
  // Level 1 of 5 costs 100 + 250 * 1 / 5 = 150. Level 9 is held at 5 and level -2 at 0, so prices
  // never leave the range from 100 to 350.
  const std::pair<int, int> prices[] = {{0, 100}, {1, 150}, {3, 250}, {5, 350}, {9, 350}, {-2, 100}};
  for (const auto& [level, price] : prices)
    EXPECT_EQ(GameHelper::CalcMotoParams(money, level, 5), price) << level;
  EXPECT_EQ(GameHelper::CalcMotoParams(std::array<int, 2>{0, 10}, 1, 3), 3);  // 3.33 truncates
  // Truncation goes towards zero, so -3.33 becomes -3; rounding down would give -4.
  EXPECT_EQ(GameHelper::CalcMotoParams(std::array<int, 2>{0, -10}, 1, 3), -3);
  EXPECT_FLOAT_EQ(GameHelper::CalcMotoParams(std::array<float, 2>{100.0f, 150.0f}, 2, 5), 120.0f);
  EXPECT_FLOAT_EQ(GameHelper::CalcHandleInGame(5, 5), 0.05f);
  EXPECT_FLOAT_EQ(GameHelper::CalcAccelerationInGame(0, 5), 4000.0f);
  // A top level of zero never divides by zero.
  EXPECT_FLOAT_EQ(GameHelper::CalcMotoParams(std::array<float, 2>{1.0f, 2.0f}, 0, 0), 2.0f);
  // With a top level of 0, level 0 already counts as full and gives the upper value 2, while a
  // level below it gives the lower value 1.
  EXPECT_FLOAT_EQ(GameHelper::CalcMotoParams(std::array<float, 2>{1.0f, 2.0f}, -1, 0), 1.0f);
}

TEST_F(TablesTest, RepairShopBarsFill) {
  struct Case {
    int id;
    float value;
    float fill;
  };
  // The fill is held between 0 and 1: 20 and 300 stop at a full bar and -5 at an empty one. Ids
  // other than 0, 1 and 2 give an empty bar whatever the value.
  const Case cases[] = {{0, 8.0f, 0.5f},  {0, 20.0f, 1.0f},  {1, 200.0f, 0.5f}, {1, -5.0f, 0.0f},
                        {2, 75.0f, 0.5f}, {2, 300.0f, 1.0f}, {3, 10.0f, 0.0f},  {-1, 10.0f, 0.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(GameHelper::CalcMotoParamsInInterval(c.id, c.value), c.fill) << c.id;
}

TEST_F(TablesTest, ParametersBeforeTheTablesAreZero) {
  // An unknown property also gives 0, so a caller cannot tell from the number alone that the
  // tables are missing.
  EXPECT_EQ(GameHelper::GetMotoParams(1, 0), 0.0f);
  EXPECT_TRUE(GameHelper::GetNewCarId().empty());
}

// --- Paints ---------------------------------------------------------------------------------------

TEST_F(TablesTest, AFreshInstallHasPaintZeroAndStoresNothing) {
  auto paints = Load<PaintData<>>(PaintText(5));
  EXPECT_TRUE(paints->IsUnlock(0));
  EXPECT_FALSE(paints->IsUnlock(1));
  // Paint 0 is already owned, so paint 1 is the first to be earned.
  EXPECT_EQ(paints->PaintProgressId, 1);
  EXPECT_EQ(paints->PaintProgress, 0);
  for (const char* key : {"Paint_PaintUnlcok", "Paint_PaintProgressId", "Paint_PaintProgress"})
    EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
  // SaveData writes all three keys together, whereas SetUnlock with saving writes only the list of
  // unlocks.
  paints->SaveData();
  EXPECT_EQ(engine::Prefs::GetString("Paint_PaintUnlcok"), "1,0,0,0,0");
  EXPECT_EQ(engine::Prefs::GetInt("Paint_PaintProgressId", -1), 1);
  EXPECT_EQ(engine::Prefs::GetInt("Paint_PaintProgress", -1), 0);
}

TEST_F(TablesTest, SavedPaintProgressIsRead) {
  engine::Prefs::SetInt("Paint_PaintProgressId", 3);
  engine::Prefs::SetInt("Paint_PaintProgress", 75);
  engine::Prefs::SetString("Paint_PaintUnlcok", "1,1");
  auto paints = Load<PaintData<>>(PaintText(4));
  EXPECT_EQ(paints->PaintProgressId, 3);
  EXPECT_EQ(paints->PaintProgress, 75);
  EXPECT_EQ(paints->PaintUnlcok, (std::vector<int>{1, 1, 0, 0}));
}

TEST_F(TablesTest, ProgressCompletesAtAHundredAndWrapsAfterTheLastPaint) {
  auto paints = Load<PaintData<>>(PaintText(4));
  paints->PaintProgressId = 3;
  paints->PaintProgress = 30;
  EXPECT_FALSE(paints->ProgressUpdate(40, false));
  EXPECT_EQ(paints->PaintProgress, 70);
  EXPECT_FALSE(engine::Prefs::HasKey("Paint_PaintProgress"));
  // 30 + 40 = 70 did not complete the paint, but 70 + 40 = 110 does. Progress starts again from 0,
  // so the surplus 10 is lost, and the id after 3 wraps to 0 in a table of four.
  EXPECT_TRUE(paints->ProgressUpdate(40, true));
  EXPECT_EQ(paints->PaintProgressId, 0);
  EXPECT_EQ(paints->PaintProgress, 0);
  EXPECT_FALSE(paints->IsUnlock(3));  // the screen that shows it unlocks it
  EXPECT_EQ(engine::Prefs::GetInt("Paint_PaintProgressId", -1), 0);
}

TEST_F(TablesTest, RefreshMovesToTheNextLockedPaint) {
  auto paints = Load<PaintData<>>(PaintText(4));
  // The search starts after the current paint 2 and wraps: 3 and 0 are unlocked, so it stops at
  // paint 1.
  paints->PaintUnlcok = {1, 0, 0, 1};
  paints->PaintProgressId = 2;
  paints->PaintProgress = 100;
  EXPECT_EQ(paints->RefreshProgressId(), 1);
  EXPECT_EQ(paints->PaintProgressId, 1);

  // Below 100 the current paint is kept and its id returned, without any search.
  paints->PaintProgress = 50;
  EXPECT_EQ(paints->RefreshProgressId(), 1);  // still earning it

  // Paint 1 is the only locked one and is itself the current one, so the search finds no other and
  // leaves the id as it was.
  paints->PaintUnlcok = {1, 0, 1, 1};
  paints->PaintProgress = 100;
  EXPECT_EQ(paints->RefreshProgressId(), -1);  // no other locked paint
  EXPECT_EQ(paints->PaintProgressId, 1);

  paints->PaintUnlcok = {1, 1, 1, 1};
  EXPECT_EQ(paints->RefreshProgressId(), -1);  // already unlocked
  // The id is a plain public field, so it can lie outside the four paints. The result -1 then
  // looks the same as the one for nothing left to earn.
  paints->PaintProgressId = 9;
  EXPECT_EQ(paints->RefreshProgressId(), -1);  // out of range
}

TEST_F(TablesTest, PaintUnlocksSaveOnlyTheUnlocks) {
  auto paints = Load<PaintData<>>(PaintText(3));
  paints->SetUnlock(2, true, true);
  EXPECT_EQ(engine::Prefs::GetString("Paint_PaintUnlcok"), "1,0,1");
  EXPECT_FALSE(engine::Prefs::HasKey("Paint_PaintProgress"));
  // Paint 5 does not exist in a table of three, so the call changes nothing, even with unlocking
  // and saving both asked for.
  paints->SetUnlock(5, true, true);
  EXPECT_EQ(engine::Prefs::GetString("Paint_PaintUnlcok"), "1,0,1");
}

TEST_F(TablesTest, AnEmptyPaintTableHasNothingUnlocked) {
  auto paints = Load<PaintData<>>("[]");
  EXPECT_TRUE(paints->PaintUnlcok.empty());
  EXPECT_FALSE(paints->IsUnlock(0));
  // With no rows there is no count to wrap by, and a remainder by zero is undefined in C++.
  // Completing still returns true and leaves the id at 0, which is not a valid row here.
  EXPECT_TRUE(paints->ProgressUpdate(100, false));
  EXPECT_EQ(paints->PaintProgressId, 0);
}

}  // namespace
}  // namespace RaceGame::Data::test
