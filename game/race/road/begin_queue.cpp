/*
 * Checks the start grid once at start and answers look-ups by slot index. A bad grid is logged and
 * nothing more, so the look-ups still run on it and keep their own bounds checks. The check, the
 * rival count and the slot look-up read the same PosNodes list.
 */
#include "game/race/road/begin_queue.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace RaceGame::Road {

void BeginQueue::Start() {
  const std::string problem = Check();
  if (problem.empty()) return;
  const engine::Scene* scene = gameObject().scene();
  const std::string where = scene != nullptr && !scene->path().empty() ? scene->path() + ": " : std::string();
  engine::Log::Error(where + "object '" + gameObject().name() + "', BeginQueue: " + problem);
}

int BeginQueue::RivalCount() const {
  // The empty case is split off because an empty list would otherwise give -1; 4 slots give 3
  // rivals.
  return PosNodes.empty() ? 0 : static_cast<int>(PosNodes.size()) - 1;
}

engine::Transform* BeginQueue::GetPosNode(int index) const {
  if (index < 0 || index >= static_cast<int>(PosNodes.size())) return nullptr;
  return PosNodes[static_cast<size_t>(index)].Get();
}

std::string BeginQueue::Check() const {
  if (PosNodes.empty()) return "PosNodes: the grid has no slots";
  for (size_t i = 0; i < PosNodes.size(); ++i) {
    if (!PosNodes[i]) return "PosNodes[" + std::to_string(i) + "]: not set";
  }
  // Tested after the slots, so once the check passes the player's slot is known to exist and to be
  // set.
  if (PlayerIndex < 0 || PlayerIndex >= static_cast<int>(PosNodes.size())) {
    return "PlayerIndex: " + std::to_string(PlayerIndex) + " is not a slot of PosNodes (" +
           std::to_string(PosNodes.size()) + " slots)";
  }
  return {};
}

void BeginQueue::Fields(engine::Fields& f) {
  f.List("PosNodes", PosNodes);
  f.Field("CameraPos", CameraPos);
  f.Field("PlayerIndex", PlayerIndex);
  f.Field("EndingPos", EndingPos);
}

}  // namespace RaceGame::Road
