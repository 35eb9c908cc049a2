/*
 * Follows one finger among several. Update() passes the frame's pointer events to the three
 * handlers, which keep the ids and positions of the fingers that are down in two parallel lists
 * and notify listeners about the tracked one alone, unless IsInvokeTouchUpOnDeactive is off.
 */
#include "game/race/moto/tarn_touch_helper.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/scene/fields.h"

namespace RaceGame::Moto {

TarnTouchHelper* TarnTouchHelper::I = nullptr;

namespace {
engine::Vector3 To3(const engine::Vector2& v) {
  return engine::Vector3(v.x, v.y, 0.0f);
}
}  // namespace

TarnTouchHelper::~TarnTouchHelper() {
  if (I == this) I = nullptr;
}

void TarnTouchHelper::Awake() {
  I = this;
  TouchId = -1;
  _TouchIdList.clear();
  _TouchIdList.reserve(kTouchCapacity);
  _TouchPosList.reserve(kTouchCapacity);
  engine::GameObject& go = gameObject();
  if (go.transform().parent() == nullptr && go.scene() != go.runtime().PersistentScene())
    go.runtime().DontDestroyOnLoad(&go);
}

void TarnTouchHelper::OnDestroy() {
  if (I == this) I = nullptr;
}

void TarnTouchHelper::Update() {
  for (const engine::PointerEvent& e : engine::Input::pointerEvents()) {
    switch (e.type) {
      case engine::PointerEventType::Down:
        PointerDown(e.pointerId, To3(e.position));
        break;
      case engine::PointerEventType::Drag:
        PointerDrag(e.pointerId, To3(e.position), To3(e.delta));
        break;
      case engine::PointerEventType::Up:
        PointerUp(e.pointerId, To3(e.position));
        break;
    }
  }
}

void TarnTouchHelper::PointerDown(int p, const engine::Vector3& q) {
  // Recorded even while inactive or already tracking, so that a hand-over can find this finger
  // later.
  _TouchIdList.push_back(p);
  _TouchPosList.push_back(q);
  if (_isActive && !_isTouch) {
    _isTouch = true;
    TouchId = p;
    _position = q;
    _touchDownPostion = q;
    OnTouchDown.Invoke(q);
  }
}

void TarnTouchHelper::PointerUp(int p, const engine::Vector3& q) {
  for (std::size_t i = 0; i < _TouchIdList.size(); ++i) {
    if (_TouchIdList[i] != p) continue;
    _TouchIdList.erase(_TouchIdList.begin() + static_cast<std::ptrdiff_t>(i));
    _TouchPosList.erase(_TouchPosList.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  // The tracked finger's release passes even while inactive, so the touch cannot stay stuck on.
  if (!((!IsInvokeTouchUpOnDeactive && _isActive) || p == TouchId)) return;
  if (isMutiTouch && !_TouchIdList.empty()) {
    // Another finger is still down: it takes over and the stick re-anchors where it is.
    TouchId = _TouchIdList.front();
    // With fingers 3 and 5 down and 3 tracked, lifting 3 makes 5 the tracked one at its last
    // position, without OnTouchUp.
    _position = _TouchPosList.front();
    _touchDownPostion = _position;
    return;
  }
  _isTouch = false;
  _position = q;
  OnTouchUp.Invoke(q);
  // Cleared after the notification, so listeners still see the id of the released touch while
  // IsTouch() is already false.
  TouchId = -1;
}

void TarnTouchHelper::PointerDrag(int p, const engine::Vector3& q, const engine::Vector3& d) {
  // Untracked fingers are updated too; a hand-over would otherwise anchor at an old position.
  for (std::size_t i = 0; i < _TouchIdList.size(); ++i)
    if (_TouchIdList[i] == p) _TouchPosList[i] = q;
  if (_isActive && p == TouchId) {
    _position = q;
    _delta = d;
    OnTouchMove.Invoke(q, d);
  }
}

void TarnTouchHelper::Fields(engine::Fields& f) {
  f.Field("isMutiTouch", isMutiTouch);
  f.Field("IsInvokeTouchUpOnDeactive", IsInvokeTouchUpOnDeactive);
}

}  // namespace RaceGame::Moto
