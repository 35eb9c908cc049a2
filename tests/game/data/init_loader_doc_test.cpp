// The start-up step that loads the tables: the six steps, what it leaves behind, and how broken
// tables stop start-up with one message.
#include <filesystem>
#include <fstream>

#include "engine/resources/resources.h"
#include "game/data/data_progress.h"
#include "game/data/game_data_helper.h"
#include "game/data/init_loader_doc.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Runs the table loader against JSON files written to a temporary assets folder. The fixture
// writes a good set of five tables, and the failing tests replace or remove files before the
// loader begins. Init passes the root and an end callback, Begin asks for the tables, and their
// texts arrive while frames run. Success means the callback ran once; failure means it never ran
// and a single message was logged.
const char* const kGlobals =
    R"([{"Data":"0","Type":"int"},{"Data":"200","Type":"int"},{"Data":"3","Type":"int"},
  {"Data":"600","Type":"int"},{"Data":"25","Type":"int"},{"Data":"300","Type":"int"},{"Data":"2","Type":"int"},
  {"Data":"3","Type":"int"}])";

class InitLoaderDocTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    assets = folder.Path() / "assets";
    // The folder must exist before the first Write, because opening an output stream does not
    // create directories.
    std::filesystem::create_directories(assets / "Data");
    Write("GlobalData", kGlobals);
    Write("Level", LevelText({{"Level01", 0, 0}, {"Level02", 0, 0}, {"Level_Boss1", 1, 0}}));
    Write("Moto", MotoText(3));
    Write("Role", R"([{"Name":"Player01","Res":"Level/Driver/Npc02_Moto01","Icon":""}])");
    Write("Paint", PaintText(8));
    engine::Resources::SetAssetsRoot(assets);
  }
  void TearDown() override {
    // The assets root is shared by the whole process, so it is cleared before the next test makes
    // its own folder.
    engine::Resources::SetAssetsRoot({});
    DataTest::TearDown();
  }
  void Write(const std::string& table, const std::string& text) const {
    std::ofstream(assets / "Data" / (table + ".json"), std::ios::binary) << text;
  }
  /// Begins a loader and runs a few frames.
  void Run(InitLoader_Doc& loader) {
    loader.Init(root, [this] { ++ended; });
    loader.Begin();
    // The frames are needed because no table has arrived when Begin returns.
    runtime->RunFrames(3);
  }

  std::filesystem::path assets;
  int ended = 0;
};

TEST_F(InitLoaderDocTest, LoadsTheFiveTablesInSixStepsAndEndsOnce) {
  InitLoader_Doc loader;
  EXPECT_EQ(loader.GetPercent(), 0.0f);
  loader.Init(root, [this] { ++ended; });
  loader.Begin();
  EXPECT_EQ(loader.loadDocCount, 5);
  EXPECT_EQ(loader.loadTimes, 0);
  EXPECT_EQ(loader.GetPercent(), 0.0f);
  EXPECT_EQ(ended, 0);  // resources arrive on a later frame
  runtime->RunFrames(3);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(loader.HasFailed());
  // Five tables make six steps, so the percentage reaches 1 only after one step beyond the last
  // table.
  EXPECT_EQ(loader.loadTimes, 6);
  EXPECT_FLOAT_EQ(loader.GetPercent(), 1.0f);
  EXPECT_EQ(CountLogged("OnDocComplete"), 5);
  loader.End();  // the callback fires at most once
  EXPECT_EQ(ended, 1);

  EXPECT_NE(ScriptDataManager::GetInstance<LevelDataNode>(), nullptr);
  EXPECT_NE(ScriptDataManager::GetInstance<MotoDataNode>(), nullptr);
  EXPECT_NE(ScriptDataManager::GetInstance<RoleDataNode>(), nullptr);
  EXPECT_NE(ScriptDataManager::GetInstance<PaintDataNode>(), nullptr);
  // Only the third of the three level rows written in SetUp is marked as a boss.
  EXPECT_EQ((ScriptDataManager::GetInstance<LevelDataNode, LevelData<LevelDataNode>>()->BossLevelCount()), 1);
  ASSERT_NE(GameDataHelper::I, nullptr);
  EXPECT_EQ(GameDataHelper::I->GetValue(GameDataPkgId::Number_Level_Get)->intValue, 200);
  EXPECT_EQ(GameDataHelper::I->transform().parent(), &root->transform());
  // Loading three motorbikes also saves one unlock flag for each, with only the first one open.
  EXPECT_EQ(engine::Prefs::GetString("Moto_UnlcokData"), "1,0,0");
}

