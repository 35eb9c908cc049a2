/*
 * Turns the stored points into one linear tween over `time` seconds. Start fires startEvent before
 * Begin, and the tween's completion runs the caller's callback, then endEvent.
 */
#include "game/race/camera/camera_track.h"

#include "engine/core/transform.h"
#include "engine/scene/fields.h"

namespace RaceGame::Camera {

void CameraTrack::Start() {
  startEvent.Invoke();
  if (autoBegin) Begin();
}

void CameraTrack::Begin(std::function<void()> _callback) {
  // The shift is stored, so it adds up: with 5 on z, a point at 10 flies at 15, then at 20.
  for (engine::Vector3& p : trackData) p += offset;
  path_.assign(trackData.begin(), trackData.end());
  if (isBack) path_.push_back(transform().position());
  flight_ = engine::Tween::Path(&transform(), path_, time)
                .SetEase(engine::Ease::Linear)
                .SetTarget(this)  // the completion calls back into this component
                .OnComplete([this, cb = std::move(_callback)] {
                  // Calling an empty std::function throws.
                  if (cb) cb();
                  endEvent.Invoke();
                });
}

void CameraTrack::Fields(engine::Fields& f) {
  f.Field("autoBegin", autoBegin);
  f.Field("isBack", isBack);
  f.Field("isVirtual", isVirtual);
  f.Field("time", time);
  f.Field("startEvent", startEvent);
  f.Field("endEvent", endEvent);
  f.List("trackData", trackData);
  f.Field("offset", offset);
}

}  // namespace RaceGame::Camera
