#pragma once
// TarnLerpBase: the base of the value-interpolation components. Each maps one progress value
// (normally 0 to 1) onto something visible; the base stores the progress, optionally reshapes it
// through a curve, fires progress-threshold events and can tween its own progress over time.
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/component.h"
#include "engine/scene/callback_list.h"
#include "engine/tween/tween.h"

namespace engine {
class Fields;
}

namespace Tarn::Lerp {

/// A callback list fired once when the progress reaches `progress`.
struct TarnLerpEvent {
  float progress = 0.0f;        ///< threshold
  engine::CallbackList mEvent;  ///< callbacks; may be empty
  bool isExec = false;          ///< already fired in this pass

  void Fields(engine::Fields& f);
};

class TarnLerpBase : public engine::Component {
 public:
  float percent = 0.0f;          ///< last progress given to Lerp (before the curve)
  engine::AnimationCurve curve;  ///< reshapes the progress when isCurve
  bool isCurve = false;
  bool isValueCurve = false;  ///< members interpolate without clamping (a curve may overshoot)
  bool isOnceEvent = false;   ///< the end of a play pass does not re-arm the events
  std::vector<TarnLerpEvent> eventData;
  bool lockByGroup = false;  ///< a group driving this component is ignored

  void Awake() override { Init(); }

  virtual void Init();
  /// Sets the progress: the member work for the (curved) value, then the events reached.
  void Lerp(float _percent, bool _isGroup = false, bool _event = true);
  /// Fires, in list order, every event not yet fired whose threshold is at most `_percent`.
  void ExecEvent(float _percent);
  /// Re-arms the events, unless isOnceEvent and not `_force`.
  void CleanExec(bool _force = false);
  /// Tweens the progress from `percent` to `_per` over `_time` seconds (events on). The returned
  /// tween may be awaited in a routine; it dies with this component.
  virtual engine::Tween AnimationTo(float _per, float _time);
  virtual engine::Tween AnimationTo(float _time) { return AnimationTo(1.0f, _time); }
  virtual engine::Tween AnimationShow(float _time) { return AnimationTo(1.0f, _time); }

  void Fields(engine::Fields& f);

 protected:
  /// The member work for progress `_per`; nothing in the base.
  virtual void _Lerp(float /*_per*/) {}
};

}  // namespace Tarn::Lerp
