/*
 * Moves a camera rig after a target, one physics step at a time. FixedLogic first eases the stored
 * up direction, then runs the base rig's step; FollowTarget picks a heading, works out how much
 * turning is allowed, smooths the position and finally blends the rotation. The smoothing
 * velocities, the last heading angle and the roll-up carry over between steps, so each result
 * depends on the ones before it.
 */
#include "game/race/camera/auto_cam.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"
#include "game/race/moto/moto_user_control.h"

namespace RaceGame::Moto {

using engine::Mathf;
using engine::Vector3;

namespace {
// A heading shorter than this has no direction: a look rotation along it would face the world's
// forward, so the rig keeps its own instead.
constexpr float kNoHeadingSq = 1e-12f;
}  // namespace

void AutoCam::SetTarget(engine::Transform* newTransform) {
  engine::FollowRig::SetTarget(newTransform);
  // Bound once: the finish clears the target but the race still asks about the player's control.
  if (!userControl && newTransform != nullptr)
    userControl = newTransform->gameObject().GetComponent<MotoUserControl>();
}

void AutoCam::FixedLogic(const Vector3& _up) {
  const float step = engine::Time::FixedDeltaTime();
  m_UpDir = Mathf::Slerp(m_UpDir, _up, kUpFollowRate * step);
  Logic(step);
}

// The blend factor is the step divided by the angle: 10 degrees apart gives 0.5 / 10 = 0.05, a
// turn of half a degree. Returning `cf` for small angles also keeps a zero angle out of the
// division.
Vector3 AutoCam::BlendHeading(const Vector3& f, const Vector3& cf) {
  const float a = Angle(f, cf);
  return a > kHeadingStepDegrees ? Mathf::Slerp(f, cf, kHeadingStepDegrees / a) : cf;
}

// With a limit of 90, a spin of 67.5 gives 1, 78.75 gives 0.5 and 90 gives 0.
float AutoCam::SpinTurnAmount(float spin, float limit) {
  return Mathf::InverseLerp(limit, limit * 0.75f, spin);
}

void AutoCam::FollowTarget(float deltaTime) {
  engine::Transform* target = Target();
  // Written as a negation so that a NaN step is refused too; the spin below divides by deltaTime.
  if (!(deltaTime > 0.0f) || target == nullptr) return;
  engine::Transform& rig = transform();

  const MotoUserControl* control = userControl.Get();
  const Vector3 cf = control != nullptr ? control->CameraFollowFoward() : target->forward();
  // The heading restarts from the target's forward on each step, so the half-degree blend does not
  // add up over time.
  Vector3 f = target->forward();

  if (m_FollowVelocity) {
    if (TargetSpeed() > m_TargetVelocityLowerLimit) f = BlendHeading(f, cf);
    m_CurrentTurnAmount =
        Mathf::SmoothDamp(m_CurrentTurnAmount, 1.0f, m_TurnSpeedVelocityChange, m_SmoothTurnTime, deltaTime);
  } else {
    f = BlendHeading(f, cf);
    const float flat = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    if (m_SpinTurnLimit > 0.0f) {
      // A fast spin (a crash, a reset onto the road) would swing the view round: hold the turn.
      const float spin = std::abs(DeltaAngle(m_LastFlatAngle, flat)) / deltaTime;
      // A heading change of 1.8 degrees in a 0.02 s step is 90 degrees per second, which stops
      // turning at the default limit.
      const float desired = SpinTurnAmount(spin, m_SpinTurnLimit);
      const float smoothTime = m_CurrentTurnAmount > desired ? kTurnDownTime : kTurnUpTime;
      m_CurrentTurnAmount =
          Mathf::SmoothDamp(m_CurrentTurnAmount, desired, m_TurnSpeedVelocityChange, smoothTime, deltaTime);
    } else {
      m_CurrentTurnAmount = 1.0f;
    }
    m_LastFlatAngle = flat;
  }

  rig.SetPosition(
      Mathf::SmoothDamp(rig.position(), target->position(), moveVeolcity, m_MoveSpeed, deltaTime));

  // Flattening comes before the length test because a vertical heading becomes zero here.
  if (!m_FollowTilt) f.y = 0.0f;
  if (glm::dot(f, f) < kNoHeadingSq) f = rig.forward();
  // Uses the roll-up left by the previous step; the update below takes effect on the next one.
  const engine::Quaternion roll = engine::LookRotation(f, m_RollUp);
  m_RollUp = m_RollSpeed > 0.0f ? Mathf::Slerp(m_RollUp, m_UpDir, m_RollSpeed * deltaTime) : m_UpDir;
  rig.SetRotation(Nlerp(rig.rotation(), roll, m_TurnSpeed * m_CurrentTurnAmount * deltaTime));
}

void AutoCam::Fields(engine::Fields& f) {
  engine::FollowRig::Fields(f);
  f.Field("m_MoveSpeed", m_MoveSpeed);
  f.Field("m_TurnSpeed", m_TurnSpeed);
  f.Field("m_RollSpeed", m_RollSpeed);
  f.Field("m_FollowVelocity", m_FollowVelocity);
  f.Field("m_FollowTilt", m_FollowTilt);
  f.Field("m_SpinTurnLimit", m_SpinTurnLimit);
  f.Field("m_TargetVelocityLowerLimit", m_TargetVelocityLowerLimit);
  f.Field("m_SmoothTurnTime", m_SmoothTurnTime);
  f.Field("m_LastFlatAngle", m_LastFlatAngle);
  f.Field("m_CurrentTurnAmount", m_CurrentTurnAmount);
  f.Field("m_TurnSpeedVelocityChange", m_TurnSpeedVelocityChange);
  f.Field("m_RollUp", m_RollUp);
  f.Field("m_UpDir", m_UpDir);
  f.Field("moveVeolcity", moveVeolcity);
  f.Field("lastPos", lastPos);
  f.Field("userControl", userControl);
}

}  // namespace RaceGame::Moto
