#pragma once
// Prefab: a parsed document with exactly one root object, ready to be instantiated any number of
// times. Resources caches prefabs by path, so each file is read and parsed once.
#include <memory>
#include <string>

#include "engine/scene/scene_document.h"

namespace engine {

class Prefab;
/// Shared: the cache and every holder keep it alive.
using PrefabHandle = std::shared_ptr<const Prefab>;

class Prefab {
 public:
  /// Checks that `doc` has one root object; throws DocumentError otherwise.
  explicit Prefab(SceneDocumentPtr doc);

  /// Resource path ("Level/Moto/Moto01"), "" for a prefab made from loose text.
  const std::string& path() const { return document_->path(); }
  /// The file, as messages name it ("assets/Level/Moto/Moto01.json").
  const std::string& file() const { return document_->file(); }
  /// Name of the root object ("GameObject" when the document gives none).
  const std::string& name() const { return name_; }
  const SceneDocument& document() const { return *document_; }
  const SceneDocumentPtr& documentPtr() const { return document_; }

 private:
  SceneDocumentPtr document_;
  std::string name_;
};

}  // namespace engine
