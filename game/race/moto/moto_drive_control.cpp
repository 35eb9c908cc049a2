// MotoDriveControl, first half: start-up, the drive step with its inputs, drive torque and traction,
// the steer helper and the speed cap. The body corrections are in moto_drive_control_body.cpp.
#include "game/race/moto/moto_drive_control.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/race/moto/body_velocity_batch.h"
#include "game/race/road/road_spline_replace_data.h"
#include "game/race/road/way_point_by_spline.h"
#include "game/resources/pool_manager.h"
#include "game/resources/pool_node.h"

namespace RaceGame::Moto {

using engine::Mathf;
using engine::Vector3;

namespace {

constexpr float kLeanPerInput = -6.0f;     // degrees of lean per unit of sideways input
constexpr float kLeanFollowRate = 5.5f;    // share per second the lean axis turns toward its target
constexpr float kHorSmoothTime = 0.06f;    // seconds of the sideways target's smoothing
constexpr float kSteerHelperAfter = 0.5f;  // grounded seconds before the steer helper acts
constexpr float kSteerHelperJump = 10.0f;  // degrees of yaw change per step the helper ignores
constexpr float kAirborneCapAfter = 0.1f;  // seconds in the air after which the hand brake stops braking

}  // namespace

// ---- start-up ----------------------------------------------------------------------------------------

void MotoDriveControl::Awake() {
  // The factor is known as soon as the template is: a cap set before Init divides by it.
  m_SpeedFactor = SpeedFactorOf(m_SpeedType);
  if (!m_Rigidbody) m_Rigidbody = GetComponent<engine::Rigidbody>();
}

float MotoDriveControl::SpeedFactorOf(SpeedType type) const {
  return type == SpeedType::KPH ? kKphFactor : kMphFactor;
}

void MotoDriveControl::LogProblem(const char* field, const char* what) const {
  const engine::Scene* scene = gameObject().scene();
  const std::string file = scene != nullptr && !scene->path().empty() ? scene->path() + ": " : std::string();
  engine::Log::Error(file + "object '" + gameObject().name() + "', MotoDriveControl, field '" + field +
                     "': " + what);
}

void MotoDriveControl::Init() {
  if (control != nullptr) effectControl = control->GetEffectControl();
  ready_ = true;
  if (m_WheelColliders.size() != 2 || !m_WheelColliders[0] || !m_WheelColliders[1]) {
    LogProblem("m_WheelColliders",
               "needs exactly two wheel colliders (front, rear); the motorbike will not drive");
    ready_ = false;
  }
  if (!m_WayPoint) {
    LogProblem("m_WayPoint", "no way-point follower; the motorbike will not drive");
    ready_ = false;
  }
  if (m_WheelMeshes.size() > 2)
    LogProblem("m_WheelMeshes", "more than two wheel models; the rest are ignored");
  for (std::size_t k = 0; k < 2; ++k)
    wheels_[k] = k < m_WheelColliders.size() ? m_WheelColliders[k].Get() : nullptr;

  TakeWheelEffects();
  RefreshBodyOffset();
  wheelHit = {};
  OnStart();
  InitRigidbodyFix();
  m_SpeedFactor = SpeedFactorOf(m_SpeedType);
  if (!roadReplaceData)
    roadReplaceData = gameObject().runtime().FindObjectOfType<Road::RoadSplineReplaceData>();
}

void MotoDriveControl::TakeWheelEffects() {
  TarnFramework::Core::PoolManager* pools = TarnFramework::Core::PoolManager::instance;
  for (std::size_t k = 0; k < 2; ++k) {
    TarnFramework::Core::PoolNode* node = pools != nullptr ? pools->Get(kTouchDownEffect) : nullptr;
    engine::GameObject* effect = node != nullptr ? &node->gameObject() : nullptr;
    if (effect != nullptr) {
      effect->transform().SetParent(&transform(), true);
      effect->transform().SetLocalEulerAngles(Vector3(180.0f, 0.0f, 0.0f));
    }
    wheelEffects_[k] = effect;
    wheelSparks_[k] =
        effect != nullptr ? effect->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
    if (effectControl != nullptr) effectControl->SetWheelEffect(static_cast<int>(k), effect);
  }
}

void MotoDriveControl::OnStart() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  m_Rigidbody = body;
  if (body == nullptr) {
    LogProblem("m_Rigidbody", "no Rigidbody on the motorbike's object; the motorbike will not drive");
    ready_ = false;
  }
  engine::WheelCollider* front = Wheel(0);
  engine::Rigidbody* frontBody = front != nullptr ? front->attachedRigidbody() : nullptr;
  if (frontBody == nullptr) frontBody = body;
  if (frontBody != nullptr) frontBody->SetCenterOfMass(m_CentreOfMassOffset);
  m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
  m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;
}

