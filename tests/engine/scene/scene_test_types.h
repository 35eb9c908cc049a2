/*
 * Gives the scene tests two components whose public state shows what loading did to them. Each
 * type's Fields() binds its members to the names used in documents, and RegisterSceneTestTypes()
 * makes the types and their methods known by name, so it has to run before a document that uses
 * them is built. The loader then fills the fields, Awake notes what was there, and the callback
 * methods append a line to calls. SceneTestBeta also invokes its onStart list from Start, which
 * lets a document drive methods of both types without test code calling them.
 */
#pragma once
// Two component types with a field of every kind the scene format writes and a method of every
// callback argument kind, for the scene tests and the scene fuzzer. They record what they saw at
// Awake and every call they receive.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/callback_list.h"
#include "engine/scene/fields.h"

namespace scene_test {

enum class TestMode { Slow = 0, Fast = 1, Boost = 2 };
/// An enumeration without names: written as its number.
enum class Plain { A = 0, B = 5 };

}  // namespace scene_test

// The specialization has to be visible before SceneTestAlpha::Fields uses the enum, and it can't
// be written inside scene_test, so that namespace is closed and reopened around it.
template <>
struct engine::EnumInfo<scene_test::TestMode> {
  static EnumNames Names() {
    // Names and values are matched by index: "Boost" is at index 2 and so is its value 2. A new
    // enumerator needs an entry in both arrays and a higher count in the return. The arrays are
    // static so that they outlive the call.
    static const char* const names[] = {"Slow", "Fast", "Boost"};
    static const int values[] = {0, 1, 2};
    return {names, values, 3};
  }
};

