/*
 * Maps resource paths to files under the assets root and loads them as text, resources or prefabs.
 * Each public load checks the path before touching the disk, and only prefabs are cached here;
 * text is read afresh on each call. LoadAsync puts an ordinary Load on the LoadQueue, so its file
 * is read on a later frame. Most failures come back as null or nullopt, while LoadPrefabOrThrow
 * also throws for a bad path or document.
 */
#include "engine/resources/resources.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/detail/load_queue.h"
#include "engine/resources/resource_path.h"
#include "engine/scene/document_error.h"
#include "engine/scene/scene_loader.h"

#ifndef RIDGELINE_ASSETS_DIR
// Used only when the build defines no directory; being relative, it depends on the working
// directory.
#define RIDGELINE_ASSETS_DIR "assets"
#endif

namespace engine {

namespace {

struct State {
  std::filesystem::path overrideRoot;
  // Keyed by the file itself, so a change of assets root never serves another root's prefab.
  std::unordered_map<std::string, PrefabHandle> prefabs;
};

State& S() {
  static State s;
  return s;
}

// True when `path` may be used; logs why not otherwise.
bool Allowed(std::string_view path, const char* what) {
  const std::string problem = ResourcePathProblem(path);
  if (problem.empty()) return true;
  Log::Error(std::string("Resources.") + what + ": resource path '" + std::string(path) + "' " + problem);
  return false;
}

std::filesystem::path FileOf(std::string_view path, std::string_view extension) {
  std::string rel(path);
  // Appended as text, not set as a replacement extension, so "a.b" becomes "a.b.json" and keeps
  // its dot.
  rel += extension;
  return Resources::AssetsRoot() / rel;
}

}  // namespace

// Loads by path through the prefab cache and does not parse the text this resource holds.
PrefabHandle Resource::AsPrefab() const {
  return Resources::LoadPrefab(path_);
}

// The first that is set wins: the root given to SetAssetsRoot, then the environment variable, then
// the built-in directory. It is worked out on each call, so a change takes effect at the next
// load.
std::filesystem::path Resources::AssetsRoot() {
  State& s = S();
  if (!s.overrideRoot.empty()) return s.overrideRoot;
  if (const char* env = std::getenv("RIDGELINE_ASSETS"); env != nullptr && env[0] != '\0') return env;
  return RIDGELINE_ASSETS_DIR;
}

// An empty root removes the override and brings back the environment variable or the built-in
// directory.
void Resources::SetAssetsRoot(std::filesystem::path root) {
  S().overrideRoot = std::move(root);
  ClearCache();
}

std::string Resources::DisplayFile(std::string_view path, std::string_view extension) {
  std::string s = "assets/";
  s += path;
  s += extension;
  return s;
}

// Binary mode keeps line endings as they are in the file. An empty file gives an empty string,
// which differs from the nullopt of a missing or unreadable one.
std::optional<std::string> Resources::ReadFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

std::optional<std::filesystem::path> Resources::FindText(std::string_view path) {
  if (!IsResourcePath(path)) return std::nullopt;
  std::error_code ec;
  // The order matters: when both files exist, the .json one is used.
  for (const char* ext : {".json", ".txt"}) {
    std::filesystem::path f = FileOf(path, ext);
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  if (!Allowed(path, "LoadText")) return std::nullopt;
  auto file = FindText(path);
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

ResourceHandle Resources::Load(std::string_view path) {
  if (!Allowed(path, "Load")) return nullptr;
  auto file = FindText(path);
  if (!file) return nullptr;
  auto text = ReadFile(*file);
  if (!text) return nullptr;
  return std::make_shared<Resource>(std::string(path), DisplayFile(path, file->extension().string()),
                                    std::move(*text));
}

// Has three outcomes: a handle, nullptr when the file is missing or unreadable, and DocumentError
// for a bad path or document. Unlike Load, it looks for .json only.
PrefabHandle Resources::LoadPrefabOrThrow(std::string_view path) {
  if (std::string problem = ResourcePathProblem(path); !problem.empty())
    throw DocumentError("prefab path '" + std::string(path) + "' " + problem);
  const std::filesystem::path file = FileOf(path, ".json");
  const std::string key = file.string();
  State& s = S();
  if (auto it = s.prefabs.find(key); it != s.prefabs.end()) return it->second;
  auto text = ReadFile(file);
  if (!text) return nullptr;
  auto doc = SceneDocument::ParseOrThrow(*text, DisplayFile(path), std::string(path));
  auto prefab = std::make_shared<const Prefab>(std::move(doc));
  // Reached only after parsing and the one-root check succeed, so a failed prefab is tried again
  // on the next call.
  s.prefabs.emplace(key, prefab);
  return prefab;
}

// Turns DocumentError into a log line and nullptr; other exceptions pass through.
PrefabHandle Resources::LoadPrefab(std::string_view path) {
  try {
    return LoadPrefabOrThrow(path);
  } catch (const DocumentError& e) {
    Log::Error(std::string("Resources.LoadPrefab: ") + e.what());
    return nullptr;
  }
}

GameObject* Resources::Instantiate(const PrefabHandle& prefab, Transform* parent,
                                   std::optional<Vector3> position, std::optional<Quaternion> rotation) {
  if (prefab == nullptr) {
    Log::Error("Resources.Instantiate: no prefab (was it loaded?)");
    return nullptr;
  }
  InstanceOptions options;
  options.parent = parent;
  options.position = position;
  options.rotation = rotation;
  return SceneLoader::Instantiate(prefab->document(), options);
}

ResourceRequestPtr Resources::LoadAsync(std::string_view path) {
  auto request = std::make_shared<ResourceRequest>(std::string(path));
  const bool allowed = Allowed(path, "LoadAsync");
  // The file is read when the request completes, at the start of the next frame.
  const bool queued = detail::LoadQueue::Instance().Queue([request, allowed] {
    if (allowed) request->resource_ = Load(request->path());
    request->Complete();
  });
  if (!queued) {
    Log::Error("Resources.LoadAsync: no runtime to complete '" + std::string(path) + "' on");
    // Completed at once and empty, so nobody waits for a frame that will not come.
    request->Complete();
  }
  return request;
}

// Drops only the cache's own references; prefabs still held elsewhere live on.
void Resources::ClearCache() {
  S().prefabs.clear();
}

std::size_t Resources::CachedPrefabCount() {
  return S().prefabs.size();
}

}  // namespace engine
