/*
 * Loads the configuration tables as one start-up step and ends the step when all of them have been
 * read. Begin prepares the cache group and the global-number helper, then requests each path in
 * kTables; every arrival goes through OnLoad, which parses the text and reports to OnDocComplete.
 * Two counters, loadDocCount and loadTimes, decide when End is called and feed GetPercent. Any
 * failure sets failed_, after which later arrivals are ignored and End is not reached from here.
 */
#include "game/data/init_loader_doc.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/data/cache_manager.h"
#include "game/data/data_progress.h"
#include "game/data/doc_define.h"
#include "game/data/game_data_helper.h"
#include "game/data/level_data.h"
#include "game/data/moto_data.h"
#include "game/data/paint_data.h"
#include "game/data/role_data.h"
#include "game/data/script_data_manager.h"
#include "game/data/table_parser.h"
#include "game/framework/framework_main.h"
#include "game/framework/manager_helper.h"
#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

using TarnFramework::Core::CacheGroup;
using TarnFramework::Core::CacheManager;
using TarnFramework::Core::TarnDebug;

namespace {

// Each path here also needs a branch in OnLoad and a place in its known test. A path listed only
// here would be counted in loadDocCount but never completed, so the step would not end.
constexpr const char* kTables[] = {"Data/GlobalData", "Data/Level", "Data/Moto", "Data/Role", "Data/Paint"};

// The global numbers need their helper; a first scene without one gets it under the framework root.
GameDataHelper* EnsureGameDataHelper() {
  // An existing helper wins, so calling this again from OnLoad returns the one made in Begin as
  // long as it is still registered in I.
  if (GameDataHelper::I != nullptr) return GameDataHelper::I;
  if (auto* root = TarnFramework::Core::FrameworkMain::instance)
    return TarnFramework::Core::ManagerHelper::AcitveManager<GameDataHelper>(&root->transform());
  if (engine::Runtime* runtime = engine::Runtime::Current())
    return runtime->CreateGameObject("GameDataHelper")->AddComponent<GameDataHelper>();
  return nullptr;
}

}  // namespace

void InitLoader_Doc::Begin() {
  CacheManager* caches = CacheManager::instance;
  if (caches == nullptr) {
    Fail("Start-up stopped: the configuration tables need the caches, and there are none");
    return;
  }
  // The group is made once per run; a second loader in the same run reuses it.
  CacheGroup* group = caches->CreateGroup(DocDefine::GlobalData, true);
  if (group == nullptr) group = caches->GetGroup(DocDefine::GlobalData);
  auto bossProgress = std::make_shared<DataProgress>();
  bossProgress->Init(0, 4, std::string(DocDefine::BossProgress));
  group->SetObject(DocDefine::BossProgress, bossProgress);

  // Checked before any request, so a start-up that cannot keep the global numbers stops without
  // loading a table.
  if (EnsureGameDataHelper() == nullptr) {
    Fail("Start-up stopped: there is no runtime to keep the global numbers in");
    return;
  }
  for (const char* path : kTables) {
    ++loadDocCount;
    Request(path);
    // A request that fails the step while it is being made leaves the remaining tables
    // unrequested.
    if (failed_) return;
  }
}

void InitLoader_Doc::Request(const std::string& path) {
  engine::ResourceRequestPtr request = engine::Resources::LoadAsync(path);
  // The callback holds only a weak reference, so a pending load does not keep the token alive. The
  // expiry test has to come before any use of this, which dangles once the loader is destroyed.
  std::weak_ptr<int> alive = alive_;
  request->OnCompleted([this, alive](engine::AsyncOperation& op) {
    if (alive.expired()) return;
    const auto& done = static_cast<const engine::ResourceRequest&>(op);
    OnLoad(done.path(), done.resource());
  });
}

void InitLoader_Doc::OnLoad(const std::string& path, const engine::ResourceHandle& _obj) {
  // After one table has failed, the others may still arrive; they are neither parsed nor counted.
  if (failed_) return;
  const bool known = path == "Data/GlobalData" || path == "Data/Level" || path == "Data/Moto" ||
                     path == "Data/Role" || path == "Data/Paint";
  if (!known) return;
  const std::string where = path + " (" + engine::Resources::DisplayFile(path) + ")";
  if (_obj == nullptr) {
    Fail("Start-up stopped: " + where + " is missing");
    return;
  }
  const std::string& text = _obj->text();
  // Parse errors surface as exceptions, and the catch adds the resource name to the message.
  // Returning there skips OnDocComplete, which keeps loadTimes short of the total.
  try {
    if (path == "Data/Role") {
      ScriptDataManager::Prase<RoleDataNode>(std::make_shared<RoleData<RoleDataNode>>(), text);
    } else if (path == "Data/Paint") {
      ScriptDataManager::Prase<PaintDataNode>(std::make_shared<PaintData<PaintDataNode>>(), text);
    } else if (path == "Data/Moto") {
      ScriptDataManager::Prase<MotoDataNode>(std::make_shared<MotoData<MotoDataNode>>(), text);
    } else if (path == "Data/Level") {
      ScriptDataManager::Prase<LevelDataNode>(std::make_shared<LevelData<LevelDataNode>>(), text);
    } else {
      GameDataHelper* helper = EnsureGameDataHelper();
      if (helper == nullptr) throw std::runtime_error("there is no helper to keep the global numbers in");
      helper->Parse(text);
    }
  } catch (const std::exception& e) {
    Fail("Start-up stopped: " + where + ": " + e.what());
    return;
  }
  OnDocComplete();
}

void InitLoader_Doc::OnDocComplete() {
  TarnDebug::Info("OnDocComplete");
  loadTimes += 1;
  // With five tables, the first four calls return here; the fifth makes loadTimes 5, the text step
  // makes it 6, and End runs.
  if (loadTimes < loadDocCount) return;
  // The localization texts are the last step; until the game has its localization manager there
  // are no texts to wait for, so the step completes at once.
  loadTimes += 1;
  End();
}

float InitLoader_Doc::GetPercent() {
  // Guards the time before Begin. Later, three tables read out of five give 3 / 6 = 0.5, and the
  // text step brings it to 1.
  if (loadDocCount == 0) return 0.0f;
  return static_cast<float>(loadTimes) / static_cast<float>(loadDocCount + 1);
}

void InitLoader_Doc::Fail(const std::string& message) {
  // Only the first failure is logged, so the error shown is the one that stopped start-up.
  if (failed_) return;
  failed_ = true;
  TarnDebug::Error(message);
}

}  // namespace RaceGame::Data
