/*
 * Builds a whole level scene as a JSON document from a level description. Build lays out the road
 * first, then Collect turns the features of the pieces from piece offsets into distances along the
 * road, and the object functions read those lists to write triggers, obstacles, props, grid,
 * finish and cameras. The order matters, because L_, finish_ and the lists have to be filled
 * before an object is written. Objects refer to each other by text ids, so an id written in one
 * function must match the references in others. Problems are gathered as messages, and a build
 * with errors gives no scene.
 */
#include "tools/level_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "engine/core/mathf.h"
#include "tools/level_json.h"

namespace RidgelineTools {
namespace {

using engine::Quaternion;
using engine::SplineSample;
using engine::Vector3;
using Json = nlohmann::ordered_json;

// ---- road cross-section and volumes, metres -------------------------------------------------------
constexpr float kShoulder = 1.5f;  ///< each side of the drivable strip
constexpr float kWallHeight = 0.8f;
constexpr float kWallThickness = 0.4f;
constexpr float kMeshSpacing = 2.0f;  ///< rows of the road mesh
constexpr float kTaper = 30.0f;       ///< a width change is spread over this much road
// kTaper divided by this should be a whole number, as the step count is truncated: 30 / 3 gives
// ten steps that fill the taper exactly.
constexpr float kTaperStep = 3.0f;
constexpr float kClampMargin = 1.0f;  ///< the rider's clamp keeps this much of the strip free
constexpr float kClampLead = 20.0f;   ///< a narrower clamp reaches this far into the wider road
constexpr float kResetTop = 3.0f;     ///< reset volumes start this far below the road
constexpr float kResetDepth = 20.0f;
constexpr float kResetSide = 40.0f;   ///< and reach this far beyond each edge
constexpr float kResetChunk = 30.0f;  ///< longest reset volume along the road
/// Depth of the volumes riders pass through: triggers are tested once per physics step, and at the
/// fastest (a top motorbike on nitro, about 160 m/s) a body collider moves 3.2 m in a step; a
/// shallower volume could be stepped over without a notification.
constexpr float kVolumeDepth = 6.0f;
constexpr float kGridFront = 40.0f;  ///< distance of the grid's front row
constexpr float kGridRow = 8.0f;
constexpr float kGridHor = 2.5f;

Json V(const Vector3& v, int decimals = 3) {
  return Json::array({Round(v.x, decimals), Round(v.y, decimals), Round(v.z, decimals)});
}

Json Q(const Quaternion& q) {
  Quaternion n = glm::normalize(q);
  if (n.w < 0.0f) n = -n;  // one sign for the same rotation, so the text is stable
  return Json{{"x", Round(n.x, 6)}, {"y", Round(n.y, 6)}, {"z", Round(n.z, 6)}, {"w", Round(n.w, 6)}};
}

Json Ref(const std::string& id) {
  return Json{{"ref", id}};
}

Json Ref(const std::string& id, const std::string& component) {
  return Json{{"ref", id}, {"component", component}};
}

Json Object(const std::string& name, const std::string& id = "") {
  Json o;
  if (!id.empty()) o["id"] = id;
  o["name"] = name;
  return o;
}

void Pose(Json& o, const Vector3& position, const Quaternion& rotation) {
  o["position"] = V(position);
  o["rotation"] = Q(rotation);
}

Json TriggerBox(const Vector3& size, const Vector3& centre) {
  return Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", V(centre)}, {"size", V(size)}};
}

/// A small deterministic generator for the automatic lane targets.
struct Lcg {
  std::uint32_t state;
  explicit Lcg(int seed) : state(static_cast<std::uint32_t>(seed) * 2654435761u + 12345u) {}
  float Next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, and dividing by 2 to the 24th gives a value from 0 up
    // to but not including 1. The low bits are dropped because they repeat in short cycles in this
    // kind of generator.
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

struct ObstaclePlace {
  float distance;
  float hor;
  float half;  ///< half its width across the road
  std::string kind;
};

// One Builder makes one scene: Collect appends to the member lists and nothing empties them, so a
// second Build on the same object would double the features. The description and the error list
// are held by reference and must outlive it.
class Builder {
 public:
  Builder(const LevelDescription& d, std::vector<std::string>& errors) : d_(d), errors_(errors) {}

  std::optional<LevelScene> Build() {
    road_ = LayOutRoad(d_, errors_);
    // The error list has to be empty when Build starts, since a message left from before would end
    // the build here; BuildLevelScene passes a fresh one. Stopping now also keeps Collect from
    // measuring features on a broken road.
    if (!errors_.empty()) return std::nullopt;
    L_ = road_.spline.Length();
    // On a closed road the finish is at the full length, which is the start line again; an open
    // road keeps runout metres of road past the line, so 2000 m with a runout of 150 finishes at
    // 1850.
    finish_ = d_.closed ? L_ : L_ - d_.runout;
    Collect();
    if (!errors_.empty()) return std::nullopt;

    Json objects = Json::array();
    objects.push_back(Sun());
    objects.push_back(Road());
    objects.push_back(Obstacles());
    objects.push_back(Props());
    objects.push_back(ResetTriggers());
    objects.push_back(LaneTriggers());
    objects.push_back(GravityTriggers());
    objects.push_back(Finish());
    objects.push_back(Grid());
    if (d_.bossFigure) objects.push_back(BossFigure());
    objects.push_back(CameraRig());
    Json queue = Object("ResetQueue", "resetQueue");
    queue["components"] = Json::array({Json{{"type", "ResetQueue"}}});
    objects.push_back(queue);
    Json loader = Object("GameResLoader");
    loader["components"] = Json::array({Json{{"type", "GameResLoader"}, {"effectRoot", Ref("effectRoot")}}});
    loader["children"] = Json::array({Object("EffectRoot", "effectRoot")});
    objects.push_back(loader);
    objects.push_back(Manager());

    LevelScene scene;
    scene.document = Json{{"format", 1}, {"objects", objects}};
    scene.text = WriteLevelJson(scene.document);
    return scene;
  }

