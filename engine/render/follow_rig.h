#pragma once
// FollowRig: the base of camera rigs that follow one target. The rig object is the pivot; the
// camera usually hangs below it. A rig keeps its target's transform and body, can take the object
// tagged "Player" as its target whenever it has none, and moves in one per-step entry, Logic(dt),
// which subclasses fill through FollowTarget(dt).
//
// Who calls Logic: by default nobody but the game (updateMode Manual), so the code that steps the
// race decides exactly when the rig moves. With FixedUpdate or LateUpdate the rig steps itself.
//
// The static helpers are the smoothing and angle maths that follow rigs share.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/scene/fields.h"

namespace engine {

class Rigidbody;
class Transform;

/// When a follow rig steps itself.
enum class FollowRigUpdate : int {
  Manual = 0,       ///< only when the game calls Logic
  FixedUpdate = 1,  ///< every physics step, by the physics step length
  LateUpdate = 2,   ///< every frame after the updates, by the frame time
};

template <>
struct EnumInfo<FollowRigUpdate> {
  static EnumNames Names();
};

class FollowRig : public Component {
 public:
  /// Tag of the object automatic targeting looks for.
  static constexpr std::string_view kPlayerTag = "Player";

  // Serialised values.
  Ref<Transform> m_Target;        ///< what the rig follows; empty: nothing
  bool autoTargetPlayer = false;  ///< take the active object tagged "Player" whenever the target is gone
  FollowRigUpdate updateMode = FollowRigUpdate::Manual;

  // Derived.
  Ref<Rigidbody> targetRigidbody;  ///< the target's own body, if it has one (set with the target)

  /// Follows `newTransform` (nullptr: nothing) and takes the body on its object.
  virtual void SetTarget(Transform* newTransform);
  Transform* Target() const { return m_Target.Get(); }

  /// One step of `dt` seconds: re-targets the player when automatic targeting is on and the target
  /// is missing or inactive, then FollowTarget(dt).
  void Logic(float dt);

  /// The target body's velocity, m/s (zero without a body).
  Vector3 TargetVelocity() const;
  /// Its length, m/s.
  float TargetSpeed() const;
  /// The rig's roll about its own forward, degrees -180..180 (the z of its Euler angles; 0 level).
  float Roll() const;

  void Fields(engine::Fields& f);
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // ---- shared maths ---------------------------------------------------------------------------
  /// The angle in degrees between two directions, 0..180; 0 when either is (nearly) zero.
  static float Angle(const Vector3& a, const Vector3& b);
  /// The shortest signed difference in degrees from angle `current` to angle `target`, -180..180.
  static float DeltaAngle(float current, float target);
  /// Normalised linear blend from `a` toward `b` by clamp(t, 0, 1), along the shorter way round.
  static Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t);

 protected:
  /// The follow step of the subclass; `dt` > 0 seconds unless the caller passed otherwise.
  virtual void FollowTarget(float dt) = 0;
  /// Takes the first active object tagged "Player" (creation order) as the target, if there is one.
  void FindAndTargetPlayer();
};

}  // namespace engine
