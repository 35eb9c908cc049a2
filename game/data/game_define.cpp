/*
 * Holds the player's running state as static fields and can put them back to their starting
 * values. Those values are written out twice, in the definitions and in Reset, so a new or changed
 * field has to be edited in both places.
 */
#include "game/data/game_define.h"

namespace RaceGame::Data {

bool GameDefine::level_is_boss = false;
// The markers start at -1 because 0 is a real level index.
int GameDefine::level_boss_progress = -1;
int GameDefine::level_progress = -1;
int GameDefine::level_once_begin = -1;
int GameDefine::level_boss_once_begin = -1;
int GameDefine::level = 0;
int GameDefine::boss_level = 0;
int GameDefine::money = 0;
int GameDefine::PlayerMotoId = 0;
int GameDefine::PlayerRoleId = 0;
int GameDefine::PlayerPaintId = 0;
int GameDefine::PlayerN2 = 0;
int GameDefine::UpgradeMax = 5;
bool GameDefine::isSoundOn = true;
bool GameDefine::isMusicOn = true;

void GameDefine::Reset() {
  level_is_boss = false;
  level_boss_progress = -1;
  level_progress = -1;
  level_once_begin = -1;
  level_boss_once_begin = -1;
  level = 0;
  boss_level = 0;
  money = 0;
  PlayerMotoId = 0;
  PlayerRoleId = 0;
  PlayerPaintId = 0;
  PlayerN2 = 0;
  UpgradeMax = 5;
  isSoundOn = true;
  isMusicOn = true;
}

}  // namespace RaceGame::Data
