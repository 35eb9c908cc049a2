#pragma once
// The ending of a level: placed on the road at the finish fraction by the race manager together
// with its finish line. When the player finishes, the camera rig stops following, the level's
// OnTrigger list runs (it stores the player's rank), the camera glides for 3.5 s to the closing
// view, and then "GameWin" is posted for the game controller to judge the race.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/scene/callback_list.h"
#include "game/flow/game_manager.h"
#include "game/race/trigger/road_trigger.h"

namespace engine {
class SplineComputer;
}

namespace RaceGame::Trigger {

class RoadTrigger_DriveEvent_DriverOver;

class RoadTrigger_EndingEvent final : public RoadTrigger, public Flow::IRaceEnding {
 public:
  /// Seconds the camera takes to the closing view.
  static constexpr float kCameraGlide = 3.5f;

  engine::Ref<engine::SplineComputer> spline;   ///< the road the ending stands on
  engine::CallbackList OnTrigger;               ///< run when the player finishes
  engine::Ref<engine::Transform> cameraTarget;  ///< the closing camera pose
  engine::Ref<engine::Component> autoCam;       ///< the camera rig following the player (IRaceCameraRig)
  engine::Ref<engine::Transform> camera;        ///< the camera to move
  engine::Ref<RoadTrigger_DriveEvent_DriverOver> driveOver;  ///< its finish line

  /// Places the ending at fraction `_per` of `_spline` and its finish line there, for
  /// `_RoundCount` laps.
  void Init(engine::SplineComputer* _spline, float _per, int _RoundCount) override;
  /// Moves the ending to the road sample at fraction `_per`.
  void AlignToPercent(float _per);
  /// The closing sequence, when the player finishes.
  void OnEnd();

  void Fields(engine::Fields& f);

 private:
  engine::Routine WinAfterGlide();
};

}  // namespace RaceGame::Trigger
