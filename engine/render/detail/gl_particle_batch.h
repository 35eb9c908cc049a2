#pragma once
// Builds a particle system's quads on the CPU, facing the camera, and draws them in one call.
// Each particle's looks come from its number (a hash), so a frame repeats exactly. Buffers grow to
// the largest system seen and are kept. Engine internal.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "engine/core/math_types.h"

namespace engine {
class ParticleSystem;
}

namespace engine::detail {

struct ParticleVertex {
  Vector3 position{0.0f};
  Vector2 uv{0.0f};
  std::uint8_t color[4] = {0, 0, 0, 0};
};
static_assert(sizeof(ParticleVertex) == 24, "uploaded as it is");

class GlParticleBatch {
 public:
  GlParticleBatch();
  ~GlParticleBatch();
  GlParticleBatch(const GlParticleBatch&) = delete;
  GlParticleBatch& operator=(const GlParticleBatch&) = delete;

  /// Lays out the living particles of `system` for a camera at `eye` with these axes; returns
  /// the number of quads.
  int Build(const ParticleSystem& system, const Vector3& eye, const Vector3& cameraRight,
            const Vector3& cameraUp);
  /// Uploads and draws what Build laid out (the particle program bound); true when it drew.
  bool Draw();

  /// Where particle `serial` of a system seeded `seed` is after `age` seconds, and how fast it
  /// moves, in the emitter's terms (used by Build; tests check the shape of the spray).
  static void Motion(const ParticleSystem& system, std::uint64_t seed, std::int64_t serial, float age,
                     const Matrix4x4& emitter, Vector3& position, Vector3& velocity, float& sizeJitter);

 private:
  std::vector<ParticleVertex> vertices_;
  std::size_t quads_ = 0;
  GLuint vao_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  std::size_t vertexCapacity_ = 0;  // vertices the GL buffer holds
  std::size_t indexQuads_ = 0;      // quads the index buffer covers
  std::vector<std::uint16_t> indexScratch_;
};

}  // namespace engine::detail
