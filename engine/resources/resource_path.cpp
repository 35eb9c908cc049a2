/*
 * Checks single characters first, then the parts between slashes, and returns the first problem
 * found.
 */
#include "engine/resources/resource_path.h"

namespace engine {

std::string ResourcePathProblem(std::string_view path) {
  if (path.empty()) return "is empty";
  if (path.front() == '/') return "is absolute";
  for (const char ch : path) {
    if (ch == '\\') return "uses '\\' (resource paths use '/')";
    if (ch == ':') return "is absolute (contains ':')";
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
    // refused.
    if (static_cast<unsigned char>(ch) < 0x20) return "contains a control character";
  }
  // Part by part: '..' would climb out of assets/, '.' and empty parts hide where a path goes.
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return "leaves assets/ (contains '..')";
    if (part.empty() || part == ".") return "has an empty or '.' part";
    if (slash == std::string_view::npos) break;
    // After a trailing slash, as in "a/", the next part is empty and is refused.
    start = slash + 1;
  }
  return {};
}

}  // namespace engine
