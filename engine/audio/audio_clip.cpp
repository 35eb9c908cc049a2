/*
 * Builds a shared, read-only clip; a length that is negative, infinite or not a number becomes 0
 * seconds.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::Make(std::string name, float length, std::string path) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->path = std::move(path);
  clip->length = std::isfinite(length) && length > 0.0f ? length : 0.0f;
  return clip;
}

}  // namespace engine