void MotoDriveControl::InitRigidbodyFix() {
  engine::Rigidbody* body = m_Rigidbody.Get();
  const Vector3 zero(0.0f);
  fixForce = RigidbodyFix_Vector3(body, zero);
  fixTorqueX = RigidbodyFix_Vector3(body, zero);
  fixTorqueY = RigidbodyFix_Vector3(body, zero);
  fixTorqueZ = RigidbodyFix_Vector3(body, zero);
  fixGravity = RigidbodyFix_Vector3(body, zero);
  fixForceY2Spline = RigidbodyFix_Vector3(body, zero);
  fixGroundForce = RigidbodyFix_Vector3(body, zero);
}

void MotoDriveControl::RefreshBodyOffset() {
  const engine::Transform* bodyModel = motoBody.Get();
  for (std::size_t k = 0; k < 2; ++k) {
    const engine::GameObject* mesh = k < m_WheelMeshes.size() ? m_WheelMeshes[k].Get() : nullptr;
    if (bodyModel == nullptr || mesh == nullptr) {
      motoBodyOffset[k] = Vector3(0.0f);
      continue;
    }
    Vector3 offset = transform().InverseTransformPoint(bodyModel->position()) -
                     transform().InverseTransformPoint(mesh->transform().position());
    offset.x = 0.0f;
    motoBodyOffset[k] = offset;
  }
}

void MotoDriveControl::set_MaxSpeed(float value) {
  MaxSpeed_ = value;
  MaxSpeedReal = m_SpeedFactor > 0.0f ? value / m_SpeedFactor : 0.0f;
}

void MotoDriveControl::SetParams(float _Handling, float _MaxSpeed, float _Acc) {
  set_MaxSpeed(Mathf::Clamp(_MaxSpeed, 0.0f, 300.0f));
  SpeedUp = Mathf::Clamp(_Acc, 4000.0f, 5000.0f);
  // The bounds in this order: 5 below an acceleration of 5, else 3.5.
  Ground_InputTime = Mathf::Clamp(_Acc, 5.0f, 3.5f);
  targetForceFixTime = Mathf::Clamp(_Handling, 0.02f, 0.05f);
}

// ---- inputs ----------------------------------------------------------------------------------------

void MotoDriveControl::UpdateHorInput(float _input_h, float _hor_move) {
  turn_fix_angle_z = kLeanPerInput * _input_h;
  hor_move =
      Mathf::SmoothDamp(hor_move, _hor_move, fixHor_Velocity, kHorSmoothTime, engine::Time::FixedDeltaTime());
}

float MotoDriveControl::HorMoveSpeedSensitivity() const {
  // A cap of 0 means no speed share: read the curve at its start instead of at 0 / 0.
  const float share = MaxSpeed_ != 0.0f ? CurrentSpeed / MaxSpeed_ : 0.0f;
  return HorMoveCurve.Evaluate(share);
}

void MotoDriveControl::StopTorque() {
  for (const engine::Ref<engine::WheelCollider>& w : m_WheelColliders) {
    if (engine::WheelCollider* wheel = w.Get()) {
      wheel->SetBrakeTorque(0.0f);
      wheel->SetMotorTorque(0.0f);
    }
  }
}

