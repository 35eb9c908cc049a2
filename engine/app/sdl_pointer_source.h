#pragma once
// SdlPointerSource: pointer input from the window. The mouse acts as one finger (held left
// button); a touch screen gives real fingers, several at once. Each pointer gets the lowest id not
// in use when it goes down (so the first finger is 0, as the game's touch code expects) and keeps
// it until it lifts. The event pump feeds it in window pixels with y down (SDL's way); it hands
// the input system screen pixels with y up.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/input/pointer_source.h"

namespace engine {

class SdlPointerSource final : public PointerSource {
 public:
  /// `capacity`: events that fit before the queue grows; `maxPointers`: pointers down at once
  /// (a further finger is ignored until one lifts).
  explicit SdlPointerSource(std::size_t capacity = 64, std::size_t maxPointers = 10);

  // Positions: window pixels, origin top-left, y down.
  void MouseDown(const Vector2& position);
  void MouseMove(const Vector2& position);
  void MouseUp(const Vector2& position);
  /// `finger`: the touch device's id for the finger.
  void FingerDown(std::int64_t finger, const Vector2& position);
  void FingerMove(std::int64_t finger, const Vector2& position);
  void FingerUp(std::int64_t finger, const Vector2& position);
  /// Lifts every pointer where it is (the window lost focus: no finger stays held for ever).
  void LiftAll();

  /// Pointers down now.
  std::size_t held() const { return held_.size(); }
  std::size_t Pending() const { return queue_.size(); }

  void Poll(std::vector<PointerEvent>& out) override;

 private:
  struct Held {
    std::int64_t key = 0;  // finger id, or kMouse
    int id = 0;
    Vector2 position{0.0f};
  };
  static constexpr std::int64_t kMouse = std::numeric_limits<std::int64_t>::min();
  void Down(std::int64_t key, const Vector2& position);
  void Move(std::int64_t key, const Vector2& position);
  void Up(std::int64_t key, const Vector2& position);
  Held* Find(std::int64_t key);
  static Vector2 ToScreen(const Vector2& windowPixels);

  std::size_t maxPointers_;
  std::vector<PointerEvent> queue_;
  std::vector<Held> held_;
};

}  // namespace engine