TEST_F(InitLoaderDocTest, BeginMakesTheFileBackedGroupWithTheBossProgress) {
  // The saved text has to be there before Begin, which reads it at once: "3,4" becomes step 3 of
  // length 4.
  engine::Prefs::SetString("BossProgress", "3,4");
  InitLoader_Doc loader;
  loader.Init(root, {});
  loader.Begin();
  // Called without the creating flags, so the group found here is the one Begin made; no frame has
  // run yet.
  CacheGroup* group = CacheManager::instance->GetGroup("GlobalData");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isDump);
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder->Root() / "GlobalData"));
  auto boss = group->GetObject<DataProgress>("BossProgress");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->key, "BossProgress");
  EXPECT_EQ(boss->step, 3);
  EXPECT_EQ(boss->stepLen, 4);
}

TEST_F(InitLoaderDocTest, AnUnknownPathIsIgnored) {
  InitLoader_Doc loader;
  loader.Init(root, [this] { ++ended; });
  loader.Begin();
  // The asset itself is good and only the path is unknown, so the path alone decides. The step
  // count must not move, or the loader would end before its real tables were in.
  loader.OnLoad("Data/Other", engine::Resources::Load("Data/Moto"));
  EXPECT_EQ(loader.loadTimes, 0);
  runtime->RunFrames(3);
  EXPECT_EQ(ended, 1);
}

struct Broken {
  const char* table;
  std::string text;
  std::vector<std::string> fragments;  // what the one message must name
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in.
class InitLoaderDocBroken : public InitLoaderDocTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(InitLoaderDocBroken, StopsStartUpWithOneMessage) {
  const Broken& c = GetParam();
  // Replaces one good table from SetUp, so the other four still load and only this one can stop
  // start-up.
  Write(c.table, c.text);
  InitLoader_Doc loader;
  Run(loader);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(loader.HasFailed());
  EXPECT_LT(loader.GetPercent(), 1.0f);
  EXPECT_EQ(CountLogged("Start-up stopped"), 1);
  std::vector<std::string> all = c.fragments;
  // Logged wants every fragment in the same line, so the level, the table's path and the fault
  // must stand together in one message.
  all.push_back("Error");
  all.push_back(std::string("Data/") + c.table);
  EXPECT_TRUE(Logged(all)) << c.table;
}

// Rows with only a name pass, so a missing member is no fault in the motorbike and role tables.
// What stops them is a range of three numbers or an unknown member, both at row 1, counted from 0.
INSTANTIATE_TEST_SUITE_P(
    Faults, InitLoaderDocBroken,
    ::testing::Values(
        Broken{"Moto", R"({"Name":"Moto01"})", {"not an array"}},
        Broken{"Level", "[{\"Scene\":\"Level01\"", {"not JSON"}},
        Broken{
            "Moto", R"([{"Name":"Moto01"},{"Name":"Moto02","MaxSpeed":[1,2,3]}])", {"row 1", "\"MaxSpeed\""}},
        Broken{"Paint", R"([{"Name":"P0","Material":7}])", {"row 0", "\"Material\""}},
        Broken{"Role", R"([{"Name":"Player01"},{"Name":"Npc","Resource":"x"}])", {"row 1", "\"Resource\""}},
        Broken{"GlobalData", R"([{"Data":"1","Type":"int"}])", {"entries"}},
        Broken{"GlobalData",
               R"([{"Data":"0","Type":"int"},{"Data":"200","Type":"int"},{"Data":"3","Type":"int"},
                   {"Data":"600","Type":"int"},{"Data":"lots","Type":"int"},{"Data":"300","Type":"int"},
                   {"Data":"2","Type":"int"},{"Data":"3","Type":"int"}])",
               {"row 4", "\"Data\"", "lots"}}));

TEST_F(InitLoaderDocTest, AMissingTableStopsStartUp) {
  std::filesystem::remove(assets / "Data" / "Role.json");
  InitLoader_Doc loader;
  Run(loader);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(CountLogged("Start-up stopped"), 1);
  // The message must give the file's place under the assets folder as well as the table's path, so
  // the missing file can be found.
  EXPECT_TRUE(Logged({"Data/Role", "assets/Data/Role.json", "missing"}));
}

TEST_F(InitLoaderDocTest, TwoBrokenTablesStillGiveOneMessage) {
  Write("Moto", "nonsense");
  Write("Paint", "[1]");
  InitLoader_Doc loader;
  Run(loader);
  // Once one table has failed, the second failure must stay silent.
  EXPECT_EQ(CountLogged("Start-up stopped"), 1);
  EXPECT_EQ(ended, 0);
}

TEST_F(InitLoaderDocTest, ALoaderGoneBeforeItsTablesArriveIsNotCalled) {
  {
    // The inner block destroys the loader while its requests are still open. The frames run
    // afterwards deliver the tables, and a callback into the dead loader would use freed memory.
    InitLoader_Doc loader;
    loader.Init(root, [this] { ++ended; });
    loader.Begin();
  }
  runtime->RunFrames(3);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(CountLogged("OnDocComplete"), 0);
}

}  // namespace
}  // namespace RaceGame::Data::test
