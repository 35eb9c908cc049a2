#pragma once
// PropTrigger: a scene object that scene event lists set off through OnEvent (a road trigger's
// OnTrigger list, an ItemEventTrigger). PropTrigger_RigbodyFree holds the props below it frozen
// until then.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Fields;
class Rigidbody;
}  // namespace engine

namespace RaceGame::Trigger {

class PropTrigger : public engine::Component {
 public:
  /// What the prop does when set off; nothing in the base.
  virtual void OnEvent() {}
};

class PropTrigger_RigbodyFree final : public PropTrigger {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;  ///< gathered at start (self and below)
  bool isChangeParent = false;  ///< on release, leave the parent so the props move freely in the world

  void Start() override;
  /// Every gathered body falls under physics again; then, with isChangeParent, the object leaves
  /// its parent (keeping its world pose).
  void OnEvent() override;

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Trigger
