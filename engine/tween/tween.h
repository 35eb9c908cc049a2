#pragma once
// Tween: a handle to a running animation of a value over time. Tweens are made by the static
// factories below, configured by chaining, and driven once per frame by the TweenManager of the
// current runtime (after routines, before LateUpdate):
//
//   Tween::Move(&transform(), {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { Land(); });
//   Tween::Sequence().Append(Tween::Scale(icon, 1.3f, 0.15f)).Append(Tween::Scale(icon, 1.0f, 0.15f));
//   co_await Tween::Value(0.0f, 1.0f, 0.4f, [this](float p) { Lerp(p); });  // inside a routine
//
// Timing: a tween made before the tween phase of a frame takes its first step in that phase, by
// that frame's time; one made during the phase (in a callback) starts on the next frame. Start
// values are read when the tween starts playing (after its delay), not when it is made. Once a
// tween completes it is killed (unless SetAutoKill(false)); a killed tween's handle reads as
// dead and every call on it does nothing. A tween whose target object is destroyed is killed
// quietly: none of its callbacks run.
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "engine/core/animation_curve.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_types.h"

namespace engine {

class Transform;
class Camera;
class Renderer;
class TweenManager;
namespace detail {
struct TweenRecord;
}  // namespace detail

class Tween {
 public:
  /// A dead handle.
  Tween() = default;

  // ---- Transforms (the transform is the target) -------------------------------------------
  /// World position to `to` over `duration` seconds.
  static Tween Move(Transform* t, const Vector3& to, float duration);
  /// Local position to `to`.
  static Tween LocalMove(Transform* t, const Vector3& to, float duration);
  /// World rotation to the Euler angles `toDegrees`.
  static Tween Rotate(Transform* t, const Vector3& toDegrees, float duration,
                      RotateMode mode = RotateMode::Shortest);
  /// World rotation to `to`, along the shortest arc.
  static Tween Rotate(Transform* t, const Quaternion& to, float duration);
  static Tween LocalRotate(Transform* t, const Vector3& toDegrees, float duration,
                           RotateMode mode = RotateMode::Shortest);
  static Tween LocalRotate(Transform* t, const Quaternion& to, float duration);
  /// Local scale to `to`.
  static Tween Scale(Transform* t, const Vector3& to, float duration);
  static Tween Scale(Transform* t, float to, float duration) { return Scale(t, Vector3(to), duration); }
  /// World position along straight segments: from where the transform is when the tween starts,
  /// through each of `points` in order, at constant speed. The points are copied.
  static Tween Path(Transform* t, std::span<const Vector3> points, float duration);
  /// As Path, in the parent's space.
  static Tween LocalPath(Transform* t, std::span<const Vector3> points, float duration);

