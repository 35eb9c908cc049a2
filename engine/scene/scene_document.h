#pragma once
// SceneDocument: a parsed scene or prefab file ({"format": 1, "objects": [...]}), checked at the
// top level. The objects themselves are checked when they are built (SceneLoader).
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/json_values.h"

namespace engine {

class SceneDocument;
using SceneDocumentPtr = std::shared_ptr<const SceneDocument>;

class SceneDocument {
 public:
  /// The format version this engine reads and writes.
  static constexpr int kFormat = 1;

  /// Parses a document; on bad JSON (reported with line and column) or a bad top level, logs one
  /// error naming `file` and returns nullptr. `file` names the document in messages
  /// ("assets/Scenes/Level01.json"); `path` is its resource path ("Scenes/Level01", or "").
  static SceneDocumentPtr Parse(std::string_view text, std::string file, std::string path = "");
  /// As Parse, but throws DocumentError instead of logging.
  static SceneDocumentPtr ParseOrThrow(std::string_view text, std::string file, std::string path = "");
  /// Wraps an already built document (the writer's output); throws DocumentError on a bad top level.
  static SceneDocumentPtr FromJson(Json json, std::string file, std::string path = "");

  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  const Json& json() const { return json_; }
  /// The "objects" array: the root objects.
  const Json& objects() const { return json_["objects"]; }
  std::size_t rootCount() const { return objects().size(); }

 private:
  SceneDocument(Json json, std::string file, std::string path)
      : json_(std::move(json)), file_(std::move(file)), path_(std::move(path)) {}
  static void CheckTopLevel(const Json& json, const std::string& file);

  Json json_;
  std::string file_;
  std::string path_;
};

}  // namespace engine
