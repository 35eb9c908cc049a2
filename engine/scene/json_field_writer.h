#pragma once
// JsonFieldWriter: the Fields backend that writes a component's (or a record's) fields into a JSON
// object in the scene format. References are written by the caller's namer, since only the
// caller knows which ids the document gives to objects.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/scene/fields.h"
#include "engine/scene/json_values.h"

namespace engine {

class JsonFieldWriter final : public Fields {
 public:
  /// Gives the reference value for a live object or component: {"ref": "id"} (or with
  /// "component"), or null when it is not part of the document.
  using RefNamer = std::function<Json(ObjectId id, bool isComponent)>;

  /// Writes into `out`, which becomes an object if it is not one. Without a namer every reference
  /// is written as null.
  explicit JsonFieldWriter(Json& out, RefNamer namer = {});

  bool IsReading() const override { return false; }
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
  /// Puts a value under `name` in the current record, or appends it to the current list.
  void Put(std::string_view name, Json value);
  Json RefValue(ObjectId id, bool isComponent) const;

  std::vector<Json*> frames_;
  RefNamer namer_;
};

}  // namespace engine