 private:
  // ---- where things are -----------------------------------------------------------------------

  SplineSample At(float distance) const { return road_.spline.EvaluateAtDistance(distance); }
  // The ranges are half open, so where one run ends at 200 and the next begins there, 200 belongs
  // to the second. A distance at or beyond the end of the last run gets the description's width.
  float WidthAt(float distance) const {
    for (const auto& r : runs_)
      if (distance >= r.from && distance < r.to) return r.width;
    return d_.width;
  }
  /// The narrowest drivable width within [a, b].
  float NarrowestIn(float a, float b) const {
    float w = WidthAt(a);
    for (const auto& r : runs_)
      if (r.to > a && r.from < b) w = std::min(w, r.width);
    return w;
  }
  std::string PieceName(std::size_t i) const {
    return d_.file + ": road[" + std::to_string(i) + "]" +
           (d_.road[i].label.empty() ? "" : " (" + d_.road[i].label + ")");
  }

  // Runs lie in road order and each starts where the one before ends, which the tapers and clamps
  // rely on.
  struct Run {
    float from, to, width;
  };
  struct Gap {
    float from, to;
    LevelSide side;
  };
  // Distances along the road, except hang, which is metres past the lip.
  struct Jump {
    float start, lip, dropEnd, hang;
  };
  struct PropsPlace {
    float distance, hor, lead;
    int count;
  };
  struct LanePlace {
    float distance, hor, range;
    std::vector<std::pair<float, float>> group;
  };

  /// Turns the pieces' features into distances on the road.
  void Collect() {
    for (std::size_t i = 0; i < d_.road.size(); ++i) {
      const LevelPiece& p = d_.road[i];
      const RoadPieceSpan& s = road_.pieces[i];
      const float w = p.width.value_or(d_.width);
      // Neighbouring pieces of equal width become one run, so a taper is written only where the
      // width really changes. The exact comparison works because the widths are copied from the
      // description and not computed.
      if (!runs_.empty() && runs_.back().width == w)
        runs_.back().to = s.end;
      else
        runs_.push_back({s.start, s.end, w});
      if (p.open) {
        if (!gaps_.empty() && gaps_.back().side == *p.open && gaps_.back().to >= s.start - 0.01f)
          gaps_.back().to = s.end;
        else
          gaps_.push_back({s.start, s.end, *p.open});
      }
      // Offsets are checked against the length as walked, with a millimetre to spare; a feature
      // beyond it is reported and left out, so the remaining ones are still checked.
      auto inside = [&](float at, const char* what) {
        if (at > s.authored + 1e-3f) {
          errors_.push_back(PieceName(i) + ": " + what + " at " + std::to_string(at) +
                            " m lies beyond the piece (" + std::to_string(s.authored) + " m)");
          return false;
        }
        return true;
      };
      // Half of the x size that Obstacles() gives each kind: 2.4 m, 1.5 m and 0.6 m. The two
      // places have to change together, or lanes would be cleared for the wrong width.
      auto half = [](const std::string& kind) {
        return kind == "Barrier" ? 1.2f : kind == "Rock" ? 0.75f : 0.3f;
      };
      for (const LevelObstacle& o : p.obstacles)
        if (inside(o.at, "obstacle")) obstacles_.push_back({s.At(o.at), o.hor, half(o.kind), o.kind});
      for (const LevelSlalom& sl : p.slaloms) {
        if (!inside(sl.to, "slalom")) continue;
        int k = 0;
        // Sides alternate, starting on the left for a positive hor: from 10 to 30 every 10 gives
        // obstacles at 10, 20 and 30 on the left, right and left. The step must be above zero for
        // the loop to end, and the small tolerance keeps the last one in despite float rounding.
        for (float at = sl.from; at <= sl.to + 1e-3f; at += sl.every, ++k)
          obstacles_.push_back({s.At(at), (k % 2 == 0 ? -1.0f : 1.0f) * sl.hor, half(sl.kind), sl.kind});
      }
      for (const LevelProps& pr : p.props)
        if (inside(pr.at, "props")) props_.push_back({s.At(pr.at), pr.hor, pr.lead, pr.count});
      for (const LevelLane& l : p.lanes)
        if (inside(l.at, "lane")) lanes_.push_back({s.At(l.at), l.hor, l.range, l.group});
      if (p.kind == LevelPiece::Kind::Jump)
        jumps_.push_back({s.start, s.At(p.ramp), s.At(p.ramp + p.dropLength), p.hang});
    }
    // AutomaticLanes groups neighbours in this list by distance, so it has to be in road order
    // first; a piece may list its obstacles in any order.
    std::sort(obstacles_.begin(), obstacles_.end(),
              [](const ObstaclePlace& a, const ObstaclePlace& b) { return a.distance < b.distance; });
    for (const ObstaclePlace& o : obstacles_) {
      if (o.distance < kGridFront + 60.0f || o.distance > finish_ - 20.0f)
        errors_.push_back(d_.file + ": an obstacle at " + std::to_string(o.distance) +
                          " m stands on the start grid or the finish");
      // The whole obstacle has to fit on the strip: on 8 m of road a Barrier, 1.2 m to each side,
      // can sit at most 2.8 m from the centre.
      if (std::fabs(o.hor) + o.half > WidthAt(o.distance) * 0.5f + 1e-3f)
        errors_.push_back(d_.file + ": the obstacle at " + std::to_string(o.distance) +
                          " m is off the drivable road");
    }
    // The gravity volumes are 6 m deep and centred 2 m before the lip and hang metres past it. The
    // first ends 1 m past the lip and the second starts at hang - 3, so with a hang of 4 they just
    // touch; with less they would overlap.
    for (const Jump& j : jumps_)
      if (j.hang < 4.0f)
        errors_.push_back(d_.file + ": a jump needs a hang of at least 4 m for its gravity triggers");
    AutomaticLanes();
  }

