/*
 * Keeps a rig's target and the target's body together, and steps the rig from whichever callback
 * updateMode selects. Start, FixedUpdate and LateUpdate lead to Logic, which may look for a new
 * target before it hands the step to the subclass. Retargeting goes through the virtual SetTarget,
 * so an override sees automatic changes too.
 */
#include "engine/render/follow_rig.h"

#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"

namespace engine {

EnumNames EnumInfo<FollowRigUpdate>::Names() {
  // The two arrays run in parallel: entry i of one belongs to entry i of the other, and the count
  // below must match both.
  static constexpr std::array<const char*, 3> names = {"Manual", "FixedUpdate", "LateUpdate"};
  static constexpr std::array<int, 3> values = {0, 1, 2};
  return {names.data(), values.data(), 3};
}

void FollowRig::SetTarget(Transform* newTransform) {
  m_Target = newTransform;
  targetRigidbody = newTransform != nullptr ? newTransform->gameObject().GetComponent<Rigidbody>() : nullptr;
}

void FollowRig::Logic(float dt) {
  const Transform* target = m_Target.Get();
  if (autoTargetPlayer && (target == nullptr || !target->gameObject().activeInHierarchy()))
    FindAndTargetPlayer();
  // Runs even when the search found nobody, so a subclass must cope with a missing or inactive
  // target.
  FollowTarget(dt);
}

void FollowRig::FindAndTargetPlayer() {
  Runtime* runtime = Runtime::Current();
  if (runtime == nullptr) return;
  for (const auto& go : runtime->objects()) {
    // Objects waiting to be destroyed are passed over, so the rig does not latch onto one that is
    // about to go.
    if (go->IsDestroyQueued() || !go->activeInHierarchy() || !go->CompareTag(kPlayerTag)) continue;
    SetTarget(&go->transform());
    return;
  }
}

Vector3 FollowRig::TargetVelocity() const {
  const Rigidbody* body = targetRigidbody.Get();
  return body != nullptr ? body->velocity() : Vector3(0.0f);
}

float FollowRig::TargetSpeed() const {
  return glm::length(TargetVelocity());
}

float FollowRig::Roll() const {
  // Brings the angle into the signed range: a z of 350 becomes -10.
  return DeltaAngle(0.0f, transform().eulerAngles().z);
}

void FollowRig::Fields(engine::Fields& f) {
  f.Field("m_Target", m_Target);
  f.Field("autoTargetPlayer", autoTargetPlayer);
  f.Enum("updateMode", updateMode);
}

void FollowRig::Start() {
  // A target authored in the scene brings its body along, as one set in code does.
  if (Transform* target = m_Target.Get(); target != nullptr && !targetRigidbody) SetTarget(target);
  if (autoTargetPlayer && !m_Target) FindAndTargetPlayer();
}

void FollowRig::FixedUpdate() {
  if (updateMode == FollowRigUpdate::FixedUpdate) Logic(Time::FixedDeltaTime());
}

void FollowRig::LateUpdate() {
  if (updateMode == FollowRigUpdate::LateUpdate) Logic(Time::DeltaTime());
}

// ---- shared maths -------------------------------------------------------------------------------

float FollowRig::Angle(const Vector3& a, const Vector3& b) {
  const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
  const float cosAngle = Mathf::Clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
  return std::acos(cosAngle) * Mathf::Rad2Deg;
}

float FollowRig::DeltaAngle(float current, float target) {
  // From 350 to 10 the raw difference is -340, which becomes 20; from 10 to 350 it is 340, which
  // becomes -20.
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

Quaternion FollowRig::Nlerp(const Quaternion& a, const Quaternion& b, float t) {
  const float s = Mathf::Clamp01(t);
  // q and -q are the same rotation: blend toward the one on a's side so the turn takes the short way.
  const Quaternion to = glm::dot(a, b) < 0.0f ? -b : b;
  const Quaternion q(a.w + (to.w - a.w) * s, a.x + (to.x - a.x) * s, a.y + (to.y - a.y) * s,
                     a.z + (to.z - a.z) * s);
  const float len = std::sqrt(glm::dot(q, q));
  // Blending shortens the quaternion, so it is scaled back to unit length; if almost nothing is
  // left, a is returned instead of dividing by zero.
  return len > 1e-12f ? q / len : a;
}

}  // namespace engine
