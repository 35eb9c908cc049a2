/*
 * Applies nitro to one control and takes it back. Begin changes the control, its drive model, the
 * rivals' cap factors and the effects; BuffLogic feeds the HUD timer each step; End reverses the
 * changes and then lets BuffBase detach and pool the buff. All of it works through `target`, which
 * the base sets first and clears last.
 */
#include "game/race/moto/buff_nitrogen.h"

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "game/race/moto/effect_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"

namespace RaceGame::Moto {

void Buff_Nitrogen::Begin(MotoUserControl* _control, float _duration) {
  BuffBase::Begin(_control, _duration);
  if (_control == nullptr) return;
  IMotoRaceManager* race = _control->Manager();
  n2UI = race != nullptr ? race->GetN2UI() : nullptr;
  _control->N2Speed = kN2Speed;
  MotoDriveControl* drive = _control->driveControl.Get();
  // Added to the current cap rather than set, so End can subtract the same 80 and keep whatever
  // else changed the cap meanwhile.
  if (drive != nullptr) drive->set_MaxSpeed(drive->MaxSpeed() + kSpeedAdd);
  if (EffectControl* effects = _control->effectControl.Get()) effects->OpenBlur();
  if (drive != nullptr) drive->SpeedUp += kSpeedUpAdd;
  _control->InputId = 1;
  if (drive != nullptr) drive->BuffAccParams = kAccParams;
  SetSpeed(kRivalSpeed);
  SetEffect();
  if (IRaceSoundPlayer::I != nullptr) IRaceSoundPlayer::I->PlaySound(IRaceSoundPlayer::kSoundN2);
}

void Buff_Nitrogen::BuffLogic(float /*_deltaTime*/) {
  auto* ui = dynamic_cast<INitrogenBuffUI*>(n2UI.Get());
  if (ui == nullptr || target == nullptr) return;
  IMotoRaceManager* race = target->Manager();
  if (race == nullptr) return;
  IMotoRaceActor* actor = target->PoolNode();
  const engine::Transform* head = actor != nullptr ? actor->GetHeadUI() : nullptr;
  // Without a head anchor the timer is placed at the control's own position.
  const engine::Vector3 anchor = head != nullptr ? head->position() : target->transform().position();
  ui->UpdateInfo(LeftTime, InversePercent, race->World2Screen(anchor));
}

void Buff_Nitrogen::End() {
  // Ending twice would take the 80 off the cap twice.
  if (target == nullptr) {
    BuffBase::End();
    return;
  }
  MotoUserControl& control = *target;
  MotoDriveControl* drive = control.driveControl.Get();
  control.N2Speed = 0;
  if (drive != nullptr) drive->set_MaxSpeed(drive->MaxSpeed() - kSpeedAdd);
  if (EffectControl* effects = control.effectControl.Get()) effects->CloseBlur();
  if (drive != nullptr) drive->SpeedUp -= kSpeedUpAdd;
  control.InputId = 0;
  // The throttle and rival factors go back to a plain 1, not to a remembered value.
  if (drive != nullptr) drive->BuffAccParams = 1.0f;
  SetSpeed(1.0f);
  if (auto* ui = dynamic_cast<INitrogenBuffUI*>(n2UI.Get())) ui->Hide();
  UnloadEffect();
  // Must come last: it clears target, which SetSpeed and UnloadEffect still need.
  BuffBase::End();
}

void Buff_Nitrogen::SetSpeed(float _p) {
  if (target == nullptr) return;
  IMotoRaceManager* race = target->Manager();
  if (race == nullptr) return;
  const int n = race->DriverCount();
  if (n < 2) return;
  // Brings the index into 0..n-1; C++ keeps the sign in %, so -1 of 4 riders becomes 3.
  int player = race->PlayerIndex() % n;
  if (player < 0) player += n;
  // Walks the n - 1 riders after the player, wrapping round: with 4 riders and player 1 it visits
  // 2, 3 and 0.
  for (int i = 0; i < n - 1; ++i) {
    MotoUserControl* rider = race->GetDriver((player + i + 1) % n);
    if (rider == nullptr) continue;
    if (MotoDriveControl* drive = rider->driveControl.Get()) drive->BuffSpeedParams = _p;
  }
}

void Buff_Nitrogen::SetEffect() {
  if (target == nullptr) return;
  if (IMotoRaceActor* actor = target->PoolNode()) actor->LoadN2Effect();
}

void Buff_Nitrogen::UnloadEffect() {
  if (target == nullptr) return;
  if (IMotoRaceActor* actor = target->PoolNode()) actor->UnloadN2Effect();
}

}  // namespace RaceGame::Moto