  /// Lanes a rival can take past the obstacles within [a, b].
  std::vector<std::pair<float, float>> FreeLanes(float a, float b) const {
    // Candidate lanes lie 1.5 m apart and stay 1 m off the edges, and a lane is free when it
    // clears each obstacle's side by 1.4 m. On a 10 m road the candidates are -4, -2.5, -1, 0.5, 2
    // and 3.5; a Barrier in the middle blocks whatever is closer than 2.6 and leaves -4 and 3.5. A
    // full block gives an empty list.
    const float half = NarrowestIn(a, b) * 0.5f - 1.0f;
    std::vector<std::pair<float, float>> lanes;
    for (float c = -half; c <= half + 1e-3f; c += 1.5f) {
      bool free = true;
      for (const ObstaclePlace& o : obstacles_)
        if (o.distance >= a && o.distance <= b && std::fabs(o.hor - c) < o.half + 1.4f) free = false;
      if (free) lanes.emplace_back(Round(c, 2), 1.0f);
    }
    return lanes;
  }

  void AutomaticLanes() {
    // Before every run of obstacles: the rivals pick a free lane.
    std::size_t i = 0;
    while (i < obstacles_.size()) {
      // Obstacles less than 60 m from the next one form one run, however long it gets: 200, 250,
      // 300 and 380 make one run of three and one of a single obstacle. A lane must be free past
      // the whole run to count.
      std::size_t j = i;
      while (j + 1 < obstacles_.size() && obstacles_[j + 1].distance - obstacles_[j].distance < 60.0f) ++j;
      const float a = obstacles_[i].distance, b = obstacles_[j].distance;
      std::vector<std::pair<float, float>> free = FreeLanes(a, b);
      // The trigger stands 70 m before the run but no closer to the start than 50 m, which is past
      // the grid: a run at 200 gets it at 130, a run at 100 at 50. When nothing is free no trigger
      // is written.
      if (!free.empty()) lanes_.push_back({std::max(kGridFront + 10.0f, a - 70.0f), 0.0f, 0.0f, free});
      i = j + 1;
    }
    // Elsewhere, now and then, a new lane so the field spreads and mixes.
    if (d_.lanesEvery <= 0.0f) return;
    Lcg rng(d_.seed);
    for (float at = 150.0f; at < finish_ - 100.0f; at += d_.lanesEvery) {
      // Lanes already in the list count, also those this loop has just added: with lanesEvery at
      // 80 and no others around, 150 is taken, 230 is too near and 310 is free again.
      bool near = false;
      for (const LanePlace& l : lanes_) near = near || std::fabs(l.distance - at) < 100.0f;
      if (near) continue;
      const float half = NarrowestIn(at, at + d_.lanesEvery) * 0.5f - 1.5f;
      lanes_.push_back({at, static_cast<float>(Round((rng.Next() * 2.0f - 1.0f) * half, 2)), 2.0f, {}});
    }
    std::sort(lanes_.begin(), lanes_.end(),
              [](const LanePlace& a, const LanePlace& b) { return a.distance < b.distance; });
  }

  // ---- objects --------------------------------------------------------------------------------

  Json Sun() const {
    Json o = Object("Sun");
    o["rotation"] = V({50.0f, -35.0f, 0.0f});
    o["components"] = Json::array({Json{{"type", "Light"}, {"intensity", 1.0}, {"shadows", true}}});
    return o;
  }