  /// Shakes the local position around where it is when the shake starts, and returns it there.
  /// The shake visits round(vibrato x duration) - 1 extreme points (at least one), evenly spaced
  /// in time, moving in straight lines between them. The first extreme lies in a random direction;
  /// each next one lies opposite the previous, turned away from exactly opposite by a random angle
  /// of at most `randomness` degrees (0..180; 0 shakes back and forth along one line). An extreme
  /// is the unit direction scaled per axis by `strength`, so no axis ever leaves +-strength. With
  /// `fadeOut` the extremes shrink linearly in time, from full strength at the start to zero at the
  /// end; without it they keep full strength. `snapping` rounds the position to whole units.
  /// Shakes run on linear time (their ease is ignored); draws come from the manager's seeded stream.
  static Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                             float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
  static Tween ShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                             float randomness = 90.0f, bool snapping = false, bool fadeOut = true) {
    return ShakePosition(t, duration, Vector3(strength), vibrato, randomness, snapping, fadeOut);
  }
  /// The same shake applied to the local rotation: the offsets are Euler angles in degrees,
  /// composed after the starting local rotation.
  static Tween ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                             float randomness = 90.0f, bool fadeOut = true);
  static Tween ShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrato = 10,
                             float randomness = 90.0f, bool fadeOut = true) {
    return ShakeRotation(t, duration, Vector3(strength), vibrato, randomness, fadeOut);
  }

  // ---- Cameras and renderers ----------------------------------------------------------------
  /// The camera's vertical field of view (degrees) to `to`.
  static Tween FieldOfView(Camera* camera, float to, float duration);
  /// The renderer's material colour to `to` (all four channels).
  static Tween ColorTo(Renderer* renderer, const engine::Color& to, float duration);
  /// The renderer's material alpha to `alpha`; the colour channels are left as they are.
  static Tween Fade(Renderer* renderer, float alpha, float duration);

  // ---- Values -------------------------------------------------------------------------------
  /// From `from` to `to`, calling `onValue(float)` at every step.
  template <class F>
  static Tween Value(float from, float to, float duration, F&& onValue) {
    return MakeValue(TweenValueKind::Float, nullptr, Vector4(from, 0, 0, 0), true, Vector4(to, 0, 0, 0),
                     duration, nullptr, [f = std::forward<F>(onValue)](const Vector4& v) { f(v.x); });
  }
  /// Whole values from `from` to `to` (each step rounded to the nearest, halves away from zero).
  template <class F>
  static Tween ValueInt(int from, int to, float duration, F&& onValue) {
    return MakeValue(TweenValueKind::Int, nullptr, Vector4(static_cast<float>(from), 0, 0, 0), true,
                     Vector4(static_cast<float>(to), 0, 0, 0), duration, nullptr,
                     [f = std::forward<F>(onValue)](const Vector4& v) { f(static_cast<int>(v.x)); });
  }
  /// A float read by `getter` when the tween starts and written by `setter`, to `to`. The tween is
  /// killed quietly once `target` (may be null) is destroyed, so the accessors may use it freely.
  template <class G, class S>
  static Tween To(Object* target, G&& getter, S&& setter, float to, float duration) {
    return MakeValue(
        TweenValueKind::Float, target, Vector4(0.0f), false, Vector4(to, 0, 0, 0), duration,
        [g = std::forward<G>(getter)]() { return Vector4(static_cast<float>(g()), 0, 0, 0); },
        [s = std::forward<S>(setter)](const Vector4& v) { s(v.x); });
  }
  /// The same for whole numbers.
  template <class G, class S>
  static Tween ToInt(Object* target, G&& getter, S&& setter, int to, float duration) {
    return MakeValue(
        TweenValueKind::Int, target, Vector4(0.0f), false, Vector4(static_cast<float>(to), 0, 0, 0), duration,
        [g = std::forward<G>(getter)]() { return Vector4(static_cast<float>(g()), 0, 0, 0); },
        [s = std::forward<S>(setter)](const Vector4& v) { s(static_cast<int>(v.x)); });
  }
  /// A Vector3 through accessors.
  template <class G, class S>
  static Tween ToVector3(Object* target, G&& getter, S&& setter, const Vector3& to, float duration) {
    return MakeValue(
        TweenValueKind::Vector3, target, Vector4(0.0f), false, Vector4(to, 0.0f), duration,
        [g = std::forward<G>(getter)]() { return Vector4(Vector3(g()), 0.0f); },
        [s = std::forward<S>(setter)](const Vector4& v) { s(Vector3(v)); });
  }
  /// A colour through accessors (all four channels).
  template <class G, class S>
  static Tween ColorTo(Object* target, G&& getter, S&& setter, const engine::Color& to, float duration) {
    return MakeValue(
        TweenValueKind::Color, target, Vector4(0.0f), false, Vector4(to.r, to.g, to.b, to.a), duration,
        [g = std::forward<G>(getter)]() {
          const engine::Color c = g();
          return Vector4(c.r, c.g, c.b, c.a);
        },
        [s = std::forward<S>(setter)](const Vector4& v) { s(engine::Color(v.x, v.y, v.z, v.w)); });
  }
  /// Only the alpha of a colour through accessors: every step reads the colour, changes its
  /// alpha and writes it back, so the other channels may change meanwhile.
  template <class G, class S>
  static Tween Fade(Object* target, G&& getter, S&& setter, float alpha, float duration) {
    return MakeValue(
        TweenValueKind::Alpha, target, Vector4(0.0f), false, Vector4(alpha, 0, 0, 0), duration,
        [g = std::forward<G>(getter)]() {
          const engine::Color c = g();
          return Vector4(c.r, c.g, c.b, c.a);
        },
        [s = std::forward<S>(setter)](const Vector4& v) { s(engine::Color(v.x, v.y, v.z, v.w)); });
  }

  // ---- Sequences ----------------------------------------------------------------------------
  /// An empty sequence: a timeline of tweens, intervals and callbacks played as one tween. Its
  /// children belong to it from then on: their own Kill, Complete, Pause and Play are refused.
  /// A child starts (reads its start values) when the timeline reaches it. Callbacks run when the
  /// timeline reaches their time, after the children placed before them. A sequence can only be
  /// built before it starts; its ease is not used (its timeline runs linearly); it loops only
  /// with LoopType::Restart, going back to every child's start values at each pass.
  static Tween Sequence();
  /// Places `t` after everything so far (its delay adds space before it).
  Tween Append(Tween t);
  /// Places `t` at the start of the last appended or joined child.
  Tween Join(Tween t);
  /// Places `t` at `atSeconds` from the sequence's start.
  Tween Insert(float atSeconds, Tween t);
  /// Adds empty time after everything so far.
  Tween AppendInterval(float seconds);
  /// Moves everything later by `seconds`.
  Tween PrependInterval(float seconds);
  /// Calls `cb` after everything so far.
  Tween AppendCallback(std::function<void()> cb);
  /// Calls `cb` at `atSeconds` from the sequence's start.
  Tween InsertCallback(float atSeconds, std::function<void()> cb);

  // ---- Settings (chainable; ignored once a tween is dead) ---------------------------------
  Tween SetEase(Ease ease);
  /// Eases through `curve` over 0..1 instead of a named ease.
  Tween SetEase(const AnimationCurve& curve);
  /// Seconds to wait before starting.
  Tween SetDelay(float seconds);
  /// Plays `loops` passes (-1 forever) of the given kind.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Game time (the default) or unscaled time.
  Tween SetUpdate(TweenTime time);
  Tween SetUnscaled(bool unscaled = true) {
    return SetUpdate(unscaled ? TweenTime::Unscaled : TweenTime::Game);
  }
  /// Kills the tween quietly once `target` is destroyed.
  Tween SetTarget(Object* target);
  /// The end value is added to the start value instead of replacing it (moves, scales, values,
  /// Euler rotations; rotations by quaternion compose after the start).
  Tween SetRelative(bool relative = true);
  /// Whether the tween is killed when it completes (default true). A kept tween stays readable.
  Tween SetAutoKill(bool autoKill);
  /// When the tween starts playing (after its delay).
  Tween OnStart(std::function<void()> cb);
  /// After every step that changed the value.
  Tween OnUpdate(std::function<void()> cb);
  /// When the last pass ends (or Complete is called).
  Tween OnComplete(std::function<void()> cb);
  /// When the tween is killed by Kill, by completing, or with its sequence (not when its target
  /// went away).
  Tween OnKill(std::function<void()> cb);

  // ---- Control ------------------------------------------------------------------------------
  /// Stops the tween where it is; with `complete`, jumps to the end first (OnComplete runs).
  void Kill(bool complete = false);
  /// Jumps to the end of the last pass (of the current pass when looping forever), runs the
  /// callbacks a sequence has not reached yet, then OnComplete.
  void Complete();
  void Pause();
  void Play();

  // ---- State --------------------------------------------------------------------------------
  /// Not killed, and its target (if any) alive.
  bool IsActive() const;
  /// Active, not paused and not complete.
  bool IsPlaying() const;
  /// Reached its end (only readable while alive: with SetAutoKill(false), or inside OnComplete).
  bool IsComplete() const;
  /// Seconds played after the delay, over all passes.
  float Elapsed() const;
  /// Seconds of one pass.
  float Duration() const;
  /// Passes completed.
  int CompletedLoops() const;

  bool operator==(const Tween&) const = default;

  // ---- Awaiting inside a routine: resumes once the tween completed or was killed ------------
  bool await_ready() const { return Finished(); }
  void await_suspend(Routine::Handle h) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Condition;
    w.frame = detail::NowFrame() + 1;
    w.predicate = [](void* self) { return static_cast<const Tween*>(self)->Finished(); };
    w.predicateContext = this;
    detail::Suspend(h, w);
  }
  void await_resume() const noexcept {}

 private:
  friend class TweenManager;
  Tween(TweenManager* m, std::uint32_t index, std::uint32_t generation)
      : manager_(m), index_(index), generation_(generation) {}

  bool Finished() const { return !IsActive() || IsComplete(); }
  static detail::TweenRecord* Live(TweenManager* m, const Tween& t);
  static detail::TweenRecord* Controllable(TweenManager* m, const Tween& t, const char* what);

  static Tween MakeValue(TweenValueKind kind, Object* target, const Vector4& from, bool hasFrom,
                         const Vector4& to, float duration, std::function<Vector4()> get,
                         std::function<void(const Vector4&)> set);

  TweenManager* manager_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
