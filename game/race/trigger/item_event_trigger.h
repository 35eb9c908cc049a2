#pragma once
// Scene trigger components that run scene event lists, wired by level designers: on entry
// (ItemEventTrigger), after staying a while (ItemStayEventTrigger), or when another list calls
// Do (ItemEventCall).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/callback_list.h"

namespace engine {
class Collider;
class Fields;
}  // namespace engine

namespace RaceGame::Trigger {

class ItemEventTrigger : public engine::Component {
 public:
  std::string tagFilter;                       ///< only colliders of this tag ("" for any)
  std::vector<engine::CallbackList> eventArr;  ///< invoked in order
  bool isOnce = false;                         ///< switch the volume off after the first run
  bool isHideAfterTrigger = false;             ///< deactivate the object after a run
  engine::Ref<engine::Collider> collider;      ///< its own volume, taken at creation

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void Fields(engine::Fields& f);

 protected:
  /// Whether `other` passes the tag filter (and there is something to run).
  bool Accepts(const engine::Collider& other) const;
  /// Runs every list, then the isOnce and isHideAfterTrigger follow-ups.
  void Fire();
};

class ItemStayEventTrigger final : public ItemEventTrigger {
 public:
  float stayTime = 1.0f;   ///< seconds of real time after a matching entry
  float timestamp = 0.0f;  ///< real time of the last matching entry, seconds since start-up

  void OnTriggerEnter(engine::Collider& other) override;
  /// Any collider's stay runs the lists once stayTime has passed since `timestamp`, and again on
  /// later stays while the volume and object stay on.
  void OnTriggerStay(engine::Collider& other) override;

  void Fields(engine::Fields& f);
};

class ItemEventCall final : public engine::Component {
 public:
  engine::CallbackList call;

  /// Invokes `call`, if set.
  void Do();

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Trigger
