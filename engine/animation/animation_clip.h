#pragma once
// AnimationClip: a named, timed piece of animation. Headless a clip is its length, whether it
// loops, and the events it fires at given times (each calls a registered method by name on the
// components of the animated object, with an optional argument).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"

namespace engine {

/// A call a clip makes when its play position passes `time`.
struct AnimationEvent {
  float time = 0.0f;         ///< seconds into the clip
  std::string functionName;  ///< a method registered for scene callbacks
  CallArgument argument;     ///< what the method receives (kind None for no argument)
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  ///< seconds
  bool loop = false;    ///< wraps at its end instead of holding the last frame
  std::vector<AnimationEvent> events;

  static std::shared_ptr<const AnimationClip> Make(std::string name, float length, bool loop = false,
                                                   std::vector<AnimationEvent> events = {});
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace engine
