/*
 * Turns a level's scene JSON into LevelProperties, then judges and prints those figures.
 * ReadLevelProperties parses the file and hands the document to ComputeLevelProperties, which runs
 * Compute and turns JSON type errors into an error message. Compute first walks the object tree
 * once to fill a Found, then builds the spline and measures curves, heights, jumps, widths and
 * gaps as distances along it. Found holds pointers into the document, so the document must stay
 * alive and unchanged until Compute returns. CheckLevelProperties and LevelPropertiesTable need
 * only the finished figures.
 */
#include "game/levels/level_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/spline/spline.h"

namespace RaceGame::Levels {
namespace {

using engine::Vector3;
using Json = nlohmann::json;

// Must divide kCurveWindow evenly: 10 / 2 gives a window of 5 samples. With a remainder the
// integer cast would shorten the window while the radius was still worked out for the full 10 m.
constexpr float kStep = 2.0f;          ///< metres between samples of the road
constexpr float kCurveWindow = 10.0f;  ///< heading change is measured over this much road
constexpr float kPi = 3.14159265358979f;

// All or nothing: a wrong length or a single non-number gives the whole fallback. Callers pass a
// null Json for a missing member, which ends up here too.
Vector3 Vec(const Json& j, const Vector3& fallback) {
  if (!j.is_array() || j.size() != 3) return fallback;
  for (const Json& e : j)
    if (!e.is_number()) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Accepts an array of Euler angles in degrees or an object with w, x, y, z; anything else means no
// rotation. A quaternion of zero length also becomes the identity, since normalising it would
// divide by zero.
engine::Quaternion Rotation(const Json& o) {
  auto it = o.find("rotation");
  if (it == o.end()) return {1.0f, 0.0f, 0.0f, 0.0f};
  if (it->is_array()) return engine::EulerDegrees(Vec(*it, Vector3(0.0f)));
  if (it->is_object()) {
    engine::Quaternion q(it->value("w", 1.0f), it->value("x", 0.0f), it->value("y", 0.0f),
                         it->value("z", 0.0f));
    return glm::length(q) > 0.0f ? glm::normalize(q) : engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  }
  return {1.0f, 0.0f, 0.0f, 0.0f};
}

/// A box volume in the world: its object's matrix (scale included) and the collider's box.
struct Box {
  // Takes world points into the object's own space, where the box is aligned with the axes.
  glm::mat4 inverse{1.0f};
  Vector3 centre{0.0f};
  Vector3 half{0.5f};
  Vector3 position{0.0f};  ///< the object's world position
  // The inverse matrix undoes the scale too, so half stays unscaled. With a size of 1 and a scale
  // of 4 along x, a point 1.9 m from the centre becomes 0.475 and is inside the half size of 0.5.
  // Points exactly on a face count as inside.
  bool Contains(const Vector3& p) const {
    const Vector3 l = Vector3(inverse * glm::vec4(p, 1.0f)) - centre;
    return std::fabs(l.x) <= half.x && std::fabs(l.y) <= half.y && std::fabs(l.z) <= half.z;
  }
};

// What one walk over the scene collects. The pointers refer to components inside the scene
// document and own nothing; each stays null when the scene has no such component.
struct Found {
  const Json* spline = nullptr;
  const Json* mesh = nullptr;
  const Json* resetPoints = nullptr;
  const Json* manager = nullptr;
  const Json* grid = nullptr;
  std::vector<Box> resets;
  std::vector<std::pair<Box, bool>> gravity;  ///< with isSimulationGravity
  int lanes = 0;
  int propDrops = 0;
  int rigidbodies = 0;
  int obstacles = 0;
};

// Returns the first component of that type as a pointer into `o`, or null. A "type" that is not a
// string makes value() throw, which ComputeLevelProperties catches.
const Json* Component(const Json& o, const char* type) {
  auto it = o.find("components");
  if (it == o.end() || !it->is_array()) return nullptr;
  for (const Json& c : *it)
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

// `world` must already include the object's scale. The position is the object's origin and leaves
// out the collider's centre offset.
std::optional<Box> BoxOf(const Json& o, const glm::mat4& world) {
  const Json* c = Component(o, "BoxCollider");
  if (c == nullptr) return std::nullopt;
  Box b;
  b.inverse = glm::inverse(world);
  b.centre = Vec(c->value("center", Json()), Vector3(0.0f));
  b.half = 0.5f * Vec(c->value("size", Json()), Vector3(1.0f));
  b.position = Vector3(world[3]);
  return b;
}

// Visits an object before its children, depth first, so where only one component of a kind is
// kept, the first in that order wins.
void Walk(const Json& o, const glm::mat4& parent, Found& f) {
  if (!o.is_object()) return;
  // Scale applies first, then rotation, then translation, all inside the parent's space. A child
  // at x = 5 under a parent at x = 100 with scale 2 ends up at x = 110.
  const glm::mat4 world = glm::translate(parent, Vec(o.value("position", Json()), Vector3(0.0f))) *
                          glm::mat4_cast(Rotation(o)) *
                          glm::scale(glm::mat4(1.0f), Vec(o.value("scale", Json()), Vector3(1.0f)));
  if (const Json* c = Component(o, "SplineComputer"); c != nullptr && f.spline == nullptr) f.spline = c;
  if (const Json* c = Component(o, "RoadMesh"); c != nullptr && f.mesh == nullptr) f.mesh = c;
  if (const Json* c = Component(o, "ResetPoints"); c != nullptr && f.resetPoints == nullptr)
    f.resetPoints = c;
  if (const Json* c = Component(o, "GameManager"); c != nullptr && f.manager == nullptr) f.manager = c;
  if (const Json* c = Component(o, "BeginQueue"); c != nullptr && f.grid == nullptr) f.grid = c;
  // A trigger without a BoxCollider has no volume to test and is left out.
  if (Component(o, "RoadTrigger_DriveEvent_ResetTrigger") != nullptr)
    if (std::optional<Box> b = BoxOf(o, world)) f.resets.push_back(*b);
  if (const Json* c = Component(o, "RoadTrigger_DriveEvent_ChangeGravity"))
    if (std::optional<Box> b = BoxOf(o, world))
      f.gravity.emplace_back(*b, c->value("isSimulationGravity", false));
  // An object carrying both kinds still counts as one lane trigger.
  if (Component(o, "RoadTrigger_AgentEvent_HorMove") != nullptr ||
      Component(o, "RoadTrigger_AgentEvent_HorMove_Group") != nullptr)
    ++f.lanes;
  if (Component(o, "RoadTrigger_RigbodyFree") != nullptr) ++f.propDrops;
  const bool body = Component(o, "Rigidbody") != nullptr;
  if (body) ++f.rigidbodies;
  const bool collider = Component(o, "BoxCollider") || Component(o, "SphereCollider") ||
                        Component(o, "CapsuleCollider") || Component(o, "MeshCollider");
  // A tagged object with a rigid body is counted above as a rigid body and not as an obstacle.
  if (o.value("tag", "") == "Obstacle" && collider && !body) ++f.obstacles;
  if (auto it = o.find("children"); it != o.end() && it->is_array())
    for (const Json& child : *it) Walk(child, world, f);
}

/// Width of the drivable strip at a distance, as the road mesh lays it.
float MeshWidth(const Json* mesh, float distance) {
  if (mesh == nullptr) return 12.0f;
  // Ranges include `from` but not `to`, and the first match wins. With ranges 0 to 100 and 100 to
  // 200, distance 100 takes the second one's width.
  if (auto it = mesh->find("widths"); it != mesh->end() && it->is_array())
    for (const Json& s : *it)
      if (distance >= s.value("from", 0.0f) && distance < s.value("to", 0.0f)) return s.value("width", 12.0f);
  return mesh->value("width", 12.0f);
}

/// One flight from a gravity-off volume at `from` (road distance); gravity returns at `on`. On the
/// road the motorbike is carried along it until the road falls away from its velocity (with
/// gravity on: faster than gravity bends its path); then it flies until it meets the road.
float AirTime(const engine::Spline& road, float from, float on) {
  // At 25 m/s a step covers 5 cm of road.
  constexpr float dt = 0.002f;
  const float L = road.Length();
  const engine::SplineSample s0 = road.EvaluateAtDistance(from);
  Vector3 p = s0.position;
  Vector3 v = s0.forward * kJumpReferenceSpeed;
  float along = from;
  bool grounded = true;
  float took = 0.0f;
  for (float t = 0.0f; t < 10.0f; t += dt) {
    if (along >= on) v.y -= kJumpGravity * dt;
    const Vector3 next = p + v * dt;
    // The search runs only from 5 m behind to 60 m ahead of the last position, so another part of
    // the road passing close by is not taken for the one being ridden.
    const engine::SplineSample s = road.Project(next, (along - 5.0f) / L, (along + 60.0f) / L);
    if (grounded) {
      // Take-off is a velocity component along the road's up vector above 0.0025 m/s. The small
      // margin keeps rounding on an even road from counting as a jump.
      if (glm::dot(v, s.up) > 1e-4f * kJumpReferenceSpeed) {
        grounded = false;
        took = t;
        p = next;
      } else {
        // On the ground the motorbike is put back on the road at the reference speed, so neither
        // slopes nor gravity change its speed before take-off.
        p = s.position;
        v = s.forward * kJumpReferenceSpeed;
      }
      if (grounded && s.fraction * L > on + 80.0f) return 0.0f;  // never left the road
    } else {
      // Landing is the first step that ends below the road surface. The time runs from take-off,
      // not from the volume at `from`.
      if (glm::dot(next - s.position, s.up) < 0.0f) return t - took;
      p = next;
    }
    along = s.fraction * L;
  }
  // After 10 s of simulation a motorbike still on the road made no jump, and one still flying gets
  // the time up to that limit.
  return grounded ? 0.0f : 10.0f - took;
}

}  // namespace

// snprintf cuts text that does not fit the buffer, and an infinite value prints as "inf".
std::string Fixed(float v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  return buf;
}

namespace {

// Fails only when there is no road or it has no length; other missing members take defaults. A
// member of the wrong JSON type leaves here as an exception.
std::optional<LevelProperties> Compute(const Json& scene, const std::string& file, std::string& error) {
  LevelProperties p;
  p.scene = std::filesystem::path(file).stem().string();
  Found f;
  if (auto it = scene.find("objects"); scene.is_object() && it != scene.end() && it->is_array())
    for (const Json& o : *it) Walk(o, glm::mat4(1.0f), f);
  if (f.spline == nullptr || !f.spline->contains("points") || !(*f.spline)["points"].is_array()) {
    error = file + ": no road (a SplineComputer with points)";
    return std::nullopt;
  }
  engine::SplineSettings settings;
  for (const Json& pt : (*f.spline)["points"])
    settings.points.push_back({Vec(pt.value("position", Json()), Vector3(0.0f)), pt.value("roll", 0.0f)});
  settings.closed = f.spline->value("closed", false);
  // Any text other than "Minimising" selects WorldUp.
  settings.upMode = f.spline->value("upMode", "WorldUp") == "Minimising" ? engine::SplineUpMode::Minimising
                                                                         : engine::SplineUpMode::WorldUp;
  settings.tableSpacing = f.spline->value("tableSpacing", 0.5f);
  const engine::Spline road(settings);
  const float L = road.Length();
  // Written as a negation so that a NaN length is refused too. The divisions by L below rely on
  // this.
  if (!(L > 0.0f)) {
    error = file + ": the road has no length";
    return std::nullopt;
  }
  p.closed = road.IsClosed();
  p.roadLength = L;
  if (f.manager != nullptr) p.laps = f.manager->value("RoundCount", 1);
  // The finish line as a fraction of the road: 0.9 on 4000 m gives a race of 3600 m. Without a
  // BeginQueue the race covers the whole road.
  float endingPos = 1.0f;
  if (f.grid != nullptr) {
    endingPos = std::clamp(f.grid->value("EndingPos", 1.0f), 0.0f, 1.0f);
    if (auto it = f.grid->find("PosNodes"); it != f.grid->end() && it->is_array())
      p.gridSlots = static_cast<int>(it->size());
  }
  p.raceLength = endingPos * L;

  // Curves: runs of road turning one way more tightly than kTightRadius.
  const int n = static_cast<int>(std::floor(L / kStep));
  // Holds n + 1 samples, both ends included: a road of 4001 m gives n = 2000 and samples from 0 to
  // 4000 m.
  std::vector<engine::SplineSample> samples;
  samples.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) samples.push_back(road.EvaluateAtDistance(kStep * static_cast<float>(i)));
  const int window = static_cast<int>(kCurveWindow / kStep);
  p.minRadius = std::numeric_limits<float>::infinity();
  int runSign = 0;
  float runTurn = 0.0f;
  // Only the direction seen from above counts, so a climb or a dip is not a curve.
  auto heading = [&](int i) {
    const Vector3 fw = samples[static_cast<std::size_t>(i)].forward;
    return std::atan2(fw.x, fw.z);
  };
  // A run counts as a curve only when it turned at least 10 degrees in total. Calling this with no
  // run open does nothing, which lets each gentle window call it.
  auto endRun = [&] {
    if (runSign != 0 && std::fabs(runTurn) >= 10.0f * kPi / 180.0f) ++p.tightCurves;
    runSign = 0;
    runTurn = 0.0f;
  };
  for (int i = 0; i + window <= n; ++i) {
    float turn = heading(i + window) - heading(i);
    // Headings jump by a full circle at plus or minus pi. Going from 3.1 to -3.1 gives -6.2, which
    // this corrects to a turn of about 0.08.
    if (turn > kPi) turn -= 2.0f * kPi;
    if (turn < -kPi) turn += 2.0f * kPi;
    // Radius is arc length over angle: 0.1 radians within 10 m is a radius of 100 m, tighter than
    // kTightRadius. An almost straight window gets infinity instead of a division by nearly zero.
    const float radius =
        std::fabs(turn) > 1e-6f ? kCurveWindow / std::fabs(turn) : std::numeric_limits<float>::infinity();
    p.minRadius = std::min(p.minRadius, radius);
    const int sign = turn > 0.0f ? 1 : -1;
    if (radius < kTightRadius) {
      // A change of side closes the run, so an S-bend counts as two curves.
      if (runSign != sign) endRun();
      runSign = sign;
      // Windows start one sample apart and overlap, so each adds only a fifth of its turn. Adding
      // whole turns would count the same bend about five times and carry slight bends over the 10
      // degree limit.
      runTurn += turn / static_cast<float>(window);
    } else {
      endRun();
    }
  }
  // A curve that lasts to the end of the road is still open here.
  endRun();

  // Shape profiles: turn per metre and height, each part of the road averaged.
  p.curvatureProfile.assign(kProfileBins, 0.0f);
  p.heightProfile.assign(kProfileBins, 0.0f);
  std::vector<int> counts(kProfileBins, 0);
  for (int i = 0; i < n; ++i) {
    // With n = 2000 each part takes 20 samples: sample 19 falls in part 0 and sample 20 in part 1.
    const int bin = std::min(kProfileBins - 1, i * kProfileBins / std::max(1, n));
    float turn = heading(i + 1) - heading(i);
    if (turn > kPi) turn -= 2.0f * kPi;
    if (turn < -kPi) turn += 2.0f * kPi;
    p.curvatureProfile[static_cast<std::size_t>(bin)] += turn / kStep;
    p.heightProfile[static_cast<std::size_t>(bin)] += samples[static_cast<std::size_t>(i)].position.y;
    ++counts[static_cast<std::size_t>(bin)];
  }
  float meanHeight = 0.0f;
  for (int b = 0; b < kProfileBins; ++b) {
    // On a road with fewer samples than parts some parts stay empty; dividing by at least 1 leaves
    // them at 0.
    const float c = static_cast<float>(std::max(1, counts[static_cast<std::size_t>(b)]));
    p.curvatureProfile[static_cast<std::size_t>(b)] /= c;
    p.heightProfile[static_cast<std::size_t>(b)] /= c;
    meanHeight += p.heightProfile[static_cast<std::size_t>(b)] / static_cast<float>(kProfileBins);
  }
  // Taking out the mean lets two roads of the same shape at different altitudes compare as equal.
  for (float& h : p.heightProfile) h -= meanHeight;

  p.lowest = std::numeric_limits<float>::infinity();
  p.highest = -std::numeric_limits<float>::infinity();
  for (const engine::SplineSample& s : samples) {
    p.lowest = std::min(p.lowest, s.position.y);
    p.highest = std::max(p.highest, s.position.y);
  }

  // Jumps: each gravity-off volume with the next gravity-on volume after it.
  std::vector<std::pair<float, bool>> switches;
  for (const auto& [box, on] : f.gravity) switches.emplace_back(road.Project(box.position).fraction * L, on);
  // Pairs sort by distance, then false before true, so an off volume at the same distance as an on
  // volume comes first and is ended by it.
  std::sort(switches.begin(), switches.end());
  p.gravityTriggers = static_cast<int>(switches.size());
  for (std::size_t i = 0; i < switches.size(); ++i) {
    if (switches[i].second) continue;
    // If no on volume follows, gravity counts as back from the start of the jump. Two off volumes
    // in a row each start a jump and share the next on volume.
    float on = switches[i].first;
    for (std::size_t k = i + 1; k < switches.size(); ++k)
      if (switches[k].second) {
        on = switches[k].first;
        break;
      }
    const float air = AirTime(road, switches[i].first, on);
    p.jumpAirTimes.push_back(air);
    if (air >= kLongJumpAirTime) ++p.longJumps;
  }

  // Widths over the race.
  p.minWidth = std::numeric_limits<float>::infinity();
  p.maxWidth = 0.0f;
  // One sample per metre, which is why each narrow sample adds 1 to narrowLength.
  for (float d = 0.0f; d < p.raceLength; d += 1.0f) {
    const float w = MeshWidth(f.mesh, d);
    p.minWidth = std::min(p.minWidth, w);
    p.maxWidth = std::max(p.maxWidth, w);
    if (w <= kNarrowWidth + 1e-3f) p.narrowLength += 1.0f;
  }

  p.obstacles = f.obstacles;
  // Measured over the whole road, not just the race: 12 obstacles on 4000 m are 3 per km.
  p.obstaclesPerKm = static_cast<float>(f.obstacles) / (L / 1000.0f);

  // Reset points: the longest stretch of the race without one.
  std::vector<float> at;
  // "percent" is used as a fraction of the road, so 0.25 on 4000 m lies at 1000 m.
  if (f.resetPoints != nullptr)
    if (auto it = f.resetPoints->find("points"); it != f.resetPoints->end() && it->is_array())
      for (const Json& rp : *it) at.push_back(rp.value("percent", 0.0f) * L);
  std::sort(at.begin(), at.end());
  p.resetPoints = static_cast<int>(at.size());
  if (at.empty()) {
    p.maxResetGap = p.raceLength;
  } else {
    // The stretch from the start of the road to the first point counts as a gap too.
    p.maxResetGap = at.front();
    for (std::size_t i = 1; i < at.size(); ++i) p.maxResetGap = std::max(p.maxResetGap, at[i] - at[i - 1]);
    // On a loop the last gap runs across the start: points at 50 and 1900 m on 2000 m leave 150 m.
    // On an open road it ends at the finish line, and a point beyond that gives a negative value
    // that max ignores.
    p.maxResetGap = std::max(p.maxResetGap, p.closed ? L - at.back() + at.front() : p.raceLength - at.back());
  }

  // Open stretches: a rider who leaves the road there must fall into a reset volume.
  const float shoulder = f.mesh != nullptr ? f.mesh->value("shoulderWidth", 1.5f) : 1.5f;
  auto covered = [&](const Vector3& q) {
    for (const Box& b : f.resets)
      if (b.Contains(q)) return true;
    return false;
  };
  if (f.mesh != nullptr)
    if (auto it = f.mesh->find("wallGaps"); it != f.mesh->end() && it->is_array())
      for (const Json& g : *it) {
        const float from = g.value("from", 0.0f), to = g.value("to", 0.0f);
        const std::string side = g.value("side", "Both");
        for (float d = from; d < to; d += kStep) {
          const engine::SplineSample s = road.EvaluateAtDistance(d);
          // The probe lies 2 m outside the shoulder and, below, 5 m under the road. A width of 12
          // with a shoulder of 1.5 puts it 9.5 m from the centre line.
          const float edge = 0.5f * MeshWidth(f.mesh, d) + shoulder + 2.0f;
          bool ok = true;
          // "Left" probes only the left side, "Right" only the right, and any other value both,
          // where each side must be covered.
          if (side != "Right") ok = ok && covered(s.position - s.right * edge - s.up * 5.0f);
          if (side != "Left") ok = ok && covered(s.position + s.right * edge - s.up * 5.0f);
          p.openLength += kStep;
          if (!ok) p.uncoveredOpenLength += kStep;
        }
      }
  // No reset volume may reach a rider on the road: the centre line and both edges, up to the
  // height of a motorbike.
  for (const engine::SplineSample& s : samples) {
    const float half = 0.5f * MeshWidth(f.mesh, s.fraction * L) + shoulder;
    bool touched = false;
    for (float across : {-half, 0.0f, half})
      for (float up : {0.0f, 0.75f, 1.5f})
        touched = touched || covered(s.position + s.right * across + s.up * up);
    // Counts road samples, not volumes: one volume across 10 m of road adds about five.
    if (touched) ++p.resetTriggersOnRoad;
  }
  p.resetTriggers = static_cast<int>(f.resets.size());
  p.laneTriggers = f.lanes;
  p.propDrops = f.propDrops;
  p.props = f.rigidbodies;
  return p;
}

}  // namespace

std::optional<LevelProperties> ComputeLevelProperties(const Json& scene, const std::string& file,
                                                      std::string& error) {
  // value() uses its default only when a member is missing and throws when the type does not fit,
  // so the whole computation sits inside the try.
  try {
    return Compute(scene, file, error);
  } catch (const nlohmann::json::exception& e) {
    // A member of the wrong kind (a roll written as a string, say): the scene is not a level.
    error = file + ": " + e.what();
    return std::nullopt;
  }
}

std::optional<LevelProperties> ReadLevelProperties(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, a syntax error comes back as a discarded value.
  Json doc = Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    error = path + ": not valid JSON";
    return std::nullopt;
  }
  return ComputeLevelProperties(doc, path, error);
}

// Goes through every rule that applies instead of stopping at the first failure; an empty result
// means the level passes.
std::vector<std::string> CheckLevelProperties(const LevelProperties& p) {
  std::vector<std::string> out;
  auto fail = [&](const std::string& what) { out.push_back(p.scene + ": " + what); };
  const float km = p.roadLength / 1000.0f;
  // The lap count alone makes a boss level, so an open road with several laps is held to the boss
  // rules and reported for not being a loop.
  if (p.IsBoss()) {
    if (!p.closed) fail("a boss level's road must be a loop");
    if (km < 1.5f || km > 3.0f) fail("a loop of " + Fixed(km, 2) + " km, 1.5 to 3 wanted");
    if (p.gridSlots != 2) fail(std::to_string(p.gridSlots) + " grid slots, a boss race has 2");
  } else {
    if (km < 3.0f || km > 6.0f) fail("a road of " + Fixed(km, 2) + " km, 3 to 6 wanted");
    if (p.tightCurves < 8)
      fail(std::to_string(p.tightCurves) + " curves tighter than " + Fixed(kTightRadius, 0) +
           " m, at least 8");
    if (p.HeightRange() < 30.0f)
      fail(Fixed(p.HeightRange(), 1) + " m between lowest and highest, at least 30");
    if (p.longJumps < 2)
      fail(std::to_string(p.longJumps) + " jumps with " + Fixed(kLongJumpAirTime, 1) +
           " s in the air, at least 2");
    // The small margins keep float rounding from failing a width of exactly 6 or 16.
    if (p.minWidth < 6.0f - 1e-3f || p.maxWidth > 16.0f + 1e-3f)
      fail("widths " + Fixed(p.minWidth, 1) + " to " + Fixed(p.maxWidth, 1) + ", 6 to 16 wanted");
    if (p.narrowLength <= 0.0f) fail("no narrow stretch (" + Fixed(kNarrowWidth, 0) + " m or less)");
    if (p.obstaclesPerKm < 2.0f || p.obstaclesPerKm > 10.0f)
      fail(Fixed(p.obstaclesPerKm, 1) + " obstacles per km, 2 to 10 wanted");
    if (p.laneTriggers == 0) fail("no lane triggers for the rivals");
    if (p.props == 0) fail("no props");
  }
  // From here on the rules hold for ordinary and boss levels alike.
  if (p.maxResetGap > 150.0f) fail(Fixed(p.maxResetGap, 0) + " m without a reset point, at most 150");
  if (p.uncoveredOpenLength > 0.0f)
    fail(Fixed(p.uncoveredOpenLength, 0) + " m without walls where no reset volume catches a rider");
  if (p.resetTriggersOnRoad > 0)
    fail(std::to_string(p.resetTriggersOnRoad) + " road samples inside a reset volume");
  return out;
}

std::string LevelPropertiesTable(const std::vector<LevelProperties>& levels) {
  std::string out;
  char line[320];
  // The column widths must match those in the row format below, or the header no longer lines up.
  std::snprintf(line, sizeof line, "%-12s %6s %4s %5s %6s %6s %6s %-16s %-11s %7s %6s %6s %5s %5s\n", "level",
                "km", "laps", "tight", "min-r", "height", "jumps", "air s", "width", "obst/km", "reset",
                "open", "lanes", "props");
  out += line;
  for (const LevelProperties& p : levels) {
    std::string air;
    for (float a : p.jumpAirTimes) air += (air.empty() ? "" : ",") + Fixed(a, 2);
    if (air.empty()) air = "-";
    const std::string width = Fixed(p.minWidth, 0) + "-" + Fixed(p.maxWidth, 0);
    // The "!" marks a level where part of the open stretches has no reset volume below.
    const std::string open = Fixed(p.openLength, 0) + (p.uncoveredOpenLength > 0.0f ? "!" : "");
    // The jumps column counts only long jumps, while the air column lists each jump, so it can
    // show more entries than that count.
    std::snprintf(line, sizeof line,
                  "%-12s %6.2f %4d %5d %6.0f %6.1f %6d %-16s %-11s %7.1f %6.0f %6s %5d %5d\n",
                  p.scene.c_str(), static_cast<double>(p.roadLength / 1000.0f), p.laps, p.tightCurves,
                  static_cast<double>(p.minRadius), static_cast<double>(p.HeightRange()), p.longJumps,
                  air.c_str(), width.c_str(), static_cast<double>(p.obstaclesPerKm),
                  static_cast<double>(p.maxResetGap), open.c_str(), p.laneTriggers, p.props);
    out += line;
  }
  return out;
}

}  // namespace RaceGame::Levels
