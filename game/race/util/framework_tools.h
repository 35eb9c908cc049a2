#pragma once
// The race's random operations on the engine's global random stream (engine::Random), and
// random picks from lists and arrays. Seed the stream for repeatable runs.
#include <cstddef>
#include <iterator>
#include <ranges>
#include <type_traits>

#include "engine/core/random.h"

namespace Race::FrameworkTools {

/// Float uniform in [0, _max], both ends included.
inline float Random(float _max) {
  return engine::Random::Range(0.0f, _max);
}
/// Float uniform in [_min, _max], both ends included.
inline float Random(float _min, float _max) {
  return engine::Random::Range(_min, _max);
}
/// Integer uniform in [0, _max); 0 when _max <= 0.
inline int Random(int _max) {
  return engine::Random::Range(0, _max);
}
/// Integer uniform in [_min, _max); _min when _max <= _min.
inline int Random(int _min, int _max) {
  return engine::Random::Range(_min, _max);
}

/// Index of a random pick among `count` elements: -1 for none, 0 for one (drawing nothing),
/// else uniform in [0, count).
int RandomIndex(std::size_t count);

/// A list or array whose elements can be pointed at (std::vector, std::array, C arrays, spans).
template <class C>
concept PickableCollection = std::ranges::random_access_range<C&> && std::ranges::sized_range<C&> &&
    std::is_lvalue_reference_v<std::ranges::range_reference_t<C&>>;

template <class C>
using PickedPointer = std::add_pointer_t<std::ranges::range_reference_t<C&>>;

/// A random element of `collection`: nullptr when empty, the only one of a one-element
/// collection, else one at a uniform index. The pointer is valid while the collection is unchanged.
template <PickableCollection C>
PickedPointer<C> RandomValueWithArray(C& collection) {
  const int index = RandomIndex(static_cast<std::size_t>(std::ranges::size(collection)));
  if (index < 0) return nullptr;
  return &std::ranges::begin(collection)[index];
}

/// As above; a missing collection (nullptr) gives nullptr.
template <PickableCollection C>
PickedPointer<C> RandomValueWithArray(C* collection) {
  return collection == nullptr ? nullptr : RandomValueWithArray(*collection);
}

/// The collection form of the pick, as lists and arrays call it: same result as RandomValueWithArray.
template <PickableCollection C>
PickedPointer<C> Random(C& arr) {
  return RandomValueWithArray(arr);
}

template <PickableCollection C>
PickedPointer<C> Random(C* arr) {
  return RandomValueWithArray(arr);
}

/// As Random(arr), but the index is drawn from the first `_len` elements only. A `_len` beyond
/// the collection reads as its size; a `_len` of 0 or less gives the first element.
template <PickableCollection C>
PickedPointer<C> RandomByLen(C& arr, int _len) {
  const auto count = static_cast<std::size_t>(std::ranges::size(arr));
  if (count == 0) return nullptr;
  if (count == 1) return &std::ranges::begin(arr)[0];
  int len = _len < 0 ? 0 : _len;
  if (static_cast<std::size_t>(len) > count) len = static_cast<int>(count);
  return &std::ranges::begin(arr)[Random(0, len)];
}

template <PickableCollection C>
PickedPointer<C> RandomByLen(C* arr, int _len) {
  return arr == nullptr ? nullptr : RandomByLen(*arr, _len);
}

}  // namespace Race::FrameworkTools
