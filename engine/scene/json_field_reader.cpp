/*
 * Fills a component's fields from its JSON record and throws DocumentError at the first thing that
 * does not fit. A stack of frames follows the visitor into records and lists: Lookup finds each
 * value in the innermost frame and marks its key as visited, and FieldPath turns the same stack
 * into the path shown in errors. When a record closes, a key nobody asked for is an error; for the
 * outermost record that check is Finish, to be called after the fields have been visited.
 * References are resolved to live objects through the resolver, so those objects must exist before
 * the fields are read.
 */
#include "engine/scene/json_field_reader.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/scene/callback_list.h"
#include "engine/scene/document_error.h"

namespace engine {

using namespace json_values;

namespace {

const char* ArgumentPhrase(CallArgument::Kind kind) {
  switch (kind) {
    case CallArgument::Kind::None:
      return "no argument";
    case CallArgument::Kind::Int:
      return "an int argument";
    case CallArgument::Kind::Float:
      return "a float argument";
    case CallArgument::Kind::String:
      return "a string argument";
    case CallArgument::Kind::Bool:
      return "a bool argument";
    case CallArgument::Kind::Object:
      return "an object argument";
  }
  return "no argument";
}

constexpr const char* kRefForm = "expected a reference {\"ref\": \"id\"} or null";

}  // namespace

// Reserved names go to two places: into the visited list, so that Finish accepts them as known
// keys, and into reserved_, so that Lookup refuses a field that asks for one. The frames keep
// pointers into the record, which must outlive the reader.
JsonFieldReader::JsonFieldReader(const Json& record, std::string context, const ReferenceResolver* refs,
                                 std::initializer_list<std::string_view> reserved, std::string suffix)
    : context_(std::move(context)), suffix_(std::move(suffix)), refs_(refs) {
  if (!record.is_object()) throw DocumentError(context_ + ": expected an object" + suffix_);
  Frame top;
  top.value = &record;
  for (std::string_view r : reserved) {
    top.visited.emplace_back(r);
    reserved_.emplace_back(r);
  }
  frames_.push_back(std::move(top));
}

// Checks the outermost record only; nested records were checked when they ended.
void JsonFieldReader::Finish() {
  FinishFrame(frames_.front());
}

// Expects the frame to be still on the stack, since both the error path and the choice of wording
// depend on frames_.
void JsonFieldReader::FinishFrame(const Frame& frame) const {
  for (const auto& [key, value] : frame.value->items()) {
    bool seen = false;
    for (const std::string& v : frame.visited) seen = seen || v == key;
    if (!seen) Fail(key, frames_.size() == 1 ? "unknown field" : "unknown member of this record");
  }
}

// Returns the value for a name in the innermost frame, or nullptr when the document leaves it out;
// the Field methods then write nothing, so the field keeps the value it had before loading.
const Json* JsonFieldReader::Lookup(std::string_view name) {
  Frame& f = frames_.back();
  // In a list the current element is reached with an empty name, at the index set by BeginElement.
  if (f.value->is_array()) {
    if (!name.empty() || f.index >= f.value->size()) return nullptr;
    return &(*f.value)[f.index];
  }
  if (name.empty()) return nullptr;
  // Applies to the outermost record only, so a nested record may well have a member called "type".
  // The test comes before the search, so such a field fails whether or not the document has the
  // key.
  if (frames_.size() == 1) {
    // The record's own members ("type", "id", "enabled") are not fields: a field of that name is
    // stored under another one, with the mapping in the type's Fields function.
    for (const std::string& r : reserved_)
      if (r == name)
        Fail(name, "a field may not be named '" + r + "' (the component record's own member); store it as '" +
                       r + "_'");
  }
  auto it = f.value->find(name);
  if (it == f.value->end()) return nullptr;
  f.visited.emplace_back(name);
  return &*it;
}

// Builds the path from the outside in, skipping the nameless outermost frame. For member "key" in
// the third element of "entries", the list frame gives "entries[2]", the element's own frame has
// no name and adds nothing, and the result is "entries[2].key".
std::string JsonFieldReader::FieldPath(std::string_view name) const {
  std::string s;
  for (std::size_t i = 1; i < frames_.size(); ++i) {
    const Frame& f = frames_[i];
    if (!f.name.empty()) {
      if (!s.empty()) s += '.';
      s += f.name;
    }
    if (f.value->is_array()) s += "[" + std::to_string(f.index) + "]";
  }
  if (!name.empty()) {
    // A name that starts with '[' is an index, as for a callback list that is itself a list
    // element, and follows without a dot.
    if (!s.empty() && name.front() != '[') s += '.';
    s += name;
  }
  return s;
}

// Throws on every call, so the code after a failed check can rely on the condition it tested.
void JsonFieldReader::Fail(std::string_view name, const std::string& problem) const {
  throw DocumentError(context_ + ", field '" + FieldPath(name) + "': " + problem + suffix_);
}

// ---- values ----------------------------------------------------------------------------------

void JsonFieldReader::Field(std::string_view name, bool& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadBool(*j, v));
}
void JsonFieldReader::Field(std::string_view name, int& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadInt(*j, v));
}
void JsonFieldReader::Field(std::string_view name, float& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadFloat(*j, v));
}
void JsonFieldReader::Field(std::string_view name, double& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadDouble(*j, v));
}
void JsonFieldReader::Field(std::string_view name, std::string& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadString(*j, v));
}
void JsonFieldReader::Field(std::string_view name, Vector2& v) {
  // The count must match the vector's size, because the values are written through a bare float
  // pointer.
  if (const Json* j = Lookup(name)) Check(name, ReadVector(*j, glm::value_ptr(v), 2));
}
void JsonFieldReader::Field(std::string_view name, Vector3& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadVector(*j, glm::value_ptr(v), 3));
}
void JsonFieldReader::Field(std::string_view name, Vector4& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadVector(*j, glm::value_ptr(v), 4));
}
void JsonFieldReader::Field(std::string_view name, Quaternion& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadRotation(*j, v));
}
void JsonFieldReader::Field(std::string_view name, Color& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadColor(*j, v));
}
void JsonFieldReader::Field(std::string_view name, AnimationCurve& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadCurve(*j, v));
}
void JsonFieldReader::Field(std::string_view name, ResourcePath& v) {
  if (const Json* j = Lookup(name)) Check(name, ReadResourcePath(*j, v));
}
void JsonFieldReader::EnumField(std::string_view name, int& v, const EnumNames& names) {
  // An enum without an EnumInfo specialisation arrives here with an empty name table.
  if (const Json* j = Lookup(name)) Check(name, ReadEnum(*j, v, names));
}

