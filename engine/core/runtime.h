#pragma once
// Runtime: owns the objects, scenes, clock, random source and routines of one run of the game, and
// runs the frame. One runtime is current at a time (tests make a fresh one each).
//
// The frame (Tick), in this order:
//  1. The clock advances: the virtual clock by exactly 1 / target frame rate, the real clock by
//     measured time. deltaTime = unscaled * timeScale. Systems' BeginFrame runs (async loads
//     complete here, so a load started in a frame completes on a later one).
//  2. Pending Start calls run; a component starts before its first fixed update or update.
//  3. Fixed steps: deltaTime joins an accumulator capped at maximumDeltaTime (0.1 s; the excess
//     is dropped so a slow frame never spirals) and as many fixed steps of fixedDeltaTime (0.02 s)
//     as fit run. Each: FixedUpdate of every component, then each system's PhysicsStep (the
//     simulation, then collision and trigger callbacks). With time scale 0 no fixed step runs.
//  4. Update, then routines resume, then systems' Tweens, then LateUpdate.
//  5. Systems' Render (only a windowed run registers a drawing system), then end-of-frame routines,
//     then systems' EndFrame, then pending destroys.
// Within a step, components run in the order their objects were created, then the order they were
// added, so runs repeat exactly.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

/// A subsystem the frame calls at fixed points (physics, tweens, drawing, loading).
class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  virtual void BeginFrame() {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void Tweens() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  /// Called before an object's components are destroyed (drop references to them).
  virtual void OnComponentDestroyed(Component& /*c*/) {}
  virtual void OnActiveChanged(GameObject& /*go*/) {}
};

struct RuntimeSettings {
  bool realClock = false;  ///< headless runs keep the virtual clock
  std::uint64_t seed = 1;  ///< seed of the runtime's random source
  int targetFrameRate = 60;
  float fixedDeltaTime = 0.02f;
  std::unique_ptr<MonotonicSource> realSource;  ///< for a real clock; nullptr = steady clock
};

class Runtime {
 public:
  explicit Runtime(RuntimeSettings settings = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime game code talks to; the newest live one.
  static Runtime* Current() { return current_; }
  /// Unique for the process: tells a runtime from a later one made at the same address.
  std::uint64_t serial() const { return serial_; }

  // Objects.
  /// Creates an active object at the root of the active scene (or under `parent`).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  /// Creates an object in a given scene.
  GameObject* CreateGameObjectIn(Scene* scene, std::string name);
  /// Destroys an object (with its children) or a component at the end of the frame.
  void Destroy(Object* object);
  /// Destroys now unless a step is being walked, in which case at the end of the frame.
  void DestroyImmediate(Object* object);
  /// Moves a root object and its children to the scene that survives scene changes.
  void DontDestroyOnLoad(GameObject* go);
  std::size_t ObjectCount() const { return objects_.size(); }

  // Scenes.
  Scene* CreateScene(std::string name, std::string path = "");
  Scene* ActiveScene() const { return activeScene_; }
  void SetActiveScene(Scene* scene);
  Scene* GetScene(std::string_view name) const;
  Scene* PersistentScene() const { return persistent_; }
  /// Destroys every object of the scene and forgets it.
  void UnloadScene(Scene* scene);
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

  // Finding. Creation order, active objects only unless asked.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& go : objects_) {
      if (go->IsDestroyQueued() || (!includeInactive && !go->activeInHierarchy())) continue;
      if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& go : objects_) {
      if (go->IsDestroyQueued() || (!includeInactive && !go->activeInHierarchy())) continue;
      go->GetComponents<T>(out);
    }
  }
  /// An active object by name, or a path "Root/Child".
  GameObject* Find(std::string_view nameOrPath) const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Loading in batches: components added between BeginBatch and EndBatch awake together at the
  // end, after every field and reference of the batch is in place.
  void BeginBatch();
  void EndBatch();
  /// Drops a batch that failed: its objects are destroyed without any lifecycle call.
  void AbortBatch();

  // The frame.
  void Tick();
  void RunFrames(int frames);
  /// Runs frames until `seconds` of game time passed (or the frame limit).
  void RunSeconds(double seconds, int maxFrames = 1000000);
  bool InStepWalk() const { return walkDepth_ > 0; }

  // Application events.
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

  // Services.
  TimeState& time() { return time_; }
  Clock& clock() { return *clock_; }
  RandomSource& random() { return random_; }
  RoutineScheduler& routines() { return routines_; }
  void AddSystem(RuntimeSystem* system);
  void RemoveSystem(RuntimeSystem* system);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct StepList {
    std::vector<Component*> items;
    bool dirty = false;
  };

  void AttachComponent(Component* c);
  void Activate(GameObject& go);    // object became active in hierarchy
  void Deactivate(GameObject& go);  // object became inactive in hierarchy
  void AwakeAndEnable(Component* c);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void QueueStart(Component* c);
  void RunStarts();
  void InsertInSteps(Component* c);
  void RemoveFromSteps(Component* c);
  // The callback is a template argument: a plain virtual call per component, not a member pointer.
  template <void (Component::*Method)()>
  void RunStep(StepList& list);
  void FixedStep();
  void FlushDestroys();
  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void CollectDestroy(GameObject* go, std::vector<GameObject*>& out);
  void DetachRoot(GameObject* go);
  void AttachRoot(GameObject* go, Scene* scene);
  void EraseUnloadedScenes();

  static Runtime* current_;
  Runtime* previous_ = nullptr;
  std::uint64_t serial_ = 0;

  TimeState time_;
  std::unique_ptr<Clock> clock_;
  RandomSource random_;
  RoutineScheduler routines_;
  double accumulator_ = 0.0;

  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* persistent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::uint64_t nextCreation_ = 1;

  StepList fixedUpdates_;
  StepList updates_;
  StepList lateUpdates_;
  StepList application_;
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startScratch_;
  std::vector<GameObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  std::vector<GameObject*> destroyScratch_;
  std::vector<Scene*> scenesToErase_;
  std::vector<RuntimeSystem*> systems_;

  int batchDepth_ = 0;
  std::vector<Component*> batch_;
  int walkDepth_ = 0;
};

/// Invokes a lifecycle call; an exception leaving it is logged with the object and component
/// names, and the run goes on.
void SafeCall(Component* c, const char* what, void (*call)(Component*, void*), void* ctx);

}  // namespace engine
