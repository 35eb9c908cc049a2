#pragma once
// Materials and textures as resources by path. Until there is a renderer they are plain
// descriptions in JSON text resources:
//   assets/Materials/Paint01.json  {"material": {"color": "#d02020", "texture": "Textures/Stripes",
//                                    "floats": {"_Glossiness": 0.6}, "colors": {"_EmissionColor":
//                                    "#000000"}}}
//   assets/Textures/Stripes.json   {"texture": {"width": 64, "height": 64, "color": "#ffffff",
//                                    "pattern": "stripes"}}
// Each loads once and is shared by path; a missing path gives nullptr silently, a bad document
// gives nullptr and one logged error naming the file and the member.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/async_operation.h"
#include "engine/render/material.h"

namespace engine {

/// A texture's description: its size, base colour and a generated pattern's name.
struct TextureAsset {
  std::string path;
  int width = 1;
  int height = 1;
  Color color;
  std::string pattern = "solid";
};

/// A material's description; `material` is the prototype renderers copy.
struct MaterialAsset {
  std::string path;
  Material material;
  /// Resource path of its main texture ("" for none).
  std::string texture;
};

using MaterialHandle = std::shared_ptr<const MaterialAsset>;
using TextureHandle = std::shared_ptr<const TextureAsset>;

/// A description loading on a later frame of the runtime that asked.
template <class Handle>
class DescriptionRequest final : public AsyncOperation {
 public:
  explicit DescriptionRequest(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  /// Once done: the description, or nullptr when missing or bad.
  const Handle& asset() const { return asset_; }
  void Finish(Handle h) {
    asset_ = std::move(h);
    Complete();
  }

 private:
  std::string path_;
  Handle asset_;
};

class AssetDescriptions {
 public:
  static MaterialHandle LoadMaterial(std::string_view path);
  static TextureHandle LoadTexture(std::string_view path);
  /// Completes on a later frame (through the engine's resource queue).
  static std::shared_ptr<DescriptionRequest<MaterialHandle>> LoadMaterialAsync(std::string_view path);
  static std::shared_ptr<DescriptionRequest<TextureHandle>> LoadTextureAsync(std::string_view path);
  /// Reads a material description from text (tests, tools); `file` names it in messages.
  static MaterialHandle ParseMaterial(std::string_view text, const std::string& path,
                                      const std::string& file);
  static TextureHandle ParseTexture(std::string_view text, const std::string& path, const std::string& file);
  static void ClearCache();
};

}  // namespace engine
