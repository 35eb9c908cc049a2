#include "game/race/moto/rider_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/time.h"
#include "engine/scene/fields.h"

namespace RaceGame::Moto {

namespace {

constexpr const char* kClipNames[] = {"Idle", "LeftLean", "RightLean", "MoveBack", "MoveForward"};

// A FloatRange as a scene record {"left", "right"}.
struct RangeRecord {
  Race::FloatRange& range;
  void Fields(engine::Fields& f) {
    f.Field("left", range.left);
    f.Field("right", range.right);
  }
};

}  // namespace

std::shared_ptr<const engine::AnimatorController> RiderController::DefaultController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>("Rider");
    c->AddParameter(kLeanParam, engine::AnimatorParameterType::Float);
    c->AddParameter(kMoveAlongParam, engine::AnimatorParameterType::Float);
    for (const char* name : kClipNames) {
      c->AddClip(engine::AnimationClip::Make(name, 1.0f, true));
      c->AddState({name, name, 1.0f, ""});
    }
    c->SetDefaultState("Idle");
    return c;
  }();
  return controller;
}

void RiderController::Fields(engine::Fields& f) {
  f.Field("animator", animator);
  f.Field("HorParamsSpeed", HorParamsSpeed);
  f.Field("VerParamsSpeed", VerParamsSpeed);
  f.Field("time2HorCenter", time2HorCenter);
  f.Field("maxSpeed", maxSpeed);
  f.Field("HorParams", HorParams);
  f.Field("VerParams", VerParams);
  f.Field("isFloor", isFloor);
  f.Field("speed", speed);
  f.Field("speed2Ver", speed2Ver);
  f.Field("isFloorLastFrame", isFloorLastFrame);
  f.Field("lastInputH", lastInputH);
  f.Field("verParamsDir", verParamsDir);
  f.Field("time2HorCenterTick", time2HorCenterTick);
  RangeRecord ver{VerParamsFormat};
  f.Record("VerParamsFormat", ver);
  RangeRecord hor{HorParamsFormat};
  f.Record("HorParamsFormat", hor);
}

void RiderController::EnsureController() {
  engine::Animator* a = animator.Get();
  if (a != nullptr && !a->runtimeAnimatorController()) a->SetController(DefaultController());
}

void RiderController::Init(const IRiderInput& /*driver*/) {
  VerParamsFormat.Init(0.0f, 1.0f);
  HorParamsFormat.Init(0.0f, 1.0f);
  EnsureController();
  InitRagdoll();
}

void RiderController::InitRagdoll() {
  std::vector<engine::Rigidbody*> bodies;
  gameObject().GetComponentsInChildren<engine::Rigidbody>(bodies, true);
  rigidbodies.assign(bodies.begin(), bodies.end());
  std::vector<engine::Collider*> found;
  gameObject().GetComponentsInChildren<engine::Collider>(found, true);
  colliders.assign(found.begin(), found.end());
  ragdoll_ = gameObject().GetComponentInChildren<engine::Ragdoll>(true);
  DeAcitveRagdoll();
}

float RiderController::NormalizeSpeed() const {
  // A cap of 0 (or a broken one) has no share to give: speed / 0 would poison the pose with NaN.
  if (!(maxSpeed > 0.0f) || !std::isfinite(maxSpeed)) return 0.0f;
  return engine::Mathf::Clamp(speed / maxSpeed, 0.0f, 1.0f);
}

void RiderController::FixedLogic(const IRiderInput& driver, float _h_input) {
  const float dt = engine::Time::FixedDeltaTime();
  isFloor = driver.IsFloor();
  speed = driver.GetSpeed();
  speed2Ver = NormalizeSpeed();

  // Move-along bounds: up to the normalised speed on the ground, down to -1 in the air.
  if (!isFloor) {
    if (isFloorLastFrame) verParamsDir = 1.0f;
    VerParamsFormat.Init(std::min(VerParams, speed2Ver), speed2Ver);
  } else if (!isFloorLastFrame) {
    verParamsDir = -1.0f;
    VerParamsFormat.Init(-1.0f, VerParams);
  }
  VerParams = VerParamsFormat.Clamp(VerParams + VerParamsSpeed * verParamsDir * dt);

  // Lean: follows the input; let go, it comes back to the centre in time2HorCenter per full lean.
  if (_h_input != 0.0f) {
    HorParams += HorParamsSpeed * _h_input;
  } else {
    if (lastInputH != 0.0f) {
      time2HorCenterTick = time2HorCenter * std::fabs(HorParams);
      HorParamsFormat.Init(0.0f, HorParams);
    }
    if (time2HorCenter > 0.0f) {
      time2HorCenterTick = engine::Mathf::Clamp(time2HorCenterTick - dt, 0.0f, time2HorCenter);
      HorParams = HorParamsFormat.Lerp(time2HorCenterTick / time2HorCenter);
    } else {
      // No return time: back at the centre at once (the share would divide by zero).
      time2HorCenterTick = 0.0f;
      HorParams = HorParamsFormat.Lerp(0.0f);
    }
  }
  HorParams = engine::Mathf::Clamp(HorParams, -1.0f, 1.0f);
  lastInputH = _h_input;
  isFloorLastFrame = isFloor;
  UpdateAniamtor();
}

