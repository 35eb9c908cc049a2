#pragma once
// GameDefine: the player's state while the game runs. GameHelper::InitData loads it from the store at
// start-up; the operations of GameHelper change and save it. A new framework root puts every field
// back to its initial value (see CacheKit), so one run (or one test) never sees another's state.

namespace RaceGame::Data {

class GameDefine {
 public:
  /// The race in play is a boss race (set when a race starts: more than one round).
  static bool level_is_boss;
  /// `boss_level` at the last boss race entered; -1 before any ("Level_Boss_Progress").
  static int level_boss_progress;
  /// `level` at the last ordinary race entered; -1 before any ("Level_Progress").
  static int level_progress;
  /// Highest `level` whose first start was reported ("LevelOnceBegin").
  static int level_once_begin;
  /// Highest `boss_level` whose first start was reported ("LevelBossOnceBegin").
  static int level_boss_once_begin;
  /// Ordinary levels won; index of the next ordinary level ("Level").
  static int level;
  /// Boss levels won; index of the next boss level ("Boss_Level").
  static int boss_level;
  /// Money ("Money").
  static int money;
  /// Selected motorbike id ("PlayerMotoId").
  static int PlayerMotoId;
  /// Selected rider id ("PlayerRoleId").
  static int PlayerRoleId;
  /// Selected paint id ("PlayerPaintId").
  static int PlayerPaintId;
  /// Nitro charges in stock ("PlayerN2").
  static int PlayerN2;
  /// Highest upgrade level of each motorbike property.
  static int UpgradeMax;
  /// Sound effects on ("SoundSetting").
  static bool isSoundOn;
  /// Music on ("MusicSetting").
  static bool isMusicOn;

  /// Every field back to its initial value.
  static void Reset();
};

}  // namespace RaceGame::Data
