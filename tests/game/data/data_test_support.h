#pragma once
// Shared set-up of the data tests: a fresh runtime with the framework root, a key-value store in a
// fresh temporary folder bound to the preferences, a data folder beside it for file-backed cache
// groups, and a settable clock for the first-launch day count.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/store/data_folder.h"
#include "engine/store/key_value_store.h"
#include "engine/store/prefs.h"
#include "game/data/cache_group.h"
#include "game/data/cache_manager.h"
#include "game/data/data_components.h"
#include "game/data/date_helper.h"
#include "game/data/doc_define.h"
#include "game/data/level_data.h"
#include "game/data/moto_data.h"
#include "game/data/paint_data.h"
#include "game/data/role_data.h"
#include "game/data/script_data_manager.h"
#include "game/framework/framework_components.h"
#include "game/framework/framework_main.h"
#include "tests/engine/store/store_test_support.h"
#include "tests/game/framework/framework_test_support.h"

namespace RaceGame::Data::test {

using TarnFramework::Core::CacheGroup;
using TarnFramework::Core::CacheManager;
using TarnFramework::Core::FrameworkMain;

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    TarnFramework::Core::RegisterFrameworkComponents(engine::ComponentRegistry::Instance());
    RegisterDataComponents(engine::ComponentRegistry::Instance());
    store = std::make_unique<engine::KeyValueStore>(folder.Path());
    ASSERT_TRUE(store->IsPersistent());
    engine::Prefs::Bind(store.get());
    dataFolder = std::make_unique<engine::DataFolder>(folder.Path() / "data");
    CacheGroup::BindDataFolder(dataFolder.get());
    DateHelper::utcNow = [this] { return now; };
    runtime = TarnFramework::Core::test::MakeRuntime();
    root = TarnFramework::Core::test::AddRoot(*runtime);
  }
  void TearDown() override {
    runtime.reset();
    CacheGroup::BindDataFolder(nullptr);
    engine::Prefs::Bind(nullptr);
    store.reset();
    DateHelper::utcNow = &DateHelper::SystemUtcNow;
    engine::Log::SetConsole(true);
  }

  /// The "GlobalData" group the tables live in (made on first use, as the table loader makes it).
  CacheGroup& GlobalGroup() {
    CacheGroup* group = CacheManager::instance->GetGroup(DocDefine::GlobalData, true, true);
    return *group;
  }

  template <class Table>
  std::shared_ptr<Table> Load(std::string_view text) {
    GlobalGroup();
    auto table = std::make_shared<Table>();
    ScriptDataManager::Prase<typename Table::NodeType>(table, text);
    return table;
  }

  /// A level table text of `rows` given as {scene, isBoss, abTest}.
  struct LevelRow {
    const char* scene;
    int isBoss;
    int abTest;
  };
  static std::string LevelText(const std::vector<LevelRow>& rows) {
    std::string text = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) text += ",";
      text += std::string(R"({"Scene":")") + rows[i].scene + R"(","IsBoss":)" +
              std::to_string(rows[i].isBoss) + R"(,"RoleId":[1],"MotoId":[0,1],"ABTest":)" +
              std::to_string(rows[i].abTest) + "}";
    }
    return text + "]";
  }
  /// A motorbike table text of `count` rows; row i has MaxSpeed [100 + 10 i, 150 + 10 i] and Money
  /// [100, 350].
  static std::string MotoText(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ",";
      text += R"({"Name":"Moto0)" + std::to_string(i + 1) + R"(","MaxSpeed":[)" +
              std::to_string(100 + 10 * i) + "," + std::to_string(150 + 10 * i) +
              R"(],"Acceleration":[40,70],"Drive":[6,9],"Money":[100,350],"BuyMoney":)" +
              std::to_string(1000 * i) + "}";
    }
    return text + "]";
  }
  /// A paint table text of `count` rows; row i's material is "Material/Paint/P<i>".
  static std::string PaintText(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ",";
      text += R"({"Name":"P)" + std::to_string(i) + R"(","Material":"Material/Paint/P)" + std::to_string(i) +
              R"(","Icon":"Texture/Paint/P)" + std::to_string(i) + R"("})";
    }
    return text + "]";
  }

  /// True when some logged line (any level: the development log writes all to one channel) holds
  /// every fragment.
  bool Logged(const std::vector<std::string>& fragments) const {
    for (const auto& line : log.Lines()) {
      bool all = true;
      for (const auto& f : fragments) all = all && line.text.find(f) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  int CountLogged(std::string_view fragment) const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.find(fragment) != std::string::npos ? 1 : 0;
    return n;
  }

  store_test::TempFolder folder;
  std::unique_ptr<engine::KeyValueStore> store;
  std::unique_ptr<engine::DataFolder> dataFolder;
  std::int64_t now = 1'700'000'000;  // UTC seconds the settable clock reads
  engine::LogCapture log;
  std::unique_ptr<engine::Runtime> runtime;
  FrameworkMain* root = nullptr;
};

}  // namespace RaceGame::Data::test