namespace scene_test {

/// A range record, as the race's ranges are written.
struct Span {
  float left = 0.0f;
  // Starts at 1 and not 0, so a document that leaves it out can be told from one that sets it to
  // zero.
  float right = 1.0f;
  void Fields(engine::Fields& f) {
    f.Field("left", left);
    f.Field("right", right);
  }
  // Compares the floats exactly, so expected values should be ones that a float represents without
  // rounding, such as -1.5.
  bool operator==(const Span&) const = default;
};

/// A record holding a record.
struct Band {
  Span span;
  std::string label;
  void Fields(engine::Fields& f) {
    // A nested record goes through Record, which relies on Span having its own Fields(); plain
    // values go through Field.
    f.Record("span", span);
    f.Field("label", label);
  }
};

/// A keyed callback, as message triggers keep them.
struct KeyedCallback {
  std::string key;
  engine::CallbackList callback;
  void Fields(engine::Fields& f) {
    f.Field("key", key);
    f.Field("callback", callback);
  }
};

// The two components refer to each other, so one has to be declared early. The alpha only holds
// references to the beta and tests them for null, which works before the beta is defined.
class SceneTestBeta;

/// Records calls as "Method(argument)".
inline std::string ObjectName(engine::GameObject* go) {
  // A null object is a legal argument, since a document may write "object": null. It is recorded
  // as the text null.
  return go != nullptr ? go->name() : "null";
}

class SceneTestAlpha final : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  double precise = 0.0;
  std::string label;
  engine::Vector2 size{0.0f};
  engine::Vector3 offset{0.0f};
  engine::Vector4 bounds{0.0f};
  // The scalar part comes first, so the default is the identity rotation.
  engine::Quaternion turn{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Quaternion turnQ{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Color tint;
  engine::Color glow;
  engine::Color shade;
  TestMode mode = TestMode::Slow;
  TestMode fallbackMode = TestMode::Slow;
  Plain plain = Plain::A;
  Span range;
  Band band;
  engine::AnimationCurve ease;
  engine::AnimationCurve step = engine::AnimationCurve::Empty();
  engine::AnimationCurve fade = engine::AnimationCurve::Empty();
  engine::ResourcePath nextLevel;
  engine::Ref<engine::GameObject> target;
  engine::Ref<SceneTestBeta> beta;
  engine::Ref<SceneTestBeta> betaById;
  engine::Ref<engine::Transform> anchor;
  std::vector<int> numbers;
  std::vector<std::string> names;
  std::vector<TestMode> modes;
  std::vector<Span> spans;
  std::vector<engine::Ref<engine::GameObject>> targets;
  std::vector<KeyedCallback> entries;
  engine::CallbackList onEvent;

  // What Awake saw.
  bool awoken = false;
  // Starts at -1 because count itself defaults to 0; a recorded 0 would otherwise look the same as
  // an Awake that never ran.
  int countAtAwake = -1;
  bool targetAtAwake = false;
  bool betaAtAwake = false;
  engine::Vector3 positionAtAwake{0.0f};
  std::vector<std::string> calls;

  /// Awake calls of every instance in the process, so a test can see that none ran.
  static inline int awakeCalls = 0;

  void Awake() override {
    // Shared by all instances and not reset here, so a test should compare it with a value taken
    // beforehand.
    ++awakeCalls;
    awoken = true;
    countAtAwake = count;
    // Stores whether the reference was set at this moment. Reading target after the load could not
    // show that it was filled in too late.
    targetAtAwake = static_cast<bool>(target);
    betaAtAwake = static_cast<bool>(beta);
    // This is the world position, so it also depends on the parent being attached by now.
    positionAtAwake = transform().position();
  }

  // A member can be set from a document only if it is listed here, under exactly the given name.
  // The values recorded by Awake and the call list are left out, so scene data can't fake them.
  void Fields(engine::Fields& f) {
    f.Field("flag", flag);
    f.Field("count", count);
    f.Field("speed", speed);
    f.Field("precise", precise);
    f.Field("label", label);
    f.Field("size", size);
    f.Field("offset", offset);
    f.Field("bounds", bounds);
    f.Field("turn", turn);
    f.Field("turnQ", turnQ);
    f.Field("tint", tint);
    f.Field("glow", glow);
    f.Field("shade", shade);
    f.Enum("mode", mode);
    f.Enum("fallbackMode", fallbackMode);
    f.Enum("plain", plain);
    f.Record("range", range);
    f.Record("band", band);
    f.Field("ease", ease);
    f.Field("step", step);
    f.Field("fade", fade);
    f.Field("nextLevel", nextLevel);
    f.Field("target", target);
    f.Field("beta", beta);
    f.Field("betaById", betaById);
    f.Field("anchor", anchor);
    f.List("numbers", numbers);
    f.List("names", names);
    f.List("modes", modes);
    f.List("spans", spans);
    f.List("targets", targets);
    f.List("entries", entries);
    f.Field("onEvent", onEvent);
  }

  void Ping() { calls.push_back("Ping()"); }
  void SetCount(int v) {
    // Changes the loaded field as well as recording the call. countAtAwake keeps the earlier
    // value, so 7 and 42 can be checked side by side.
    count = v;
    calls.push_back("SetCount(" + std::to_string(v) + ")");
  }
  void SetSpeed(float v) {
    speed = v;
    calls.push_back("SetSpeed(" + std::to_string(v) + ")");
  }
  void SetLabel(const std::string& v) {
    label = v;
    calls.push_back("SetLabel(" + v + ")");
  }
  void SetFlag(bool v) {
    flag = v;
    calls.push_back(std::string("SetFlag(") + (v ? "true" : "false") + ")");
  }
  void SetTarget(engine::GameObject* go) {
    target = go;
    calls.push_back("SetTarget(" + ObjectName(go) + ")");
  }
};

class SceneTestBeta final : public engine::Component {
 public:
  std::string label;
  bool flag = false;
  float scale = 1.0f;
  engine::Ref<SceneTestAlpha> owner;
  engine::CallbackList onStart;

  bool awoken = false;
  bool started = false;
  std::vector<std::string> calls;

  void Awake() override { awoken = true; }
  // Scene callbacks fire at start, as the game's "start event" lists do.
  void Start() override {
    started = true;
    // The flag is set first, so a method called by the list already finds the component started.
    // The list may target this same component, in which case the calls end up in its own record.
    onStart.Invoke();
  }

  void Fields(engine::Fields& f) {
    f.Field("label", label);
    f.Field("flag", flag);
    f.Field("scale", scale);
    f.Field("owner", owner);
    f.Field("onStart", onStart);
  }

  // Only records the call; label, flag and scale keep their values.
  void Reset() { calls.push_back("Reset()"); }
  void Add(int v) { calls.push_back("Add(" + std::to_string(v) + ")"); }
  void Scale(float v) {
    // Multiplies, so repeated calls build up: from the default 1, factors of 1.5 and 2 give 3. The
    // record shows the factor and not the result.
    scale *= v;
    calls.push_back("Scale(" + std::to_string(v) + ")");
  }
  // Takes its string by value, while SetLabel takes a const reference, so both parameter forms get
  // registered and called.
  void Rename(std::string v) {
    label = v;
    calls.push_back("Rename(" + v + ")");
  }
  void Toggle(bool v) {
    flag = v;
    calls.push_back(std::string("Toggle(") + (v ? "true" : "false") + ")");
  }
  void Follow(engine::GameObject* go) { calls.push_back("Follow(" + ObjectName(go) + ")"); }
};

/// Registers both types once per process.
inline void RegisterSceneTestTypes() {
  // A static local of an inline function is one object for the whole program, so the guard holds
  // even when several test files include this header and every fixture calls it.
  static bool done = false;
  if (done) return;
  done = true;
  auto& r = engine::ComponentRegistry::Instance();
  // The strings are what documents write as "type", "component" and "method". Renaming one breaks
  // the scene data, and a new method needs a line here to be callable by name.
  r.Register<SceneTestAlpha>("SceneTestAlpha")
      .Method("Ping", &SceneTestAlpha::Ping)
      .Method("SetCount", &SceneTestAlpha::SetCount)
      .Method("SetSpeed", &SceneTestAlpha::SetSpeed)
      .Method("SetLabel", &SceneTestAlpha::SetLabel)
      .Method("SetFlag", &SceneTestAlpha::SetFlag)
      .Method("SetTarget", &SceneTestAlpha::SetTarget);
  r.Register<SceneTestBeta>("SceneTestBeta")
      .Method("Reset", &SceneTestBeta::Reset)
      .Method("Add", &SceneTestBeta::Add)
      .Method("Scale", &SceneTestBeta::Scale)
      .Method("Rename", &SceneTestBeta::Rename)
      .Method("Toggle", &SceneTestBeta::Toggle)
      .Method("Follow", &SceneTestBeta::Follow);
}

}  // namespace scene_test
