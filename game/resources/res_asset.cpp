/*
 * Wraps one loaded resource and forwards to the engine for what it describes. The prefab is parsed
 * at most once and cached here, while material and texture lookups go to the engine by path on
 * each call.
 */
#include "game/resources/res_asset.h"

#include <cassert>
#include <utility>

#include "engine/scene/document_error.h"

namespace TarnFramework::Core {

// The flag tests the member, which is already initialised, not the moved-from parameter.
ResAsset::ResAsset(engine::ResourceHandle resource, engine::PrefabHandle prefab)
    : resource_(std::move(resource)), prefab_(std::move(prefab)), prefabLooked_(prefab_ != nullptr) {
  assert(resource_ != nullptr && "a ResAsset wraps a loaded resource");
}

const engine::PrefabHandle& ResAsset::prefab() const {
  if (!prefabLooked_) {
    // Set before parsing, so plain text is remembered as null and not parsed again.
    prefabLooked_ = true;
    try {
      // Quiet: a table or a description is not an error for a resource asked for as itself.
      prefab_ = engine::Resources::LoadPrefabOrThrow(resource_->path());
    } catch (const engine::DocumentError&) {
      prefab_ = nullptr;
    }
  }
  return prefab_;
}

engine::MaterialHandle ResAsset::material() const {
  return engine::AssetDescriptions::LoadMaterial(path());
}

engine::TextureHandle ResAsset::texture() const {
  return engine::AssetDescriptions::LoadTexture(path());
}

std::string ResAsset::ToString() const {
  return "ResAsset(" + path() + ")";
}

}  // namespace TarnFramework::Core
