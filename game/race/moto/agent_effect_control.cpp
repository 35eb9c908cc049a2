/*
 * Empties the wind-line step that FixedLogic runs, leaving `speed` unwritten too.
 */
#include "game/race/moto/agent_effect_control.h"

namespace RaceGame::Moto {

void AgentEffectControl::WindLineUpdate(const IRiderInput& /*driveControl*/) {}

}  // namespace RaceGame::Moto
