#pragma once
// CameraTrack: flies its object along a path of points at a constant pace (a level's opening
// fly-over, a menu camera), optionally back to where it started. Each flight first shifts the
// stored points by `offset`, so a track can be re-used from a moved start.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/scene/callback_list.h"
#include "engine/tween/tween.h"

namespace engine {
class Fields;
}

namespace RaceGame::Camera {

class CameraTrack : public engine::Component {
 public:
  // Serialised values, in authoring order.
  bool autoBegin = true;  ///< fly at Start
  bool isBack = true;     ///< end the flight where the object was when it began
  bool isVirtual = false;
  float time = 0.0f;                       ///< seconds of the whole flight (game time)
  engine::CallbackList startEvent;         ///< at Start, before an automatic flight
  engine::CallbackList endEvent;           ///< when a flight ends, after its own callback
  std::vector<engine::Vector3> trackData;  ///< world points, in order
  engine::Vector3 offset{0.0f};            ///< added to every stored point at each Begin

  /// Flies the path; `_callback` (may be empty) then endEvent run when it arrives.
  void Begin(std::function<void()> _callback);
  /// Flies the path without a callback of its own (scene callbacks).
  void Begin() { Begin(std::function<void()>{}); }
  /// The running flight (dead when none).
  const engine::Tween& Flight() const { return flight_; }

  void Fields(engine::Fields& f);
  void Start() override;

 private:
  std::vector<engine::Vector3> path_;  // the flight's points: the track, then the way back
  engine::Tween flight_;
};

}  // namespace RaceGame::Camera
