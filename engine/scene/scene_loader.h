#pragma once
// SceneLoader: builds the objects of a scene or prefab document (docs/scene-format.md).
//
// A build is all or nothing and runs in one runtime batch:
//  1. every object, component and prefab instance of the document is created (ids registered);
//  2. every component's fields are read, references resolved against the ids of its document,
//     and prefab overrides applied over the prefab's own values;
//  3. the batch ends: each component awakes with its fields and references in place.
// On the first error the build logs one message (file, object, field), removes everything it
// created (no lifecycle call reaches it) and reports failure. Called in the middle of a frame's
// walk, the removal completes at the end of that frame.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/scene/scene_document.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

/// Where a prefab instance goes.
struct InstanceOptions {
  Transform* parent = nullptr;         ///< nullptr: a root object
  Scene* scene = nullptr;              ///< for a root: its scene (nullptr: the active scene)
  std::optional<Vector3> position;     ///< world position of the root; none: the prefab's local pose
  std::optional<Quaternion> rotation;  ///< world rotation of the root
};

class SceneLoader {
 public:
  /// Objects may nest this deep (children and prefab instances together).
  static constexpr int kMaxDepth = 100;

  /// Builds every root object of `doc` into `scene` (nullptr: the active scene). On success the
  /// new roots are appended to `roots` (when given) in document order.
  static bool Build(const SceneDocument& doc, Scene* scene, std::vector<GameObject*>* roots = nullptr);
  /// Builds a one-root document (a prefab) as a new object; nullptr on an error.
  static GameObject* Instantiate(const SceneDocument& doc, const InstanceOptions& options = {});
  /// Parses `text` and builds it into `scene` (tools, tests, the fuzzer).
  static bool BuildText(std::string_view text, std::string file, Scene* scene,
                        std::vector<GameObject*>* roots = nullptr);
};

}  // namespace engine
