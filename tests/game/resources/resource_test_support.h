#pragma once
// Shared set-up of the resource and pool tests: a fresh runtime and framework root per test (so a
// fresh ResManager and PoolManager), the committed test content under assets/Tests/Resources/, and
// recorders for load callbacks and bus messages.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../framework/framework_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render_components.h"
#include "game/framework/notifacition_manager.h"
#include "game/resources/pool_manager.h"
#include "game/resources/pool_node.h"
#include "game/resources/res_manager.h"
#include "game/resources/resource_components.h"

namespace TarnFramework::Core::test {

inline constexpr const char* kSpark = "Tests/Resources/Spark";              // prefab, no PoolNode
inline constexpr const char* kPooledSpark = "Tests/Resources/PooledSpark";  // prefab with a PoolNode
inline constexpr const char* kUIRenderTip = "Tests/Resources/UIRenderTip";  // PoolNode_UIRender
inline constexpr const char* kNote = "Tests/Resources/Note";                // plain text (.txt)
inline constexpr const char* kTable = "Tests/Resources/Table";              // a JSON table, no prefab
inline constexpr const char* kMissing = "Tests/Resources/NoSuchThing";      // no file

/// One copy as a callback or the bus saw it.
struct SeenCopy {
  std::string path;
  engine::Object* obj = nullptr;
  std::int64_t frame = 0;
  std::any data;
};

/// A load callback that records every copy (keeping handed-out resources alive, as a holder does),
/// and can run something inside the call.
class RecordingCallback final : public IResLoadCallback {
 public:
  void OnLoad(const std::string& path, engine::Object* _obj, const std::any& _data) override {
    seen.push_back({path, _obj, engine::Time::FrameCount(), _data});
    if (auto* asset = dynamic_cast<ResAsset*>(_obj)) kept.push_back(asset->shared_from_this());
    if (onLoad) onLoad(seen.back());
  }
  std::vector<SeenCopy> seen;
  std::vector<std::shared_ptr<ResAsset>> kept;
  std::function<void(const SeenCopy&)> onLoad;
};

/// Records every message on Msg_Resouce_Load while it lives.
class BusRecorder {
 public:
  BusRecorder() {
    NotifacitionManager::AddObserver(NotifyType::Msg_Resouce_Load,
                                     EventListenerDelegate::Bind<BusRecorder, &BusRecorder::On>(this));
  }
  ~BusRecorder() {
    NotifacitionManager::RemoveObserver(NotifyType::Msg_Resouce_Load,
                                        EventListenerDelegate::Bind<BusRecorder, &BusRecorder::On>(this));
  }
  BusRecorder(const BusRecorder&) = delete;
  BusRecorder& operator=(const BusRecorder&) = delete;

  void On(NotifyEvent* e) { seen.push_back({e->Cmd, e->GameObj, engine::Time::FrameCount(), {}}); }
  /// Messages of one command.
  int Count(const std::string& cmd) const {
    int n = 0;
    for (const SeenCopy& s : seen) n += s.path == cmd ? 1 : 0;
    return n;
  }
  std::vector<SeenCopy> seen;
};

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterEngineRenderComponents(r);
    RegisterFrameworkComponents(r);
    RegisterResourceComponents(r);
    runtime = MakeRuntime();
    root = AddRoot(*runtime);
  }
  void TearDown() override {
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  ResManager& Res() const { return *ResManager::instance; }
  PoolManager& Pools() const { return *PoolManager::instance; }
  std::int64_t Frame() const { return engine::Time::FrameCount(); }

  /// Fills a pool with `n` copies of `path` under a new container and runs frames until they are
  /// all in (at most 20). Returns the container.
  engine::Transform* FillPool(const std::string& path, int n, bool isDestoryPool = true) {
    engine::GameObject* container = runtime->CreateGameObject("Container_" + path);
    Pools().SetParent(&container->transform(), isDestoryPool);
    Pools().LoadRes(path, n, isDestoryPool);
    for (int i = 0; i < 20 && Pools().Group(isDestoryPool).FreeCount(path) < static_cast<std::size_t>(n); ++i)
      runtime->Tick();
    return &container->transform();
  }

  std::unique_ptr<engine::Runtime> runtime;
  FrameworkMain* root = nullptr;
};

}  // namespace TarnFramework::Core::test
