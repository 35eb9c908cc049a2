/*
 * Works out each living particle from its birth time and serial number, with no position or
 * velocity carried from frame to frame. Build asks Motion for the state at the particle's age and
 * appends four vertices per quad to vertices_; Draw then uploads them and issues one indexed call.
 * Draw uses what the last Build left, so Build must come first for each system. The GL buffers
 * only grow.
 */
#include "engine/render/detail/gl_particle_batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"

namespace engine::detail {

namespace {

// 16-bit index buffer: at most this many quads per draw (the rest of a huge system is dropped).
constexpr std::size_t kMaxQuads = 65536 / 4;
constexpr float kGravity = 9.81f;

std::uint64_t Mix(std::uint64_t x) {
  // splitmix64's finaliser: neighbouring numbers give unrelated bits.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Takes one of the four 16-bit pieces of a hash as a number in [0, 1): 0x8000 gives 0.5 and 0xFFFF
// just under 1. slot must be 0 to 3, since shifting by 64 bits or more is undefined.
float Unit(std::uint64_t bits, int slot) {
  return static_cast<float>((bits >> (slot * 16)) & 0xFFFFu) / 65536.0f;
}

// Adding 0.5 rounds to the nearest step, so 0.5 becomes 128. The clamp comes first to keep the
// cast within a byte.
std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

GlParticleBatch::GlParticleBatch() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalised, so a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleVertex, color)));
  glBindVertexArray(0);
  vertices_.reserve(4 * 256);
}

GlParticleBatch::~GlParticleBatch() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
}

