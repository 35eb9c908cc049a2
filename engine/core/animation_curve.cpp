/*
 * Evaluates curves over a key list kept in time order, which the search in Evaluate depends on.
 * The constructors that take keys sort them through SetKeys, AddKey inserts at the right place,
 * and RemoveKey leaves the order alone. Evaluate stores the segment it found, so even a const read
 * can write to the curve.
 */
#include "engine/core/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
bool EarlierKey(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}
}  // namespace

AnimationCurve::AnimationCurve()
    : keys_{Keyframe(0.0f, 0.0f, 1.0f, 1.0f), Keyframe(1.0f, 1.0f, 1.0f, 1.0f)} {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  SetKeys(std::move(keys));
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would make the slope below divide by zero.
  if (t0 == t1) return AnimationCurve(std::vector<Keyframe>{Keyframe(t0, v0)});
  // t0 may be the later time: the slope comes out the same, and the constructor sorts the two
  // keys.
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve(
      std::vector<Keyframe>{Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::Empty() {
  return AnimationCurve(EmptyTag{});
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  // Written so that NaN lands here too.
  if (!(t > first.time)) return first.value;
  const Keyframe& last = keys_.back();
  if (t >= last.time) return last.value;

  // The segment's right key is the first key strictly after t; it exists and is not the first
  // key. With the keys sorted, the last read's segment is that one when t lies in it.
  std::size_t i = segment_;
  // The size test comes first because keys may have been removed since the segment was stored.
  if (!(i + 1 < keys_.size() && keys_[i].time <= t && t < keys_[i + 1].time)) {
    const auto right = std::upper_bound(keys_.begin(), keys_.end(), t,
                                        [](float time, const Keyframe& k) { return time < k.time; });
    // With keys at 0, 1 and 3 and t = 2, right is the key at 3 and i becomes 1.
    i = static_cast<std::size_t>(right - keys_.begin()) - 1;
    segment_ = i;
  }
  const Keyframe& k0 = keys_[i];
  const Keyframe& k1 = keys_[i + 1];

  // Must come before the blend, where an infinite tangent would give infinity or NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

  // Above 0, because the left key's time is at most t and the right key's is greater.
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // At s = 0.5 the four weights are 0.5, 0.125, 0.5 and -0.125. The tangents are multiplied by dt
  // because they are slopes per unit of time, while s runs from 0 to 1.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // Gives the first key not earlier than the new one, so a key with the same time can only be at
  // this place.
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
  if (at != keys_.end() && at->time == key.time) return -1;
  const auto inserted = keys_.insert(at, key);
  return static_cast<int>(inserted - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= Length()) return;
  keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  // Equal times are allowed here, unlike in AddKey, and make a jump: the first such key ends the
  // segment before it, the last starts the one after.
  std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

}  // namespace engine
