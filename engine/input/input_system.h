#pragma once
// InputSystem: gathers pointer events from its sources at the start of every frame (the
// runtime's BeginFrame), applies them in order to the set of pointers that are down, and keeps
// the frame's events for the Input facade. Make one per runtime, after the runtime and destroyed
// before it:
//   engine::InputSystem input(runtime);
//   engine::SyntheticPointerSource touch;
//   input.AddSource(&touch);
// Events gathered during frame N are seen by every step of frame N + 1.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/input/pointer.h"
#include "engine/input/pointer_source.h"

namespace engine {

struct InputSettings {
  std::size_t maxPointers = 10;    ///< pointers down at once; further touches are ignored
  std::size_t eventCapacity = 64;  ///< events per frame before the queue grows
};

class InputSystem final : public RuntimeSystem {
 public:
  explicit InputSystem(Runtime& runtime, InputSettings settings = {});
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  /// The system of the current runtime (the newest live one when none matches); nullptr if none.
  static InputSystem* Current();

  /// Adds a source (not owned; it must outlive its registration). Sources are polled in the
  /// order they were added.
  void AddSource(PointerSource* source);
  void RemoveSource(PointerSource* source);

  /// This frame's events, in order. Valid until the next frame begins.
  std::span<const PointerEvent> events() const { return events_; }
  /// Pointers down this frame, or lifted this frame (phase Ended), in order of touch-down.
  std::span<const Pointer> pointers() const { return pointers_; }
  /// The pointer with `id` (a lifted one only when no pointer with that id is down); nullptr if none.
  const Pointer* FindPointer(int id) const;
  /// Pointers down now (lifted ones not counted).
  int heldCount() const;
  /// Where the first pointer down is, or where the last pointer was.
  Vector2 primaryPosition() const;
  /// A pointer went down this frame while none was down.
  bool primaryWentDown() const { return wentDown_; }
  /// The last pointer down was lifted this frame.
  bool primaryWentUp() const { return wentUp_; }

  // RuntimeSystem.
  void BeginFrame() override;

 private:
  void Apply(const PointerEvent& e);
  Pointer* FindHeld(int id);

  Runtime* runtime_;
  InputSettings settings_;
  std::vector<PointerSource*> sources_;
  std::vector<PointerEvent> raw_;
  std::vector<PointerEvent> events_;
  std::vector<Pointer> pointers_;
  Vector2 lastPosition_{0.0f};
  bool wentDown_ = false;
  bool wentUp_ = false;
};

}  // namespace engine
