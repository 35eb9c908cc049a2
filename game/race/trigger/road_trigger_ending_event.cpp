/*
 * Sets up the end of the race on the road and plays its closing. Init aligns this object to the
 * spline, passes the resulting pose to the finish line and links itself there, so that the finish
 * line can call OnEnd when the player finishes. OnEnd runs the scene's callbacks and glides the
 * camera to its target; the win command follows the glide.
 */
#include "game/race/trigger/road_trigger_ending_event.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline_computer.h"
#include "engine/tween/tween.h"
#include "game/framework/vell_notify_msg_helper.h"
#include "game/race/trigger/road_trigger_drive_event_driver_over.h"

namespace RaceGame::Trigger {

void RoadTrigger_EndingEvent::Init(engine::SplineComputer* _spline, float _per, int _RoundCount) {
  spline = _spline;
  // Comes first because the finish line takes over this transform's pose below. Without a road the
  // object stays where it is, and the finish line is placed there.
  AlignToPercent(_per);
  RoadTrigger_DriveEvent_DriverOver* over = driveOver.Get();
  if (over == nullptr) {
    engine::Log::Error("RoadTrigger_EndingEvent on " + gameObject().name() +
                       ": field driveOver: unset, the race has no finish line");
    return;
  }
  over->Init(transform().position(), transform().rotation(), _RoundCount);
  over->endingEvent = this;
}

void RoadTrigger_EndingEvent::AlignToPercent(float _per) {
  engine::SplineComputer* road = spline.Get();
  if (road == nullptr) {
    engine::Log::Error("RoadTrigger_EndingEvent on " + gameObject().name() +
                       ": field spline: no road to stand on");
    return;
  }
  const engine::SplineSample s = road->spline().Evaluate(_per);
  transform().SetPositionAndRotation(s.position, s.rotation);
}

void RoadTrigger_EndingEvent::OnEnd() {
  // Clears the rig's target before the tweens start to move the camera. The cast gives null for an
  // unset or unrelated component, and the step is then skipped.
  if (auto* rig = dynamic_cast<Flow::IRaceCameraRig*>(autoCam.Get())) rig->SetTarget(nullptr);
  if (OnTrigger.HasAny()) OnTrigger.Invoke();
  engine::Transform* cam = camera.Get();
  engine::Transform* goal = cameraTarget.Get();
  if (cam == nullptr || goal == nullptr) {
    // Without a camera to move the race must still end when the glide would have.
    engine::Log::Error("RoadTrigger_EndingEvent on " + gameObject().name() +
                       ": fields camera / cameraTarget: unset, the race ends without the closing view");
    StartRoutine(WinAfterGlide());
    return;
  }
  engine::Tween::Move(cam, goal->position(), kCameraGlide);
  // Both tweens last kCameraGlide, and only this one carries the completion, so the pair sends a
  // single win command.
  engine::Tween::Rotate(cam, goal->eulerAngles(), kCameraGlide, engine::RotateMode::Shortest).OnComplete([] {
    TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd_Win();
  });
}

engine::Routine RoadTrigger_EndingEvent::WinAfterGlide() {
  // WaitMs takes milliseconds, hence the factor: a glide of 2 s would wait 2000.
  co_await engine::WaitMs(kCameraGlide * 1000.0);
  TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd_Win();
}

void RoadTrigger_EndingEvent::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.Field("spline", spline);
  f.Field("OnTrigger", OnTrigger);
  f.Field("cameraTarget", cameraTarget);
  f.Field("autoCam", autoCam);
  f.Field("camera", camera);
  f.Field("driveOver", driveOver);
}

}  // namespace RaceGame::Trigger
