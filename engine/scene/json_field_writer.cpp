/*
 * Turns the values a visitor hands over into JSON nodes, using a stack of pointers to mark where
 * the next value goes. The bottom of the stack is the caller's node; opening a record or list puts
 * an empty node into the current container and pushes its address, and closing pops it. Single
 * values are converted, mostly by json_values, and stored through Put. Begin and End calls must
 * pair up, or later values land in the wrong container.
 */
#include "engine/scene/json_field_writer.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/scene/callback_list.h"

namespace engine {

using namespace json_values;

// Members already in `out` stay, and a field of the same name overwrites its member. The writer
// keeps only the address, so `out` must outlive it and must not be moved meanwhile.
JsonFieldWriter::JsonFieldWriter(Json& out, RefNamer namer) : namer_(std::move(namer)) {
  if (!out.is_object()) out = Json::object();
  frames_.push_back(&out);
}

void JsonFieldWriter::Put(std::string_view name, Json value) {
  Json& top = *frames_.back();
  if (top.is_array())
    top.push_back(std::move(value));
  else
    top[std::string(name)] = std::move(value);
}

// Null stands for an unset id, for an id that no longer finds an object, and for a writer without
// a namer. The last test also keeps an empty std::function from being called, which would throw.
Json JsonFieldWriter::RefValue(ObjectId id, bool isComponent) const {
  if (!id || Object::Find(id) == nullptr || !namer_) return nullptr;
  return namer_(id, isComponent);
}

void JsonFieldWriter::Field(std::string_view name, bool& v) {
  Put(name, v);
}
void JsonFieldWriter::Field(std::string_view name, int& v) {
  Put(name, v);
}
void JsonFieldWriter::Field(std::string_view name, float& v) {
  Put(name, WriteFloat(v));
}
void JsonFieldWriter::Field(std::string_view name, double& v) {
  Put(name, WriteDouble(v));
}
void JsonFieldWriter::Field(std::string_view name, std::string& v) {
  Put(name, v);
}
void JsonFieldWriter::Field(std::string_view name, Vector2& v) {
  Put(name, WriteVector(glm::value_ptr(v), 2));
}
void JsonFieldWriter::Field(std::string_view name, Vector3& v) {
  Put(name, WriteVector(glm::value_ptr(v), 3));
}
void JsonFieldWriter::Field(std::string_view name, Vector4& v) {
  Put(name, WriteVector(glm::value_ptr(v), 4));
}
void JsonFieldWriter::Field(std::string_view name, Quaternion& v) {
  Put(name, WriteRotation(v));
}
void JsonFieldWriter::Field(std::string_view name, Color& v) {
  Put(name, WriteColor(v));
}
void JsonFieldWriter::Field(std::string_view name, AnimationCurve& v) {
  Put(name, WriteCurve(v));
}
void JsonFieldWriter::Field(std::string_view name, ResourcePath& v) {
  Put(name, v.path);
}
void JsonFieldWriter::Field(std::string_view name, Ref<GameObject>& v) {
  Put(name, RefValue(v.Id(), false));
}

void JsonFieldWriter::EnumField(std::string_view name, int& v, const EnumNames& names) {
  Put(name, WriteEnum(v, names));
}

void JsonFieldWriter::ComponentRefField(std::string_view name, ObjectId& id, bool (*)(Component*)) {
  Put(name, RefValue(id, true));
}

void JsonFieldWriter::Field(std::string_view name, CallbackList& v) {
  Json list = Json::array();
  for (CallbackEntry& e : v.entries) {
    Json call = Json::object();
    call["target"] = RefValue(e.target.Id(), false);
    call["component"] = e.component;
    call["method"] = e.method;
    const CallArgument& a = e.argument;
    // The member name carries the argument's type: an Int of 3 adds "int": 3, while None adds
    // nothing and the entry ends after "method".
    switch (a.kind) {
      case CallArgument::Kind::None:
        break;
      case CallArgument::Kind::Int:
        call["int"] = a.intValue;
        break;
      case CallArgument::Kind::Float:
        call["float"] = WriteFloat(a.floatValue);
        break;
      case CallArgument::Kind::String:
        call["string"] = a.stringValue;
        break;
      case CallArgument::Kind::Bool:
        call["bool"] = a.boolValue;
        break;
      case CallArgument::Kind::Object:
        call["object"] = RefValue(a.objectValue.Id(), false);
        break;
    }
    list.push_back(std::move(call));
  }
  Put(name, std::move(list));
}

bool JsonFieldWriter::BeginRecord(std::string_view name) {
  Put(name, Json::object());
  // The address is taken only after Put, which moves the value into its container. It stays valid
  // because nothing is added to the parent until this frame is popped; growing the parent could
  // move its children.
  Json& top = *frames_.back();
  frames_.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
  return true;
}

void JsonFieldWriter::EndRecord() {
  frames_.pop_back();
}

bool JsonFieldWriter::BeginList(std::string_view name, std::size_t& /*count*/) {
  Put(name, Json::array());
  Json& top = *frames_.back();
  frames_.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
  return true;
}

void JsonFieldWriter::EndList() {
  frames_.pop_back();
}

// Plain elements need no frame of their own: Put appends them to the list on top of the stack.
void JsonFieldWriter::BeginElement(std::size_t /*index*/) {}

void JsonFieldWriter::BeginRecordElement() {
  Json& list = *frames_.back();
  list.push_back(Json::object());
  frames_.push_back(&list.back());
}

void JsonFieldWriter::EndRecordElement() {
  frames_.pop_back();
}

}  // namespace engine