  Json Road() const {
    Json points = Json::array();
    for (const engine::SplinePoint& p : road_.points) {
      Json e{{"position", V(p.position)}};
      if (p.roll != 0.0f) e["roll"] = Round(p.roll, 2);
      points.push_back(e);
    }
    Json spline{{"type", "SplineComputer"},
                {"points", points},
                {"closed", d_.closed},
                {"upMode", "WorldUp"},
                {"tableSpacing", 0.5}};

    // The mesh's widths: each run at its width, with the changes spread over kTaper metres.
    Json widths = Json::array();
    // A run shorter than its tapers leaves an empty or negative range, which is dropped here.
    auto add = [&](float from, float to, float width) {
      if (to - from > 1e-3f)
        widths.push_back(Json{{"from", Round(from, 3)}, {"to", Round(to, 3)}, {"width", Round(width, 3)}});
    };
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      const Run& r = runs_[i];
      const float in = i > 0 ? kTaper * 0.5f : 0.0f;
      const float out = i + 1 < runs_.size() ? kTaper * 0.5f : 0.0f;
      add(r.from + in, r.to - out, r.width);
      if (i + 1 < runs_.size()) {
        const float w0 = r.width, w1 = runs_[i + 1].width;
        const int steps = static_cast<int>(kTaper / kTaperStep);
        for (int k = 0; k < steps; ++k) {
          // For a change from 10 to 8 at 200 m the taper runs from 185 to 215: the first step is
          // 9.9 wide and the last 8.1, each taking the width at its middle.
          const float a = r.to - kTaper * 0.5f + kTaperStep * static_cast<float>(k);
          add(a, a + kTaperStep, w0 + (w1 - w0) * (static_cast<float>(k) + 0.5f) / static_cast<float>(steps));
        }
      }
    }
    Json gaps = Json::array();
    for (const Gap& g : gaps_)
      gaps.push_back(Json{{"from", Round(g.from, 3)},
                          {"to", Round(g.to, 3)},
                          {"side", g.side == LevelSide::Both   ? "Both"
                                   : g.side == LevelSide::Left ? "Left"
                                                               : "Right"}});
    Json mesh{{"type", "RoadMesh"},        {"spline", Ref("road")},
              {"spacing", kMeshSpacing},   {"width", Round(d_.width, 3)},
              {"widths", widths},          {"shoulderWidth", kShoulder},
              {"wallHeight", kWallHeight}, {"wallThickness", kWallThickness},
              {"wallGaps", gaps}};

    Json o = Object("Road", "road");
    o["components"] = Json::array({spline, mesh, Json{{"type", "MeshFilter"}, {"mesh", "Road"}},
                                   Json{{"type", "MeshRenderer"}, {"color", "#4a4d55"}}, RoadWidth(),
                                   ReplaceData(), ResetPoints()});
    return o;
  }

  /// The riders' clamp: a little inside the strip, the narrower width reaching ahead of and past
  /// each narrowing so a rider is squeezed in before the walls close.
  Json RoadWidth() const {
    std::vector<Run> clamps = runs_;
    for (std::size_t i = 0; i + 1 < clamps.size(); ++i) {
      float& edge = clamps[i].to;
      // The narrower side gains 20 m, more than the 15 m that half a taper covers. With widths 10,
      // 8, 10 changing at 200 and 300, the clamp for 8 runs from 180 to 320, while the mesh starts
      // to narrow at 185.
      const float shift = clamps[i + 1].width < clamps[i].width ? -kClampLead : kClampLead;
      // Each run keeps at least a metre, so a short one can't be turned inside out; the two runs
      // together need at least 2 m for the bounds to be in order. The next run's start follows the
      // moved edge so that the clamps leave no hole.
      edge = std::clamp(edge + shift, clamps[i].from + 1.0f, clamps[i + 1].to - 1.0f);
      clamps[i + 1].from = edge;
    }
    Json data = Json::array();
    for (const Run& r : clamps)
      data.push_back(Json{{"from", Round(r.from / L_, 7)},
                          {"to", Round(r.to / L_, 7)},
                          {"from_dis", Round(r.from, 3)},
                          {"to_dis", Round(r.to, 3)},
                          {"width", Round(r.width - kClampMargin, 3)},
                          {"type", "Confirm"},
                          {"length", Round(L_, 3)},
                          {"spline", Ref("road")}});
    return Json{{"type", "RoadWidth"}, {"data", data}};
  }

  /// Over every jump, fixed directions for the riders in the air: half way between the lip's and
  /// the landing's. The two stored samples are the stretch's ends, as the game's own update leaves
  /// them, so the stretch needs no update while the race runs on this very road.
  Json ReplaceData() const {
    constexpr float kFront = 3.0f, kBack = 30.0f, kWeight = 0.5f;
    Json data = Json::array();
    for (const Jump& j : jumps_) {
      const float srcFrom = j.lip / L_, srcTo = (j.dropEnd + 10.0f) / L_;
      const float fromDis = L_ * srcFrom - kFront, toDis = L_ * srcTo + kBack;
      const SplineSample a = road_.spline.Evaluate(fromDis / L_), b = road_.spline.Evaluate(toDis / L_);
      const Vector3 forward = engine::Mathf::Slerp(a.rotation * engine::axis::Forward,
                                                   b.rotation * engine::axis::Forward, kWeight);
      const Vector3 up =
          engine::Mathf::Slerp(a.rotation * engine::axis::Up, b.rotation * engine::axis::Up, kWeight);
      Json samples = Json::array();
      for (const SplineSample& s : {a, b})
        samples.push_back(Json{{"position", V(s.position)},
                               {"forward", V(forward, 6)},
                               {"up", V(up, 6)},
                               {"rotation", Q(s.rotation)},
                               {"fraction", Round(s.fraction, 7)}});
      data.push_back(Json{{"from", Round(fromDis / L_, 7)},
                          {"to", Round(toDis / L_, 7)},
                          {"from_dis", Round(fromDis, 3)},
                          {"to_dis", Round(toDis, 3)},
                          {"src_from", Round(srcFrom, 7)},
                          {"src_to", Round(srcTo, 7)},
                          {"weight", kWeight},
                          {"samples", samples},
                          {"length", Round(L_, 3)}});
    }
    return Json{{"type", "RoadSplineReplaceData"},
                {"spline", Ref("road")},
                {"front_dis", kFront},
                {"back_dis", kBack},
                {"data", data}};
  }

