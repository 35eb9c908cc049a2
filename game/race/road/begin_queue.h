#pragma once
// BeginQueue: the start grid of a level: a slot per rider, the camera's pose before the start,
// which slot is the player's and where along the road the race ends.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"

namespace RaceGame::Road {

class BeginQueue final : public engine::Component {
 public:
  /// One grid slot per rider; the race has one rival fewer than there are slots.
  std::vector<engine::Ref<engine::Transform>> PosNodes;
  engine::Ref<engine::Transform> CameraPos;  ///< the race camera's pose before the countdown
  int PlayerIndex = 3;                       ///< the player's slot (and place in the rider list)
  float EndingPos = 1.0f;                    ///< fraction of the road where the race ends

  /// Logs the first problem of the authored grid (see Check) with the object's name.
  void Start() override;

  /// Number of rivals: slots minus one, never below 0.
  int RivalCount() const;
  /// Slot `index`, or nullptr when there is no such slot or it is not set.
  engine::Transform* GetPosNode(int index) const;
  /// First problem with the grid, e.g. "PlayerIndex: 5 is not a slot of PosNodes (4 slots)";
  /// empty when sound.
  std::string Check() const;

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Road
