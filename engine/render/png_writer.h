#pragma once
// PNG files from RGBA pictures (screenshots, test images). Plain CPU work: no GL involved.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PngWriter {
 public:
  /// Writes `rgba` (width x height pixels, 4 bytes each, rows top to bottom) to `path`. A size
  /// that does not match the data, or a file that cannot be written, is a logged error naming the
  /// path; returns false then.
  static bool Write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
};

}  // namespace engine