// ---- references ------------------------------------------------------------------------------

void JsonFieldReader::CheckRefMembers(std::string_view name, const Json& ref, bool allowComponent) const {
  if (!ref.is_object()) Fail(name, kRefForm);
  // Refusing unknown keys turns a misspelt "path" into an error; otherwise the reference would
  // quietly mean the parent object.
  for (const auto& [key, value] : ref.items()) {
    if (key == "ref" || key == "path") continue;
    if (key == "component" && allowComponent) continue;
    if (key == "component") Fail(name, "this field takes an object, not a component (drop 'component')");
    Fail(name, "unknown member '" + key + "' of a reference (a reference has 'ref', 'path', 'component')");
  }
  // ResolveTarget and ResolveComponent take these members as strings without testing them again,
  // so this check has to run first.
  auto id = ref.find("ref");
  if (id == ref.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) Fail(name, kRefForm);
  auto path = ref.find("path");
  if (path != ref.end() && !path->is_string()) Fail(name, "a reference's 'path' is a string (\"Child/Sub\")");
  auto comp = ref.find("component");
  if (comp != ref.end() && !comp->is_string()) Fail(name, "a reference's 'component' is a type name");
}

// Finds what a reference points at. An id is tried as an object first and as a component second.
// *component is written only when the id names a component, so callers set it to nullptr
// beforehand and test it afterwards; the return value is then the component's owner.
GameObject* JsonFieldReader::ResolveTarget(std::string_view name, const Json& ref, Component** component) {
  if (refs_ == nullptr) Fail(name, "references need a document to point into");
  const std::string& id = ref["ref"].get_ref<const std::string&>();
  GameObject* go = refs_->FindObject(id);
  if (go == nullptr) {
    if (Component* c = refs_->FindComponent(id)) {
      // 'path' and 'component' narrow down an object, so next to a component id they are refused
      // instead of ignored.
      if (ref.contains("path"))
        Fail(name, "'" + id + "' names a component; a component reference takes no 'path'");
      if (ref.contains("component")) Fail(name, "'" + id + "' names a component already (drop 'component')");
      *component = c;
      return &c->gameObject();
    }
    Fail(name, "no object or component with id '" + id + "' in this document");
  }
  // A missing or empty path means the object itself.
  if (auto path = ref.find("path"); path != ref.end() && !path->get_ref<const std::string&>().empty()) {
    Transform* t = go->transform().Find(path->get_ref<const std::string&>());
    if (t == nullptr) Fail(name, "object '" + id + "' has no child '" + path->get<std::string>() + "'");
    go = &t->gameObject();
  }
  return go;
}

