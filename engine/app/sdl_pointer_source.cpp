/*
 * Turns presses, moves and lifts into a queue of pointer events that Poll hands over. The held
 * list is the shared state: a press adds an entry, and a move or lift finds it by key and is
 * dropped when there is none. Mouse and finger calls take the same path and differ only in their
 * key.
 */
#include "engine/app/sdl_pointer_source.h"

#include <algorithm>

#include "engine/input/screen.h"

namespace engine {

SdlPointerSource::SdlPointerSource(std::size_t capacity, std::size_t maxPointers)
    : maxPointers_(maxPointers) {
  queue_.reserve(capacity);
  held_.reserve(maxPointers);
}

// Uses the screen height at the time of the call: with a height of 960, y 100 becomes 860.
Vector2 SdlPointerSource::ToScreen(const Vector2& p) {
  return {p.x, static_cast<float>(Screen::height()) - p.y};
}

// The result points into held_, so it is good only until an entry is added or removed.
SdlPointerSource::Held* SdlPointerSource::Find(std::int64_t key) {
  for (Held& h : held_)
    if (h.key == key) return &h;
  return nullptr;
}

void SdlPointerSource::Down(std::int64_t key, const Vector2& position) {
  const Vector2 at = ToScreen(position);
  // Down again without an up (an event lost on the way): the new touch replaces it.
  if (Find(key) != nullptr) Up(key, position);
  // Checked after the lift above, so a repeated press at the limit still finds room.
  if (held_.size() >= maxPointers_) return;
  // With ids 0 and 2 held, the next press gets 1.
  int id = 0;
  while (std::any_of(held_.begin(), held_.end(), [id](const Held& h) { return h.id == id; })) ++id;
  held_.push_back({key, id, at});
  queue_.push_back({PointerEventType::Down, id, at, Vector2(0.0f)});
}

void SdlPointerSource::Move(std::int64_t key, const Vector2& position) {
  Held* h = Find(key);
  if (h == nullptr) return;  // moving without a press: no pointer
  const Vector2 at = ToScreen(position);
  if (at == h->position) return;
  queue_.push_back({PointerEventType::Drag, h->id, at, at - h->position});
  h->position = at;
}

void SdlPointerSource::Up(std::int64_t key, const Vector2& position) {
  Held* h = Find(key);
  if (h == nullptr) return;
  const Vector2 at = ToScreen(position);
  queue_.push_back({PointerEventType::Up, h->id, at, at - h->position});
  // Erasing ends the use of h, so the event is queued first.
  held_.erase(held_.begin() + (h - held_.data()));
}

void SdlPointerSource::MouseDown(const Vector2& position) {
  Down(kMouse, position);
}
void SdlPointerSource::MouseMove(const Vector2& position) {
  Move(kMouse, position);
}
void SdlPointerSource::MouseUp(const Vector2& position) {
  Up(kMouse, position);
}
void SdlPointerSource::FingerDown(std::int64_t finger, const Vector2& position) {
  // A finger id equal to kMouse moves up by one, or it would drive the mouse's pointer; move and
  // lift must map it alike.
  Down(finger == kMouse ? kMouse + 1 : finger, position);
}
void SdlPointerSource::FingerMove(std::int64_t finger, const Vector2& position) {
  Move(finger == kMouse ? kMouse + 1 : finger, position);
}
void SdlPointerSource::FingerUp(std::int64_t finger, const Vector2& position) {
  Up(finger == kMouse ? kMouse + 1 : finger, position);
}

void SdlPointerSource::LiftAll() {
  for (const Held& h : held_) queue_.push_back({PointerEventType::Up, h.id, h.position, Vector2(0.0f)});
  held_.clear();
}

void SdlPointerSource::Poll(std::vector<PointerEvent>& out) {
  out.insert(out.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace engine
