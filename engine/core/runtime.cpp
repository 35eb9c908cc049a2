/*
 * Owns the scenes and objects of one run and drives them frame by frame. Tick sets the order:
 * clock, pending Starts, fixed steps, Update, routines and tweens, LateUpdate, drawing, then
 * queued destroys. A component comes in through AttachComponent, is awoken at once or held in a
 * batch, and enters the step lists when RunStarts starts it. Destroy marks and queues, while
 * FlushDestroys calls the handlers and frees memory. walkDepth_ is above zero while lists are
 * being walked, and requests to destroy at once then wait for the end of the frame.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

Runtime* Runtime::current_ = nullptr;

// `call` is a plain function pointer and cannot capture, so arguments travel through ctx. An
// exception is logged with object, component and method name and goes no further, so one failing
// handler does not stop the frame.
void SafeCall(Component* c, const char* what, void (*call)(Component*, void*), void* ctx) {
  try {
    call(c, ctx);
  } catch (const std::exception& e) {
    Log::Error("Exception in " + c->gameObject().name() + "/" + c->TypeName() + "." + what + ": " + e.what());
  } catch (...) {
    Log::Error("Exception in " + c->gameObject().name() + "/" + c->TypeName() + "." + what);
  }
}

namespace {
// The method is a template argument, so the lambda needs no capture and still converts to the
// pointer SafeCall takes.
template <void (Component::*M)()>
void CallMember(Component* c, const char* what) {
  SafeCall(
      c, what, [](Component* comp, void*) { (comp->*M)(); }, nullptr);
}
}  // namespace

namespace {
std::uint64_t g_nextRuntimeSerial = 1;
}

// Runtimes stack: previous_ takes the old current_ before the body replaces it, and the destructor
// puts it back along with its clock and random stream.
Runtime::Runtime(RuntimeSettings settings) : previous_(current_), serial_(g_nextRuntimeSerial++) {
  current_ = this;
  Time::Bind(&time_);
  time_.targetFrameRate = settings.targetFrameRate;
  time_.fixedDeltaTime = settings.fixedDeltaTime;
  if (settings.realClock)
    clock_ = std::make_unique<RealClock>(std::move(settings.realSource));
  else
    clock_ = std::make_unique<VirtualClock>();
  // Binding a non-null source does not reseed it, so the seed has to be set here for a run to be
  // repeatable.
  random_.Seed(settings.seed);
  Random::Bind(&random_);
  // SetActiveScene, GetScene and UnloadScene all pass over this scene. The second one, "Main",
  // takes objects created without a parent.
  persistent_ = CreateScene("DontDestroyOnLoad");
  activeScene_ = CreateScene("Main");
  updates_.items.reserve(1024);
  fixedUpdates_.items.reserve(1024);
  lateUpdates_.items.reserve(256);
}

Runtime::~Runtime() {
  // Objects go without lifecycle calls: the run is over.
  for (auto& s : scenes_) s->roots_.clear();
  while (!objects_.empty()) objects_.pop_back();
  if (current_ == this) current_ = previous_;
  Time::Bind(current_ != nullptr ? &current_->time_ : nullptr);
  // With no runtime to return to, nullptr sends the static calls back to the process default, so
  // they do not keep pointing at this runtime's random_.
  Random::Bind(current_ != nullptr ? &current_->random_ : nullptr);
}

// ---- objects ---------------------------------------------------------------------------------

GameObject* Runtime::CreateGameObject(std::string name, Transform* parent) {
  // A child is created in its parent's scene, not in the active one.
  GameObject* go =
      CreateGameObjectIn(parent != nullptr ? parent->gameObject().scene() : activeScene_, std::move(name));
  if (parent != nullptr) go->transform().SetParent(parent, false);
  return go;
}

GameObject* Runtime::CreateGameObjectIn(Scene* scene, std::string name) {
  if (scene == nullptr) scene = activeScene_;
  auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), scene));
  go->creationOrder_ = nextCreation_++;
  // The low 20 bits stay free for places within the object: object 3 gets 3145728 and object 4
  // gets 4194304, leaving 1048576 values for each.
  go->transform_->order_ = go->creationOrder_ << 20;
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  scene->roots_.push_back(raw);
  return raw;
}

// Touches only the scene's root list; the object keeps its scene_ pointer. Does nothing for an
// object that is not listed.
void Runtime::DetachRoot(GameObject* go) {
  if (Scene* s = go->scene()) {
    auto& r = s->roots_;
    r.erase(std::remove(r.begin(), r.end(), go), r.end());
  }
}

// Appends without looking for an existing entry, so the object must be out of any root list first.
void Runtime::AttachRoot(GameObject* go, Scene* scene) {
  if (scene == nullptr) scene = activeScene_;
  go->scene_ = scene;
  scene->roots_.push_back(go);
}

// Moves the whole tree that holds `go`, starting from its root, since scene_ must agree across
// parent and children.
void Runtime::DontDestroyOnLoad(GameObject* go) {
  Transform* root = go->transform().root();
  GameObject* r = &root->gameObject();
  // Must come before scene_ changes: DetachRoot finds the list to edit through it.
  DetachRoot(r);
  std::vector<Transform*> stack{root};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().scene_ = persistent_;
    for (Transform* c : t->children()) stack.push_back(c);
  }
  persistent_->roots_.push_back(r);
}

void Runtime::Destroy(Object* object) {
  if (object == nullptr) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (go->destroyQueued_) return;
    std::vector<GameObject*> all;
    // The whole tree is marked now, so its components get no more steps or Starts this frame. Only
    // the top object is queued, because DestroyObjectNow collects the tree again.
    CollectDestroy(go, all);
    for (GameObject* g : all) g->destroyQueued_ = true;
    destroyObjects_.push_back(go);
    return;
  }
  if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->destroyQueued_ || dynamic_cast<Transform*>(c) != nullptr)
      return;  // a Transform goes with its object
    c->destroyQueued_ = true;
    destroyComponents_.push_back(c);
  }
}

// Immediate only outside a walk. Inside one, the lists being walked hold raw pointers, so the
// object stays queued until the flush at the end of the frame.
void Runtime::DestroyImmediate(Object* object) {
  Destroy(object);
  if (walkDepth_ == 0) FlushDestroys();
}

// Lists a parent before its children: A with child B, which has child C, gives A, B, C. Read
// backwards, it gives children first.
void Runtime::CollectDestroy(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* c : go->transform().children()) CollectDestroy(&c->gameObject(), out);
}

void Runtime::FlushDestroys() {
  // Destroying may queue more (OnDestroy handlers): loop until quiet.
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    std::vector<Component*> comps;
    // Swapped out so that handlers can queue more without changing the list being walked.
    // Components go before objects: freeing an object first would leave its queued components
    // dangling here.
    comps.swap(destroyComponents_);
    for (Component* c : comps) DestroyComponentNow(c);
    std::vector<GameObject*> gos;
    gos.swap(destroyObjects_);
    for (GameObject* go : gos) DestroyObjectNow(go);
  }
  // Closes the slots that RemoveFrom set to null. `dirty` spares the scan of a list that lost
  // nothing.
  auto compact = [](StepList& l) {
    if (!l.dirty) return;
    l.items.erase(std::remove(l.items.begin(), l.items.end(), nullptr), l.items.end());
    l.dirty = false;
  };
  compact(fixedUpdates_);
  compact(updates_);
  compact(lateUpdates_);
  compact(application_);
  if (!scenesToErase_.empty()) EraseUnloadedScenes();
}

void Runtime::DestroyComponentNow(Component* c) {
  GameObject& go = c->gameObject();
  if (c->enabledCalled_) DisableComponent(c);
  // A component that never awoke, such as one on an object that was never active, gets no
  // OnDestroy.
  if (c->awoken_) CallMember<&Component::OnDestroy>(c, "OnDestroy");
  // After the handlers, so a routine started by OnDisable or OnDestroy is ended too.
  routines_.StopOwner(c);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnComponentDestroyed(*c);
  RemoveFromSteps(c);
  pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), c), pendingStarts_.end());
  batch_.erase(std::remove(batch_.begin(), batch_.end(), c), batch_.end());
  auto& v = go.components_;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->get() == c) {
      // Frees the component; every raw pointer to it in the lists above has to be gone by now.
      v.erase(it);
      break;
    }
  }
}

// Works in passes: every handler runs while the whole tree still exists, then the tree is
// detached, then pointers to its components are dropped, and only then are the objects freed.
void Runtime::DestroyObjectNow(GameObject* root) {
  std::vector<GameObject*> all;
  CollectDestroy(root, all);
  // Children first, so a parent's OnDestroy still sees a consistent tree above it.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* go = *it;
    for (auto& c : go->components_) {
      Component* comp = c.get();
      if (comp == go->transform_) continue;
      if (comp->enabledCalled_) DisableComponent(comp);
      if (comp->awoken_) CallMember<&Component::OnDestroy>(comp, "OnDestroy");
      routines_.StopOwner(comp);
      for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnComponentDestroyed(*comp);
      RemoveFromSteps(comp);
    }
  }
  if (root->transform().parent() != nullptr)
    root->transform().DetachFromParent();
  else
    DetachRoot(root);
  // A separate pass, since a handler above may have queued a Start for another component of the
  // tree.
  for (GameObject* go : all) {
    for (auto& c : go->components_) {
      Component* comp = c.get();
      pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), comp),
                           pendingStarts_.end());
      batch_.erase(std::remove(batch_.begin(), batch_.end(), comp), batch_.end());
    }
  }
  for (GameObject* go : all) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [go](const auto& p) { return p.get() == go; });
    if (it != objects_.end()) objects_.erase(it);
  }
}

// ---- lifecycle -------------------------------------------------------------------------------

void Runtime::AttachComponent(Component* c) {
  // In a batch nothing awakes until EndBatch. Outside one, a component on an inactive object waits
  // for Activate.
  if (batchDepth_ > 0) {
    batch_.push_back(c);
    return;
  }
  if (c->gameObject().activeInHierarchy()) AwakeAndEnable(c);
}

void Runtime::AwakeAndEnable(Component* c) {
  if (c->destroyQueued_) return;
  if (!c->awoken_) {
    // Set before the call, so an Awake that leads back here does not run twice.
    c->awoken_ = true;
    CallMember<&Component::Awake>(c, "Awake");
  }
  // Awake may have deactivated the object or disabled the component.
  if (c->enabled_ && c->gameObject().activeInHierarchy() && !c->enabledCalled_) EnableComponent(c);
}

void Runtime::EnableComponent(Component* c) {
  c->enabledCalled_ = true;
  CallMember<&Component::OnEnable>(c, "OnEnable");
  // Start runs once in a component's life; enabling it again later queues nothing.
  if (!c->started_) QueueStart(c);
}

void Runtime::DisableComponent(Component* c) {
  c->enabledCalled_ = false;
  CallMember<&Component::OnDisable>(c, "OnDisable");
}

void Runtime::QueueStart(Component* c) {
  // Enabled, disabled and enabled again before the next RunStarts, a component still has one
  // entry.
  if (c->startQueued_ || c->started_) return;
  c->startQueued_ = true;
  pendingStarts_.push_back(c);
}

void Runtime::Activate(GameObject& go) {
  if (batchDepth_ > 0) return;  // the batch awakes its components at its end
  for (auto& c : go.components_) {
    Component* comp = c.get();
    if (comp == go.transform_) continue;
    if (std::find(batch_.begin(), batch_.end(), comp) != batch_.end()) continue;
    AwakeAndEnable(comp);
  }
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnActiveChanged(go);
}

// enabled_ is left alone, so Activate enables the same components again. Routines are stopped even
// for disabled components and do not come back on activation.
void Runtime::Deactivate(GameObject& go) {
  for (auto& c : go.components_) {
    Component* comp = c.get();
    if (comp == go.transform_) continue;
    if (comp->enabledCalled_) DisableComponent(comp);
    routines_.StopOwner(comp);
  }
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnActiveChanged(go);
}

void Runtime::BeginBatch() {
  ++batchDepth_;
}

void Runtime::EndBatch() {
  if (batchDepth_ == 0) return;
  // Batches nest and only the outermost end awakes anything: two begins and two ends take the
  // depth through 1, 2, 1, 0.
  if (--batchDepth_ > 0) return;
  std::vector<Component*> batch;
  // An Awake below that attaches a component finds depth 0 and awakes it at once, so the list
  // being walked does not grow.
  batch.swap(batch_);
  // Creation order: objects first, then components within each.
  std::stable_sort(batch.begin(), batch.end(),
                   [](Component* a, Component* b) { return a->order() < b->order(); });
  for (Component* c : batch)
    if (c->gameObject().activeInHierarchy()) AwakeAndEnable(c);
}

void Runtime::AbortBatch() {
  std::vector<Component*> batch;
  batch.swap(batch_);
  // Drops every nesting level at once; EndBatch calls still to come from outer levels return
  // early.
  batchDepth_ = 0;
  std::vector<GameObject*> roots;
  for (Component* c : batch) {
    Transform* r = c->transform().root();
    if (std::find(roots.begin(), roots.end(), &r->gameObject()) == roots.end())
      roots.push_back(&r->gameObject());
  }
  for (GameObject* g : roots) {
    // Nothing of the batch was awake: no lifecycle calls, just remove.
    Destroy(g);
  }
  for (auto& c : batch) c->awoken_ = false;
  if (walkDepth_ == 0) FlushDestroys();
}

void Runtime::RunStarts() {
  if (pendingStarts_.empty()) return;
  startScratch_.clear();
  // Starts queued from here on go to the emptied pendingStarts_ and wait for the next RunStarts,
  // after a fixed step or in the next frame.
  startScratch_.swap(pendingStarts_);
  // A walk: a Start that loads a scene (the launcher does) defers the old scene's destruction to
  // the end of the frame, so the rest of this list stays valid.
  ++walkDepth_;
  for (Component* c : startScratch_) {
    // Cleared before the checks, or a component skipped for being disabled could not be queued
    // again.
    c->startQueued_ = false;
    if (c->destroyQueued_ || c->started_ || c->gameObject().IsDestroyQueued()) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
    c->started_ = true;
    // Listed before Start runs, so even a component whose Start throws gets its steps, with the
    // first Update in this same frame.
    InsertInSteps(c);
    CallMember<&Component::Start>(c, "Start");
  }
  --walkDepth_;
  startScratch_.clear();
}

namespace {
void InsertSorted(std::vector<Component*>& v, Component* c) {
  // Almost always an append: components start in creation order. Null slots (removed entries
  // awaiting compaction) sort as equal to anything, which keeps the search valid.
  if (v.empty() || v.back() == nullptr || v.back()->order() < c->order()) {
    v.push_back(c);
    return;
  }
  // With orders 5 and 9 in the list, 7 goes in before 9; an equal order goes after those already
  // there.
  auto it = std::upper_bound(v.begin(), v.end(), c, [](const Component* a, const Component* b) {
    return a != nullptr && b != nullptr && a->order() < b->order();
  });
  v.insert(it, c);
}
// Empties the slot instead of erasing it, so a RunStep walking by index neither skips nor repeats
// a neighbour.
void RemoveFrom(std::vector<Component*>& v, Component* c, bool& dirty) {
  for (auto& item : v) {
    if (item == c) {
      item = nullptr;
      dirty = true;
      return;
    }
  }
}
}  // namespace

void Runtime::InsertInSteps(Component* c) {
  if (c->steps_ & kStepFixedUpdate) InsertSorted(fixedUpdates_.items, c);
  if (c->steps_ & kStepUpdate) InsertSorted(updates_.items, c);
  if (c->steps_ & kStepLateUpdate) InsertSorted(lateUpdates_.items, c);
  if (c->steps_ & kStepApplication) InsertSorted(application_.items, c);
}

void Runtime::RemoveFromSteps(Component* c) {
  // Only RunStarts lists a component, right after setting started_, so one not started has nothing
  // to remove.
  if (!c->started_) return;
  if (c->steps_ & kStepFixedUpdate) RemoveFrom(fixedUpdates_.items, c, fixedUpdates_.dirty);
  if (c->steps_ & kStepUpdate) RemoveFrom(updates_.items, c, updates_.dirty);
  if (c->steps_ & kStepLateUpdate) RemoveFrom(lateUpdates_.items, c, lateUpdates_.dirty);
  if (c->steps_ & kStepApplication) RemoveFrom(application_.items, c, application_.dirty);
}

template <void (Component::*Method)()>
void Runtime::RunStep(StepList& list) {
  ++walkDepth_;
  // Components started during the walk were inserted by RunStarts only, never here.
  const std::size_t n = list.items.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    // Checked for each entry at its turn, since an earlier component in this walk may have
    // disabled or destroyed it. Disabled components keep their slot and are passed over.
    if (c == nullptr || c->destroyQueued_ || !c->enabled_) continue;
    const GameObject* go = c->gameObject_;
    if (!go->activeInHierarchy_ || go->destroyQueued_) continue;
    try {
      (c->*Method)();
    } catch (const std::exception& e) {
      Log::Error("Exception in " + c->gameObject().name() + "/" + c->TypeName() + ": " + e.what());
    } catch (...) {
      Log::Error("Exception in " + c->gameObject().name() + "/" + c->TypeName());
    }
  }
  --walkDepth_;
}

// Components run before the systems' PhysicsStep, so what a FixedUpdate sets is there for the same
// step.
void Runtime::FixedStep() {
  time_.inFixedStep = true;
  time_.fixedTime += time_.fixedDeltaTime;
  RunStep<&Component::FixedUpdate>(fixedUpdates_);
  ++walkDepth_;
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(time_.fixedDeltaTime);
  --walkDepth_;
  time_.inFixedStep = false;
}

void Runtime::Tick() {
  // 1. Clock.
  const double unscaled = clock_->Advance(time_.targetFrameRate);
  time_.unscaledDeltaTime = static_cast<float>(unscaled);
  // At time scale 0 this is 0 and game time stands still. Update still runs, but the fixed steps
  // below do not.
  time_.deltaTime = static_cast<float>(unscaled * time_.timeScale);
  time_.unscaledTime += unscaled;
  time_.time += unscaled * time_.timeScale;
  time_.realtimeSinceStartup = clock_->Now();
  // Advanced before any component code, so WaitFrames(1) begun in frame 10 targets frame 11 and is
  // not resumed by this frame's routine phase.
  time_.frameCount += 1;
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame();

  // 2. Starts.
  RunStarts();

  // 3. Fixed steps.
  if (time_.timeScale > 0.0f) {
    accumulator_ += unscaled * time_.timeScale;
    const double cap = time_.maximumDeltaTime;
    if (accumulator_ > cap) accumulator_ = cap;  // drop what a slow frame cannot catch up
    const double step = time_.fixedDeltaTime;
    // With a step of 0.02, an accumulated 0.05 runs two steps and leaves 0.01 for the next frame.
    // The nanosecond forgives rounding, and a step of 0 would otherwise loop forever.
    while (step > 0.0 && accumulator_ + 1e-9 >= step) {
      accumulator_ -= step;
      FixedStep();
      RunStarts();  // components made during a fixed step start before the next one
    }
  }

  // 4. Update, routines, tweens, late update.
  RunStep<&Component::Update>(updates_);
  ++walkDepth_;
  routines_.ResumeFrame(time_.time, time_.realtimeSinceStartup, time_.frameCount);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Tweens();
  --walkDepth_;
  RunStep<&Component::LateUpdate>(lateUpdates_);

  // 5. Drawing, end of frame, destroys.
  ++walkDepth_;
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
  routines_.ResumeEndOfFrame();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();
  --walkDepth_;
  // Last, with the walks above finished, so entries can be erased and objects freed.
  FlushDestroys();
}

void Runtime::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Tick();
}

// Counts game time, which does not advance at time scale 0; maxFrames is what ends the loop then.
void Runtime::RunSeconds(double seconds, int maxFrames) {
  const double end = time_.time + seconds;
  for (int i = 0; i < maxFrames && time_.time + 1e-9 < end; ++i) Tick();
}

void Runtime::SendApplicationPause(bool paused) {
  for (Component* c : application_.items) {
    if (c == nullptr || !c->isActiveAndEnabled()) continue;
    // The flag travels by address through ctx; the parameter outlives the call, so the pointer
    // stays valid.
    SafeCall(
        c, "OnApplicationPause",
        [](Component* comp, void* p) { comp->OnApplicationPause(*static_cast<bool*>(p)); }, &paused);
  }
}

void Runtime::SendApplicationFocus(bool focused) {
  for (Component* c : application_.items) {
    if (c == nullptr || !c->isActiveAndEnabled()) continue;
    SafeCall(
        c, "OnApplicationFocus",
        [](Component* comp, void* p) { comp->OnApplicationFocus(*static_cast<bool*>(p)); }, &focused);
  }
}

// ---- scenes ----------------------------------------------------------------------------------

Scene* Runtime::CreateScene(std::string name, std::string path) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), std::move(path))));
  // The vector holds pointers, so this one stays valid as more scenes are added, until the scene
  // is erased.
  return scenes_.back().get();
}

void Runtime::SetActiveScene(Scene* scene) {
  if (scene != nullptr && scene != persistent_) activeScene_ = scene;
}

Scene* Runtime::GetScene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->name() == name && s.get() != persistent_ && s->isLoaded()) return s.get();
  return nullptr;
}

void Runtime::UnloadScene(Scene* scene) {
  if (scene == nullptr || scene == persistent_ || !scene->loaded_) return;
  const std::vector<GameObject*> roots = scene->roots_;
  for (GameObject* g : roots) Destroy(g);
  // From now on GetScene passes over it and a second UnloadScene returns early, even if the flush
  // has to wait.
  scene->loaded_ = false;
  // Objects queued for destruction point at their scene until the flush: the scene goes with them.
  scenesToErase_.push_back(scene);
  if (walkDepth_ == 0) FlushDestroys();
}

void Runtime::EraseUnloadedScenes() {
  for (Scene* scene : scenesToErase_) {
    scene->roots_.clear();
    // Compared before the erase below frees the scene.
    const bool wasActive = activeScene_ == scene;
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
      if (it->get() == scene) {
        scenes_.erase(it);
        break;
      }
    }
    if (wasActive) {
      // The loop has no break, so the most recently created loaded scene becomes active.
      activeScene_ = nullptr;
      for (const auto& s : scenes_)
        if (s.get() != persistent_ && s->isLoaded()) activeScene_ = s.get();
    }
  }
  scenesToErase_.clear();
  // Objects created without a parent need an active scene, so an empty one is made if none is
  // left.
  if (activeScene_ == nullptr) activeScene_ = CreateScene("Main");
}

// A plain name matches the earliest created active object at any depth. For "Car/Wheel", a root
// named "Car" is looked up and "Wheel" is searched from its transform; if that fails, later roots
// of the same name are tried.
GameObject* Runtime::Find(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  const std::string_view first = nameOrPath.substr(0, slash);
  for (const auto& go : objects_) {
    if (go->IsDestroyQueued() || !go->activeInHierarchy()) continue;
    if (slash == std::string_view::npos) {
      if (go->name() == nameOrPath) return go.get();
    } else if (go->transform().parent() == nullptr && go->name() == first) {
      if (Transform* t = go->transform().Find(nameOrPath.substr(slash + 1)))
        if (t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
  }
  return nullptr;
}

// The caller keeps ownership, so a system must be removed before it is destroyed. Systems are
// called in the order they were added, and adding one twice has no effect.
void Runtime::AddSystem(RuntimeSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Runtime::RemoveSystem(RuntimeSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

}  // namespace engine
