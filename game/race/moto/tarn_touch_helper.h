#pragma once
// TarnTouchHelper: the scene-wide touch source. It reads the engine's pointer events each frame
// and turns them into one tracked touch (position, touch-down position) with touch-down,
// touch-up and move notifications. When the tracked finger lifts while another is down, tracking
// hands over to the other finger without a touch-up. One per run; it survives scene changes.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math_types.h"

namespace engine {
class Fields;
}

namespace RaceGame::Moto {

class TarnTouchHelper final : public engine::Component {
 public:
  /// Notification types: positions and deltas are screen pixels with z = 0.
  using TarnTouchHelperTouchDown = engine::Event<engine::Vector3>;
  using TarnTouchHelperTouchUp = engine::Event<engine::Vector3>;
  using TarnTouchHelperTouchMove = engine::Event<engine::Vector3, engine::Vector3>;

  /// Pointers remembered at once (further ones are still handled, the list just grows).
  static constexpr std::size_t kTouchCapacity = 10;

  /// The helper; set at creation, cleared when it goes.
  static TarnTouchHelper* I;

  TarnTouchHelperTouchDown OnTouchDown;
  TarnTouchHelperTouchUp OnTouchUp;
  TarnTouchHelperTouchMove OnTouchMove;

  int TouchId = -1;                       ///< pointer id of the tracked touch, -1 when none
  bool isMutiTouch = true;                ///< tracking hands over to another finger
  bool IsInvokeTouchUpOnDeactive = true;  ///< false: any finger's release while active releases

  ~TarnTouchHelper() override;
  void Awake() override;
  void OnDestroy() override;
  /// Applies this frame's pointer events from the engine, in order.
  void Update() override;

  /// Pointer handlers (the engine's events arrive here; a UI receiver may call them too).
  void PointerDown(int p, const engine::Vector3& q);
  void PointerUp(int p, const engine::Vector3& q);
  void PointerDrag(int p, const engine::Vector3& q, const engine::Vector3& d);

  const engine::Vector3& Position() const { return _position; }
  const engine::Vector3& TouchDownPosition() const { return _touchDownPostion; }
  const engine::Vector3& Delta() const { return _delta; }
  /// A touch is tracked and the helper accepts touches.
  bool IsTouch() const { return _isActive && _isTouch; }
  bool IsAcitve() const { return _isActive; }
  void IsAcitve(bool v) { _isActive = v; }
  /// Pointer ids down, in order of touch-down.
  const std::vector<int>& TouchIdList() const { return _TouchIdList; }

  void Fields(engine::Fields& f);

 private:
  engine::Vector3 _position{0.0f};
  engine::Vector3 _delta{0.0f};
  engine::Vector3 _touchDownPostion{0.0f};
  bool _isTouch = false;
  bool _isActive = false;
  std::vector<int> _TouchIdList;
  std::vector<engine::Vector3> _TouchPosList;  // current position of each id in _TouchIdList
};

}  // namespace RaceGame::Moto
