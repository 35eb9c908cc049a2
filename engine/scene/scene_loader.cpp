/*
 * Turns a parsed document into live objects in two passes. Builder first walks the entries
 * recursively, creating objects, components and nested prefab instances, and queues a ReadTask for
 * each component record and each override that has fields. ReadFields then works through that
 * queue once the ids are known. Every document instance gets a Scope of its own for its ids.
 * Errors travel up as exceptions to RunBuild, which logs them, drops what was built and closes the
 * batch. The tasks hold raw pointers into scopes and JSON, so the documents must outlive the read
 * pass.
 */
#include "engine/scene/scene_loader.h"

#include <exception>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <unordered_map>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/resources/resource_path.h"
#include "engine/resources/resources.h"
#include "engine/scene/document_error.h"
#include "engine/scene/json_field_reader.h"

namespace engine {

namespace {

using namespace json_values;

// Message text only. The list that decides is the one in BuildEntry, and a new member has to be
// added to both. BuildInstance puts this text in its own message too.
constexpr const char* kObjectMembers =
    "id, name, tag, layer, active, position, rotation, scale, components, children";
// Message text only; the keys accepted are those listed in ApplyOverrides, so the two must be kept
// in step.
constexpr const char* kOverrideMembers =
    "path, component, index, enabled, fields, name, tag, layer, active, position, rotation, scale";

bool IsOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

// The ids of one document instance: a scene, or one instance of a prefab inside it.
struct Scope final : ReferenceResolver {
  const SceneDocument* doc = nullptr;
  // Grows with nesting: the innermost instance comes first and each enclosing one follows, so a
  // message traces the way back out to the document being built. Empty for the outermost document.
  std::string via;  // ends messages about this document: where it was instantiated from
  std::unordered_map<std::string, GameObject*> objects;
  std::unordered_map<std::string, Component*> components;

  // Looks in this scope alone, with no fallback to an enclosing document. An unknown id gives
  // nullptr, and so does the id of a component, which is kept in the other map.
  GameObject* FindObject(std::string_view id) const override {
    auto it = objects.find(std::string(id));
    return it == objects.end() ? nullptr : it->second;
  }
  Component* FindComponent(std::string_view id) const override {
    auto it = components.find(std::string(id));
    return it == components.end() ? nullptr : it->second;
  }
};

// Fields of one component, read once every object exists.
struct ReadTask {
  const Scope* scope = nullptr;
  // Points into the document's JSON and is not a copy: the whole component entry, or just the
  // "fields" object of an override.
  const Json* record = nullptr;
  Component* component = nullptr;
  std::string context;
  bool reserved = false;  // a component entry ("type", "id", "enabled" are not fields)
};

// Serves one build: BuildRoots is called once, because the tasks and the prefab stack are not
// cleared afterwards. When it throws, Abandon needs created_ as it was left.
class Builder {
 public:
  Builder(Runtime& rt, Scene* scene) : rt_(rt), scene_(scene) {}

  /// Builds the roots of `doc`. Throws DocumentError.
  void BuildRoots(const SceneDocument& doc, std::vector<GameObject*>& roots) {
    // The scope keeps a pointer to `doc`, so the caller's document has to stay alive until this
    // call returns.
    Scope& scope = NewScope(doc, "");
    // A prefab instantiated directly is the first link of any cycle through it.
    if (!doc.path().empty()) stack_.push_back(doc.path());
    const Json& objects = doc.objects();
    for (std::size_t i = 0; i < objects.size(); ++i)
      roots.push_back(BuildEntry(scope, objects[i], nullptr, "", 1, i));
    // Has to wait for the loop to end: a field in the first root may name an object or component
    // that only the last root creates.
    ReadFields();
  }

  /// Removes everything built so far; none of it has awoken.
  void Abandon() {
    // The component list includes the transform, which is skipped here and left to go with its
    // object.
    for (GameObject* go : created_)
      for (const auto& c : go->components())
        if (c.get() != &go->transform()) rt_.Destroy(c.get());
    for (GameObject* go : created_) rt_.Destroy(go);
    if (!rt_.InStepWalk()) rt_.DestroyImmediate(nullptr);
    created_.clear();
  }

