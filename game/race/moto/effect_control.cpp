/*
 * Switches one motorbike's particle effects and the camera's speed effects on request. FixedLogic
 * drives the wind lines from the speed each step, while nitro, landings, hits and crashes call the
 * other methods directly. Each effect is optional: an unset reference or an empty pool skips that
 * effect alone. SpeedLimit and shakeTime carry state between calls, the first deciding when wind
 * lines run and the second spacing out the shakes.
 */
#include "game/race/moto/effect_control.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween.h"
#include "game/resources/pool_manager.h"
#include "game/resources/pool_node.h"

namespace RaceGame::Moto {

void EffectControl::Fields(engine::Fields& f) {
  f.Field("CameraN2", CameraN2);
  f.Field("windLine", windLine);
  f.Field("camera", camera);
  f.Field("SpeedLimit", SpeedLimit);
  f.Field("fire", fire);
  f.Field("speed", speed);
  f.Field("shakeTime", shakeTime);
}

void EffectControl::FixedLogic(const IRiderInput& driveControl) {
  WindLineUpdate(driveControl);
}

void EffectControl::WindLineUpdate(const IRiderInput& driveControl) {
  // Stored before the null check, so `speed` stays current without wind lines.
  speed = driveControl.GetSpeed();
  engine::ParticleSystem* lines = windLine.Get();
  if (lines == nullptr) return;
  // Strictly above: at the default limit of 150 a speed of 150 stops the lines and 151 starts
  // them.
  if (speed > SpeedLimit) {
    if (!lines->isEmitting()) lines->Play();
  } else if (lines->isEmitting()) {
    lines->Stop();
  }
}

void EffectControl::OpenBlur() {
  if (auto* move = dynamic_cast<ICameraN2*>(CameraN2.Get())) move->AnimationTo(1.0f, kBlurTime);
  // Changes only the rate; whether the lines emit at all is still decided by WindLineUpdate.
  if (engine::ParticleSystem* lines = windLine.Get()) lines->emission().rateOverTime = kWindRateN2;
}

void EffectControl::CloseBlur() {
  if (auto* move = dynamic_cast<ICameraN2*>(CameraN2.Get())) move->AnimationTo(0.0f, kBlurTime);
  if (engine::ParticleSystem* lines = windLine.Get()) lines->emission().rateOverTime = kWindRate;
}

void EffectControl::DisableWind() {
  // Stop alone would not last, as the next WindLineUpdate above the limit would play the lines
  // again.
  SpeedLimit = 99999.0f;
  if (engine::ParticleSystem* lines = windLine.Get()) lines->Stop();
}

void EffectControl::SetWheelEffect(int _id, engine::GameObject* effect) {
  if (_id < 0 || _id >= static_cast<int>(WheelEffect.size())) return;
  WheelEffect[static_cast<std::size_t>(_id)] = effect;
}

void EffectControl::Add_GroundedEffect(int _id) {
  if (_id < 0 || _id >= static_cast<int>(WheelEffect.size())) return;
  engine::GameObject* effect = WheelEffect[static_cast<std::size_t>(_id)].Get();
  if (effect == nullptr) return;
  engine::ParticleSystem* spark = effect->GetComponentInChildren<engine::ParticleSystem>();
  // A spark still playing is left to finish instead of being started again by the next landing.
  if (spark != nullptr && !spark->isPlaying()) spark->Play();
}

void EffectControl::Add_HitEffect(const engine::Collision& col) {
  if (col.contactCount() == 0) return;  // an ended contact has no point to show it at
  TarnFramework::Core::PoolManager* pools = TarnFramework::Core::PoolManager::instance;
  TarnFramework::Core::PoolNode* node = pools != nullptr ? pools->Get(kHitEffect) : nullptr;
  if (node == nullptr) return;
  engine::Transform& t = node->transform();
  t.SetParent(&transform(), true);
  // Placed after the parent change, so the spark ends up on the contact point whatever the
  // parent's position.
  t.SetPosition(col.GetContact(0).point);
  node->isChangeParent = true;
}

void EffectControl::PlayFire() {
  if (engine::ParticleSystem* f = fire.Get()) f->gameObject().SetActive(true);
}

void EffectControl::StopFire() {
  if (engine::ParticleSystem* f = fire.Get()) f->gameObject().SetActive(false);
}

void EffectControl::ShakeCamera() {
  const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
  // After a shake at 10.0 s, a hit at 10.5 s is dropped and one at 10.9 s shakes again.
  if (!(now - shakeTime > kShakeGap)) return;
  if (engine::Transform* cam = camera.Get())
    engine::Tween::ShakeRotation(cam, kShakeTime, kShakeStrength, kShakeVibrato, kShakeRandomness, true);
  shakeTime = now;
}

}  // namespace RaceGame::Moto