void MotoDriveControl::ResetData(float _hor) {
  Ground_InputTime_Tick = 0.0f;
  if (engine::Rigidbody* body = m_Rigidbody.Get()) {
    body->SetVelocity(Vector3(0.0f));
    body->SetAngularVelocity(Vector3(0.0f));
  }
  m_CurrentTorque = 0.0f;
  // At rest means speed 0 too: the first step after a placement reads the wheels' hits from the
  // step before the move, and at the old speed a hit there would crash the rider again at once.
  CurrentSpeed = 0.0f;
  hor_move = _hor;
  for (std::size_t k = 0; k < 2; ++k)
    wheels_[k] = k < m_WheelColliders.size() ? m_WheelColliders[k].Get() : nullptr;
  ApplyDrive(0.0f, 0.0f);
  for (RigidbodyFix_Vector3* channel :
       {&fixForce, &fixTorqueX, &fixTorqueY, &fixTorqueZ, &fixGravity, &fixForceY2Spline, &fixGroundForce})
    channel->change = Vector3(0.0f);
  UpdateHorInput(0.0f, _hor);
}

float MotoDriveControl::RampFromSpeed() const {
  if (MaxSpeedReal == 0.0f) return 0.0f;
  return Ground_InputTime * Mathf::Clamp(glm::length(forwardVelocity) / MaxSpeedReal, 0.0f, 1.0f);
}

// ---- the drive step --------------------------------------------------------------------------------

void MotoDriveControl::ReadRoadFrame() {
  const Road::WayPointBySpline* follower = stepFollower_;
  if (follower == nullptr) return;
  if (const engine::Transform* target = follower->PointTarget.Get()) {
    if (target->parent() == nullptr) {
      // A marker at the top of the tree (as the follower makes it) has its world pose in its local
      // one: no need to build its matrix, which nothing else reads.
      road_.position = target->localPosition();
      road_.rotation = target->localRotation();
    } else {
      road_.position = target->position();
      road_.rotation = target->rotation();
    }
  } else {
    road_.position = follower->progressPoint.position;
    road_.rotation = follower->progressPoint.rotation;
  }
  road_.forward = road_.rotation * engine::axis::Forward;
  road_.right = road_.rotation * engine::axis::Right;
  road_.up = road_.rotation * engine::axis::Up;
}

Vector3 MotoDriveControl::WheelModelPosition(int k) const {
  const auto i = static_cast<std::size_t>(k);
  if (i < m_WheelMeshes.size())
    if (const engine::GameObject* mesh = m_WheelMeshes[i].Get()) return mesh->transform().position();
  Vector3 position(0.0f);
  engine::Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
  if (const engine::WheelCollider* wheel = Wheel(k)) wheel->GetWorldPose(position, rotation);
  return position;
}

