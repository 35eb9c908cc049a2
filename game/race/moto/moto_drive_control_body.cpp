// MotoDriveControl, second half: the body corrections of the drive step. Downforce; ground pressure,
// pitch balance and the landing while grounded; simulated gravity and air balance while airborne;
// then the sideways and vertical pulls toward the target on the road, yaw along the road and the
// lean.
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/race/moto/body_velocity_batch.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/road/road_spline_replace_data.h"
#include "game/race/road/way_point_by_spline.h"

namespace RaceGame::Moto {

using engine::ForceMode;
using engine::Mathf;
using engine::Vector3;

namespace {

constexpr float kOneWheelLandingAfter = 0.3f;    // seconds airborne before a one-wheel landing sparks
constexpr float kBothWheelsLandingAfter = 0.5f;  // seconds airborne before a two-wheel landing sparks
constexpr float kLoadOnBody = 0.8f;              // share of the ground pressure on the body...
constexpr float kLoadOnWheel = 0.2f;             // ...and on the wheel still in the air
constexpr float kBalanceBias = -0.1f;            // degrees the balance normal is tipped about the road right

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
  const float n2 = glm::dot(normal, normal);
  return n2 > 0.0f ? v - normal * (glm::dot(v, normal) / n2) : v;
}

}  // namespace

void MotoDriveControl::ReadBodyAxes() {
  const engine::Quaternion rotation = transform().rotation();
  body_.forward = rotation * engine::axis::Forward;
  body_.right = rotation * engine::axis::Right;
  body_.up = rotation * engine::axis::Up;
}

void MotoDriveControl::RigbodyFix(BodyVelocityBatch& v) {
  engine::Rigidbody& body = *stepBody_;
  ReadBodyAxes();
  const Vector3 bodyUp = body_.up;

  // 1. Downforce grows with speed.
  body.AddForce(-bodyUp * (m_Downforce * glm::length(v.velocity())), ForceMode::Force);

  if (isSimulationGravity && !isFloor) {
    // 2. Grounded.
    ground_time += dt_;
    Ground_InputTime_Tick =
        Mathf::Clamp(Ground_InputTime_Tick + accelInput_ * dt_ * BuffAccParams, 0.0f, Ground_InputTime);
    fixGravity.change = Vector3(0.0f);
    switch (GroundStatus) {
      case 1:  // front wheel only: lift the nose until the rear comes down
        Torque2Blance(road_.up, -1, v);
        if (floor_time > kOneWheelLandingAfter && effectControl != nullptr)
          effectControl->Add_GroundedEffect(0);
        body.AddForce(-kLoadOnBody * groundGravity * bodyUp, ForceMode::Acceleration);
        body.AddForceAtPosition(-kLoadOnWheel * groundGravity * bodyUp, WheelModelPosition(1),
                                ForceMode::Acceleration);
        ResetVelocity(road_.up, v);
        break;
      case 2:  // rear wheel only: lower the nose
        Torque2Blance(road_.up, 1, v);
        if (floor_time > kOneWheelLandingAfter && effectControl != nullptr)
          effectControl->Add_GroundedEffect(1);
        body.AddForceAtPosition(-kLoadOnWheel * groundGravity * bodyUp, WheelModelPosition(0),
                                ForceMode::Acceleration);
        body.AddForce(-kLoadOnBody * groundGravity * bodyUp, ForceMode::Acceleration);
        ResetVelocity(road_.up, v);
        break;
      case 3:
        Torque2Blance(WheelHitNormal, 0, v);
        fixGroundForce.AddForce(-groundGravity * WheelHitNormal, ForceMode::VelocityChange, dt_, v);
        if (floor_time > kBothWheelsLandingAfter && effectControl != nullptr) {
          effectControl->Add_GroundedEffect(0);
          effectControl->Add_GroundedEffect(1);
        }
        ResetVelocity(WheelHitNormal, v);
        break;
      default:
        break;
    }
    downV = 0.0f;
    floor_time = 0.0f;
    GroundDistance = stepFollower_->progressDistance;
    cameraDir = road_.forward;
  } else {
    // 3. Airborne (or gravity handed to a road trigger).
    const float distance = stepFollower_->progressDistance;
    const Road::RoadSplineReplaceData* stretches = roadReplaceData.Get();
    rpd = stretches != nullptr ? stretches->GetSample(distance) : nullptr;
    if (rpd != nullptr && rpd->samples.empty())
      rpd = nullptr;  // a stretch without directions has none to give
    if (isSimulationGravity) {
      floor_time += dt_;
      ground_time = 0.0f;
      downV = floor_time * targetGravity;
      fixGravity.UpdateVelocity(-GroundNormal * downV, dt_, v);
    }
    BlanceInTheAir(v);
    cameraDir = rpd != nullptr ? rpd->GetForward(distance) : road_.forward;
  }

  // 4-6.
  FixForce(v);
  FixRotateY(v);
  fixTorqueZ.AddTorque(body_.forward * (glm::dot(GroundRight, body_.up) * targetAuglarZ),
                       ForceMode::VelocityChange, dt_, v);
}

