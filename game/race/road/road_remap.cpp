#include "game/race/road/road_remap.h"

#include "engine/spline/spline.h"

namespace RaceGame::Road {

namespace {
// A stretch shorter than this (metres) has no direction worth keeping across the start.
constexpr float kShortest = 0.01f;
}  // namespace

RemappedStretch RemapStretch(const engine::Spline& own, float from, float to, const engine::Spline& path) {
  RemappedStretch r;
  r.from = path.Project(own.Position(from)).fraction;
  r.to = path.Project(own.Position(to)).fraction;
  const bool forward = (to - from) * own.Length() > kShortest;
  if (path.IsClosed() && forward && r.to <= r.from) {
    const float endOverflow = r.to;             // moving the end on: this much lies past 1
    const float startOverflow = 1.0f - r.from;  // moving the start back: this much lies below 0
    if (endOverflow <= startOverflow) {
      r.to += 1.0f;
    } else {
      r.from -= 1.0f;
    }
  }
  return r;
}

}  // namespace RaceGame::Road