  /// Reset points at even spacing, never in a jump's flight and never on an obstacle.
  Json ResetPoints() const {
    std::vector<float> at;
    const float end = d_.closed ? L_ - 10.0f : finish_;
    for (float s = 20.0f; s < end; s += d_.resetEvery) at.push_back(s);
    // A point that falls in a jump's window moves to 20 m past the drop, and one more is added 5 m
    // before the jump. For a start at 300 and a drop end at 350, points at 320, 340 and 360 go to
    // 370 and a new one stands at 295. Jumps are in road order, so a point pushed into the next
    // jump's window is moved on again.
    for (const Jump& j : jumps_) {
      const float a = j.start - 5.0f, b = j.dropEnd + 20.0f;
      for (float& s : at)
        if (s > a && s < b) s = b;
      at.push_back(a);
    }
    std::sort(at.begin(), at.end());
    // This needs the sorted order, and thins out the piles made above. Each point is compared with
    // the last one kept, so 295, 300 and 312 keep 295 and 312.
    at.erase(std::unique(at.begin(), at.end(), [](float x, float y) { return y - x < 15.0f; }), at.end());
    Json points = Json::array();
    for (float s : at) {
      float hor = 0.0f;
      // The point takes the free lane nearest the centre, judged from 5 m before it to 25 m after.
      // hor at zero also means nothing is chosen yet, so a lane at exactly zero has to end the
      // loop or the next lane would replace it. With no free lane the point stays in the middle.
      for (const auto& lane : FreeLanes(s - 5.0f, s + 25.0f)) {
        if (std::fabs(lane.first) < std::fabs(hor) || hor == 0.0f) hor = lane.first;
        if (lane.first == 0.0f) break;
      }
      const SplineSample p = At(s);
      points.push_back(Json{{"percent", Round(s / L_, 7)},
                            {"hor", Round(hor, 2)},
                            {"ver", 0},
                            {"position", V(p.position + p.right * hor)},
                            {"rotation", Q(p.rotation)}});
    }
    return Json{{"type", "ResetPoints"}, {"points", points}};
  }

  Json Obstacles() const {
    Json children = Json::array();
    int n = 0;
    for (const ObstaclePlace& o : obstacles_) {
      const SplineSample s = At(o.distance);
      // Kinds other than Barrier and Rock keep these cylinder values. The collider is a unit box
      // that the object's scale stretches to this size.
      Vector3 size{0.6f, 0.9f, 0.6f};
      const char* mesh = "Cylinder";
      const char* colour = "#ff7a1a";
      if (o.kind == "Barrier") size = {2.4f, 1.0f, 0.6f}, mesh = "Box", colour = "#d43a32";
      if (o.kind == "Rock") size = {1.5f, 1.0f, 1.5f}, mesh = "Sphere", colour = "#6b6257";
      Json c = Object(o.kind + std::to_string(n++));
      c["tag"] = "Obstacle";
      Pose(c, s.position + s.right * o.hor + s.up * (size.y * 0.5f), s.rotation);
      c["scale"] = V(size);
      c["components"] = Json::array({Json{{"type", "BoxCollider"}, {"size", V({1.0f, 1.0f, 1.0f})}},
                                     Json{{"type", "MeshFilter"}, {"mesh", mesh}},
                                     Json{{"type", "MeshRenderer"}, {"color", colour}}});
      children.push_back(c);
    }
    Json o = Object("Obstacles");
    o["children"] = children;
    return o;
  }

