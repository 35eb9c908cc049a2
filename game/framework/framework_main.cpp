#include "game/framework/framework_main.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/data/cache_kit.h"
#include "game/framework/framework_kits.h"
#include "game/framework/framework_singletons.h"
#include "game/framework/tarn_debug.h"
#include "game/resources/resource_kits.h"

namespace TarnFramework::Core {

FrameworkMain* FrameworkMain::instance = nullptr;

FrameworkMain::~FrameworkMain() {
  if (instance != this) return;
  // The services go with the root that made them: nothing may reach a dead bus or scheduler.
  FrameworkSingletons::Reset();
  instance = nullptr;
}

void FrameworkMain::Awake() {
  // A new root starts every service fresh: nothing of an earlier run (or test) carries over.
  FrameworkSingletons::Reset();
  instance = this;
  gameObject().runtime().DontDestroyOnLoad(&gameObject());
  TarnDebug::Init();
  BuildKits();
}

template <class K>
K* FrameworkMain::AddKit() {
  auto kit = std::make_unique<K>();
  K* raw = kit.get();
  ownedKits_.push_back(std::move(kit));
  raw->OnInit();
  kitArr.push_back(raw);
  return raw;
}

void FrameworkMain::BuildKits() {
  // Fixed order: each kit's OnInit runs completely before the next kit is made, so a later kit may
  // use an earlier one's service. The UI and audio kits take slots 1 and 3 when their services
  // exist.
  dataKit = AddKit<CacheKit>();         // 2
  poolKit = AddKit<PoolKit>();          // 4
  eventKit = AddKit<EventKit>();        // 5
  taskKit = AddKit<TaskKit>();          // 6
  resourceKit = AddKit<ResourceKit>();  // 7
  updaterKit = AddKit<UpdaterKit>();    // 8
}

void FrameworkMain::Update() {
  if (instance != this) return;  // a root that a newer one replaced has no services left
  // Nothing is caught here: a kit that throws ends this frame's tick (the engine logs it).
  const float deltaTime = engine::Time::UnscaledDeltaTime();
  for (FrameworKit* kit : kitArr) kit->OnUpdate(deltaTime);
}

void FrameworkMain::OnApplicationPause(bool _isPause) {
  if (OnPause.HasListeners()) OnPause.Invoke(_isPause);
}

void FrameworkMain::OnApplicationFocus(bool focus) {
  if (OnFocus.HasListeners()) OnFocus.Invoke(focus);
}

void FrameworkMain::Fields(engine::Fields& f) {
  f.Field("screenSize", screenSize);
  f.Field("task_tick", task_tick);
  f.Field("sound_pool_max", sound_pool_max);
  f.Field("updater_max", updater_max);
  f.Field("isDev", isDev);
}

}  // namespace TarnFramework::Core
