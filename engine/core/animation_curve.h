#pragma once
// Keyframed float curves: cubic Hermite between keys, held constant outside the first and last
// key. Used for easing, pace tables and every authored response curve.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

/// One key of a curve. Tangents are slopes (value per unit of time); an infinite tangent makes
/// the segment a step that holds the left key's value until the right key.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   ///< slope arriving at this key
  float outTangent = 0.0f;  ///< slope leaving this key

  constexpr Keyframe() = default;
  constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
  constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
  bool operator==(const Keyframe&) const = default;
};

/// A float function of time given by keys kept sorted by time.
/// A default-constructed curve is linear from (0, 0) to (1, 1); Empty() has no keys and reads 0.
class AnimationCurve {
 public:
  AnimationCurve();
  /// Keys in any order; they are sorted by time (keys with equal times keep their order).
  explicit AnimationCurve(std::vector<Keyframe> keys);
  AnimationCurve(std::initializer_list<Keyframe> keys);

  /// Straight line from (t0, v0) to (t1, v1), constant beyond; one constant key when t0 == t1.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// A curve without keys (Evaluate gives 0).
  static AnimationCurve Empty();

  /// Value at `t`. No keys: 0; one key: its value; before the first / after the last key: that
  /// key's value. Allocation-free. NaN reads as before the first key.
  float Evaluate(float t) const;

  /// Inserts `key` at its place by time; returns its index, or -1 (and adds nothing) when a key
  /// with the same time is already there.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  /// Removes the key at `index`; out-of-range indices are ignored.
  void RemoveKey(int index);
  /// Replaces all keys (sorted as by the constructor).
  void SetKeys(std::vector<Keyframe> keys);

  /// The keys, sorted by time. Valid until the next change of the curve.
  const std::vector<Keyframe>& Keys() const { return keys_; }
  int Length() const { return static_cast<int>(keys_.size()); }

  /// Same keys (where the last read fell plays no part).
  bool operator==(const AnimationCurve& other) const { return keys_ == other.keys_; }

 private:
  struct EmptyTag {};
  explicit AnimationCurve(EmptyTag) {}

  std::vector<Keyframe> keys_;
  // The key starting the segment the last read fell in: curves are mostly read at times that move
  // a little each step. Only a hint, checked against the keys at every read.
  mutable std::size_t segment_ = 0;
};

}  // namespace engine