 private:
  // The reference stays valid while later scopes are added: the vector holds pointers, so its
  // growth moves those and not the Scope objects.
  Scope& NewScope(const SceneDocument& doc, std::string via) {
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->doc = &doc;
    scopes_.back()->via = std::move(via);
    return *scopes_.back();
  }

  // Composes messages such as "file: object 'Root/Arm', field 'layer': problem", with the instance
  // trail at the end. An empty `field` leaves that part out.
  [[noreturn]] static void Fail(const Scope& s, const std::string& object, const std::string& field,
                                const std::string& problem) {
    std::string m = s.doc->file() + ": object '" + object + "'";
    if (!field.empty()) m += ", field '" + field + "'";
    throw DocumentError(m + ": " + problem + s.via);
  }

  // Bridges the Read... functions, which return a problem text that is empty on success, to the
  // exceptions used here.
  static void Check(const Scope& s, const std::string& object, const char* field,
                    const std::string& problem) {
    if (!problem.empty()) Fail(s, object, field, problem);
  }

  // Exactly one of `go` and `c` is given, and it picks the map. An entry without an id is fine; it
  // just can't be referred to.
  void RegisterId(Scope& s, const std::string& object, const Json& entry, GameObject* go, Component* c,
                  const std::string& field) {
    auto id = entry.find("id");
    if (id == entry.end()) return;
    if (!id->is_string() || id->get_ref<const std::string&>().empty())
      Fail(s, object, field, "an id is a non-empty string");
    const std::string& key = id->get_ref<const std::string&>();
    // Objects and components share one set of ids within a document, so a component may not reuse
    // an object's id even though the maps are separate.
    if (s.objects.count(key) != 0 || s.components.count(key) != 0)
      Fail(s, object, field, "id '" + key + "' is used twice in this document");
    if (go != nullptr)
      s.objects.emplace(key, go);
    else
      s.components.emplace(key, c);
  }

  // Name, tag, layer, activity and local pose: shared by objects, instance roots and overrides.
  static void ApplyObjectMembers(const Scope& s, const std::string& path, const Json& entry, GameObject& go) {
    if (auto it = entry.find("name"); it != entry.end()) {
      std::string name;
      Check(s, path, "name", ReadString(*it, name));
      go.set_name(std::move(name));
    }
    if (auto it = entry.find("tag"); it != entry.end()) {
      std::string tag;
      Check(s, path, "tag", ReadString(*it, tag));
      go.set_tag(std::move(tag));
    }
    if (auto it = entry.find("layer"); it != entry.end()) {
      int layer = 0;
      Check(s, path, "layer", ReadInt(*it, layer));
      if (layer < 0 || layer > 31)
        Fail(s, path, "layer", "layer " + std::to_string(layer) + " is not in 0..31");
      go.set_layer(layer);
    }
    Transform& t = go.transform();
    if (auto it = entry.find("position"); it != entry.end()) {
      Vector3 p = t.localPosition();
      Check(s, path, "position", ReadVector(*it, glm::value_ptr(p), 3));
      t.SetLocalPosition(p);
    }
    if (auto it = entry.find("rotation"); it != entry.end()) {
      Quaternion q = t.localRotation();
      Check(s, path, "rotation", ReadRotation(*it, q));
      t.SetLocalRotation(q);
    }
    if (auto it = entry.find("scale"); it != entry.end()) {
      Vector3 sc = t.localScale();
      Check(s, path, "scale", ReadVector(*it, glm::value_ptr(sc), 3));
      t.SetLocalScale(sc);
    }
    if (auto it = entry.find("active"); it != entry.end()) {
      bool active = true;
      Check(s, path, "active", ReadBool(*it, active));
      go.SetActive(active);
    }
  }

  // Used for paths in messages, so it must cope with entries that are not checked yet. A
  // non-object or an entry without a string name becomes its position: the third child without a
  // name is "#2".
  static std::string EntryName(const Json& entry, std::size_t index) {
    if (entry.is_object()) {
      auto n = entry.find("name");
      if (n != entry.end() && n->is_string()) return n->get<std::string>();
    }
    return "#" + std::to_string(index);
  }