void MotoDriveControl::BlanceInTheAir(BodyVelocityBatch& v) {
  const Vector3 n = rpd != nullptr ? rpd->GetNormal(stepFollower_->progressDistance) : road_.up;
  Torque2Blance(Mathf::Slerp(GroundNormal, n, AirBlanceWeight), 0, v);
}

void MotoDriveControl::Torque2Blance(const Vector3& _normal, int _dir, BodyVelocityBatch& v) {
  const Vector3 n = glm::angleAxis(kBalanceBias * Mathf::Deg2Rad, road_.right) * _normal;
  // A grounded time of 0 s reads the curve's start; a mapping time of 0 reads its end at once.
  const float at =
      targetAuglarX_Time > 0.0f ? ground_time / targetAuglarX_Time : (ground_time > 0.0f ? 1.0f : 0.0f);
  const float a = targetAuglarX_Curve.Evaluate(at);
  const float d = glm::dot(n, body_.forward);
  const float s = _dir == 0 ? d : std::fabs(d) * static_cast<float>(_dir);
  fixTorqueX.AddTorque(body_.right * (a * targetAuglarX * 0.5f * s), ForceMode::VelocityChange, dt_, v);
}

void MotoDriveControl::ResetVelocity(const Vector3& _normal, BodyVelocityBatch& body) {
  if (!(floor_time > 0.0f)) return;
  fixGravity.RemoveLastTick(dt_, ForceMode::VelocityChange, body);
  Vector3 direction = road_.forward;
  if (GroundStatus == 3) {
    const Vector3 along = glm::cross(_normal, road_.right);
    const float length = glm::length(along);
    // A contact normal lying along the road's right gives no ground direction: keep the road's.
    if (length > 1e-4f) direction = -along / length;
  }
  body.SetVelocity(direction * glm::length(forwardVelocity));
  body.SetAngularVelocity(Vector3(0.0f));
  if (accelInput_ == 0.0f) Ground_InputTime_Tick = RampFromSpeed();
}

void MotoDriveControl::FixForce(BodyVelocityBatch& v) {
  const Vector3 target = road_.position + road_.right * hor_move;
  localPos = glm::inverse(road_.rotation) * (transform().position() - target);
  // A time constant of 0 (or less) would ask for an infinite speed: close the gap in one step.
  const float fixTime = targetForceFixTime > 0.0f ? targetForceFixTime : dt_;
  const float sideways = localPos.x != 0.0f ? -localPos.x / fixTime : 0.0f;
  fixForce.AddForce(road_.right * sideways, ForceMode::VelocityChange, dt_, v);
  if (isFixTargetForceY)
    fixForceY2Spline.AddForce(road_.up * (-localPos.y * targetForceY), ForceMode::VelocityChange, dt_, v);
}

Vector3 MotoDriveControl::GetTorqueY(BodyVelocityBatch& v) const {
  const Vector3 f = ProjectOnPlane(body_.forward, road_.up);
  const float d = glm::dot(road_.right, f);
  const float k =
      -targetAuglarY_Curve.Evaluate(glm::length(v.velocity()) / 100.0f) * targetAuglarY * HitTorqueY;
  return body_.up * (d * k);
}

void MotoDriveControl::FixRotateY(BodyVelocityBatch& v) {
  fixTorqueY.AddTorque(GetTorqueY(v), ForceMode::VelocityChange, dt_, v);
}

}  // namespace RaceGame::Moto