void RiderController::UpdateAniamtor() {
  engine::Animator* a = animator.Get();
  if (a == nullptr) return;
  if (a->Id() != paramsOf_ || a->parametersVersion() != paramsVersion_) {
    paramsOf_ = a->Id();
    paramsVersion_ = a->parametersVersion();
    leanId_ = a->ParameterId(kLeanParam, engine::AnimatorParameterType::Float);
    moveAlongId_ = a->ParameterId(kMoveAlongParam, engine::AnimatorParameterType::Float);
  }
  // By id when the controller has the value; by name otherwise, so a missing one is warned about.
  if (leanId_ >= 0)
    a->SetFloat(leanId_, HorParams);
  else
    a->SetFloat(kLeanParam, HorParams);
  if (moveAlongId_ >= 0)
    a->SetFloat(moveAlongId_, VerParams);
  else
    a->SetFloat(kMoveAlongParam, VerParams);
}

void RiderController::SetAnimation(const MotoRiderClips& _moto) {
  engine::Animator* a = animator.Get();
  if (a == nullptr) {
    engine::Log::Error("RiderController on " + gameObject().name() +
                       ": field animator: no animator to take the motorbike's clips");
    return;
  }
  EnsureController();
  if (!motoAnimation) {
    motoAnimation = std::make_shared<engine::AnimatorOverrideController>(a->runtimeAnimatorController());
    a->SetController(motoAnimation);
  }
  const engine::AnimationClipPtr* clips[] = {&_moto.Idle, &_moto.LeftLean, &_moto.RightLean, &_moto.MoveBack,
                                             &_moto.MoveForward};
  for (std::size_t i = 0; i < std::size(kClipNames); ++i)
    motoAnimation->SetOverride(kClipNames[i], *clips[i]);
}

void RiderController::AcitveRagdoll() {
  isRagdoll_ = true;
  if (engine::Animator* a = animator.Get()) a->set_enabled(false);
  if (engine::Ragdoll* r = ragdoll_.Get()) r->SetRagdoll(true);
  // A posed part carried by the motorbike moves with it, but the rider falls from rest: the crash
  // stops the motorbike dead and the blast that follows is what throws the rider.
  for (const engine::Ref<engine::Rigidbody>& rb : rigidbodies) {
    if (!rb) continue;
    rb->SetIsKinematic(false);
    rb->SetVelocity(engine::Vector3(0.0f));
    rb->SetAngularVelocity(engine::Vector3(0.0f));
  }
  for (const engine::Ref<engine::Collider>& c : colliders)
    if (c) c->SetIsTrigger(false);
}

void RiderController::DeAcitveRagdoll() {
  isRagdoll_ = false;
  for (const engine::Ref<engine::Rigidbody>& rb : rigidbodies)
    if (rb) rb->SetIsKinematic(true);
  for (const engine::Ref<engine::Collider>& c : colliders)
    if (c) c->SetIsTrigger(true);
  // The animator alone has no bones to put back: the ragdoll returns its parts to the riding pose.
  if (engine::Ragdoll* r = ragdoll_.Get()) {
    r->SetRagdoll(false);
    r->RestorePose();
  }
  if (engine::Animator* a = animator.Get()) {
    a->set_enabled(true);
    a->Advance(engine::Time::DeltaTime());
  }
}

void RiderController::RagdollAddExplosionForce(float force, const engine::Vector3& center, float raidus) {
  for (const engine::Ref<engine::Rigidbody>& rb : rigidbodies)
    if (rb) rb->AddExplosionForce(force, center, raidus);
}

void RiderController::RagdollAddForce(const engine::Vector3& force, engine::ForceMode _mode) {
  for (const engine::Ref<engine::Rigidbody>& rb : rigidbodies)
    if (rb) rb->AddForce(force, _mode);
}

}  // namespace RaceGame::Moto