  Json Props() const {
    Json groups = Json::array();
    int n = 0;
    for (const PropsPlace& p : props_) {
      const SplineSample t = At(p.distance - p.lead);
      const SplineSample h = At(p.distance);
      const glm::mat4 inv =
          glm::inverse(glm::translate(glm::mat4(1.0f), t.position) * glm::mat4_cast(t.rotation));
      const Quaternion invRot = glm::inverse(t.rotation);
      const float w = WidthAt(p.distance - p.lead);
      Json g = Object("PropDrop" + std::to_string(n++));
      Pose(g, t.position, t.rotation);
      g["components"] =
          Json::array({Json{{"type", "RoadTrigger_RigbodyFree"}, {"isOnce", true}},
                       TriggerBox({w + 2.0f * kShoulder + 2.0f, 8.0f, kVolumeDepth}, {0.0f, 4.0f, 0.0f})});
      Json crates = Json::array();
      for (int k = 0; k < p.count; ++k) {
        // Crates are centred on hor, 1.3 m apart: three of them stand at -1.3, 0 and 1.3 around
        // it, two at -0.65 and 0.65. Being 1 m wide they leave 0.3 m between them, and alternate
        // ones hang 1.2 m higher.
        const float lateral = p.hor + (static_cast<float>(k) - 0.5f * static_cast<float>(p.count - 1)) * 1.3f;
        const Vector3 world =
            h.position + h.right * lateral + h.up * (4.5f + 1.2f * static_cast<float>(k % 2));
        Json c = Object("Crate" + std::to_string(k));
        Pose(c, Vector3(inv * glm::vec4(world, 1.0f)), invRot * h.rotation);
        c["components"] = Json::array({Json{{"type", "Rigidbody"}, {"mass", 20.0}, {"isKinematic", true}},
                                       Json{{"type", "BoxCollider"}, {"size", V({1.0f, 1.0f, 1.0f})}},
                                       Json{{"type", "MeshFilter"}, {"mesh", "Box"}},
                                       Json{{"type", "MeshRenderer"}, {"color", "#9a6a3a"}}});
        crates.push_back(c);
      }
      g["children"] = crates;
      groups.push_back(g);
    }
    Json o = Object("Props");
    o["children"] = groups;
    return o;
  }

  /// Volumes under the road wherever a rider can leave it: the stretches without walls and the
  /// jumps. Each is cut into short boxes that follow the road.
  Json ResetTriggers() const {
    std::vector<std::pair<float, float>> stretches;
    for (const Gap& g : gaps_) stretches.emplace_back(g.from - 10.0f, g.to + 20.0f);
    for (const Jump& j : jumps_) stretches.emplace_back(j.start, j.dropEnd + 60.0f);
    Json children = Json::array();
    int n = 0;
    for (const auto& [a0, b0] : stretches) {
      const float a = std::max(0.0f, a0), b = d_.closed ? b0 : std::min(L_, b0);
      // A stretch of 100 m is cut into four pieces of 25 m. Each box is 6 m longer than its piece,
      // so that neighbours overlap and don't merely meet end to end.
      const int chunks = std::max(1, static_cast<int>(std::ceil((b - a) / kResetChunk)));
      const float step = (b - a) / static_cast<float>(chunks);
      for (int k = 0; k < chunks; ++k) {
        const float mid = a + step * (static_cast<float>(k) + 0.5f);
        const SplineSample s = At(mid);
        const float w = NarrowestIn(mid - step, mid + step);
        Json c = Object("ResetTrigger" + std::to_string(n++));
        Pose(c, s.position - s.up * (kResetTop + 0.5f * kResetDepth), s.rotation);
        c["components"] =
            Json::array({Json{{"type", "RoadTrigger_DriveEvent_ResetTrigger"}},
                         TriggerBox({w + 2.0f * (kShoulder + kResetSide), kResetDepth, step + 6.0f},
                                    {0.0f, 0.0f, 0.0f})});
        children.push_back(c);
      }
    }
    Json o = Object("ResetTriggers");
    o["children"] = children;
    return o;
  }

  Json LaneTriggers() const {
    Json children = Json::array();
    int n = 0;
    for (const LanePlace& l : lanes_) {
      const SplineSample s = At(l.distance);
      const float w = WidthAt(l.distance);
      Json c = Object("Lane" + std::to_string(n++));
      Pose(c, s.position, s.rotation);
      Json trigger;
      if (l.group.empty()) {
        trigger = Json{{"type", "RoadTrigger_AgentEvent_HorMove"},
                       {"target_hor", Round(l.hor, 2)},
                       {"target_hor_range", Round(l.range, 2)}};
      } else {
        // For lanes from FreeLanes the key left gets the centre and right the width, so -2.5 and 1
        // mean a lane around -2.5 and not a range from -2.5 to 1.
        Json group = Json::array();
        for (const auto& [centre, width] : l.group)
          group.push_back(Json{{"left", Round(centre, 2)}, {"right", Round(width, 2)}});
        trigger = Json{{"type", "RoadTrigger_AgentEvent_HorMove_Group"},
                       {"target_hor_group", group},
                       {"isRandom", true}};
      }
      c["components"] =
          Json::array({trigger, TriggerBox({w + 2.0f * kShoulder, 6.0f, kVolumeDepth}, {0.0f, 2.5f, 0.0f})});
      children.push_back(c);
    }
    Json o = Object("LaneTriggers");
    o["children"] = children;
    return o;
  }

  /// Each jump: simulated gravity off at the lip, so the motorbike leaves the road on a straight
  /// line whatever its speed, and on again `hang` metres on, where its fall starts afresh. The
  /// second volume is tall: it must catch riders high in the air.
  Json GravityTriggers() const {
    Json children = Json::array();
    int n = 0;
    for (const Jump& j : jumps_) {
      const float w = WidthAt(j.lip);
      const SplineSample off = At(j.lip - 2.0f);
      Json a = Object("Jump" + std::to_string(n) + "Off");
      Pose(a, off.position, off.rotation);
      a["components"] =
          Json::array({Json{{"type", "RoadTrigger_DriveEvent_ChangeGravity"}, {"isSimulationGravity", false}},
                       TriggerBox({w + 2.0f * kShoulder + 2.0f, 6.0f, kVolumeDepth}, {0.0f, 2.5f, 0.0f})});
      const SplineSample on = At(j.lip + j.hang);
      Json b = Object("Jump" + std::to_string(n) + "On");
      Pose(b, on.position, on.rotation);
      b["components"] =
          Json::array({Json{{"type", "RoadTrigger_DriveEvent_ChangeGravity"}, {"isSimulationGravity", true}},
                       TriggerBox({w + 2.0f * kShoulder + 10.0f, 40.0f, kVolumeDepth}, {0.0f, 18.0f, 0.0f})});
      children.push_back(a);
      children.push_back(b);
      ++n;
    }
    Json o = Object("GravityTriggers");
    o["children"] = children;
    return o;
  }

