/*
 * Queues scripted touches until Poll hands them over, while a separate table keeps each pointer's
 * latest position. Move and Up take their delta from that table before overwriting its entry, so
 * those two steps must stay in this order. Poll empties only the queue, so deltas carry on across
 * frames.
 */
#include "engine/input/synthetic_pointer_source.h"

namespace engine {

SyntheticPointerSource::SyntheticPointerSource(std::size_t capacity) {
  queue_.reserve(capacity);
  last_.reserve(16);
}

Vector2 SyntheticPointerSource::LastPosition(int id) const {
  for (const Last& l : last_)
    if (l.id == id) return l.position;
  // An id not seen before counts as being at the origin: a first Move to (600, 400) gets delta
  // (600, 400).
  return Vector2(0.0f);
}

void SyntheticPointerSource::Remember(int id, const Vector2& position) {
  for (Last& l : last_) {
    if (l.id == id) {
      l.position = position;
      return;
    }
  }
  last_.push_back({id, position});
}

void SyntheticPointerSource::Down(int id, const Vector2& position) {
  queue_.push_back({PointerEventType::Down, id, position, Vector2(0.0f)});
  Remember(id, position);
}

void SyntheticPointerSource::Move(int id, const Vector2& position) {
  queue_.push_back({PointerEventType::Drag, id, position, position - LastPosition(id)});
  Remember(id, position);
}

void SyntheticPointerSource::Up(int id, const Vector2& position) {
  queue_.push_back({PointerEventType::Up, id, position, position - LastPosition(id)});
  Remember(id, position);
}

void SyntheticPointerSource::Up(int id) {
  Up(id, LastPosition(id));
}

void SyntheticPointerSource::Poll(std::vector<PointerEvent>& out) {
  out.insert(out.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace engine
