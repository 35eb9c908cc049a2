#pragma once
// A stand-in for the motorbike control around a drive model, for the drive model's tests and its
// benchmark: it places the motorbike on the road as the control does (the follower and the drive
// model reset, the motorbike turned along the road, engine gravity off), and runs the control's
// drive step each physics step: the sideways target moved by the sideways input and held inside the
// road's width, the follower projected, then Move with no steering, the throttle, and the hand
// brake on whenever the throttle is 0 or less. No test framework here (the benchmark uses it too).
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/spline/spline_computer.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/road/road_width.h"
#include "game/race/road/way_point_by_spline.h"
#include "game/race/util/float_range.h"

namespace RaceGame::Moto::test {

/// Records what the drive model tells its effect control.
class RecordingEffects final : public IMotoDriveEffect {
 public:
  void SetWheelEffect(int _id, engine::GameObject* effect) override {
    if (_id >= 0 && _id < 2) wheelEffects[static_cast<std::size_t>(_id)] = effect;
  }
  void Add_GroundedEffect(int _id) override {
    grounded.push_back(_id);
    if (playSparks && _id >= 0 && _id < 2 && wheelEffects[_id] != nullptr)
      if (auto* spark = wheelEffects[_id]->GetComponentInChildren<engine::ParticleSystem>())
        spark->Play(true);
  }

  engine::GameObject* wheelEffects[2] = {nullptr, nullptr};
  std::vector<int> grounded;  ///< wheel ids in the order their landing sparks fired
  bool playSparks = false;    ///< light a landing's sparks, as the game's effect control does
};

/// One obstacle report of the drive model.
struct ObstacleReport {
  engine::Collider* collider = nullptr;
  engine::Vector3 point{0.0f};
};

/// The control's side of one motorbike.
class DriveRider final : public IMotoDriveOwner {
 public:
  /// Binds `drive` (on an instantiated motorbike) to `road`, as the control's Init does, with the
  /// motorbike table's tuning.
  DriveRider(MotoDriveControl& drive, engine::SplineComputer& road, const Road::RoadWidth* width,
             float handling, float maxSpeed, float acc)
      : drive_(drive), road_(road), width_(width) {
    obstacles.reserve(64);
    effects.grounded.reserve(256);
    drive_.normalStatus = GroundNormalStatus::Always;
    drive_.normalType = GroundNormalType::SampleRotation;
    Follower().InitSpline(&road_);
    drive_.control = this;
    drive_.Init();
    drive_.SetParams(handling, maxSpeed, acc);
  }

  MotoDriveControl& drive() const { return drive_; }
  Road::WayPointBySpline& Follower() const { return *drive_.m_WayPoint; }
  engine::Rigidbody& Body() const { return *drive_.m_Rigidbody; }
  engine::Transform& Root() const { return drive_.transform(); }

  /// Places the motorbike `_hor` metres right of the centre line at `_distance` along the road.
  void Place(float _distance, float _hor) {
    engine::Transform& t = Root();
    t.SetPosition(Follower().GetPosBySpline(_distance));
    fixHor = _hor;
    fixSensityvity = 0.0f;
    Follower().ResetData(_distance);
    drive_.ResetData(_hor);
    const engine::Transform& target = *Follower().PointTarget;
    t.SetPosition(t.position() + target.right() * _hor);
    t.SetRotation(target.rotation());
    Body().SetUseGravity(false);
    drive_.isSimulationGravity = true;
  }

  /// The control's drive step with sideways input `h` (-1..1) and throttle `v`.
  void DriveLogic(float h, float v) {
    const float dt = engine::Time::FixedDeltaTime();
    UpdateWidth(dt);
    fixSensityvity = v;
    fixHor += dt * h * fixHor_Speed * drive_.HorMoveSpeedSensitivity();
    fixHor = horClamp.Clamp(fixHor);
    drive_.UpdateHorInput(h, fixHor);
    Follower().CalcByProjector();
    drive_.Move(0.0f, v, std::fabs(v), v > 0.0f ? 0.0f : 1.0f);
  }

  /// Sideways offset of the motorbike from the road's centre line at its progress, metres.
  float LateralOffset() const {
    const engine::Transform& target = *Follower().PointTarget;
    return glm::dot(Root().position() - target.position(), target.right());
  }
  /// Height of the motorbike's root above the road surface at its progress, metres.
  float HeightAboveRoad() const {
    const engine::Transform& target = *Follower().PointTarget;
    return glm::dot(Root().position() - target.position(), target.up());
  }
  /// Angle between the motorbike's up and the road's up, degrees.
  float TiltDegrees() const {
    const float c = glm::dot(Root().up(), Follower().PointTarget->up());
    return std::acos(engine::Mathf::Clamp(c, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
  }
  /// Signed lean about the road's forward, degrees (positive: leaning right).
  float LeanDegrees() const {
    const engine::Transform& target = *Follower().PointTarget;
    const engine::Vector3 up = Root().up();
    return std::atan2(glm::dot(up, target.right()), glm::dot(up, target.up())) * engine::Mathf::Rad2Deg;
  }

  // IMotoDriveOwner
  void OnObstacleCollider(engine::Collider* collider, const engine::Vector3& HitPos) override {
    obstacles.push_back({collider, HitPos});
  }
  IMotoDriveEffect* GetEffectControl() override { return &effects; }

  float fixHor = 0.0f;
  float fixSensityvity = 0.0f;
  float fixHor_Speed = 5.0f;
  Race::FloatRange horClamp{-6.0f, 6.0f};
  float lastWidth = 12.0f;
  float width_speed = 0.0f;
  RecordingEffects effects;
  std::vector<ObstacleReport> obstacles;

 private:
  void UpdateWidth(float dt) {
    const float target = width_ != nullptr ? width_->GetWidth(Follower().progressDistance) : 12.0f;
    lastWidth = engine::Mathf::SmoothDamp(lastWidth, target, width_speed, 0.5f, dt);
    horClamp.InitHalf(lastWidth);
  }

  MotoDriveControl& drive_;
  engine::SplineComputer& road_;
  const Road::RoadWidth* width_;
};

}  // namespace RaceGame::Moto::test
