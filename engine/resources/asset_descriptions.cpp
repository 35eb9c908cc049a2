/*
 * Turns JSON text into shared, read-only material and texture descriptions. Loading goes through
 * LoadCached, which looks in a per-kind cache, reads the text through Resources and hands it to
 * ParseMaterial or ParseTexture; calling those two directly bypasses the cache. Parsing stops at
 * the first problem, logs it and gives nullptr. The async calls wait for a Resources request and
 * then run the same cached load.
 */
#include "engine/resources/asset_descriptions.h"

#include <map>

#include "engine/core/log.h"
#include "engine/resources/resource_path.h"
#include "engine/resources/resources.h"
#include "engine/scene/json_values.h"

namespace engine {

namespace {

// The std::less<> comparator lets find take a string_view without building a string first.
std::map<std::string, MaterialHandle, std::less<>>& MaterialCache() {
  static std::map<std::string, MaterialHandle, std::less<>> cache;
  return cache;
}
std::map<std::string, TextureHandle, std::less<>>& TextureCache() {
  static std::map<std::string, TextureHandle, std::less<>> cache;
  return cache;
}

bool Fail(const std::string& file, const std::string& member, const std::string& problem) {
  Log::Error(file + ": " + member + ": " + problem);
  return false;
}

// The one object a description holds under its kind's key, or nullptr (logged).
const Json* Body(const Json& doc, const char* kind, const std::string& file) {
  // The size check refuses extra top-level keys, so a document cannot hold a material and a
  // texture at once.
  if (!doc.is_object() || doc.size() != 1 || !doc.contains(kind) || !doc[kind].is_object()) {
    Fail(file, kind, std::string("expected a document {\"") + kind + "\": {...}}");
    return nullptr;
  }
  return &doc[kind];
}

// Turns the parser's exception into a logged nullopt, so callers deal with bad JSON by a plain
// check.
std::optional<Json> ParseJson(std::string_view text, const std::string& file) {
  try {
    return Json::parse(text);
  } catch (const std::exception& e) {
    Log::Error(file + ": bad JSON: " + e.what());
    return std::nullopt;
  }
}

// Only successes are cached. A missing or bad description is read again on the next call, so a
// corrected file is picked up without ClearCache, and a bad one is logged each time.
template <class Handle, class Parse>
Handle LoadCached(std::map<std::string, Handle, std::less<>>& cache, std::string_view path, Parse parse) {
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  const std::optional<std::string> text = Resources::LoadText(path);
  if (!text) return nullptr;  // missing (silently) or refused (logged by Resources)
  Handle h = parse(*text, std::string(path), Resources::DisplayFile(path));
  if (h) cache.emplace(std::string(path), h);
  return h;
}

}  // namespace

// Members may come in any order and may be left out, in which case the defaults stay. "_Color" is
// set after the loop, so the "color" member, or its default, wins over a "_Color" given under
// "colors".
MaterialHandle AssetDescriptions::ParseMaterial(std::string_view text, const std::string& path,
                                                const std::string& file) {
  const std::optional<Json> doc = ParseJson(text, file);
  if (!doc) return nullptr;
  // Points into doc, which therefore has to stay alive while body is used.
  const Json* body = Body(*doc, "material", file);
  if (body == nullptr) return nullptr;
  auto m = std::make_shared<MaterialAsset>();
  m->path = path;
  m->material.name = path;
  for (const auto& [key, value] : body->items()) {
    const std::string member = "material." + key;
    std::string problem;
    if (key == "color") {
      problem = json_values::ReadColor(value, m->material.color);
    } else if (key == "texture") {
      problem = json_values::ReadString(value, m->texture);
      // An empty string is accepted and means no texture. Otherwise only the form of the path is
      // checked; the texture itself is not loaded here.
      if (problem.empty() && !m->texture.empty() && !IsResourcePath(m->texture))
        problem = "the texture path " + ResourcePathProblem(m->texture);
    } else if (key == "floats" || key == "colors") {
      if (!value.is_object()) {
        problem = "expected an object of named values";
      } else {
        for (const auto& [name, v] : value.items()) {
          if (key == "floats") {
            float f = 0.0f;
            problem = json_values::ReadFloat(v, f);
            if (problem.empty()) m->material.SetFloat(name, f);
          } else {
            Color c;
            problem = json_values::ReadColor(v, c);
            if (problem.empty()) m->material.SetColor(name, c);
          }
          // Reported inside the loop because the entry's name is known only here: a bad value
          // gives "material.floats._Glossiness", where the check below would name just
          // "material.floats".
          if (!problem.empty()) {
            Fail(file, member + "." + name, problem);
            return nullptr;
          }
        }
      }
    } else {
      problem = "unknown member";
    }
    if (!problem.empty()) {
      Fail(file, member, problem);
      return nullptr;
    }
  }
  // The main colour is also the "_Color" property that paints and effects read by name.
  m->material.SetColor("_Color", m->material.color);
  return m;
}

TextureHandle AssetDescriptions::ParseTexture(std::string_view text, const std::string& path,
                                              const std::string& file) {
  const std::optional<Json> doc = ParseJson(text, file);
  if (!doc) return nullptr;
  const Json* body = Body(*doc, "texture", file);
  if (body == nullptr) return nullptr;
  auto t = std::make_shared<TextureAsset>();
  t->path = path;
  for (const auto& [key, value] : body->items()) {
    const std::string member = "texture." + key;
    std::string problem;
    if (key == "width" || key == "height") {
      // Both sizes share one check through this reference. The value is stored before the range
      // test, but a refused one, such as 0 or 8193, never gets out because the whole description
      // is dropped.
      int& target = key == "width" ? t->width : t->height;
      problem = json_values::ReadInt(value, target);
      if (problem.empty() && (target < 1 || target > 8192)) problem = "expected a size from 1 to 8192";
    } else if (key == "color") {
      problem = json_values::ReadColor(value, t->color);
    } else if (key == "pattern") {
      problem = json_values::ReadString(value, t->pattern);
      // A new pattern name has to be added both to this test and to the message.
      if (problem.empty() && t->pattern != "solid" && t->pattern != "checker" && t->pattern != "stripes")
        problem = "expected \"solid\", \"checker\" or \"stripes\"";
    } else {
      problem = "unknown member";
    }
    if (!problem.empty()) {
      Fail(file, member, problem);
      return nullptr;
    }
  }
  return t;
}

MaterialHandle AssetDescriptions::LoadMaterial(std::string_view path) {
  return LoadCached(MaterialCache(), path, &AssetDescriptions::ParseMaterial);
}

TextureHandle AssetDescriptions::LoadTexture(std::string_view path) {
  return LoadCached(TextureCache(), path, &AssetDescriptions::ParseTexture);
}

std::shared_ptr<DescriptionRequest<MaterialHandle>> AssetDescriptions::LoadMaterialAsync(
    std::string_view path) {
  // The callback holds the request by shared_ptr, so it lives until it is finished even if the
  // caller lets go of it. The path is taken from the request because the string_view may no longer
  // be valid by then.
  auto request = std::make_shared<DescriptionRequest<MaterialHandle>>(std::string(path));
  // The text arrives through the engine's queue on a later frame; the description is read then.
  Resources::LoadAsync(path)->OnCompleted(
      [request](AsyncOperation&) { request->Finish(LoadMaterial(request->path())); });
  return request;
}

std::shared_ptr<DescriptionRequest<TextureHandle>> AssetDescriptions::LoadTextureAsync(
    std::string_view path) {
  auto request = std::make_shared<DescriptionRequest<TextureHandle>>(std::string(path));
  // The callback goes through LoadTexture and not the text that was just loaded, so a texture
  // cached in the meantime is shared.
  Resources::LoadAsync(path)->OnCompleted(
      [request](AsyncOperation&) { request->Finish(LoadTexture(request->path())); });
  return request;
}

// Handles already given out stay valid; a later load makes a new object for the same path.
void AssetDescriptions::ClearCache() {
  MaterialCache().clear();
  TextureCache().clear();
}

}  // namespace engine