GameObject* JsonFieldReader::ResolveObject(std::string_view name, const Json& ref) {
  // An explicit null is a valid, empty reference, unlike an absent field, which never gets this
  // far.
  if (ref.is_null()) return nullptr;
  CheckRefMembers(name, ref, false);
  Component* c = nullptr;
  GameObject* go = ResolveTarget(name, ref, &c);
  if (c != nullptr)
    Fail(name, "'" + ref["ref"].get<std::string>() + "' names a component; this field takes an object");
  return go;
}

// Picks the component in one of three ways: the id names it directly, 'component' names a type on
// the object, or the first component of a fitting type is taken. accepts is the field's own type
// test and applies to all three.
Component* JsonFieldReader::ResolveComponent(std::string_view name, const Json& ref,
                                             bool (*accepts)(Component*)) {
  if (ref.is_null()) return nullptr;
  CheckRefMembers(name, ref, true);
  Component* c = nullptr;
  GameObject* go = ResolveTarget(name, ref, &c);
  if (c != nullptr) {
    if (!accepts(c))
      Fail(name, "component '" + ref["ref"].get<std::string>() + "' (" + c->TypeName() +
                     ") is not of this field's type");
    return c;
  }
  if (auto type = ref.find("component"); type != ref.end()) {
    const std::string& typeName = type->get_ref<const std::string&>();
    c = go->GetComponent(typeName);
    if (c == nullptr) Fail(name, "object '" + go->name() + "' has no component '" + typeName + "'");
    if (!accepts(c)) Fail(name, "component '" + typeName + "' is not of this field's type");
    return c;
  }
  // With several fitting components the order of components() decides; a document that means
  // another one has to name its type or its id.
  for (const auto& owned : go->components())
    if (accepts(owned.get())) return owned.get();
  Fail(name, "object '" + go->name() + "' has no component of this field's type");
}

void JsonFieldReader::Field(std::string_view name, Ref<GameObject>& v) {
  if (const Json* j = Lookup(name)) v = ResolveObject(name, *j);
}

void JsonFieldReader::ComponentRefField(std::string_view name, ObjectId& id, bool (*accepts)(Component*)) {
  if (const Json* j = Lookup(name)) {
    Component* c = ResolveComponent(name, *j, accepts);
    // Null in the document clears the reference, while an absent field leaves id as it was.
    id = c != nullptr ? c->Id() : ObjectId{};
  }
}

// ---- callback lists --------------------------------------------------------------------------

void JsonFieldReader::Field(std::string_view name, CallbackList& v) {
  const Json* j = Lookup(name);
  if (j == nullptr) return;
  if (!j->is_array()) Fail(name, "expected a callback list (an array of calls)");
  // Collected apart and moved into v at the end, so an error in a later call leaves the old
  // entries in place.
  std::vector<CallbackEntry> entries;
  entries.reserve(j->size());
  const std::string base(name);
  for (std::size_t k = 0; k < j->size(); ++k) {
    const Json& e = (*j)[k];
    const std::string at = base + "[" + std::to_string(k) + "]";
    if (!e.is_object()) Fail(at, "expected a call {\"target\", \"component\", \"method\"}");
    CallbackEntry entry;
    // Key of the one argument found, or nullptr for a call without one. It points at a string
    // literal and not into key, so it stays valid after the loop.
    const char* argument = nullptr;
    for (const auto& [key, value] : e.items()) {
      if (key == "target" || key == "component" || key == "method") continue;
      if (key == "int" || key == "float" || key == "string" || key == "bool" || key == "object") {
        if (argument != nullptr)
          Fail(at, std::string("a call takes one argument, found '") + argument + "' and '" + key + "'");
        argument = key == "int"      ? "int"
                   : key == "float"  ? "float"
                   : key == "string" ? "string"
                   : key == "bool"   ? "bool"
                                     : "object";
        continue;
      }
      Fail(at + "." + key, "unknown member of a call");
    }
    auto target = e.find("target");
    // Null is refused here because ResolveObject would accept it, and the component check below
    // uses the target without testing it.
    if (target == e.end() || target->is_null())
      Fail(at + ".target", "a call needs a target {\"ref\": \"id\"}");
    entry.target = ResolveObject(at + ".target", *target);
    auto comp = e.find("component");
    auto method = e.find("method");
    if (comp == e.end() || !comp->is_string()) Fail(at + ".component", "expected a component type name");
    if (method == e.end() || !method->is_string()) Fail(at + ".method", "expected a method name");
    entry.component = comp->get<std::string>();
    entry.method = method->get<std::string>();
    CallArgument& arg = entry.argument;
    if (argument != nullptr) {
      const std::string argPath = at + "." + argument;
      // e is const, so operator[] needs a key that exists; the loop above has seen this one.
      const Json& a = e[argument];
      const std::string_view kind(argument);
      if (kind == "int") {
        arg.kind = CallArgument::Kind::Int;
        Check(argPath, ReadInt(a, arg.intValue));
      } else if (kind == "float") {
        arg.kind = CallArgument::Kind::Float;
        Check(argPath, ReadFloat(a, arg.floatValue));
      } else if (kind == "string") {
        arg.kind = CallArgument::Kind::String;
        Check(argPath, ReadString(a, arg.stringValue));
      } else if (kind == "bool") {
        arg.kind = CallArgument::Kind::Bool;
        Check(argPath, ReadBool(a, arg.boolValue));
      } else {
        arg.kind = CallArgument::Kind::Object;
        // Null is allowed here, unlike for the target: the method then gets an empty object
        // argument.
        arg.objectValue = ResolveObject(argPath, a);
      }
    }
    // The call is checked now, against the registered methods, so a misspelt method is a load
    // error and not a silent miss in the middle of a race.
    CallArgument::Kind wants = CallArgument::Kind::None;
    if (entry.component == "GameObject") {
      if (entry.method != "SetActive")
        Fail(at + ".method", "GameObject has no method '" + entry.method + "' (only SetActive)");
      // Matches CallbackList::Invoke, which handles only SetActive with a bool on the object
      // itself.
      wants = CallArgument::Kind::Bool;
    } else {
      const ComponentType* type = ComponentRegistry::Instance().Find(entry.component);
      if (type == nullptr) Fail(at + ".component", "unknown component type '" + entry.component + "'");
      const ComponentMethod* m = type->FindMethod(entry.method);
      if (m == nullptr)
        Fail(at + ".method", "'" + entry.component + "' has no method '" + entry.method + "'");
      wants = static_cast<CallArgument::Kind>(m->argumentKind);
      // The type may be registered and still be absent from this object, which Invoke would only
      // log when the call is made.
      if (entry.target.Get()->GetComponent(entry.component) == nullptr)
        Fail(at + ".target",
             "object '" + entry.target.Get()->name() + "' has no component '" + entry.component + "'");
    }
    // Kinds must be equal, with no conversion: SetActive given "int": 1 fails with "takes a bool
    // argument, the call gives an int argument".
    if (wants != arg.kind)
      Fail(at, "'" + entry.component + "." + entry.method + "' takes " + ArgumentPhrase(wants) +
                   ", the call gives " + ArgumentPhrase(arg.kind));
    entries.push_back(std::move(entry));
  }
  // Replaces the stored entries only; listeners added in code stay.
  v.entries = std::move(entries);
}

