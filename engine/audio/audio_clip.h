#pragma once
// AudioClip: a sound the game can play. The engine needs its name, where it came from and how
// long it lasts; the sound data itself belongs to the backend that plays it.
#include <memory>
#include <string>

namespace engine {

struct AudioClip {
  std::string name;
  std::string path;       ///< resource path ("Sound/Engine01"); may be empty for generated clips
  float length = 0.0f;    ///< seconds at pitch 1
  int frequency = 44100;  ///< samples per second
  int channels = 1;

  static std::shared_ptr<const AudioClip> Make(std::string name, float length, std::string path = "");
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
