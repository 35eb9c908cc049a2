#include "game/race/moto/buff_base.h"

#include "engine/core/mathf.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/util/timer_value.h"

namespace RaceGame::Moto {

void BuffBase::Begin(MotoUserControl* _control, float _time) {
  target = _control;
  Duration = _time;
  Tick = 0.0f;
  status = kRunning;
}

void BuffBase::Logic(float _deltaTime) {
  if (status == kExpired) {
    status = kIdle;
    End();
    return;
  }
  if (status != kRunning) return;
  Tick += _deltaTime;
  // A buff without duration is over at once rather than a division by zero.
  Percent = Duration > 0.0f ? engine::Mathf::Clamp(Tick / Duration, 0.0f, 1.0f) : 1.0f;
  InversePercent = 1.0f - Percent;
  LeftTime = Duration - Tick;
  BuffLogic(_deltaTime);
  // Summed step lengths leave rounding crumbs: a 3 s buff at 0.02 s steps expires in step 150.
  float left = LeftTime;
  if (Race::TickExpired(left, _deltaTime)) status = kExpired;
}

void BuffBase::End() {
  status = kIdle;
  if (target == nullptr) return;
  target->RemoveBuff(this);
  target = nullptr;
  Recycle();
}

void BuffBase::Recycle() {
  status = kIdle;
  if (poolRef != nullptr) poolRef->Recycle(this);
}

}  // namespace RaceGame::Moto
