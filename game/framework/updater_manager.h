#pragma once
// UpdaterManager: per-frame updaters ticked by the framework with the unscaled frame time.
// Removal is queued and applied after the pass, so an updater may remove itself (or another) from
// inside its own call.
#include <vector>

namespace TarnFramework::Core {

/// Something called once per frame by the updater registry.
class IUpdater {
 public:
  virtual ~IUpdater() = default;
  /// `dt`: unscaled seconds since the previous frame.
  virtual void UpdateLogic(float dt) = 0;
};

class UpdaterManager {
 public:
  /// The registry, set by UpdaterKit; cleared with the framework root.
  static UpdaterManager* I;

  /// Registered updaters in registration order; one entry per Add (duplicates allowed). Not owned.
  std::vector<IUpdater*> updaters;
  /// Removals queued until the end of the next pass.
  std::vector<IUpdater*> updatersRecyle;

  /// Registers an updater; it takes part from the next pass (see Update for additions during a pass).
  void Add(IUpdater* _updater);
  /// Queues the updater's first registration for removal after the next pass.
  void Remove(IUpdater* _updater);

  /// Reserves updater_max entries (root's value, 500 without a root) and half of it for removals.
  void Init();
  /// The pass: every updater in order with `deltaTime`, then the queued removals. Updaters added
  /// during a pass are first called in the next one.
  void Update(float deltaTime);
  /// Clears both lists.
  void Destory();
};

}  // namespace TarnFramework::Core