void GlParticleBatch::Motion(const ParticleSystem& system, std::uint64_t seed, std::int64_t serial, float age,
                             const Matrix4x4& emitter, Vector3& position, Vector3& velocity,
                             float& sizeJitter) {
  // Multiplying the seed keeps systems apart: with a plain sum, seed 1 serial 0 would repeat seed
  // 0 serial 1. One hash yields four values and six are needed, hence the second. Changing which
  // slot feeds which value changes the look of every particle.
  const std::uint64_t a = Mix(seed * 0x632BE59BD9B4E019ull + static_cast<std::uint64_t>(serial));
  const std::uint64_t b = Mix(a);
  // Direction: evenly over the cone's cap (sqrt spreads them by area, not by angle).
  const float theta = std::clamp(system.shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad * std::sqrt(Unit(a, 0));
  const float phi = Mathf::PI * 2.0f * Unit(a, 1);
  const Vector3 dir(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
  // The square root spreads starts evenly over the disc: with radius 2, a draw of 0.25 gives r =
  // 1, and a quarter of the area lies within that.
  const float r = std::max(0.0f, system.shapeRadius) * std::sqrt(Unit(a, 2));
  const float rho = Mathf::PI * 2.0f * Unit(a, 3);
  const Vector3 start(r * std::cos(rho), r * std::sin(rho), 0.0f);
  // Speed varies from 0.8 to 1.2 times startSpeed.
  const float speed = system.startSpeed * (0.8f + 0.4f * Unit(b, 0));
  const Vector3 local = start + dir * (speed * age);
  const Vector3 fall(0.0f, -kGravity * system.gravityModifier, 0.0f);
  // The fall is added after the matrix, so it follows world Y however the emitter is turned. The
  // matrix is the one passed in now, not one from the time of birth, so moving the emitter carries
  // its living particles along.
  position = Vector3(emitter * Vector4(local, 1.0f)) + fall * (0.5f * age * age);
  // The zero in w leaves the emitter's translation out of the velocity.
  velocity = Vector3(emitter * Vector4(dir * speed, 0.0f)) + fall * age;
  sizeJitter = 0.8f + 0.4f * Unit(b, 1);
}

int GlParticleBatch::Build(const ParticleSystem& system, const Vector3& eye, const Vector3& cameraRight,
                           const Vector3& cameraUp) {
  vertices_.clear();
  quads_ = 0;
  const std::span<const double> births = system.birthTimes();
  if (births.empty()) return 0;
  const Matrix4x4& emitter = system.transform().localToWorldMatrix();
  const std::uint64_t seed = system.order();
  const double now = system.simulationTime();
  // The floor keeps the division by life below from being by zero.
  const float life = std::max(1e-4f, system.startLifetime);
  const std::size_t count = std::min(births.size(), kMaxQuads);
  // Serial of births[0]: with 10 born and 4 living, the living ones are 6 to 9. This relies on
  // birthTimes() holding the latest births, oldest first, and it lets a particle keep its hash as
  // older ones go.
  const std::int64_t firstSerial = system.bornCount() - static_cast<std::int64_t>(births.size());
  if (vertices_.capacity() < count * 4) vertices_.reserve(count * 4);
  // Past the limit the oldest are skipped: 20000 births start at index 3616 and fill 16384 quads.
  for (std::size_t i = births.size() - count; i < births.size(); ++i) {
    // Subtracted as doubles before narrowing, so ages stay precise when the simulation time is
    // large.
    const float age = static_cast<float>(now - births[i]);
    const float t = std::clamp(age / life, 0.0f, 1.0f);
    Vector3 p(0.0f), v(0.0f);
    float jitter = 1.0f;
    Motion(system, seed, firstSerial + static_cast<std::int64_t>(i), age, emitter, p, v, jitter);
    const float size = std::max(0.0f, Mathf::Lerp(system.startSize, system.endSize, t)) * jitter;
    const Color& c0 = system.startColor;
    const Color& c1 = system.endColor;
    const std::uint8_t rgba[4] = {Byte(Mathf::Lerp(c0.r, c1.r, t)), Byte(Mathf::Lerp(c0.g, c1.g, t)),
                                  Byte(Mathf::Lerp(c0.b, c1.b, t)), Byte(Mathf::Lerp(c0.a, c1.a, t))};
    Vector3 across = cameraRight * (size * 0.5f);
    Vector3 along = cameraUp * (size * 0.5f);
    if (system.lengthScale > 0.0f) {
      // Stretched along the motion as the camera sees it; square when it moves toward the eye.
      const Vector3 toEye = eye - p;
      // Removes the part of the velocity that points along the line to the eye. The floor avoids
      // dividing by zero for a particle at the eye.
      const Vector3 flat = v - toEye * (glm::dot(v, toEye) / std::max(1e-6f, glm::dot(toEye, toEye)));
      const float len = glm::length(flat);
      if (len > 1e-4f) {
        const Vector3 axisAlong = flat / len;
        const Vector3 side = glm::cross(axisAlong, toEye);
        const float sideLen = glm::length(side);
        if (sideLen > 1e-6f) {
          // Speed adds to the half length: size 0.2, speed 10 and lengthScale 0.05 give 0.1 + 0.25
          // = 0.35.
          along = axisAlong * (size * 0.5f + glm::length(v) * system.lengthScale * 0.5f);
          across = side / sideLen * (size * 0.5f);
        }
      }
    }
    // The corners go round the quad in order, which the index pattern in Draw (0, 1, 2 and 0, 2,
    // 3) depends on.
    vertices_.push_back({p - across - along, {0.0f, 0.0f}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    vertices_.push_back({p + across - along, {1.0f, 0.0f}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    vertices_.push_back({p + across + along, {1.0f, 1.0f}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    vertices_.push_back({p - across + along, {0.0f, 1.0f}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    ++quads_;
  }
  return static_cast<int>(quads_);
}

bool GlParticleBatch::Draw() {
  if (quads_ == 0) return false;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  const std::size_t bytes = vertices_.size() * sizeof(ParticleVertex);
  if (vertices_.size() > vertexCapacity_) {
    // At least doubling keeps reallocations rare: holding 1000 and needing 1200 allocates 2000.
    // The null data only reserves space; glBufferSubData fills it.
    vertexCapacity_ = std::max(vertices_.size(), vertexCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * sizeof(ParticleVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  if (quads_ > indexQuads_) {
    // Two triangles per quad, wound as the camera sees them (culling is off for particles).
    const std::size_t quads = std::min(kMaxQuads, std::max(quads_, indexQuads_ * 2));
    indexScratch_.resize(quads * 6);
    for (std::size_t q = 0; q < quads; ++q) {
      // The last quad allowed starts at 16383 * 4 = 65532, so its fourth corner, 65535, still fits
      // 16 bits.
      const auto base = static_cast<std::uint16_t>(q * 4);
      const std::uint16_t quad[6] = {
          base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
          base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
      std::copy(quad, quad + 6, indexScratch_.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    // No bind is needed, because vao_ remembers indexBuffer_ from the constructor.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(std::uint16_t)), indexScratch_.data(),
                 GL_STATIC_DRAW);
    indexQuads_ = quads;
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads_ * 6), GL_UNSIGNED_SHORT, nullptr);
  glBindVertexArray(0);
  return true;
}

}  // namespace engine::detail
