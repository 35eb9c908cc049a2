#pragma once
// Two-dimensional Perlin (gradient) noise. Smooth, repeatable everywhere (a fixed lattice of our
// own, the same on every platform), and scaled to 0..1 as the race's callers expect: 0.5 on every
// integer lattice point, rarely near either end.
namespace engine {

class Noise {
 public:
  /// Gradient noise at (x, y), in [0, 1]. Continuous with a continuous first derivative; exactly 0.5
  /// at integer coordinates; repeats every 256 units on each axis. Non-finite input gives 0.5.
  static float Perlin(float x, float y);
};

}  // namespace engine
