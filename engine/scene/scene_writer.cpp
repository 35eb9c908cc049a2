/*
 * Turns a tree of live objects into JSON in two passes over the same roots. The first lists the
 * objects in depth-first order and runs their components' fields through a FieldCollector, giving
 * ids just to what is referred to. The second writes objects, components and children recursively
 * and looks those ids up as it goes. All ids must exist before the second pass starts, because an
 * object written early may be the target of a reference found much later.
 */
#include "engine/scene/scene_writer.h"

#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/field_collector.h"
#include "engine/scene/json_field_writer.h"
#include "engine/scene/scene_document.h"

namespace engine {

namespace {

using namespace json_values;

// Packs both parts of the id into one 64-bit value, so an index reused with a new generation is a
// different key: generation 2, index 5 becomes 0x200000005.
struct IdHash {
  std::size_t operator()(const ObjectId& id) const {
    return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(id.generation) << 32) | id.index);
  }
};

// Without a registered type there is no field list to write. Transform is left out because
// WriteObject puts its values on the object itself.
bool Writable(const Component& c) {
  return c.Type() != nullptr && dynamic_cast<const Transform*>(&c) == nullptr;
}

// Decides how a reference can be spelled: the first component of a type is found by owner and type
// name, a second one needs its own id.
bool FirstOfItsType(const Component& c) {
  for (const auto& owned : c.gameObject().components())
    if (owned->TypeName() == c.TypeName()) return owned.get() == &c;
  return false;
}

class DocumentWriter {
 public:
  explicit DocumentWriter(const std::vector<GameObject*>& roots) {
    // The whole tree is indexed before any reference is looked at: NameObject ignores ids missing
    // from index_, and a field may point to an object further down.
    for (GameObject* r : roots) Collect(*r);
    // Ids only where something refers: objects by their place in the tree, components by count.
    for (GameObject* go : order_) {
      for (const auto& c : go->components()) {
        if (!Writable(*c) || !c->Type()->fields) continue;
        FieldCollector refs;
        c->Type()->fields(*c, refs);
        for (ObjectId id : refs.objectRefs()) NameObject(id);
        for (ObjectId id : refs.componentRefs()) NameComponent(id);
      }
    }
  }

  Json Document(const std::vector<GameObject*>& roots) {
    Json doc = Json::object();
    doc["format"] = SceneDocument::kFormat;
    Json objects = Json::array();
    for (GameObject* r : roots) objects.push_back(WriteObject(*r));
    doc["objects"] = std::move(objects);
    return doc;
  }

 private:
  void Collect(GameObject& go) {
    index_.emplace(go.Id(), order_.size());
    order_.push_back(&go);
    for (Transform* child : go.transform().children()) Collect(child->gameObject());
  }

  // The number is the object's place in the walk, so the third object visited is "o3" even if it
  // is the first one referred to.
  void NameObject(ObjectId id) {
    auto it = index_.find(id);
    if (it != index_.end() && objectIds_.count(id) == 0)
      objectIds_.emplace(id, "o" + std::to_string(it->second + 1));
  }

  void NameComponent(ObjectId id) {
    auto* c = dynamic_cast<Component*>(Object::Find(id));
    if (c == nullptr || index_.count(c->gameObject().Id()) == 0) return;
    if (FirstOfItsType(*c)) {
      NameObject(c->gameObject().Id());
    } else if (componentIds_.count(id) == 0) {
      // Numbers follow the order of first reference. The count check above keeps a repeated
      // reference from taking a second number.
      componentIds_.emplace(id, "c" + std::to_string(componentIds_.size() + 1));
    }
  }

  Json Ref(ObjectId id, bool isComponent) const {
    if (!isComponent) {
      auto it = objectIds_.find(id);
      return it == objectIds_.end() ? Json(nullptr) : Json{{"ref", it->second}};
    }
    // Tried first: an entry here means that owner and type name would pick an earlier component of
    // the same type.
    if (auto it = componentIds_.find(id); it != componentIds_.end()) return Json{{"ref", it->second}};
    auto* c = dynamic_cast<Component*>(Object::Find(id));
    if (c == nullptr) return nullptr;
    auto owner = objectIds_.find(c->gameObject().Id());
    if (owner == objectIds_.end()) return nullptr;
    return Json{{"ref", owner->second}, {"component", c->TypeName()}};
  }

  Json WriteObject(GameObject& go) {
    Json o = Json::object();
    if (auto it = objectIds_.find(go.Id()); it != objectIds_.end()) o["id"] = it->second;
    o["name"] = go.name();
    // From here on a key is written only when its value differs from the default tested, so a
    // missing "layer" stands for 0.
    if (go.tag() != "Untagged") o["tag"] = go.tag();
    if (go.layer() != 0) o["layer"] = go.layer();
    if (!go.activeSelf()) o["active"] = false;
    const Transform& t = go.transform();
    if (t.localPosition() != Vector3(0.0f)) o["position"] = WriteVector(glm::value_ptr(t.localPosition()), 3);
    if (t.localRotation() != Quaternion(1.0f, 0.0f, 0.0f, 0.0f))
      o["rotation"] = WriteRotation(t.localRotation());
    if (t.localScale() != Vector3(1.0f)) o["scale"] = WriteVector(glm::value_ptr(t.localScale()), 3);
    Json comps = Json::array();
    for (const auto& owned : go.components()) {
      Component& c = *owned;
      if (!Writable(c)) {
        // Transform is skipped silently, its values being on the object already; anything else
        // skipped is reported, since its data is lost from the document.
        if (dynamic_cast<const Transform*>(&c) == nullptr)
          Log::Warning("SceneWriter: " + go.name() + " has an unregistered component " + c.TypeName() +
                       "; not written");
        continue;
      }
      Json record = Json::object();
      record["type"] = c.TypeName();
      if (auto it = componentIds_.find(c.Id()); it != componentIds_.end()) record["id"] = it->second;
      if (!c.enabled()) record["enabled"] = false;
      if (c.Type()->fields) {
        JsonFieldWriter w(record, [this](ObjectId id, bool isComponent) { return Ref(id, isComponent); });
        c.Type()->fields(c, w);
      }
      comps.push_back(std::move(record));
    }
    if (!comps.empty()) o["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* child : t.children()) children.push_back(WriteObject(child->gameObject()));
    if (!children.empty()) o["children"] = std::move(children);
    return o;
  }

  std::vector<GameObject*> order_;
  std::unordered_map<ObjectId, std::size_t, IdHash> index_;
  std::unordered_map<ObjectId, std::string, IdHash> objectIds_;
  std::unordered_map<ObjectId, std::string, IdHash> componentIds_;
};

}  // namespace

Json SceneWriter::Write(const std::vector<GameObject*>& roots) {
  // Both calls must get the same roots, as the ids come from the first and are looked up in the
  // second.
  DocumentWriter w(roots);
  return w.Document(roots);
}

Json SceneWriter::WriteScene(const Scene& scene) {
  return Write(scene.rootObjects());
}

// No resolver is passed, as there is no written set to name targets in. An unregistered component
// gives an empty object.
Json SceneWriter::WriteFields(Component& component) {
  Json record = Json::object();
  if (component.Type() != nullptr && component.Type()->fields) {
    JsonFieldWriter w(record);
    component.Type()->fields(component, w);
  }
  return record;
}

// Invalid UTF-8 is replaced instead of making dump throw; valid non-ASCII text stays unescaped.
std::string SceneWriter::ToText(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace engine
