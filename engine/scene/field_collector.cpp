/*
 * Visits a component's fields without changing them, noting each distinct field path with its
 * kind, and the ids its references hold. prefix_ is the stack of open records and lists; each
 * entry is already a full path, so Full needs only the last one. Empty references add no id, and
 * an id met twice is listed twice.
 */
#include "engine/scene/field_collector.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/scene/callback_list.h"

namespace engine {

std::string FieldCollector::Full(std::string_view name) const {
  std::string s = prefix_.empty() ? std::string() : prefix_.back();
  if (!name.empty()) {
    if (!s.empty()) s += '.';
    s += name;
  }
  return s;
}

void FieldCollector::Add(std::string_view name, const char* kind) {
  // A list's elements all have the same shape: the first one is listed, the rest only looked at.
  const std::string full = Full(name);
  for (const Info& i : fields_)
    if (i.name == full) return;
  fields_.push_back({full, kind});
}

void FieldCollector::Field(std::string_view name, CallbackList& v) {
  Add(name, "callbacks");
  for (const CallbackEntry& e : v.entries) {
    if (e.target.Id()) objectRefs_.push_back(e.target.Id());
    if (e.argument.kind == CallArgument::Kind::Object && e.argument.objectValue.Id())
      objectRefs_.push_back(e.argument.objectValue.Id());
  }
}

void FieldCollector::Field(std::string_view name, Ref<GameObject>& v) {
  Add(name, "object");
  if (v.Id()) objectRefs_.push_back(v.Id());
}

void FieldCollector::ComponentRefField(std::string_view name, ObjectId& id, bool (*)(Component*)) {
  Add(name, "component");
  if (id) componentRefs_.push_back(id);
}

bool FieldCollector::BeginRecord(std::string_view name) {
  Add(name, "record");
  // Pushed after Add, which must still see the parent's prefix.
  prefix_.push_back(Full(name));
  return true;
}

bool FieldCollector::BeginList(std::string_view name, std::size_t& /*count*/) {
  Add(name, "list");
  // Plain values in a list "keys" are visited with an empty name, so they all become "keys[]".
  prefix_.push_back(Full(name) + "[]");
  return true;
}

}  // namespace engine
