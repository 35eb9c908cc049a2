#pragma once
// The pooled record behind a Tween handle. Internal to engine/tween: game code uses Tween.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_types.h"

namespace engine::detail {

enum class TweenKind : std::uint8_t {
  Move,
  LocalMove,
  Rotate,
  LocalRotate,
  Scale,
  Value,
  Path,
  LocalPath,
  ShakePosition,
  ShakeRotation,
  Sequence,
};

inline constexpr std::uint32_t kNoRecord = 0xFFFFFFFFu;

/// One entry of a sequence's timeline, kept sorted by start.
struct SequenceItem {
  enum class Kind : std::uint8_t { Tween, Callback };
  Kind kind = Kind::Tween;
  bool done = false;
  float start = 0.0f;   ///< seconds from the sequence's start
  float length = 0.0f;  ///< seconds the child runs (all its loops)
  std::uint32_t child = kNoRecord;
  std::function<void()> callback;
};

/// The scalar part of a record, reset in one assignment when the record is reused.
struct TweenRecordState {
  std::uint32_t parent = kNoRecord;  ///< the sequence that owns this record, if any
  std::uint64_t serial = 0;          ///< creation order
  TweenKind kind = TweenKind::Value;
  TweenValueKind valueKind = TweenValueKind::Float;
  RotateMode rotateMode = RotateMode::Shortest;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool alive = false;
  bool started = false;
  bool completed = false;
  bool paused = false;
  bool unscaled = false;
  bool relative = false;
  bool autoKill = true;
  bool useCurve = false;
  bool hasTarget = false;
  bool snapping = false;
  bool fadeOut = true;
  bool hasFrom = false;  ///< value tweens given an explicit start
  bool endIsQuaternion = false;
  bool hasLink = false;
  ObjectId target;        ///< what the tween animates (transform kinds: the transform)
  ObjectId link;          ///< a further object whose destruction kills the tween (SetTarget)
  float duration = 0.0f;  ///< one pass; a sequence's timeline length
  float delayLeft = 0.0f;
  int loops = 1;  ///< < 0 loops forever
  int completedLoops = 0;
  int vibrato = 10;
  float randomness = 90.0f;
  double elapsed = 0.0;  ///< seconds played after the delay, over all loops
  Vector4 from{0.0f};
  Vector4 to{0.0f};
  Vector4 end{0.0f};  ///< the end as given (relative tweens add the start to it)
  Quaternion qFrom{1.0f, 0.0f, 0.0f, 0.0f};
  Quaternion qTo{1.0f, 0.0f, 0.0f, 0.0f};
  Quaternion qEnd{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 strength{0.0f};
  float lastAppendStart = 0.0f;  ///< sequences: where Join puts the next child
};

struct TweenRecord : TweenRecordState {
  std::uint32_t generation = 1;     ///< bumped when the record is released
  std::vector<Vector3> points;      ///< path: start then waypoints; shake: offsets, the last zero
  std::vector<float> lengths;       ///< path: distance from the start to each point
  std::vector<SequenceItem> items;  ///< sequence timeline
  AnimationCurve curve;
  std::function<Vector4()> get;
  std::function<void(const Vector4&)> set;
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  std::function<void()> onKill;
};

}  // namespace engine::detail