void MotoDriveControl::Move(float steering, float accel, float footbrake, float handbrake) {
  if (!ready_) return;
  for (std::size_t k = 0; k < 2; ++k) wheels_[k] = m_WheelColliders[k].Get();
  stepBody_ = m_Rigidbody.Get();
  stepFollower_ = m_WayPoint.Get();
  if (wheels_[0] == nullptr || wheels_[1] == nullptr || stepBody_ == nullptr || stepFollower_ == nullptr)
    return;
  dt_ = engine::Time::FixedDeltaTime();
  ReadRoadFrame();

  // 1-2. The wheels: ground hits, models, sparks, which ground counts.
  LastSpeed = CurrentSpeed;
  GroundStatus = 0;
  int obstacle = 0;
  int grounded = 0;
  Vector3 normalSum(0.0f);
  std::array<Vector3, 2> sparkAt{};
  std::array<bool, 2> sparkLater{};
  for (int k = 0; k < 2; ++k) {
    engine::WheelCollider& wheel = *Wheel(k);
    const auto i = static_cast<std::size_t>(k);
    const bool hit = wheel.GetGroundHit(wheelHit[i]);
    Vector3 position(0.0f);
    engine::Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    wheel.GetWorldPose(position, rotation);
    if (i < m_WheelMeshes.size())
      if (engine::GameObject* mesh = m_WheelMeshes[i].Get())
        mesh->transform().SetPositionAndRotation(position, rotation);
    normalSum += wheelHit[i].normal;
    if (hit && wheelHit[i].collider != nullptr) {
      if (wheelHit[i].collider->CompareTag(kObstacleTag)) obstacle += k + 1;
      if (!wheelHit[i].collider->CompareTag(kNotGroundTag)) GroundStatus += k + 1;
    }
    sparkAt[i] = position - Vector3(0.0f, wheel.radius(), 0.0f);
    if (engine::GameObject* effect = wheelEffects_[i].Get()) {
      if (SparkShows(i))
        effect->transform().SetPosition(sparkAt[i]);
      else
        sparkLater[i] = true;  // placed at the end if this step lights it
    }
    if (wheel.isGrounded()) ++grounded;
  }
  // 3-4.
  if (GroundStatus == 3) WheelHitNormal = normalSum / 2.0f;
  isFloor = grounded == 0;

  // 5. A wheel on an obstacle: the control decides whether the rider falls.
  if (control != nullptr && obstacle != 0) {
    if (obstacle == 3)
      control->OnObstacleCollider(wheelHit[0].collider, (wheelHit[0].point + wheelHit[1].point) * 0.5f);
    else if (obstacle == 2)
      control->OnObstacleCollider(wheelHit[1].collider, wheelHit[1].point);
    else
      control->OnObstacleCollider(wheelHit[0].collider, wheelHit[0].point);
  }

  // 6. Ground normal.
  if (!(normalStatus == GroundNormalStatus::OnlyGrounded && isFloor)) {
    if (normalType == GroundNormalType::SampleRotation)
      GroundNormal = road_.up;
    else if (normalType == GroundNormalType::SampleUp)
      GroundNormal = stepFollower_->progressPoint.up;
  }

  // 7. Lean target: the road's right turned by the lean, laid into the ground plane when grounded.
  const float lean = turn_fix_angle_z * Mathf::Deg2Rad;
  // glm::angleAxis(lean, axis) about either axis, the half angle's sine and cosine worked out once.
  const float leanSin = std::sin(lean * 0.5f);
  const float leanCos = std::cos(lean * 0.5f);
  const auto leanTurn = [&](const Vector3& axis) { return engine::Quaternion(leanCos, axis * leanSin); };
  Vector3 leanTarget(0.0f);
  bool laid = false;
  if (!isFloor) {
    const Vector3 n = WheelHitNormal;
    const Vector3 along = -glm::cross(n, road_.right);
    const float length = glm::length(along);
    // No contact normal yet (or one lying along the road's right): the road's own frame will do.
    if (length > 1e-4f) {
      leanTarget = leanTurn(along / length) * glm::cross(n, along);
      laid = true;
    }
  }
  if (!laid) leanTarget = leanTurn(road_.forward) * road_.right;
  GroundRight = Mathf::Slerp(GroundRight, leanTarget, kLeanFollowRate * dt_);

  // 8-9. Inputs.
  if (accel > 0.0f && accelInput_ == 0.0f)
    for (engine::WheelCollider* w : wheels_) w->SetBrakeTorque(0.0f);
  steering = Mathf::Clamp(steering, -1.0f, 1.0f);
  accelInput_ = Mathf::Clamp(accel, 0.0f, 1.0f);
  brakeInput_ = -1.0f * Mathf::Clamp(footbrake, -1.0f, 0.0f);
  handBreak_ = Mathf::Clamp(handbrake, 0.0f, 1.0f);

  // 10. Off the throttle the ramp follows the speed, so opening it again resumes from there.
  if (accelInput_ == 0.0f) Ground_InputTime_Tick = RampFromSpeed();

  // 11-13.
  m_SteerAngle = steering * m_MaximumSteerAngle;
  Wheel(0)->SetSteerAngle(m_SteerAngle);
  ApplyDrive(accelInput_, brakeInput_);
  if (handBreak_ > 0.0f) {
    Wheel(1)->SetBrakeTorque(handBreak_ * m_MaxHandbrakeTorque);
    m_CurrentTorque = 0.0f;
  }

  // 14.
  TractionControl();
  BodyVelocityBatch velocities(stepBody_);
  RigbodyFix(velocities);
  SteerHelper(velocities);
  CapSpeed(velocities);

  // A spark lit by the landing above: where it would have been put with the others (nothing here
  // moves the motorbike's object).
  for (std::size_t k = 0; k < 2; ++k)
    if (sparkLater[k] && SparkShows(k))
      if (engine::GameObject* effect = wheelEffects_[k].Get()) effect->transform().SetPosition(sparkAt[k]);
}

