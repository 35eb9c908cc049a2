/*
 * Builds shared, read-only clips with a length of zero or more and events in time order. The sort
 * is stable, so events at equal times keep the order given.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>

namespace engine {

std::shared_ptr<const AnimationClip> AnimationClip::Make(std::string name, float length, bool loop,
                                                         std::vector<AnimationEvent> events) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->length = length > 0.0f ? length : 0.0f;
  clip->loop = loop;
  clip->events = std::move(events);
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return clip;
}

}  // namespace engine
