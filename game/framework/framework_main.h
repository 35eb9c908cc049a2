#pragma once
// FrameworkMain: the framework root, placed once in the first scene. At creation it survives scene
// changes, starts every framework singleton fresh, sets up the log and builds its kits in the fixed
// order UI, caches, audio, pools, events, tasks, resources, updaters; every frame it ticks them in
// that order with the unscaled frame time. It also raises the application's pause and focus events.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math_types.h"
#include "engine/scene/fields.h"
#include "game/framework/framewor_kit.h"

namespace TarnFramework::Core {

// Kits of services that live in other areas; they take their slots in the order below.
class UIKit;
class CacheKit;
class AudioKit;
class PoolKit;
class ResourceKit;
class EventKit;
class TaskKit;
class UpdaterKit;

/// Handler of FrameworkMain::OnPause; the flag is true when the application was paused.
using OnFrameworkPause = engine::Delegate<bool>;
/// Handler of FrameworkMain::OnFocus; the flag is true when the application gained focus.
using OnFrameworkFocus = engine::Delegate<bool>;

class FrameworkMain : public engine::Component {
 public:
  /// The root; set at creation. Cleared only when the root object itself goes (end of a run or a
  /// test), together with every other framework singleton.
  static FrameworkMain* instance;

  /// Raised when the application is paused (true) or resumed (false).
  engine::Event<bool> OnPause;
  /// Raised when the application gains (true) or loses (false) focus.
  engine::Event<bool> OnFocus;

  /// UI reference resolution (portrait).
  engine::Vector2 screenSize{1080.0f, 1920.0f};
  /// Seconds between two checks of the scheduler's timed tasks.
  float task_tick = 0.15f;
  /// Cap of the audio node pool.
  int sound_pool_max = 50;
  /// Initial capacity of the updater list (the removal queue gets half); not a limit.
  int updater_max = 500;
  /// Development log (all levels to the ordinary channel) instead of the release log.
  bool isDev = true;

  // The kits, each in its slot of the creation order. A slot is empty until its kit exists.
  UIKit* uiKit = nullptr;              ///< 1
  CacheKit* dataKit = nullptr;         ///< 2
  AudioKit* audioKit = nullptr;        ///< 3
  PoolKit* poolKit = nullptr;          ///< 4
  EventKit* eventKit = nullptr;        ///< 5
  TaskKit* taskKit = nullptr;          ///< 6
  ResourceKit* resourceKit = nullptr;  ///< 7
  UpdaterKit* updaterKit = nullptr;    ///< 8
  /// Every kit in creation order; the tick walks it. Owned by the root.
  std::vector<FrameworKit*> kitArr;

  FrameworkMain() = default;
  ~FrameworkMain() override;

  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool _isPause) override;
  void OnApplicationFocus(bool focus) override;

  void Fields(engine::Fields& f);

 private:
  void BuildKits();
  /// Makes a kit, runs its OnInit, then appends it to kitArr.
  template <class K>
  K* AddKit();

  std::vector<std::unique_ptr<FrameworKit>> ownedKits_;
};

}  // namespace TarnFramework::Core