  Json Finish() const {
    const SplineSample f = At(finish_);
    // A closed road's finish lies at L_, just outside the half-open runs, so the width is read at
    // the start; on an open road it is read a metre before the line.
    const float w = WidthAt(d_.closed ? 0.0f : finish_ - 1.0f);
    const int slots = d_.gridSlots + 2;
    // The ending is placed on the road by the race; written here where it will go.
    Json parks = Json::array();
    Json parkRefs = Json::array();
    for (int i = 0; i < slots; ++i) {
      const float side = i % 2 == 0 ? 1.0f : -1.0f;
      Json p = Object("Park" + std::to_string(i), "park" + std::to_string(i));
      p["position"] = V({side * (w * 0.5f - 1.0f), 0.3f, 40.0f + 9.0f * static_cast<float>(i / 2)});
      parks.push_back(p);
      parkRefs.push_back(Ref("park" + std::to_string(i)));
    }
    Json over = Object("DriverOver", "driveOver");
    over["components"] = Json::array(
        {Json{{"type", "RoadTrigger_DriveEvent_DriverOver"},
              {"endingEvent", Ref("finish", "RoadTrigger_EndingEvent")},
              {"pos", parkRefs},
              {"curve", Json{{"keys", Json::array({Json::array({0, 0, 0, 2}), Json::array({1, 1, 0, 0})})}}}},
         TriggerBox({w + 2.0f * kShoulder, 8.0f, kVolumeDepth}, {0.0f, 3.0f, 0.0f})});
    over["children"] = parks;

    // The closing view: beside the road past the line, looking back at it.
    const Vector3 camLocal{-(w * 0.5f + 7.0f), 4.5f, 28.0f};
    // The position is relative to Finish: on a 10 m road, 12 m to the left, 4.5 m up and 28 m past
    // the line. The rotation points it at a spot 1 m above the line's centre.
    Json camera = Object("CameraTarget", "finishCamera");
    camera["position"] = V(camLocal);
    camera["rotation"] = Q(engine::LookRotation(Vector3(0.0f, 1.0f, 0.0f) - camLocal, engine::axis::Up));

    // The fireworks volume stands just past the line, where the first finisher sets them off.
    Json fireworks{
        {"prefab", "Level/Props/Fireworks"}, {"name", "Fireworks"}, {"position", V({0.0f, 0.0f, 5.0f})}};

    Json o = Object("Finish", "finish");
    Pose(o, f.position, f.rotation);
    o["components"] = Json::array(
        {Json{{"type", "RoadTrigger_EndingEvent"},
              {"spline", Ref("road")},
              {"OnTrigger",
               Json::array({Json{
                   {"target", Ref("gameManager")}, {"component", "GameManager"}, {"method", "OnEnding"}}})},
              {"cameraTarget", Ref("finishCamera")},
              {"autoCam", Ref("cameraRig", "AutoCam")},
              {"camera", Ref("mainCamera")},
              {"driveOver", Ref("driveOver", "RoadTrigger_DriveEvent_DriverOver")}}});
    o["children"] = Json::array({over, camera, fireworks});
    return o;
  }

  // Slots fill rows of two from the front, even ones on the left, and a single slot stands in the
  // centre: slot 5 is in row 2, at 40 - 16 = 24 m, 2.5 m to the right. Both Grid() and CameraRig()
  // use it, so the camera rig starts at the very slot the player index names.
  SplineSample GridSlot(int i, Vector3& position) const {
    const int row = i / 2;
    const float hor = d_.gridSlots == 1 ? 0.0f : (i % 2 == 0 ? -kGridHor : kGridHor);
    const SplineSample s = At(kGridFront - kGridRow * static_cast<float>(row));
    position = s.position + s.right * hor + s.up * 0.5f;
    return s;
  }

  Json Grid() const {
    Json slots = Json::array();
    Json refs = Json::array();
    for (int i = 0; i < d_.gridSlots; ++i) {
      Vector3 p;
      const SplineSample s = GridSlot(i, p);
      Json o = Object("Slot" + std::to_string(i), "slot" + std::to_string(i));
      Pose(o, p, s.rotation);
      slots.push_back(o);
      refs.push_back(Ref("slot" + std::to_string(i)));
    }
    // Before the countdown the camera looks at the grid from behind and above.
    const SplineSample back = At(kGridFront - kGridRow * static_cast<float>((d_.gridSlots - 1) / 2) - 16.0f);
    Json camera = Object("GridCamera", "gridCamera");
    Pose(camera, back.position + back.up * 5.0f, back.rotation * engine::EulerDegrees({12.0f, 0.0f, 0.0f}));
    slots.push_back(camera);
    Json o = Object("StartGrid", "startGrid");
    o["components"] = Json::array({Json{{"type", "BeginQueue"},
                                        {"PosNodes", refs},
                                        {"CameraPos", Ref("gridCamera")},
                                        {"PlayerIndex", d_.playerIndex},
                                        {"EndingPos", Round(finish_ / L_, 7)}}});
    o["children"] = slots;
    return o;
  }

