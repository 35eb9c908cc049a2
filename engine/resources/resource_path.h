#pragma once
// Resource paths: "Level/Moto/Moto01", relative to the assets root, '/'-separated, without an
// extension. A path may never leave assets/: absolute paths, drive letters, '..' and the like are
// refused wherever a path comes from outside data.
#include <string>
#include <string_view>

namespace engine {

/// Why `path` is not a resource path, as the end of a sentence ("is absolute"); empty when it is
/// one. The empty path is refused too (a field may still hold "" meaning "none").
std::string ResourcePathProblem(std::string_view path);

/// True when `path` is a resource path inside assets/.
inline bool IsResourcePath(std::string_view path) {
  return ResourcePathProblem(path).empty();
}

}  // namespace engine
