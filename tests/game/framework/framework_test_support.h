/*
 * Supplies the framework tests with a runtime, a woken root and small probes. FrameworkTest builds
 * the runtime and then the root, and its accessors reach the services through the static instances
 * that the root publishes. The probes record calls in a counter and, on request, in a shared order
 * list, so a test can compare the sequence across updaters and actions. FieldNames runs a
 * component's Fields function just to collect names.
 */
#pragma once
// Shared set-up of the framework tests: a fresh runtime per test (virtual clock, 60 frames per
// second, fixed step 0.02 s) with the framework root on its own object.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/scene/fields.h"
#include "game/framework/framework_components.h"
#include "game/framework/framework_main.h"
#include "game/framework/task_logic.h"
#include "game/framework/updater_manager.h"

namespace TarnFramework::Core::test {

// The fixed rate lets tests turn seconds into frames: 0.5 s is 30 ticks.
inline std::unique_ptr<engine::Runtime> MakeRuntime() {
  engine::RuntimeSettings settings;
  settings.targetFrameRate = 60;
  settings.fixedDeltaTime = 0.02f;
  return std::make_unique<engine::Runtime>(std::move(settings));
}

/// A root on a new object, its fields set by `configure` before it wakes (as a scene sets them).
inline FrameworkMain* AddRoot(engine::Runtime& runtime,
                              const std::function<void(FrameworkMain&)>& configure = {}) {
  engine::GameObject* go = runtime.CreateGameObject("Framework");
  // Holds back the root's wake-up until EndBatch. Services are built from the root's fields at
  // that moment, so values set later would come too late for them.
  runtime.BeginBatch();
  FrameworkMain* root = go->AddComponent<FrameworkMain>();
  // Calling an empty std::function throws, and the default argument is an empty one.
  if (configure) configure(*root);
  runtime.EndBatch();
  return root;
}

// A derived fixture calls this SetUp first and this TearDown last, so that whatever it builds on
// the runtime is released while the runtime still exists.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    RegisterFrameworkComponents(engine::ComponentRegistry::Instance());
    runtime = MakeRuntime();
    root = AddRoot(*runtime);
  }
  void TearDown() override {
    // Destroys the root too, so the root pointer must not be used after this.
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  // Looks the instance up on every call, so it follows a replaced root. It dereferences without a
  // check and needs a living root.
  TaskLogic& Tasks() const { return *TaskLogic::Instance; }
  UpdaterManager& Updaters() const { return *UpdaterManager::I; }

  std::unique_ptr<engine::Runtime> runtime;
  FrameworkMain* root = nullptr;
};

/// An updater that counts its calls and can run something inside them.
class ProbeUpdater final : public IUpdater {
 public:
  // The order list is optional and not owned; it must outlive the probe's last call.
  explicit ProbeUpdater(std::vector<std::string>* order = nullptr, std::string name = "")
      : order_(order), name_(std::move(name)) {}
  void UpdateLogic(float dt) override {
    // Counting and recording come before onCall, so a call that throws is still seen by the test.
    ++calls;
    lastDt = dt;
    if (order_ != nullptr) order_->push_back(name_);
    if (onCall) onCall();
  }
  int calls = 0;
  // Negative until the first call, which no real frame time is.
  float lastDt = -1.0f;
  std::function<void()> onCall;

 private:
  std::vector<std::string>* order_;
  std::string name_;
};

/// An action that counts its calls and can run something inside them.
class ProbeAction final : public IAction {
 public:
  explicit ProbeAction(std::vector<std::string>* order = nullptr, std::string name = "")
      : order_(order), name_(std::move(name)) {}
  void Update() override {
    ++calls;
    if (order_ != nullptr) order_->push_back(name_);
    if (onCall) onCall();
  }
  void Init() override {}
  void Destory() override {}
  int calls = 0;
  std::function<void()> onCall;

 private:
  std::vector<std::string>* order_;
  std::string name_;
};

/// Collects the names a Fields function visits, top level only (list elements are not named).
class FieldNames final : public engine::Fields {
 public:
  std::vector<std::string> names;
  // Reports writing, so the visited object is not asked to take values from here; the overloads
  // below leave their value arguments untouched.
  bool IsReading() const override { return false; }
  void Field(std::string_view n, bool&) override { Add(n); }
  void Field(std::string_view n, int&) override { Add(n); }
  void Field(std::string_view n, float&) override { Add(n); }
  void Field(std::string_view n, double&) override { Add(n); }
  void Field(std::string_view n, std::string&) override { Add(n); }
  void Field(std::string_view n, engine::Vector2&) override { Add(n); }
  void Field(std::string_view n, engine::Vector3&) override { Add(n); }
  void Field(std::string_view n, engine::Vector4&) override { Add(n); }
  void Field(std::string_view n, engine::Quaternion&) override { Add(n); }
  void Field(std::string_view n, engine::Color&) override { Add(n); }
  void Field(std::string_view n, engine::AnimationCurve&) override { Add(n); }
  void Field(std::string_view n, engine::ResourcePath&) override { Add(n); }
  void Field(std::string_view n, engine::CallbackList&) override { Add(n); }
  void Field(std::string_view n, engine::Ref<engine::GameObject>&) override { Add(n); }

 protected:
  void EnumField(std::string_view n, int&, const engine::EnumNames&) override { Add(n); }
  void ComponentRefField(std::string_view n, engine::ObjectId&, bool (*)(engine::Component*)) override {
    Add(n);
  }
  // Names the record and declines it by returning false. The depth is not raised, so EndRecord has
  // nothing to undo.
  bool BeginRecord(std::string_view n) override {
    Add(n);
    return false;
  }
  void EndRecord() override {}
  // Raises the depth after adding the list's own name. For a list "a" of records with a field "b",
  // "a" is added at depth 0, "b" is met at depth 2 and skipped, and the depth is back at 0 after
  // EndList.
  bool BeginList(std::string_view n, std::size_t&) override {
    Add(n);
    ++depth_;
    return true;
  }
  void EndList() override { --depth_; }
  void BeginElement(std::size_t) override {}
  void EndElement() override {}
  void BeginRecordElement() override { ++depth_; }
  void EndRecordElement() override { --depth_; }

 private:
  // Single gate for all overloads: anything met inside a list is dropped.
  void Add(std::string_view n) {
    if (depth_ == 0) names.emplace_back(n);
  }
  int depth_ = 0;
};

}  // namespace TarnFramework::Core::test
