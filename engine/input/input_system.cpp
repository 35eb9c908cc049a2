/*
 * Turns raw events from the registered sources into per-frame pointer state. BeginFrame drops the
 * pointers lifted last frame, resets the others, polls the sources into raw_ and hands each event
 * to Apply, which updates pointers_, records accepted events in events_ and sets the went-down and
 * went-up flags. Lifted pointers stay in pointers_ as Ended for the frame unless their id lands
 * again, so code that wants held ones must skip them.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {
// The local static is built on first use, so the list exists however early a system is made.
std::vector<InputSystem*>& Systems() {
  static std::vector<InputSystem*> systems;
  return systems;
}
}  // namespace

InputSystem::InputSystem(Runtime& runtime, InputSettings settings) : runtime_(&runtime), settings_(settings) {
  raw_.reserve(settings.eventCapacity);
  events_.reserve(settings.eventCapacity);
  pointers_.reserve(settings.maxPointers * 2);  // lifted ones stay for the frame
  sources_.reserve(4);
  runtime.AddSystem(this);
  Systems().push_back(this);
}

InputSystem::~InputSystem() {
  runtime_->RemoveSystem(this);
  auto& s = Systems();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

InputSystem* InputSystem::Current() {
  auto& s = Systems();
  if (s.empty()) return nullptr;
  const Runtime* rt = Runtime::Current();
  // Newest first, so the last system made for the current runtime wins. With no match the newest
  // system of all answers.
  for (auto it = s.rbegin(); it != s.rend(); ++it)
    if ((*it)->runtime_ == rt) return *it;
  return s.back();
}

void InputSystem::AddSource(PointerSource* source) {
  if (source != nullptr && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(source);
}

void InputSystem::RemoveSource(PointerSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

const Pointer* InputSystem::FindPointer(int id) const {
  const Pointer* lifted = nullptr;
  for (const Pointer& p : pointers_) {
    if (p.id != id) continue;
    if (p.phase != PointerPhase::Ended) return &p;
    lifted = &p;
  }
  return lifted;
}

Pointer* InputSystem::FindHeld(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id && p.phase != PointerPhase::Ended) return &p;
  return nullptr;
}

int InputSystem::heldCount() const {
  int n = 0;
  for (const Pointer& p : pointers_)
    if (p.phase != PointerPhase::Ended) ++n;
  return n;
}

Vector2 InputSystem::primaryPosition() const {
  for (const Pointer& p : pointers_)
    if (p.phase != PointerPhase::Ended) return p.position;
  return lastPosition_;
}

void InputSystem::BeginFrame() {
  events_.clear();
  wentDown_ = false;
  wentUp_ = false;
  // Pointers lifted last frame are gone; the others have not moved yet this frame.
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                 [](const Pointer& p) { return p.phase == PointerPhase::Ended; }),
                  pointers_.end());
  // Must come before the events are applied: Apply adds to delta, which would otherwise carry on
  // from last frame's total.
  for (Pointer& p : pointers_) {
    p.phase = PointerPhase::Stationary;
    p.delta = Vector2(0.0f);
  }
  raw_.clear();
  for (PointerSource* s : sources_) s->Poll(raw_);
  for (const PointerEvent& e : raw_) Apply(e);
}

void InputSystem::Apply(const PointerEvent& e) {
  const std::int64_t frame = runtime_->time().frameCount;
  switch (e.type) {
    case PointerEventType::Down: {
      if (Pointer* held = FindHeld(e.pointerId)) {
        // A second touch-down without a lift (a lost event): lift the first where it was.
        Apply({PointerEventType::Up, e.pointerId, held->position, Vector2(0.0f)});
      }
      // Counted after the forced lift above, so a repeated id frees its own place: with
      // maxPointers 2 and both down, a second Down of either still fits.
      if (static_cast<std::size_t>(heldCount()) >= settings_.maxPointers) {
        Log::Warning("Input: more pointers down than " + std::to_string(settings_.maxPointers) + "; ignored");
        return;
      }
      // Read before the new pointer is pushed, or the count could not be 0.
      const bool first = heldCount() == 0;
      // A pointer lifted earlier this frame with the same id makes room for the new one.
      pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                     [&](const Pointer& p) { return p.id == e.pointerId; }),
                      pointers_.end());
      pointers_.push_back({e.pointerId, PointerPhase::Began, e.position, Vector2(0.0f), e.position, frame});
      events_.push_back({PointerEventType::Down, e.pointerId, e.position, Vector2(0.0f)});
      lastPosition_ = e.position;
      if (first) wentDown_ = true;
      return;
    }
    case PointerEventType::Drag: {
      Pointer* p = FindHeld(e.pointerId);
      if (p == nullptr) return;  // a drag of a pointer that is not down: nothing to move
      // Each event carries its own step while the pointer sums them: from x 10 to 15 and then 12,
      // the events carry 5 and -3 and the frame's delta is 2.
      const Vector2 delta = e.position - p->position;
      p->position = e.position;
      p->delta += delta;
      // Began outlasts drags in the same frame, so code that looks at phases still sees the
      // touch-down.
      if (p->phase != PointerPhase::Began) p->phase = PointerPhase::Moved;
      events_.push_back({PointerEventType::Drag, e.pointerId, e.position, delta});
      lastPosition_ = e.position;
      return;
    }
    case PointerEventType::Up: {
      Pointer* p = FindHeld(e.pointerId);
      if (p == nullptr) return;
      const Vector2 delta = e.position - p->position;
      p->position = e.position;
      p->delta += delta;
      p->phase = PointerPhase::Ended;
      events_.push_back({PointerEventType::Up, e.pointerId, e.position, delta});
      lastPosition_ = e.position;
      // Stays set even if another pointer lands later in the frame.
      if (heldCount() == 0) wentUp_ = true;
      return;
    }
  }
}

}  // namespace engine
