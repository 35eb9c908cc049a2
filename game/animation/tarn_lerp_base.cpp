/*
 * Progress enters through Lerp, which records it, hands the plain or curved value to the derived
 * _Lerp, then fires the events reached. AnimationTo drives that same entry point from a tween.
 * ExecEvent and CleanExec share each event's isExec flag, so a fired event stays silent until the
 * flag is cleared.
 */
#include "game/animation/tarn_lerp_base.h"

#include "engine/scene/fields.h"

namespace Tarn::Lerp {

void TarnLerpEvent::Fields(engine::Fields& f) {
  f.Field("progress", progress);
  f.Field("mEvent", mEvent);
  f.Field("isExec", isExec);
}

void TarnLerpBase::Init() {
  CleanExec(true);
}

void TarnLerpBase::Lerp(float _percent, bool _isGroup, bool _event) {
  if (_isGroup && lockByGroup) return;
  percent = _percent;
  const float v = isCurve ? curve.Evaluate(_percent) : _percent;
  _Lerp(v);
  // Thresholds are compared with the raw progress, so a curve does not shift when events fire.
  if (_event) ExecEvent(percent);
}

void TarnLerpBase::ExecEvent(float _percent) {
  // By index: a callback may add events (they are checked in this same pass).
  for (std::size_t i = 0; i < eventData.size(); ++i) {
    if (eventData[i].isExec || eventData[i].progress > _percent) continue;
    // Set before invoking, so a callback that calls Lerp again cannot fire this event twice.
    eventData[i].isExec = true;
    eventData[i].mEvent.Invoke();
  }
}

void TarnLerpBase::CleanExec(bool _force) {
  if (isOnceEvent && !_force) return;
  for (TarnLerpEvent& e : eventData) e.isExec = false;
}

engine::Tween TarnLerpBase::AnimationTo(float _per, float _time) {
  return engine::Tween::Value(percent, _per, _time, [this](float x) { Lerp(x); }).SetTarget(this);
}

void TarnLerpBase::Fields(engine::Fields& f) {
  f.Field("percent", percent);
  f.Field("curve", curve);
  f.Field("isCurve", isCurve);
  f.Field("isValueCurve", isValueCurve);
  f.Field("isOnceEvent", isOnceEvent);
  f.List("eventData", eventData);
  f.Field("lockByGroup", lockByGroup);
}

}  // namespace Tarn::Lerp
