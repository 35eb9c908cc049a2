#pragma once
// FieldCollector: the Fields backend that only looks. It lists a component's fields (name and
// value kind, for tools and inspection) and the objects and components its references point at
// (the scene writer gives those ids).
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/fields.h"

namespace engine {

class FieldCollector final : public Fields {
 public:
  /// One visited field: "range.left" for a record member, "entries[].key" for a list element's.
  struct Info {
    std::string name;
    std::string kind;  ///< "bool", "int", "float", "double", "string", "vector2", "vector3", "vector4",
                       ///< "rotation", "colour", "curve", "resource", "callbacks", "object", "component",
                       ///< "enum", "record", "list"
  };

  const std::vector<Info>& fields() const { return fields_; }
  /// Objects named by object references, callback targets and object arguments, in visit order.
  const std::vector<ObjectId>& objectRefs() const { return objectRefs_; }
  /// Components named by component references.
  const std::vector<ObjectId>& componentRefs() const { return componentRefs_; }

  bool IsReading() const override { return false; }
  void Field(std::string_view name, bool&) override { Add(name, "bool"); }
  void Field(std::string_view name, int&) override { Add(name, "int"); }
  void Field(std::string_view name, float&) override { Add(name, "float"); }
  void Field(std::string_view name, double&) override { Add(name, "double"); }
  void Field(std::string_view name, std::string&) override { Add(name, "string"); }
  void Field(std::string_view name, Vector2&) override { Add(name, "vector2"); }
  void Field(std::string_view name, Vector3&) override { Add(name, "vector3"); }
  void Field(std::string_view name, Vector4&) override { Add(name, "vector4"); }
  void Field(std::string_view name, Quaternion&) override { Add(name, "rotation"); }
  void Field(std::string_view name, Color&) override { Add(name, "colour"); }
  void Field(std::string_view name, AnimationCurve&) override { Add(name, "curve"); }
  void Field(std::string_view name, ResourcePath&) override { Add(name, "resource"); }
  void Field(std::string_view name, CallbackList& v) override;
  void Field(std::string_view name, Ref<GameObject>& v) override;
  using Fields::Field;

 protected:
  void EnumField(std::string_view name, int&, const EnumNames&) override { Add(name, "enum"); }
  void ComponentRefField(std::string_view name, ObjectId& id, bool (*)(Component*)) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override { prefix_.pop_back(); }
  bool BeginList(std::string_view name, std::size_t& count) override;
  void EndList() override { prefix_.pop_back(); }
  void BeginElement(std::size_t) override {}
  void EndElement() override {}

 private:
  void Add(std::string_view name, const char* kind);
  std::string Full(std::string_view name) const;

  std::vector<Info> fields_;
  std::vector<ObjectId> objectRefs_;
  std::vector<ObjectId> componentRefs_;
  std::vector<std::string> prefix_;
};

}  // namespace engine