bool MotoDriveControl::SparkShows(std::size_t k) const {
  const engine::ParticleSystem* spark = wheelSparks_[k].Get();
  return spark == nullptr || spark->IsAlive();
}

void MotoDriveControl::ApplyDrive(float accel, float footbrake) {
  engine::WheelCollider* front = Wheel(0);
  engine::WheelCollider* rear = Wheel(1);
  if (front == nullptr || rear == nullptr) return;
  switch (m_MotoDriveType) {
    case MotoDriveType::FrontWheelDrive:
      front->SetMotorTorque(m_CurrentTorque * accel);
      break;
    case MotoDriveType::RearWheelDrive:
      rear->SetMotorTorque(m_CurrentTorque * accel);
      break;
    case MotoDriveType::FullWheelDrive:
      front->SetMotorTorque(m_CurrentTorque * 0.5f * accel);
      rear->SetMotorTorque(m_CurrentTorque * 0.5f * accel);
      break;
  }
  if (footbrake > 0.0f) {
    for (engine::WheelCollider* w : wheels_) {
      w->SetBrakeTorque(0.0f);
      w->SetMotorTorque(-m_ReverseTorque * footbrake);
    }
  }
}

void MotoDriveControl::TractionControl() {
  switch (m_MotoDriveType) {
    case MotoDriveType::FrontWheelDrive:
      AdjustTorque(wheelHit[0].forwardSlip);
      break;
    case MotoDriveType::RearWheelDrive:
      AdjustTorque(wheelHit[1].forwardSlip);
      break;
    case MotoDriveType::FullWheelDrive:
      AdjustTorque(wheelHit[0].forwardSlip);
      AdjustTorque(wheelHit[1].forwardSlip);
      break;
  }
}

void MotoDriveControl::AdjustTorque(float forwardSlip) {
  if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0.0f) {
    m_CurrentTorque -= 10.0f * m_TractionControl;
  } else {
    m_CurrentTorque = std::min(m_FullTorqueOverAllWheels, m_CurrentTorque + SpeedUp * m_TractionControl);
  }
}

void MotoDriveControl::SteerHelper(BodyVelocityBatch& body) {
  if (isFloor || ground_time < kSteerHelperAfter) return;
  const float y = HeadingDegrees(transform().rotation());
  if (std::fabs(m_OldRotation - y) < kSteerHelperJump) {
    const float turn = (y - m_OldRotation) * m_SteerHelper;
    const float axisLength = glm::length(GroundNormal);
    // Without a ground normal there is nothing to turn about.
    if (axisLength > 1e-4f)
      body.SetVelocity(glm::angleAxis(turn * Mathf::Deg2Rad, GroundNormal / axisLength) * body.velocity());
  }
  m_OldRotation = y;
}

