#pragma once
// JsonFieldReader: the Fields backend that reads a document record into a component (or a record).
// It tracks which members the visitor named; Finish() refuses any member left over, so a field
// the type does not have is an error, not a silent no-op. Every problem throws DocumentError with
// the caller's context in front: "<file>: object 'Road/Trigger03', component 'T', field 'gravity':
// expected a number".
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/fields.h"
#include "engine/scene/json_values.h"

namespace engine {

class GameObject;
class Component;

/// Looks up the ids of one document while its fields are read.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  /// The object with this "id", or nullptr.
  virtual GameObject* FindObject(std::string_view id) const = 0;
  /// The component with this "id", or nullptr.
  virtual Component* FindComponent(std::string_view id) const = 0;
};

class JsonFieldReader final : public Fields {
 public:
  /// Reads from `record` (a JSON object). `context` starts every message ("<file>: object 'A/B',
  /// component 'T'"); `refs` resolves references (nullptr: references are refused); `reserved`
  /// members belong to the caller and are not fields. `suffix` ends every message (where the
  /// document was instantiated from).
  JsonFieldReader(const Json& record, std::string context, const ReferenceResolver* refs,
                  std::initializer_list<std::string_view> reserved = {}, std::string suffix = "");

  /// Refuses the members no field visit named. Call after the visitor ran.
  void Finish();

  bool IsReading() const override { return true; }
  void Field(std::string_view name, bool& v) override;
  void Field(std::string_view name, int& v) override;
  void Field(std::string_view name, float& v) override;
  void Field(std::string_view name, double& v) override;
  void Field(std::string_view name, std::string& v) override;
  void Field(std::string_view name, Vector2& v) override;
  void Field(std::string_view name, Vector3& v) override;
  void Field(std::string_view name, Vector4& v) override;
  void Field(std::string_view name, Quaternion& v) override;
  void Field(std::string_view name, Color& v) override;
  void Field(std::string_view name, AnimationCurve& v) override;
  void Field(std::string_view name, ResourcePath& v) override;
  void Field(std::string_view name, CallbackList& v) override;
  void Field(std::string_view name, Ref<GameObject>& v) override;
  using Fields::Field;

 protected:
  void EnumField(std::string_view name, int& v, const EnumNames& names) override;
  void ComponentRefField(std::string_view name, ObjectId& id, bool (*accepts)(Component*)) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  bool BeginList(std::string_view name, std::size_t& count) override;
  void EndList() override;
  void BeginElement(std::size_t index) override;
  void EndElement() override {}
  void BeginRecordElement() override;
  void EndRecordElement() override;

 private:
  struct Frame {
    const Json* value = nullptr;  // an object (record) or an array (list)
    std::string name;             // member name this frame was entered by ("" for list elements)
    std::size_t index = 0;        // current element of a list
    std::vector<std::string> visited;
  };

  /// The member (or the current list element when `name` is empty), marked visited; nullptr when
  /// the document does not write it.
  const Json* Lookup(std::string_view name);
  /// The path of a field for messages: "eventArr[2].key".
  std::string FieldPath(std::string_view name) const;
  [[noreturn]] void Fail(std::string_view name, const std::string& problem) const;
  void Check(std::string_view name, const std::string& problem) const {
    if (!problem.empty()) Fail(name, problem);
  }
  void FinishFrame(const Frame& frame) const;
  GameObject* ResolveObject(std::string_view name, const Json& ref);
  Component* ResolveComponent(std::string_view name, const Json& ref, bool (*accepts)(Component*));
  /// The object a {"ref": id, "path": ...} names; `component` receives a component id's target.
  GameObject* ResolveTarget(std::string_view name, const Json& ref, Component** component);
  void CheckRefMembers(std::string_view name, const Json& ref, bool allowComponent) const;

  std::vector<Frame> frames_;
  std::vector<std::string> reserved_;
  std::string context_;
  std::string suffix_;
  const ReferenceResolver* refs_;
};

}  // namespace engine
