#pragma once
// Seedable pseudo-random numbers of our own (xoshiro128**), so a seeded run draws the same
// numbers on every platform and compiler. No std:: distributions anywhere: their output differs
// between standard libraries.
#include <cstdint>

namespace engine {

/// One independent random stream. Copyable; a copy continues the same sequence.
class RandomSource {
 public:
  /// Seeded with the engine's default seed.
  constexpr RandomSource() { Seed(kDefaultSeed); }
  constexpr explicit RandomSource(std::uint64_t seed) { Seed(seed); }

  /// The seed a source starts from when none is given.
  static constexpr std::uint64_t kDefaultSeed = 0x5249444745u;

  /// Restarts the stream: the same seed gives the same sequence.
  constexpr void Seed(std::uint64_t seed) {
    // SplitMix64 spreads any seed (0 included) over the 128-bit state.
    std::uint64_t x = seed;
    for (int i = 0; i < 4; i += 2) {
      const std::uint64_t z = SplitMix64(x);
      state_[i] = static_cast<std::uint32_t>(z);
      state_[i + 1] = static_cast<std::uint32_t>(z >> 32);
    }
    // The all-zero state is the one xoshiro cannot leave.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0u) state_[0] = 1u;
  }

  /// Next raw 32 bits, uniform over all values.
  constexpr std::uint32_t NextU32() {
    const std::uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
  }

  /// Integer uniform in [0, bound), without modulo bias; 0 when bound is 0.
  std::uint32_t NextBelow(std::uint32_t bound);

  /// Float uniform in [0, 1], both ends included (steps of 2^-24, each equally likely).
  float Value();

  /// Float uniform between min and max, both ends included (either order).
  float Range(float min, float max);

  /// Integer uniform in [min, max); min when max <= min (and then nothing is drawn).
  int Range(int min, int max);

 private:
  static constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  static constexpr std::uint64_t SplitMix64(std::uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::uint32_t state_[4] = {1u, 0u, 0u, 0u};
};

/// Static access to the current global random stream, as game code calls it.
class Random {
 public:
  /// The source the static calls draw from: a bound one, else the process default.
  static RandomSource& Global();
  /// Points the static calls at `source` (owned by the caller, which must outlive the binding);
  /// nullptr goes back to the process default, reseeded with the default seed.
  static void Bind(RandomSource* source);
  /// Reseeds the current global source.
  static void InitState(std::uint64_t seed) { Global().Seed(seed); }

  /// Float uniform in [0, 1], both ends included.
  static float Value() { return Global().Value(); }
  /// Float uniform between min and max, both ends included.
  static float Range(float min, float max) { return Global().Range(min, max); }
  /// Integer uniform in [min, max); min when max <= min.
  static int Range(int min, int max) { return Global().Range(min, max); }
};

}  // namespace engine
