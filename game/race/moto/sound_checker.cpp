/*
 * Lets a sound through only when CanDo() agrees; a refused call returns before Dump() restarts the
 * wait.
 */
#include "game/race/moto/sound_checker.h"

#include "game/race/moto/moto_user_control.h"

namespace RaceGame::Moto {

bool SoundChecker::Play(int Id, bool _isLoop, float volume) {
  if (!CanDo()) return false;
  if (IRaceSoundPlayer::I != nullptr) IRaceSoundPlayer::I->PlaySound(Id, _isLoop, volume);
  Dump();
  return true;
}

}  // namespace RaceGame::Moto
