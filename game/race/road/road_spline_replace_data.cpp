/*
 * Computes and serves the fixed directions of the widened road stretches. The component owns the
 * stretches and each one reaches back through root for the spline and the widening distances, so
 * root has to be set before a stretch is updated. An update turns the authored fractions into
 * widened metres, samples the road there and writes one blended forward and up into the samples.
 * Look-ups by distance then find a stretch and read those directions. Moving to another road
 * re-expresses the authored fractions first and then updates the stretches again.
 */
#include "game/race/road/road_spline_replace_data.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/spline/spline_computer.h"
#include "game/race/road/road_remap.h"

namespace RaceGame::Road {

namespace {
// Metres between the samples taken of a stretch.
constexpr float kSampleSpacing = 1.0f;
}  // namespace

void RoadSplineReplaceDataNode::Fields(engine::Fields& f) {
  f.Field("from", from);
  f.Field("to", to);
  f.Field("from_dis", from_dis);
  f.Field("to_dis", to_dis);
  f.Field("src_from", src_from);
  f.Field("src_to", src_to);
  f.Field("weight", weight);
  f.List("samples", samples);
  f.Field("length", length);
  f.Field("root", root);
}

int RoadSplineReplaceDataNode::SampleIndex(float _dis) const {
  const float span = to_dis - from_dis;
  if (samples.empty()) return -1;
  // A span of zero or less skips the division. A distance inside the span floors to 0, one before
  // it comes out negative, and the next test turns negatives and NaN into 0.
  const float at = span > 0.0f ? std::floor((_dis - from_dis) / span) : 0.0f;
  // Every sample carries the same directions; the index only has to stay inside the list.
  if (!(at > 0.0f)) return 0;
  const float last = static_cast<float>(samples.size() - 1);
  // Clamped while still a float, because casting a value beyond the range of int is undefined.
  return static_cast<int>(std::min(at, last));
}

engine::Vector3 RoadSplineReplaceDataNode::GetNormal(float _dis) const {
  const int i = SampleIndex(_dis);
  return i < 0 ? engine::axis::Up : samples[static_cast<size_t>(i)].up;
}

engine::Vector3 RoadSplineReplaceDataNode::GetForward(float _dis) const {
  const int i = SampleIndex(_dis);
  return i < 0 ? engine::axis::Forward : samples[static_cast<size_t>(i)].forward;
}

// Starts from src_from and src_to and leaves them untouched, so repeated updates do not widen the
// stretch further. The samples are replaced on each successful call.
void RoadSplineReplaceDataNode::UpdateParams(bool isUsingOldSmaple) {
  const RoadSplineReplaceData* owner = root.Get();
  if (owner == nullptr) {
    engine::Log::Error("RoadSplineReplaceDataNode: root: not set; the stretch is not updated");
    return;
  }
  const engine::SplineComputer* computer = owner->spline.Get();
  const float L = computer != nullptr ? computer->Length() : 0.0f;
  // Written as a negated comparison so that a NaN length is turned away too; L is a divisor below.
  if (!(L > 0.0f)) {
    engine::Log::Error("object '" + owner->gameObject().name() +
                       "', RoadSplineReplaceData: spline: no road with a length; the stretch is not updated");
    return;
  }
  const engine::Spline& road = computer->spline();
  length = L;
  // On a 1000 m road with src 0.2 to 0.3 and the default widening of 3 and 30 m, this gives 197 to
  // 330 m, or 0.197 to 0.33. Nothing is clamped, so a stretch near an end of the road reaches past
  // it.
  from_dis = L * src_from - owner->front_dis;
  to_dis = L * src_to + owner->back_dis;
  from = from_dis / L;
  to = to_dis / L;

  // The blend's ends: the held samples' when asked (and there are any), else the fresh ones'.
  const bool useHeld = isUsingOldSmaple && !samples.empty();
  // The end rotations are copied out here because the held samples are overwritten below. Without
  // held ones the identity is a placeholder until the fresh samples exist.
  engine::Quaternion first = useHeld ? samples.front().rotation : engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  engine::Quaternion last = useHeld ? samples.back().rotation : first;

  std::vector<engine::SplineSample> fresh;
  road.SamplesBySpacing(from, to, fresh, kSampleSpacing);
  samples.assign(fresh.begin(), fresh.end());
  if (!useHeld) {
    first = samples.front().rotation;
    last = samples.back().rotation;
  }

  const engine::Vector3 forward =
      engine::Mathf::Slerp(first * engine::axis::Forward, last * engine::axis::Forward, weight);
  const engine::Vector3 up = engine::Mathf::Slerp(first * engine::axis::Up, last * engine::axis::Up, weight);
  // Forward and up are overwritten but rotation is not, so a later update with held samples blends
  // from the rotations as sampled, not from an earlier blend.
  for (engine::SplineSampleRecord& s : samples) {
    s.forward = forward;
    s.up = up;
  }
}

void RoadSplineReplaceData::Awake() {
  AdoptNodes();
}

// UpdateParams refuses to work on a node without root, so nodes added to the list need this call
// first.
void RoadSplineReplaceData::AdoptNodes() {
  for (RoadSplineReplaceDataNode& node : data) node.root = this;
}

const RoadSplineReplaceDataNode* RoadSplineReplaceData::GetSample(float _t) const {
  for (const RoadSplineReplaceDataNode& node : data) {
    // The end is exclusive, so stretches that touch do not both claim the border. Widened
    // stretches can overlap: with 197 to 330 and 307 to 430, distance 320 goes to whichever comes
    // first in the list.
    if (node.from_dis <= _t && _t < node.to_dis) return &node;
  }
  return nullptr;
}

engine::Vector3 RoadSplineReplaceData::GetNormal(float _t, const engine::Vector3& _default) const {
  const RoadSplineReplaceDataNode* node = GetSample(_t);
  // The samples are tested here because the node's own fallback is world up, which would hide the
  // caller's default.
  return node != nullptr && !node->samples.empty() ? node->GetNormal(_t) : _default;
}

engine::Vector3 RoadSplineReplaceData::GetForward(float _t, const engine::Vector3& _default) const {
  const RoadSplineReplaceDataNode* node = GetSample(_t);
  return node != nullptr && !node->samples.empty() ? node->GetForward(_t) : _default;
}

void RoadSplineReplaceData::RemapSpline(engine::SplineComputer* _path) {
  // Makes repeated calls with the same road harmless: the stretches are not projected a second
  // time.
  if (spline == _path) return;
  if (_path == nullptr) {
    engine::Log::Error("object '" + gameObject().name() + "', RoadSplineReplaceData: no road to remap onto");
    return;
  }
  const engine::SplineComputer* old = spline.Get();
  if (old == nullptr) {
    // Nothing to carry the stretches from: their fractions are read on the new road.
    engine::Log::Error("object '" + gameObject().name() +
                       "', RoadSplineReplaceData: spline: not set; the stretches' fractions are taken on the "
                       "race's road");
  }
  // Set after the old road was fetched and before the loop, since UpdateParams reads the new road
  // through root.
  spline = _path;
  const engine::Spline& path = _path->spline();
  const float L = path.Length();
  AdoptNodes();
  for (RoadSplineReplaceDataNode& node : data) {
    if (old != nullptr) {
      // The authored ends are clamped so that they are looked up within the old road. The result
      // may still leave 0..1: on a closed road, ends projected at 0.9 and 0.05 come back as 0.9
      // and 1.05.
      const RemappedStretch r = RemapStretch(old->spline(), engine::Mathf::Clamp01(node.src_from),
                                             engine::Mathf::Clamp01(node.src_to), path);
      node.src_from = r.from;
      node.src_to = r.to;
    }
    node.length = L;
    // Passing true keeps the directions of the samples held from before, while positions along the
    // road come from the new one.
    node.UpdateParams(true);
  }
}

void RoadSplineReplaceData::Fields(engine::Fields& f) {
  f.List("data", data);
  f.Field("spline", spline);
  f.Field("front_dis", front_dis);
  f.Field("back_dis", back_dis);
}

}  // namespace RaceGame::Road
