#pragma once
// ResAsset: a loaded resource handed out as itself rather than as an instance: a text resource (a
// table, a texture or material description) with the prefab it parses to or the material or
// texture it describes. It is an engine object, so it travels on the bus and through load
// callbacks like a game object does. Shared: the resource manager holds it while it hands out its copies; a
// holder that wants to keep it takes a share with shared_from_this().
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/resources/asset_descriptions.h"
#include "engine/resources/prefab.h"
#include "engine/resources/resources.h"

namespace TarnFramework::Core {

class ResAsset final : public engine::Object, public std::enable_shared_from_this<ResAsset> {
 public:
  /// `resource` must not be null; `prefab`, when given, is the prefab it parses to (else it is
  /// looked for on first use).
  ResAsset(engine::ResourceHandle resource, engine::PrefabHandle prefab);

  /// Resource path ("Data/Level").
  const std::string& path() const { return resource_->path(); }
  /// The file, as messages name it ("assets/Data/Level.json").
  const std::string& file() const { return resource_->file(); }
  const std::string& text() const { return resource_->text(); }
  const engine::ResourceHandle& resource() const { return resource_; }
  /// The prefab the resource parses to; null when it is plain text (not a prefab document).
  const engine::PrefabHandle& prefab() const;
  /// The material the resource describes (shared by path); null, logged, when it is no material
  /// description.
  engine::MaterialHandle material() const;
  /// The texture the resource describes (shared by path); null, logged, when it is none.
  engine::TextureHandle texture() const;

  /// "ResAsset(<path>)".
  std::string ToString() const;

 private:
  engine::ResourceHandle resource_;
  mutable engine::PrefabHandle prefab_;
  mutable bool prefabLooked_ = false;
};

}  // namespace TarnFramework::Core
