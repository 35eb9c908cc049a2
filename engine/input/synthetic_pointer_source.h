#pragma once
// SyntheticPointerSource: touches made in code, for tests and the headless bot. Events given
// between two frames are delivered, in the order given, at the start of the next frame.
//
//   engine::SyntheticPointerSource touch;
//   input.AddSource(&touch);
//   touch.Down(0, {540, 400});   // next frame: Input sees pointer 0 go down
//   touch.Move(0, {600, 400});   // delta (60, 0)
//   touch.Up(0);
#include <cstddef>
#include <vector>

#include "engine/input/pointer_source.h"

namespace engine {

class SyntheticPointerSource final : public PointerSource {
 public:
  /// `capacity`: events that fit before the queue grows.
  explicit SyntheticPointerSource(std::size_t capacity = 64);

  /// Pointer `id` touches down at `position` (pixels).
  void Down(int id, const Vector2& position);
  /// Pointer `id` moves to `position`; the delta is taken from its previous position.
  void Move(int id, const Vector2& position);
  /// Pointer `id` lifts at `position`.
  void Up(int id, const Vector2& position);
  /// Pointer `id` lifts where it last was.
  void Up(int id);
  /// Events waiting for the next frame.
  std::size_t Pending() const { return queue_.size(); }
  /// Drops the events waiting.
  void Clear() { queue_.clear(); }

  void Poll(std::vector<PointerEvent>& out) override;

 private:
  struct Last {
    int id = 0;
    Vector2 position{0.0f};
  };
  Vector2 LastPosition(int id) const;
  void Remember(int id, const Vector2& position);

  std::vector<PointerEvent> queue_;
  std::vector<Last> last_;
};

}  // namespace engine
