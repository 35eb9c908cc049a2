/*
 * Ties timed begin and end steps to a motorbike control. The base state steps run first and then
 * call the OnBegin() and OnEnd() hooks, where the hit reaction changes and restores drive factors
 * and the random move queues a side step and restarts its own timer. Init() has to bind the
 * control before the hooks have anything to act on.
 */
#include "game/race/moto/timer_state_logic_agent.h"

#include <cmath>

#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/util/framework_tools.h"

namespace RaceGame::Moto {

namespace {

constexpr float kSideStepMin = 1.5f;  // metres of one random side step, at least...
constexpr float kSideStepMax = 2.0f;  // ...and at most
constexpr float kCentreBand = 4.0f;   // beyond this offset a side step heads back to the centre
constexpr float kPeriodMin = 1.0f;    // seconds between side steps while racing, at least...
constexpr float kPeriodMax = 10.0f;   // ...and at most

MotoDriveControl* DriveOf(const MotoUserControl* agent) {
  return agent != nullptr ? agent->driveControl.Get() : nullptr;
}

}  // namespace

TimerStateLogic_Agent& TimerStateLogic_Agent::Init(MotoUserControl* _agent) {
  agent = _agent;
  Race::StateLogic::Init();
  OnInit();
  return *this;
}

void TimerStateLogic_Agent::StateFun1() {
  Race::TimerStateLogic::StateFun1();
  OnBegin();
}

// The base end step comes first, so a Start() made inside OnEnd() is not followed by it.
void TimerStateLogic_Agent::StateFun3() {
  Race::TimerStateLogic::StateFun3();
  OnEnd();
}

// ---- hit reaction ----------------------------------------------------------------------------------

void TimerStateLogic_Agent_MotoHit::OnInit() {
  isStateReset = false;
}

void TimerStateLogic_Agent_MotoHit::OnBegin() {
  MotoDriveControl* drive = DriveOf(agent);
  // The player gets only the speed-cap factor below; alignment and throttle are left alone.
  if (agent != nullptr && !agent->isPlayer) {
    if (drive != nullptr) drive->HitTorqueY = 0.0f;
    if (auto* rival = dynamic_cast<MotoAgentControl*>(agent)) rival->input_v_Params = kRivalThrottle;
  }
  if (drive != nullptr) drive->BuffSpeedParams = f_params;
}

void TimerStateLogic_Agent_MotoHit::OnEnd() {
  MotoDriveControl* drive = DriveOf(agent);
  if (agent != nullptr && !agent->isPlayer) {
    // Restores fixed values of 1, not the ones found at the beginning.
    if (drive != nullptr) drive->HitTorqueY = 1.0f;
    if (auto* rival = dynamic_cast<MotoAgentControl*>(agent)) rival->input_v_Params = 1.0f;
  }
  if (drive != nullptr) drive->BuffSpeedParams = 1.0f;
  // Changed at the end, so the first reaction runs its whole time with the initial factor.
  f_params = kLaterHits;
}

// ---- random side steps -----------------------------------------------------------------------------

void TimerStateLogic_Agent_RandomMove::OnBegin() {
  auto* rival = dynamic_cast<MotoAgentControl*>(agent);
  if (rival == nullptr || rival->status != MotoUserStatus::Logic) return;
  const float step = Race::FrameworkTools::Random(kSideStepMin, kSideStepMax);
  float direction = 0.0f;
  // At offset 3 a step of 1.8 may go either way, to 4.8 or 1.2; from 4.8 the same step can only
  // lead back to 3.
  if (std::fabs(rival->current_hor) < kCentreBand)
    direction = Race::FrameworkTools::Random(0, 100) % 2 == 1 ? 1.0f : -1.0f;
  else
    direction = rival->current_hor > 0.0f ? -1.0f : 1.0f;
  rival->AddHorJob(rival->current_hor + step * direction);
}

void TimerStateLogic_Agent_RandomMove::OnEnd() {
  // Returning here ends the loop, and side steps resume only after another Start().
  if (agent == nullptr || agent->status != MotoUserStatus::Logic) return;
  Start(Race::FrameworkTools::Random(kPeriodMin, kPeriodMax));
}

}  // namespace RaceGame::Moto
