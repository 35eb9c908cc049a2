#pragma once
// InitLoader: one step of the start-up sequence (sound players, tables, global resources). The
// sequence calls Begin when the step becomes current and Logic every frame while it is; the step
// calls End once it is done, which tells the sequence (once).
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace RaceGame::Data {

class InitLoader {
 public:
  /// The scene component that runs the sequence (empty once it is destroyed).
  engine::Ref<engine::Component> context;
  /// Told when the step ends; fires at most once.
  std::function<void()> callback;

  InitLoader() = default;
  InitLoader(const InitLoader&) = delete;
  InitLoader& operator=(const InitLoader&) = delete;
  virtual ~InitLoader() = default;

  /// The step becomes current.
  virtual void Begin() {}
  /// Every frame while the step is current.
  virtual void Logic() {}
  /// Calls `callback` if set and clears it.
  virtual void End();
  /// How far the step is, 0..1.
  virtual float GetPercent() { return 1.0f; }

  /// Keeps the context and the callback; returns the loader.
  InitLoader* Init(engine::Component* _context, std::function<void()> _callback);
};

}  // namespace RaceGame::Data
