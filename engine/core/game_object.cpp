/*
 * Builds game objects, stamps components with their owner and run order, and keeps a hierarchy's
 * active state in step with the runtime. Adding a component ends in Attach, which fills it in
 * before the runtime hears of it. Activity changes start in SetActive and spread down the
 * Transform tree, parent before children.
 */
#include "engine/core/game_object.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component_registry.h"
#include "engine/core/runtime.h"

namespace engine {

GameObject::GameObject(Runtime& runtime, std::string name, Scene* scene)
    : runtime_(&runtime), name_(std::move(name)), scene_(scene) {
  auto t = std::make_unique<Transform>();
  // Set before Attach, which compares against it so that the Transform is not handed to the
  // runtime.
  transform_ = t.get();
  Attach(std::move(t), 0, nullptr);
}

GameObject::~GameObject() {
  // Components go in reverse order, the Transform (first) last.
  while (!components_.empty()) components_.pop_back();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c, std::uint32_t steps,
                                    const ComponentType* type) {
  Component* raw = c.get();
  Attach(std::move(c), steps, type);
  return raw;
}

void GameObject::Attach(std::unique_ptr<Component> c, std::uint32_t steps, const ComponentType* type) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->transform_ = transform_;
  raw->type_ = type;
  // Dereferencing yields the dynamic type, so a factory-built component still gets the exact type
  // that look-ups compare.
  raw->kind_ = Kind(typeid(*raw));
  raw->steps_ = steps;
  // Object number above, component number in the low 20 bits: creationOrder_ 3 with component 1
  // gives 3145729, which orders by object, then by attachment.
  raw->order_ = (creationOrder_ << 20) | nextComponentOrder_++;
  components_.push_back(std::move(c));
  if (raw != transform_) runtime_->AttachComponent(raw);
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_)
    if (c->TypeName() == typeName) return c.get();
  return nullptr;
}

const std::type_info* GameObject::Kind(const std::type_info& type) {
  // Keyed by type_index, whose equality is type_info's: the first copy seen stands for its type.
  static std::mutex mutex;
  static std::unordered_map<std::type_index, const std::type_info*> kinds;
  const std::lock_guard<std::mutex> lock(mutex);
  return kinds.try_emplace(std::type_index(type), &type).first->second;
}

const ComponentType* GameObject::RegisteredType(const std::type_info& type) {
  return ComponentRegistry::Instance().Find(std::type_index(type));
}

void GameObject::set_layer(int l) {
  l = l < 0 ? 0 : (l > 31 ? 31 : l);
  if (l == layer_) return;
  layer_ = l;
  transform_->NoteWatchers();  // physics filters pairs by layer
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent.
  const Transform* p = transform_->parent();
  const bool parentActive = p == nullptr || p->gameObject().activeInHierarchy();
  UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // An unchanged state ends the walk, since the children's states depend on this one.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now)
    runtime_->Activate(*this);
  else
    runtime_->Deactivate(*this);
  for (Transform* child : transform_->children()) child->gameObject().UpdateActiveInHierarchy(now);
}

}  // namespace engine