  static std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
  }

  // Builds one entry with its whole subtree and returns the object. `depth` is 1 for a root and
  // grows by one per child level; `index` only serves to name a nameless entry in messages.
  GameObject* BuildEntry(Scope& s, const Json& entry, Transform* parent, const std::string& parentPath,
                         int depth, std::size_t index) {
    const std::string path = Join(parentPath, EntryName(entry, index));
    if (!entry.is_object()) Fail(s, path, "", "expected an object {\"name\": ..., \"components\": [...]}");
    // Checked before anything is created or recursed into, so a deeply nested document ends in an
    // error and not in an exhausted call stack. Level 100 still builds, level 101 fails.
    if (depth > SceneLoader::kMaxDepth)
      Fail(s, path, "", "objects nest deeper than " + std::to_string(SceneLoader::kMaxDepth) + " levels");
    // Decided before the member check, because an instance accepts "prefab" and "overrides", which
    // a plain object must reject.
    if (entry.contains("prefab")) return BuildInstance(s, entry, parent, parentPath, path, depth);

    for (const auto& [key, value] : entry.items()) {
      if (!IsOneOf(key, {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                         "components", "children"}))
        Fail(s, path, key,
             std::string("unknown member (an object has ") + kObjectMembers + ", or prefab and overrides)");
    }
    GameObject* go = Create(parent);
    go->set_name("GameObject");
    ApplyObjectMembers(s, path, entry, *go);
    RegisterId(s, path, entry, go, nullptr, "id");
    if (auto it = entry.find("components"); it != entry.end()) AddComponents(s, *go, *it, path);
    if (auto it = entry.find("children"); it != entry.end()) AddChildren(s, *go, *it, path, depth);
    return go;
  }

  GameObject* Create(Transform* parent) {
    GameObject* go = rt_.CreateGameObjectIn(scene_, "GameObject");
    // Recorded before any further step can throw, so a failure later in the entry still finds the
    // object when Abandon runs.
    created_.push_back(go);
    if (parent != nullptr) go->transform().SetParent(parent, false);
    return go;
  }

  // Creates the components and queues their fields without reading them. It also serves components
  // that an instance adds to its prefab root; these belong to the scope of the document that
  // writes them.
  void AddComponents(Scope& s, GameObject& go, const Json& list, const std::string& path) {
    if (!list.is_array()) Fail(s, path, "components", "expected an array of components");
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      const std::string field = "components[" + std::to_string(i) + "]";
      if (!c.is_object()) Fail(s, path, field, "expected a component {\"type\": \"TypeName\", ...}");
      auto type = c.find("type");
      if (type == c.end() || !type->is_string()) Fail(s, path, field, "a component needs its \"type\"");
      const std::string& typeName = type->get_ref<const std::string&>();
      const ComponentType* t = registry.Find(typeName);
      if (t == nullptr) Fail(s, path, field, "unknown component type '" + typeName + "'");
      Component* comp = registry.Add(go, *t);
      RegisterId(s, path, c, nullptr, comp, field + ".id");
      if (auto e = c.find("enabled"); e != c.end()) {
        bool enabled = true;
        Check(s, path, (field + ".enabled").c_str(), ReadBool(*e, enabled));
        // Set while the batch is still open, so the component has its enabled state before it can
        // awake.
        comp->set_enabled(enabled);
      }
      tasks_.push_back(
          {&s, &c, comp, s.doc->file() + ": object '" + path + "', component '" + typeName + "'", true});
    }
  }

  void AddChildren(Scope& s, GameObject& go, const Json& list, const std::string& path, int depth) {
    if (!list.is_array()) Fail(s, path, "children", "expected an array of objects");
    for (std::size_t i = 0; i < list.size(); ++i) BuildEntry(s, list[i], &go.transform(), path, depth + 1, i);
  }

