/*
 * Checks that the byte count fits the picture size, then hands the pixels to stb_image_write.
 */
#include "engine/render/png_writer.h"

#include <stb_image_write.h>

#include "engine/core/log.h"

namespace engine {

bool PngWriter::Write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // Widened to size_t before multiplying, so large sizes do not overflow int; 64 x 32 needs 8192
  // bytes.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
    Log::Error("Screenshot: " + path + ": picture of " + std::to_string(width) + " x " +
               std::to_string(height) + " does not match its " + std::to_string(rgba.size()) + " bytes");
    return false;
  }
  if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
    Log::Error("Screenshot: " + path + ": cannot write the file");
    return false;
  }
  return true;
}

}  // namespace engine
