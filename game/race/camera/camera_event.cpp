/*
 * Turns a "Shake" message on the bus into a position shake of the camera that was the main one
 * when Awake ran. The listener is added in Awake and removed by OnDestroy or the destructor,
 * whichever comes first.
 */
#include "game/race/camera/camera_event.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween.h"
#include "game/framework/notifacition_manager.h"

namespace Tarn::Game {

using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyType;

namespace {
EventListenerDelegate Listener(CameraEvent* c) {
  return EventListenerDelegate::Bind<CameraEvent, &CameraEvent::Msg>(c);
}
}  // namespace

CameraEvent::~CameraEvent() {
  // Objects torn down without lifecycle calls (the end of a run) must not leave a listener behind.
  StopListening();
}

void CameraEvent::Awake() {
  // Looked up once, so a later change of main camera is not followed. If there is none at this
  // point, Msg has nothing to shake and does nothing.
  camera = engine::Camera::main();
  NotifacitionManager::AddObserver(NotifyType::Msg_Camera, Listener(this));
  listening_ = true;
}

void CameraEvent::OnDestroy() {
  StopListening();
}

void CameraEvent::StopListening() {
  // The flag lets both teardown paths call this while the observer is removed only once.
  if (!listening_) return;
  listening_ = false;
  NotifacitionManager::RemoveObserver(NotifyType::Msg_Camera, Listener(this));
}

void CameraEvent::Msg(TarnFramework::Core::NotifyEvent* evt) {
  if (evt == nullptr || evt->Cmd != "Shake") return;
  if (engine::Camera* cam = camera.Get())
    engine::Tween::ShakePosition(&cam->transform(), kShakeDuration, kShakeStrength, kShakeVibrato,
                                 kShakeRandomness, false, true);
}

void CameraEvent::Fields(engine::Fields& f) {
  f.Field("camera", camera);
}

}  // namespace Tarn::Game