void MotoDriveControl::CapSpeed(BodyVelocityBatch& body) {
  const Vector3 velocity = body.velocity();
  forwardVelocity = velocity - fixForce.change - fixForceY2Spline.change;
  _forwardVelocity_m = glm::length(forwardVelocity);

  float cap = 0.0f;
  if (handBreak_ <= 0.0f || (isFloor && floor_time >= kAirborneCapAfter))
    cap = MaxSpeedReal * limitSpeedParams * BuffSpeedParams;
  else
    cap = Mathf::Lerp(lastLimitSpeed, 0.0f, dt_);
  // A negative cap (a negative multiplier) would turn the speed round; no speed at all is the floor.
  if (!(cap >= 0.0f)) cap = 0.0f;
  lastLimitSpeed = cap;

  CurrentSpeed = _forwardVelocity_m * m_SpeedFactor;
  SpeedPercent = MaxSpeed_ != 0.0f ? CurrentSpeed / MaxSpeed_ : 0.0f;

  if (_forwardVelocity_m > cap) {
    body.SetVelocity(forwardVelocity / _forwardVelocity_m * cap + fixForce.change + fixForceY2Spline.change);
  } else if (GroundStatus == 3 && Ground_InputTime_Tick > 0.01f && glm::dot(velocity, velocity) > 0.1f &&
             glm::dot(body_.forward, velocity) > 0.75f && glm::dot(WheelHitNormal, velocity) < 0.1f) {
    const float ramp = Mathf::Clamp(Ground_InputTime_Tick / Ground_InputTime, 0.0f, 1.0f);
    body.SetVelocity(glm::normalize(velocity) * (cap * ramp));
  }
}

// ---- fields --------------------------------------------------------------------------------------

void MotoDriveControl::Fields(engine::Fields& f) {
  f.Enum("m_MotoDriveType", m_MotoDriveType);
  f.List("m_WheelColliders", m_WheelColliders);
  f.List("m_WheelMeshes", m_WheelMeshes);
  f.Field("m_CentreOfMassOffset", m_CentreOfMassOffset);
  f.Field("m_MaximumSteerAngle", m_MaximumSteerAngle);
  f.Field("m_SteerHelper", m_SteerHelper);
  f.Field("m_TractionControl", m_TractionControl);
  f.Field("m_FullTorqueOverAllWheels", m_FullTorqueOverAllWheels);
  f.Field("m_ReverseTorque", m_ReverseTorque);
  f.Field("m_Downforce", m_Downforce);
  f.Enum("m_SpeedType", m_SpeedType);
  f.Field("m_SlipLimit", m_SlipLimit);
  f.Field("m_WayPoint", m_WayPoint);
  f.Field("Ground_InputTime", Ground_InputTime);
  f.Field("_MaxSpeed", MaxSpeed_);
  f.Field("motoBody", motoBody);
  f.Enum("normalStatus", normalStatus);
  f.Enum("normalType", normalType);
  f.Field("AirBlanceWeight", AirBlanceWeight);
  f.Field("targetForceFixTime", targetForceFixTime);
  f.Field("targetGravity", targetGravity);
  f.Field("groundGravity", groundGravity);
  f.Field("targetForceY", targetForceY);
  f.Field("isFixTargetForceY", isFixTargetForceY);
  f.Field("targetAuglarX", targetAuglarX);
  f.Field("targetAuglarX_Curve", targetAuglarX_Curve);
  f.Field("targetAuglarX_Time", targetAuglarX_Time);
  f.Field("targetAuglarY", targetAuglarY);
  f.Field("targetAuglarY_Curve", targetAuglarY_Curve);
  f.Field("targetAuglarZ", targetAuglarZ);
  f.Field("targetAuglarX_Ground_time", targetAuglarX_Ground_time);
  f.Field("targetAuglarX_Ground_time_Save", targetAuglarX_Ground_time_Save);
  f.Field("SpeedUp", SpeedUp);
  f.Field("HitTorqueY", HitTorqueY);
  f.Field("isSimulationGravity", isSimulationGravity);
  f.Field("HorMoveCurve", HorMoveCurve);
  if (f.IsReading()) {
    // A time constant must be a length of time; a cap and a throttle time may not be negative.
    if (!(targetForceFixTime > 0.0f)) {
      LogProblem("targetForceFixTime", "must be a positive number of seconds; using 0.05");
      targetForceFixTime = 0.05f;
    }
  }
}

}  // namespace RaceGame::Moto
