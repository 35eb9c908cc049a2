#pragma once
// SimplePoolContainer: a scene object whose direct children are a small pool (the repair shop's
// upgrade sparkle, for example). At creation every child is queued in child order; Get takes the
// oldest, Recyle deactivates one and queues it again, and GetWithParams shows one at a position
// for a while.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/resources/simple_pool.h"

namespace TarnFramework::Core {

class SimplePoolContainer : public engine::Component {
 public:
  /// The queued children, oldest first.
  SimplePool<engine::Ref<engine::Transform>> pool;

  /// Queues every direct child, in child order.
  void Awake() override;

  /// The oldest queued child, as it is (not activated); null if it was destroyed meanwhile. Throws
  /// std::out_of_range when none is queued (a scene gives the container enough children).
  engine::Transform* Get();
  /// Get, activate, place at `pos` (world), and return it `_delay_to_recyle` seconds of game time
  /// later (whole seconds: the fraction is dropped).
  engine::Transform* GetWithParams(const engine::Vector3& pos, float _delay_to_recyle);
  /// Recyle(`_trans`) after the whole seconds of `_time` of game time (the wait ends with the
  /// container's object).
  void DelayToRecyle(engine::Transform* _trans, float _time);
  /// Deactivates `_trans` and queues it.
  void Recyle(engine::Transform* _trans);

 private:
  engine::Routine RecyleLater(engine::Ref<engine::Transform> trans, double ms);
};

}  // namespace TarnFramework::Core
