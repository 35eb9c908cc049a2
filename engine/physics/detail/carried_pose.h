#pragma once
// Internal to engine/physics: a posed figure's part's Bullet poses, made only when read.
#include <array>
#include <bit>
#include <cstdint>

#include "engine/core/transform.h"
#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/carried_pose_wait.h"

namespace engine::detail {

/// The usual centre of mass, exactly (+0, +0, +0): turning it gives (+0, +0, +0) again for any
/// finite rotation, so the turn can be skipped without changing a bit.
inline bool AtOrigin(const Vector3& v) {
  return std::bit_cast<std::uint32_t>(v.x) == 0 && std::bit_cast<std::uint32_t>(v.y) == 0 &&
         std::bit_cast<std::uint32_t>(v.z) == 0;
}

/// A body's frame: at its centre of mass (`centerOfMass` in the object's space), turned with the
/// object standing at `position`, `rotation`.
inline btTransform CentreFrame(const Vector3& position, const Quaternion& rotation,
                               const Vector3& centerOfMass) {
  // The sum stays even for a centre at the origin: it makes a -0 coordinate +0, as it always has.
  const Vector3 offset = AtOrigin(centerOfMass) ? Vector3(0.0f) : rotation * centerOfMass;
  return MakeTransform(position + offset, rotation);
}

/// A dormant part (BodyState::dormant) follows its Transform every step, yet its Bullet pose is
/// read only when the figure falls, a joint is built on it or its carried velocity is asked for,
/// and then with the poses of the last two steps (BodyState::movedFrom, movedTo). So each step
/// keeps only what the pose is made of (Transform::PoseSource, a copy of the parent's pose and the
/// part's own), and the poses are made when read, with the operations that made them before.
struct CarriedPose {
  struct Source {
    Transform::PoseSource pose;
    Vector3 centerOfMass{0.0f};
  };
  /// Enough for the body's pose, movedTo and movedFrom waiting at once.
  std::array<Source, 3> sources;
  std::uint8_t world = 0;  ///< the source of each pose while it waits
  std::uint8_t to = 0;
  std::uint8_t from = 0;
  bool worldWaits = false;  ///< the Bullet body's world transform
  bool toWaits = false;     ///< BodyState::movedTo
  bool fromWaits = false;   ///< BodyState::movedFrom

  bool Waits() const { return worldWaits || toWaits || fromWaits; }
  void Clear() { worldWaits = toWaits = fromWaits = false; }
  /// A source neither waiting step pose needs (the body's own is being replaced).
  std::uint8_t FreeSource() const {
    for (std::uint8_t i = 0; i < 2; ++i)
      if (!(toWaits && to == i) && !(fromWaits && from == i)) return i;
    return 2;
  }
  btTransform Frame(std::uint8_t i) const {
    Vector3 position;
    Quaternion rotation;
    Transform::PoseFrom(sources[i].pose, position, rotation);
    return CentreFrame(position, rotation, sources[i].centerOfMass);
  }
  /// Makes every waiting pose of `b`.
  void Settle(BodyState& b) {
    if (worldWaits && b.body != nullptr) b.body->setWorldTransform(Frame(world));
    if (toWaits) b.movedTo = Frame(to);
    if (fromWaits) b.movedFrom = Frame(from);
    Clear();
  }
};

/// Makes a part's waiting poses (before anything reads its Bullet pose or carried velocity).
void SettleCarriedPose(const Rigidbody& rb);

}  // namespace engine::detail
