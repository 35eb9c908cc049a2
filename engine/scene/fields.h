#pragma once
// Fields: the one visitor through which a component type shows its serialised fields. Loading a
// scene, writing one and inspecting a component all go through the type's Fields function:
//
//   void NotifyMsgSenderAgent::Fields(engine::Fields& f) {
//     f.Enum("type", type);
//     f.Field("msg", msg);
//     f.Field("ParamsObj", ParamsObj);
//   }
//
// Records (plain structs with their own `void Fields(engine::Fields&)`) and lists of values or
// records nest. The visitor's backends (JSON reader, JSON writer, name collector) live apart.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Component;
class Transform;
class CallbackList;

/// A resource path under assets/ ("Level/Moto/Moto01"); the loader refuses paths that leave it.
struct ResourcePath {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const ResourcePath&) const = default;
};

/// Names of an enumeration's values, for writing and reading enums by name or number.
struct EnumNames {
  const char* const* names = nullptr;  ///< names[i] is the name of value values[i]
  const int* values = nullptr;
  int count = 0;
};

/// Specialise to give an enum its names; without it an enum reads and writes as its number.
template <class E>
struct EnumInfo {
  static EnumNames Names() { return {}; }
};

class Fields {
 public:
  virtual ~Fields() = default;

  /// True while reading a document into objects (a reader may refuse a value with an error).
  virtual bool IsReading() const = 0;

  // Values.
  virtual void Field(std::string_view name, bool& v) = 0;
  virtual void Field(std::string_view name, int& v) = 0;
  virtual void Field(std::string_view name, float& v) = 0;
  virtual void Field(std::string_view name, double& v) = 0;
  virtual void Field(std::string_view name, std::string& v) = 0;
  virtual void Field(std::string_view name, Vector2& v) = 0;
  virtual void Field(std::string_view name, Vector3& v) = 0;
  virtual void Field(std::string_view name, Vector4& v) = 0;
  /// Written as Euler angles in degrees [x, y, z] (or a quaternion {"x","y","z","w"}).
  virtual void Field(std::string_view name, Quaternion& v) = 0;
  virtual void Field(std::string_view name, Color& v) = 0;
  virtual void Field(std::string_view name, AnimationCurve& v) = 0;
  virtual void Field(std::string_view name, ResourcePath& v) = 0;
  virtual void Field(std::string_view name, CallbackList& v) = 0;
  /// A reference to an object of the same document (or empty).
  virtual void Field(std::string_view name, Ref<GameObject>& v) = 0;

  /// A reference to a component of the same document, of type T (checked when reading).
  template <class T>
  void Field(std::string_view name, Ref<T>& v) {
    static_assert(std::is_base_of_v<Component, T>, "Ref fields name game objects or components");
    ComponentRefField(name, v.RawId(), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
  }

  template <class E>
  requires std::is_enum_v<E>
  void Enum(std::string_view name, E& v) {
    int i = static_cast<int>(v);
    EnumField(name, i, EnumInfo<E>::Names());
    v = static_cast<E>(i);
  }

  /// A nested record: `r.Fields(f)` visits its members.
  template <class R>
  void Record(std::string_view name, R& r) {
    if (BeginRecord(name)) {
      r.Fields(*this);
      EndRecord();
    }
  }

  /// A list of values, enums or records.
  template <class T>
  void List(std::string_view name, std::vector<T>& v) {
    std::size_t count = v.size();
    if (!BeginList(name, count)) return;
    if (IsReading()) v.resize(count);
    for (std::size_t i = 0; i < count && i < v.size(); ++i) {
      BeginElement(i);
      Element(v[i]);
      EndElement();
    }
    EndList();
  }

 protected:
  // Backends implement these. Inside a list element, values are visited with an empty name.
  virtual void EnumField(std::string_view name, int& v, const EnumNames& names) = 0;
  virtual void ComponentRefField(std::string_view name, ObjectId& id, bool (*accepts)(Component*)) = 0;
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;
  /// Reading: sets count from the document; writing: count is the list's size.
  virtual bool BeginList(std::string_view name, std::size_t& count) = 0;
  virtual void EndList() = 0;
  virtual void BeginElement(std::size_t index) = 0;
  virtual void EndElement() = 0;
  /// A record element: its members are visited by name inside BeginElement/EndElement.
  virtual void BeginRecordElement() {}
  virtual void EndRecordElement() {}

 private:
  template <class T>
  void Element(T& e) {
    if constexpr (std::is_enum_v<T>) {
      Enum("", e);
    } else if constexpr (requires { e.Fields(*this); }) {
      BeginRecordElement();
      e.Fields(*this);
      EndRecordElement();
    } else {
      Field("", e);
    }
  }
};

}  // namespace engine
