/*
 * Takes a level from loading to its result. Begin gives the loader the level's figures and itself;
 * OnLoadOver then sets up the race with the loaded drivers, and after a delay touch is switched
 * on. The first touch while waiting sends the start command, and GameMsgEvent, which also hears
 * the win, loss and nitro commands, moves the status from waiting to racing to won or lost.
 */
#include "apps/race_controller.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/data/game_define.h"
#include "game/flow/game_manager.h"
#include "game/flow/pool_node_controller.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/vell_notify_msg_helper.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/begin_queue.h"

namespace ridgeline_app {

using RaceGame::Moto::TarnTouchHelper;
using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifyType;
using TarnFramework::Core::VellNotifyMsgHelper;

void RaceController::Awake() {
  Listen(true);
}

void RaceController::OnDestroy() {
  Listen(false);
  // Undoes what Begin bound, and only if it did; the helper may already be gone at this point,
  // hence the null test.
  if (touchBound_ && TarnTouchHelper::I != nullptr) {
    TarnTouchHelper::I->OnTouchDown.Remove(
        engine::Delegate<engine::Vector3>::Bind<RaceController, &RaceController::OnTouchDown>(this));
    TarnTouchHelper::I->IsAcitve(false);
  }
  touchBound_ = false;
}

void RaceController::Listen(bool on) {
  // Makes repeated calls harmless: the observer is added once and removed once, however often
  // either is asked for.
  if (on == listening_) return;
  const auto listener = EventListenerDelegate::Bind<RaceController, &RaceController::GameMsgEvent>(this);
  if (on)
    NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd, listener);
  else
    NotifacitionManager::RemoveObserver(NotifyType::Msg_GameCmd, listener);
  listening_ = on;
}

void RaceController::Begin() {
  RaceGame::Flow::GameManager* m = manager.Get();
  RaceGame::Flow::GameResLoader* loader = resLoader.Get();
  if (m == nullptr || loader == nullptr) {
    engine::Log::Error("RaceController '" + gameObject().name() +
                       "': the level has no race manager or racer loader");
    return;
  }
  // A level counts as a boss level by its laps alone: 1 gives false, 2 or more give true.
  RaceGame::Data::GameDefine::level_is_boss = m->RoundCount > 1;
  // The loader's fields must be filled in before its Begin() call below; a level without a queue
  // races with no rivals.
  loader->agent_count = m->beginQueue ? m->beginQueue->RivalCount() : 0;
  loader->roundCount = m->RoundCount;
  loader->controller = this;
  loader->Begin();
  if (TarnTouchHelper::I != nullptr && !touchBound_) {
    TarnTouchHelper::I->OnTouchDown.Add(
        engine::Delegate<engine::Vector3>::Bind<RaceController, &RaceController::OnTouchDown>(this));
    touchBound_ = true;
  }
}

void RaceController::OnLoadOver() {
  RaceGame::Flow::GameManager* m = manager.Get();
  RaceGame::Flow::GameResLoader* loader = resLoader.Get();
  if (m == nullptr || loader == nullptr) return;
  std::vector<RaceGame::Flow::IRaceActorEntry*> entries;
  entries.reserve(loader->drivers.size());
  // Keeps the loader's order of drivers while converting each to the interface InitGame takes.
  for (RaceGame::Res::PoolNode_Controller* c : loader->drivers) entries.push_back(c);
  m->InitGame(entries);
  loadOver = true;
  StartRoutine(DelayToHide());
}

engine::Routine RaceController::DelayToHide() {
  co_await engine::WaitMs(kDelayToHideMs);
  VellNotifyMsgHelper::Send_OnLoadingUICmd_Close();
  // Touch opens only after the loading screen is told to close, so a tap during loading cannot
  // start the race.
  if (TarnTouchHelper::I != nullptr) TarnTouchHelper::I->IsAcitve(true);
  touchOn = true;
}

void RaceController::OnTouchDown(engine::Vector3 /*position*/) {
  // Later touches, such as those made while riding, must not send the start again. The status
  // itself changes in GameMsgEvent, when the command arrives.
  if (status != kWaiting) return;
  VellNotifyMsgHelper::Send_GameCmd_Start();
}

void RaceController::GameMsgEvent(NotifyEvent* evt) {
  if (evt == nullptr) return;
  const std::string& cmd = evt->Cmd;
  RaceGame::Flow::GameManager* m = manager.Get();
  if (cmd == "GameStart") {
    status = kRacing;
    if (m != nullptr) startedNow = m->GameBegin();
  } else if (cmd == "GameWin") {
    // Only the first result counts: after a win the status is kWon, so a late "GameOver" is
    // ignored, and the other way round.
    if (status != kRacing) return;
    status = kWon;
    engine::Log::Info("Game Win");
    if (TarnTouchHelper::I != nullptr) TarnTouchHelper::I->IsAcitve(false);
  } else if (cmd == "GameOver") {
    if (status != kRacing) return;
    status = kLost;
    if (TarnTouchHelper::I != nullptr) TarnTouchHelper::I->IsAcitve(false);
  } else if (cmd == "UserN2") {
    // No charge is taken here; RaceBot, for one, takes it from the stock before sending the
    // command.
    if (m != nullptr && m->player != nullptr) m->PlayerUseN2();
  }
}

}  // namespace ridgeline_app