  // The figure stands 54 m along the road, past the right shoulder: with 10 m of road, 5 + 1.5 +
  // 2.5 = 9 m from the centre. It is turned towards the middle of the front row.
  Json BossFigure() const {
    const SplineSample s = At(kGridFront + 14.0f);
    const float w = WidthAt(kGridFront + 14.0f);
    const Vector3 p = s.position + s.right * (w * 0.5f + kShoulder + 2.5f);
    Json o{{"prefab", "Level/Props/BossGirl"}, {"name", "BossGirl"}};
    Pose(o, p, engine::LookRotation(At(kGridFront).position - p, engine::axis::Up));
    return o;
  }

  Json CameraRig() const {
    Vector3 p;
    const SplineSample s = GridSlot(d_.playerIndex, p);
    Json cam = Object("Main Camera", "mainCamera");
    cam["tag"] = "MainCamera";
    cam["position"] = V({0.0f, 1.3f, -6.5f});
    cam["rotation"] = V({8.0f, 0.0f, 0.0f});
    cam["components"] = Json::array({Json{{"type", "Camera"},
                                          {"fieldOfView", 60.0},
                                          {"nearClipPlane", 0.3},
                                          {"farClipPlane", 1500.0},
                                          {"backgroundColor", "#8fb8e0"}}});
    Json pivot = Object("Pivot");
    pivot["position"] = V({0.0f, 2.2f, 0.0f});
    pivot["children"] = Json::array({cam});
    Json o = Object("CameraRig", "cameraRig");
    Pose(o, p, s.rotation);
    o["components"] = Json::array(
        {Json{{"type", "AutoCam"}, {"m_MoveSpeed", 0.08}, {"m_TurnSpeed", 4.0}, {"m_RollSpeed", 0.5}}});
    o["children"] = Json::array({pivot});
    return o;
  }

  // Five references share the id road, because the spline, mesh, width, replace data and reset
  // points are components of that one object. The other ids come from Build, CameraRig, Grid and
  // Finish, and renaming one there has to be followed here.
  Json Manager() const {
    Json o = Object("GameManager", "gameManager");
    o["components"] = Json::array({Json{{"type", "GameManager"},
                                        {"autoCam", Ref("cameraRig", "AutoCam")},
                                        {"spline", Ref("road")},
                                        {"splineBuild", Ref("road")},
                                        {"roadWidth", Ref("road")},
                                        {"roadReplaceData", Ref("road")},
                                        {"endingEvent", Ref("finish", "RoadTrigger_EndingEvent")},
                                        {"resetPoints", Ref("road")},
                                        {"resetQueue", Ref("resetQueue")},
                                        {"beginQueue", Ref("startGrid")},
                                        {"stuck_time", 5.0},
                                        {"RoundCount", d_.laps}}});
    return o;
  }

  const LevelDescription& d_;
  std::vector<std::string>& errors_;
  LevelRoad road_;
  float L_ = 0.0f;
  float finish_ = 0.0f;
  std::vector<Run> runs_;
  std::vector<Gap> gaps_;
  std::vector<Jump> jumps_;
  std::vector<ObstaclePlace> obstacles_;
  std::vector<PropsPlace> props_;
  std::vector<LanePlace> lanes_;
};

}  // namespace

// The builder gets its own error list, so messages the caller already holds don't stop the build;
// they are kept, and the new ones are added after them. A scene comes back only when this call
// added nothing.
std::optional<LevelScene> BuildLevelScene(const LevelDescription& d, std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  std::vector<std::string> own;
  Builder b(d, own);
  std::optional<LevelScene> scene = b.Build();
  errors.insert(errors.end(), own.begin(), own.end());
  if (errors.size() != before) return std::nullopt;
  return scene;
}

std::optional<LevelScene> BuildLevelFromAssets(const std::string& assets, const std::string& name,
                                               std::vector<std::string>& errors) {
  const std::string path = assets + "/Levels/" + name + ".json";
  std::optional<LevelDescription> d = ReadLevelDescription(path, errors);
  if (!d) return std::nullopt;
  // The name in the description must equal the file's stem, so a name from LevelDescriptionNames
  // and the one inside the file agree.
  if (d->name != name) {
    errors.push_back(path + ": name: \"" + d->name + "\" differs from the file's name");
    return std::nullopt;
  }
  return BuildLevelScene(*d, errors);
}

std::vector<std::string> LevelDescriptionNames(const std::string& assets) {
  std::vector<std::string> names;
  // With an error code a missing folder gives an empty list and no exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(assets + "/Levels", ec))
    if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
  // The order of directory entries is unspecified, so sorting makes the result the same on each
  // machine.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace RidgelineTools
