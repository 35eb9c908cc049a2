/*
 * Routes every typed field callback to one of two helpers. Take records the name and copies a
 * matching table value into the field; Note only records the name, for types the table cannot
 * hold. Record callbacks keep a dotted prefix, so nested fields are looked up and recorded by full
 * path.
 */
#pragma once
// A Fields reader for tests: hands a component the values of a name -> value table, the way a
// scene document would, and records every field name the component visits.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/scene/fields.h"

namespace engine::testing {

class FieldValues final : public Fields {
 public:
  using Value = std::variant<bool, int, float, std::string, Color, Vector3, ResourcePath>;
  std::map<std::string, Value> values;
  std::vector<std::string> visited;

  bool IsReading() const override { return true; }
  void Field(std::string_view name, bool& v) override { Take(name, v); }
  void Field(std::string_view name, int& v) override { Take(name, v); }
  void Field(std::string_view name, float& v) override { Take(name, v); }
  void Field(std::string_view name, double&) override { Note(name); }
  void Field(std::string_view name, std::string& v) override { Take(name, v); }
  void Field(std::string_view name, Vector2&) override { Note(name); }
  void Field(std::string_view name, Vector3& v) override { Take(name, v); }
  void Field(std::string_view name, Vector4&) override { Note(name); }
  void Field(std::string_view name, Quaternion&) override { Note(name); }
  void Field(std::string_view name, Color& v) override { Take(name, v); }
  void Field(std::string_view name, AnimationCurve&) override { Note(name); }
  void Field(std::string_view name, ResourcePath& v) override { Take(name, v); }
  void Field(std::string_view name, CallbackList&) override { Note(name); }
  void Field(std::string_view name, Ref<GameObject>&) override { Note(name); }
  using Fields::Field;

 protected:
  // Enums are taken as plain ints; the table cannot give them by name.
  void EnumField(std::string_view name, int& v, const EnumNames&) override { Take(name, v); }
  void ComponentRefField(std::string_view name, ObjectId&, bool (*)(Component*)) override { Note(name); }
  // Returning true lets the component go on to the record's fields.
  bool BeginRecord(std::string_view name) override {
    prefix_ += std::string(name) + ".";
    return true;
  }
  // Drops the last part of the prefix: "a.b." becomes "a.", and "a." becomes empty. Needs a
  // matching BeginRecord, since pop_back must not run on an empty string.
  void EndRecord() override {
    prefix_.pop_back();
    prefix_.erase(prefix_.find_last_of('.') == std::string::npos ? 0 : prefix_.find_last_of('.') + 1);
  }
  // Records the list's name but declines to read it, leaving the count as it was.
  bool BeginList(std::string_view name, std::size_t&) override {
    Note(name);
    return false;
  }
  void EndList() override {}
  void BeginElement(std::size_t) override {}
  void EndElement() override {}

 private:
  std::string Note(std::string_view name) {
    visited.push_back(prefix_ + std::string(name));
    return visited.back();
  }
  // A missing name or a value of another type leaves v untouched, so the component keeps its
  // default.
  template <class T>
  void Take(std::string_view name, T& v) {
    const auto it = values.find(Note(name));
    if (it == values.end()) return;
    if (const T* p = std::get_if<T>(&it->second)) v = *p;
  }

  // Empty at the top level, otherwise ends in a dot.
  std::string prefix_;
};

}  // namespace engine::testing