// ---- records and lists -----------------------------------------------------------------------

bool JsonFieldReader::BeginRecord(std::string_view name) {
  const Json* j = Lookup(name);
  // False makes Record skip both the members and EndRecord, so no frame may be pushed before this
  // point.
  if (j == nullptr) return false;
  if (!j->is_object()) Fail(name, "expected a record (an object)");
  Frame f;
  f.value = j;
  f.name = std::string(name);
  frames_.push_back(std::move(f));
  return true;
}

void JsonFieldReader::EndRecord() {
  // Checked before the pop, so that an unknown member is reported with the record's name in its
  // path.
  FinishFrame(frames_.back());
  frames_.pop_back();
}

bool JsonFieldReader::BeginList(std::string_view name, std::size_t& count) {
  const Json* j = Lookup(name);
  if (j == nullptr) return false;
  if (!j->is_array()) Fail(name, "expected a list (an array)");
  // List resizes its vector to this count, so the document's length replaces the old one, and an
  // empty array empties the vector.
  count = j->size();
  Frame f;
  f.value = j;
  f.name = std::string(name);
  frames_.push_back(std::move(f));
  return true;
}

void JsonFieldReader::EndList() {
  // No check for unvisited keys here: elements are reached by index and never enter visited, so
  // each would be reported as unknown.
  frames_.pop_back();
}

void JsonFieldReader::BeginElement(std::size_t index) {
  // Lookup and FieldPath both read this index, so it must be set before the element is visited.
  frames_.back().index = index;
}

void JsonFieldReader::BeginRecordElement() {
  // The list's frame is on top here because the previous element's frame was popped in
  // EndRecordElement.
  const Frame& list = frames_.back();
  const Json& e = (*list.value)[list.index];
  if (!e.is_object()) Fail("", "expected a record (an object)");
  Frame f;
  f.value = &e;
  // The frame stays nameless, since the list's frame already supplies name and index. The push may
  // reallocate frames_, so list must not be used after it; e refers to the document and stays
  // valid.
  frames_.push_back(std::move(f));
}

void JsonFieldReader::EndRecordElement() {
  // Each element is checked by itself, so an unknown member is reported with the index of the
  // element that holds it.
  FinishFrame(frames_.back());
  frames_.pop_back();
}

}  // namespace engine
