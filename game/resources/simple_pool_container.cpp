/*
 * Hands out a scene object's children from a queue and takes them back: Get and Recyle move them
 * out and in, and GetWithParams starts a routine that calls Recyle once its wait is over.
 */
#include "game/resources/simple_pool_container.h"

#include <vector>

#include "engine/core/game_object.h"

namespace TarnFramework::Core {

void SimplePoolContainer::Awake() {
  std::vector<engine::Ref<engine::Transform>> children;
  children.reserve(transform().children().size());
  for (engine::Transform* child : transform().children()) children.emplace_back(child);
  pool.Init(children);
}

engine::Transform* SimplePoolContainer::Get() {
  // The first Get takes the oldest Ref off the queue, the second unwraps it, so a destroyed child
  // leaves the queue here.
  return pool.Get().Get();
}

engine::Transform* SimplePoolContainer::GetWithParams(const engine::Vector3& pos, float _delay_to_recyle) {
  engine::Transform* t = Get();
  if (t == nullptr) return nullptr;
  t->gameObject().SetActive(true);
  t->SetPosition(pos);
  DelayToRecyle(t, _delay_to_recyle);
  return t;
}

void SimplePoolContainer::DelayToRecyle(engine::Transform* _trans, float _time) {
  // 2.9 becomes 2 and waits 2000 ms; 0.5 becomes 0.
  const int wholeSeconds = static_cast<int>(_time);
  StartRoutine(RecyleLater(_trans, wholeSeconds * 1000.0));
}

void SimplePoolContainer::Recyle(engine::Transform* _trans) {
  if (_trans == nullptr) return;
  _trans->gameObject().SetActive(false);
  pool.Recycle(_trans);
}

engine::Routine SimplePoolContainer::RecyleLater(engine::Ref<engine::Transform> trans, double ms) {
  co_await engine::WaitMs(ms);
  // The Ref, unlike a plain pointer, shows whether the object was destroyed during the wait.
  if (engine::Transform* t = trans.Get()) Recyle(t);
}

}  // namespace TarnFramework::Core
