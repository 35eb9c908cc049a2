#pragma once
// RaceController: what the level's game controller does to run a race, without its screens,
// music, advertising and analytics. It marks a boss level as one, hands the grid's size to the
// racer loader and starts it, gives the loaded racers to the race manager, closes the loading
// screen and switches touch on a second later, turns the player's first touch into "GameStart",
// starts the race on "GameStart", fires the player's nitro on "UserN2" and ends the race on
// "GameWin" (or "GameOver") while racing.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/flow/game_res_loader.h"

namespace TarnFramework::Core {
class NotifyEvent;
}

namespace RaceGame::Flow {
class GameManager;
}

namespace ridgeline_app {

class RaceController final : public engine::Component, public RaceGame::Flow::IGameResLoaderListener {
 public:
  static constexpr int kWaiting = 0;  ///< before the start command
  static constexpr int kRacing = 1;
  static constexpr int kWon = 102;   ///< "GameWin" while racing
  static constexpr int kLost = 101;  ///< "GameOver" while racing
  /// Milliseconds from the racers' placement to the loading screen closing and touch coming on.
  static constexpr double kDelayToHideMs = 1000.0;

  engine::Ref<RaceGame::Flow::GameManager> manager;
  engine::Ref<RaceGame::Flow::GameResLoader> resLoader;
  int status = kWaiting;    ///< kWaiting, kRacing, kWon or kLost
  bool loadOver = false;    ///< the race manager has its racers
  bool touchOn = false;     ///< the loading screen closed and touches are taken
  bool startedNow = false;  ///< the race manager released the riders at once (not a boss countdown)

  void Awake() override;
  void OnDestroy() override;

  /// Marks the level kind, starts the racer loader and listens for the player's touch.
  void Begin();

  // IGameResLoaderListener.
  void OnLoadOver() override;

  /// Bus listener of the game-command channel.
  void GameMsgEvent(TarnFramework::Core::NotifyEvent* evt);
  /// The touch helper's touch-down.
  void OnTouchDown(engine::Vector3 position);

 private:
  engine::Routine DelayToHide();
  void Listen(bool on);
  bool listening_ = false;
  bool touchBound_ = false;
};

}  // namespace ridgeline_app