  // Builds the prefab's root as if it stood in the instance's place, then layers the instance's
  // own data over it. The order is prefab, instance members, overrides, added components, added
  // children.
  GameObject* BuildInstance(Scope& s, const Json& entry, Transform* parent, const std::string& parentPath,
                            const std::string& givenPath, int depth) {
    const std::string& path = givenPath;  // until the prefab is known
    for (const auto& [key, value] : entry.items()) {
      if (!IsOneOf(key, {"prefab", "overrides", "id", "name", "tag", "layer", "active", "position",
                         "rotation", "scale", "components", "children"}))
        Fail(s, path, key,
             std::string("unknown member (a prefab instance has prefab, overrides, ") + kObjectMembers + ")");
    }
    // Relies on BuildEntry having seen the "prefab" key: a const JSON lookup does not create a
    // missing one.
    const Json& ref = entry["prefab"];
    if (!ref.is_string()) Fail(s, path, "prefab", "expected a resource path (a string)");
    const std::string& prefabPath = ref.get_ref<const std::string&>();
    if (std::string p = ResourcePathProblem(prefabPath); !p.empty())
      Fail(s, path, "prefab", "resource path '" + prefabPath + "' " + p);
    // Only prefabs still being built are on the stack, so using one prefab twice side by side is
    // allowed. If A contains B and B contains A, the stack is A, B when A comes up again, and the
    // message shows "A -> B -> A".
    for (const std::string& open : stack_) {
      if (open == prefabPath) {
        std::string chain;
        for (const std::string& p : stack_) chain += p + " -> ";
        Fail(s, path, "prefab", "prefab '" + prefabPath + "' includes itself (" + chain + prefabPath + ")");
      }
    }
    PrefabHandle prefab;
    try {
      prefab = Resources::LoadPrefabOrThrow(prefabPath);
    } catch (const DocumentError& e) {
      // The prefab's own error does not say who asked for it, so the instance and the outer trail
      // are added before it goes on.
      throw DocumentError(e.what() + std::string(" (instance '") + path + "' in " + s.doc->file() + ")" +
                          s.via);
    }
    if (prefab == nullptr)
      Fail(s, path, "prefab",
           "prefab '" + prefabPath + "' not found (no " + Resources::DisplayFile(prefabPath) + ")");
    // The local handle ends with this function, but the queued tasks and the inner scope still
    // point into the prefab's document until ReadFields is done.
    prefabs_.push_back(prefab);
    // Named by the prefab's root when the instance gives no name of its own.
    const std::string instancePath = entry.contains("name") ? givenPath : Join(parentPath, prefab->name());

    // The prefab's own ids live in a scope of their own: a scene's ids never collide with them.
    Scope& inner =
        NewScope(prefab->document(), " (instance '" + instancePath + "' in " + s.doc->file() + ")" + s.via);
    stack_.push_back(prefabPath);
    // The inner path starts empty, so messages about the prefab give paths from its own root. The
    // depth carries on from the instance, which makes nested content count towards the same limit.
    GameObject* root = BuildEntry(inner, prefab->document().objects()[0], parent, "", depth, 0);
    stack_.pop_back();

    // Names and ids here belong to the outer document: the root may have one id inside the
    // prefab's scope and another in `s`.
    ApplyObjectMembers(s, instancePath, entry, *root);
    RegisterId(s, instancePath, entry, root, nullptr, "id");
    // Comes after the instance's own members, so an override of the root that sets the same member
    // wins. Comes before added components and children, so paths and indexes count only what the
    // prefab brought.
    if (auto it = entry.find("overrides"); it != entry.end())
      ApplyOverrides(s, *root, *it, instancePath, prefabPath);
    if (auto it = entry.find("components"); it != entry.end()) AddComponents(s, *root, *it, instancePath);
    if (auto it = entry.find("children"); it != entry.end()) AddChildren(s, *root, *it, instancePath, depth);
    return root;
  }

