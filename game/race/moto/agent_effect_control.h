#pragma once
// AgentEffectControl: a rival's effects. Everything of EffectControl except the wind lines, which
// belong to the player's camera.
#include "game/race/moto/effect_control.h"

namespace RaceGame::Moto {

class AgentEffectControl final : public EffectControl {
 public:
  /// Rivals have no wind lines: nothing, not even the speed is read.
  void WindLineUpdate(const IRiderInput& driveControl) override;
};

}  // namespace RaceGame::Moto
