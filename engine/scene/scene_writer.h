#pragma once
// SceneWriter: live objects back into a scene document (docs/scene-format.md), for tools that
// generate content and for round-trip checks. It writes what is live: prefab instances come out
// expanded, every field of every registered component is written, rotations as quaternions and
// floats in their shortest exact form, so writing, loading and writing again gives the same text.
// References to objects outside the written set are written as null.
#include <string>
#include <vector>

#include "engine/scene/json_values.h"

namespace engine {

class Component;
class GameObject;
class Scene;

class SceneWriter {
 public:
  /// A document holding `roots` (with their children) in order.
  static Json Write(const std::vector<GameObject*>& roots);
  /// A document of a scene's root objects.
  static Json WriteScene(const Scene& scene);
  /// One component's fields as a JSON object (references written as null).
  static Json WriteFields(Component& component);
  /// Document text as committed: two-space indent, a final newline.
  static std::string ToText(const Json& document);
};

}  // namespace engine