  void ApplyOverrides(Scope& s, GameObject& root, const Json& list, const std::string& path,
                      const std::string& prefabPath) {
    if (!list.is_array()) Fail(s, path, "overrides", "expected an array of overrides");
    // Targets are found first, so an override that renames an object does not hide it from the
    // overrides after it.
    std::vector<GameObject*> targets;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& o = list[i];
      const std::string field = "overrides[" + std::to_string(i) + "]";
      if (!o.is_object())
        Fail(s, path, field, "expected an override {\"path\": ..., \"component\": ..., \"fields\": {...}}");
      for (const auto& [key, value] : o.items())
        if (!IsOneOf(key, {"path", "component", "index", "enabled", "fields", "name", "tag", "layer",
                           "active", "position", "rotation", "scale"}))
          Fail(s, path, field + "." + key,
               std::string("unknown member (an override has ") + kOverrideMembers + ")");
      // A missing or empty "path" means the instance root.
      GameObject* target = &root;
      if (auto p = o.find("path"); p != o.end()) {
        if (!p->is_string())
          Fail(s, path, field + ".path", "expected a path inside the prefab (\"Child/Sub\")");
        const std::string& sub = p->get_ref<const std::string&>();
        if (!sub.empty()) {
          Transform* t = root.transform().Find(sub);
          if (t == nullptr)
            Fail(s, path, field + ".path", "prefab '" + prefabPath + "' has no object '" + sub + "'");
          target = &t->gameObject();
        }
      }
      targets.push_back(target);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& o = list[i];
      GameObject& target = *targets[i];
      std::string targetPath = path;
      // The first loop has already rejected a path that is not a string, so it is read here
      // without another check.
      if (auto p = o.find("path"); p != o.end() && !p->get_ref<const std::string&>().empty())
        targetPath += "/" + p->get<std::string>();
      const std::string field = "overrides[" + std::to_string(i) + "]";
      ApplyObjectMembers(s, targetPath, o, target);
      auto comp = o.find("component");
      if (comp == o.end()) {
        // Without "component" an override may change only object members; these three keys would
        // have nothing to act on.
        if (o.contains("fields") || o.contains("enabled") || o.contains("index"))
          Fail(s, path, field, "'fields', 'enabled' and 'index' need the override's \"component\"");
        continue;
      }
      if (!comp->is_string()) Fail(s, path, field + ".component", "expected a component type name");
      const std::string& typeName = comp->get_ref<const std::string&>();
      int index = 0;
      if (auto ix = o.find("index"); ix != o.end()) {
        Check(s, path, (field + ".index").c_str(), ReadInt(*ix, index));
        if (index < 0) Fail(s, path, field + ".index", "an index counts from 0");
      }
      Component* c = nullptr;
      int seen = 0;
      for (const auto& owned : target.components()) {
        if (owned->TypeName() != typeName) continue;
        // Counts only components of the wanted type. With components A, B, A and index 1, the
        // first A compares 0 with 1, B is skipped, and the second A compares 1 with 1 and is
        // taken.
        if (seen++ == index) {
          c = owned.get();
          break;
        }
      }
      if (c == nullptr)
        Fail(s, targetPath, field + ".component",
             "no component '" + typeName + "'" + (index > 0 ? " #" + std::to_string(index) : std::string()) +
                 " on this object of prefab '" + prefabPath + "'");
      if (auto e = o.find("enabled"); e != o.end()) {
        bool enabled = true;
        Check(s, path, (field + ".enabled").c_str(), ReadBool(*e, enabled));
        c->set_enabled(enabled);
      }
      if (auto f = o.find("fields"); f != o.end()) {
        if (!f->is_object()) Fail(s, path, field + ".fields", "expected an object of field values");
        // Read in the scene's scope: an override refers to the ids of the document that writes it.
        tasks_.push_back({&s, &*f, c,
                          s.doc->file() + ": object '" + targetPath + "', component '" + typeName + "'",
                          false});
      }
    }
  }

  // Runs the tasks in the order they were queued; overrides depend on that order.
  void ReadFields() {
    for (const ReadTask& t : tasks_) {
      const ComponentType* type = t.component->Type();
      try {
        JsonFieldReader reader(*t.record, t.context, t.scope,
                               t.reserved ? std::initializer_list<std::string_view>{"type", "id", "enabled"}
                                          : std::initializer_list<std::string_view>{},
                               t.scope->via);
        if (type != nullptr && type->fields) type->fields(*t.component, reader);
        reader.Finish();
      } catch (const DocumentError&) {
        // Goes on unchanged, without the context that the handler below puts in front of other
        // exceptions.
        throw;
      } catch (const std::exception& e) {
        // A type's own Fields function refused something.
        throw DocumentError(t.context + ": " + e.what() + t.scope->via);
      }
    }
  }

  Runtime& rt_;
  Scene* scene_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<PrefabHandle> prefabs_;  // keeps the documents the tasks point into alive
  std::vector<std::string> stack_;     // prefabs being built, outermost first
  std::vector<GameObject*> created_;
  std::vector<ReadTask> tasks_;
};

