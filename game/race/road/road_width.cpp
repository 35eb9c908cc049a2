/*
 * Looks up the road width by distance and moves the stretches onto the race's road. The look-up
 * reads nothing but the metre bounds, which the remap derives from the fractions, so changed
 * fractions have no effect on it until they are remapped.
 */
#include "game/race/road/road_width.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/spline/spline_computer.h"
#include "game/race/road/road_remap.h"

namespace RaceGame::Road {

void RoadWidthNode::Fields(engine::Fields& f) {
  f.Field("from", from);
  f.Field("to", to);
  f.Field("from_dis", from_dis);
  f.Field("to_dis", to_dis);
  f.Field("width", width);
  f.Enum("type", type);
  f.Field("length", length);
  f.Field("spline", spline);
}

float RoadWidth::GetWidth(float distance) const {
  for (const RoadWidthNode& node : data) {
    // With stretches 0 to 100 and 100 to 200, distance 100 belongs to the second; where stretches
    // overlap, the earlier in the list wins.
    if (node.from_dis <= distance && distance < node.to_dis) return node.width;
  }
  return kDefaultWidth;
}

void RoadWidth::RemapSpline(engine::SplineComputer* _path) {
  if (data.empty()) return;
  // The first stretch stands for the whole list, because the loop below gives all of them the same
  // spline.
  if (data.front().spline == _path) return;
  if (_path == nullptr) {
    engine::Log::Error("object '" + gameObject().name() + "', RoadWidth: no road to remap onto");
    return;
  }
  const engine::Spline& path = _path->spline();
  const float L = path.Length();
  for (size_t i = 0; i < data.size(); ++i) {
    RoadWidthNode& node = data[i];
    if (const engine::SplineComputer* own = node.spline.Get()) {
      // Each stretch is read on its own old spline, so this has to happen before node.spline is
      // replaced below.
      const RemappedStretch r = RemapStretch(own->spline(), node.from, node.to, path);
      node.from = r.from;
      node.to = r.to;
    } else {
      // Without its own spline the stretch can only be read as fractions of the race's road.
      engine::Log::Error("object '" + gameObject().name() + "', RoadWidth: data[" + std::to_string(i) +
                         "].spline: not set; its fractions are taken on the race's road");
    }
    // A stretch across the start of a closed road can end past its length: 1.05 on 1000 m gives
    // 1050 m.
    node.from_dis = L * node.from;
    node.to_dis = L * node.to;
    node.spline = _path;
    node.length = L;
  }
}

void RoadWidth::Fields(engine::Fields& f) {
  f.List("data", data);
}

}  // namespace RaceGame::Road

// The two arrays run in parallel, and the count and values have to follow the enum when it
// changes.
engine::EnumNames engine::EnumInfo<RaceGame::Road::RoadWidthType>::Names() {
  static const char* const kNames[] = {"Confirm", "Lerp"};
  static const int kValues[] = {0, 1};
  return {kNames, kValues, 2};
}