// Runs one build in its own batch; every failure is logged once and leaves nothing behind.
template <class F>
bool RunBuild(Runtime& rt, Scene* scene, const std::string& file, F&& build) {
  Builder b(rt, scene);
  rt.BeginBatch();
  bool ok = false;
  try {
    build(b);
    ok = true;
  } catch (const DocumentError& e) {
    Log::Error(e.what());
  } catch (const std::exception& e) {
    Log::Error(file + ": " + e.what());
  }
  // Must come before EndBatch: closing the batch is what lets components awake, and a half-built
  // object must not get that far.
  if (!ok) b.Abandon();
  rt.EndBatch();
  return ok;
}

}  // namespace

bool SceneLoader::Build(const SceneDocument& doc, Scene* scene, std::vector<GameObject*>* roots) {
  Runtime* rt = Runtime::Current();
  if (rt == nullptr) {
    Log::Error(doc.file() + ": no runtime to load into");
    return false;
  }
  if (scene == nullptr) scene = rt->ActiveScene();
  // Collected apart from the caller's vector, which therefore stays untouched when a build fails
  // after some roots were made.
  std::vector<GameObject*> built;
  const bool ok = RunBuild(*rt, scene, doc.file(), [&](Builder& b) { b.BuildRoots(doc, built); });
  if (ok && roots != nullptr) roots->insert(roots->end(), built.begin(), built.end());
  return ok;
}

GameObject* SceneLoader::Instantiate(const SceneDocument& doc, const InstanceOptions& options) {
  Runtime* rt = Runtime::Current();
  if (rt == nullptr) {
    Log::Error(doc.file() + ": no runtime to instantiate into");
    return nullptr;
  }
  // Checked before the build, which is why taking the front of the root list below needs no test.
  if (doc.rootCount() != 1) {
    Log::Error(doc.file() + ": field 'objects': a prefab has exactly one root object, this one has " +
               std::to_string(doc.rootCount()));
    return nullptr;
  }
  Scene* scene = options.scene;
  // A parent decides the scene, even if the options name a different one.
  if (options.parent != nullptr) scene = options.parent->gameObject().scene();
  if (scene == nullptr) scene = rt->ActiveScene();
  GameObject* root = nullptr;
  const bool ok = RunBuild(*rt, scene, doc.file(), [&](Builder& b) {
    std::vector<GameObject*> roots;
    b.BuildRoots(doc, roots);
    root = roots.front();
    // Placed before the batch ends, so Awake sees the final pose and parent. Built as a root
    // first: a failed build never touches the parent's tree.
    if (options.parent != nullptr) root->transform().SetParent(options.parent, false);
    // These are world values, so they are set after the parent: attaching afterwards with the
    // local pose kept would shift the object.
    if (options.position) root->transform().SetPosition(*options.position);
    if (options.rotation) root->transform().SetRotation(*options.rotation);
  });
  // `root` may already be set when a later step throws, and then points to an abandoned object, so
  // the result depends on `ok`.
  return ok ? root : nullptr;
}

bool SceneLoader::BuildText(std::string_view text, std::string file, Scene* scene,
                            std::vector<GameObject*>* roots) {
  SceneDocumentPtr doc = SceneDocument::Parse(text, std::move(file));
  if (doc == nullptr) return false;
  return Build(*doc, scene, roots);
}

}  // namespace engine
