#pragma once
// The riders and the race sparks, described once and written out as prefab documents:
//   Level/Driver/<name>.json  a rider: RiderController + Animator + Ragdoll + the pooled rider node
//                             (PoolNode_Dirver, painted through the suit) on the root, and under
//                             its child "root" six jointed box parts in the riding pose (body,
//                             head, two arms reaching for the handlebar, two legs on the pegs)
//   Effect/<name>.json        a pooled particle effect
// The rider_builder tool writes these files; a game test rebuilds the text and compares it with
// the committed files, so the content and this description cannot drift apart.
//
// A rider faces its local -z (it is mounted turned half round on the motorbike, as the motorbike's
// body is), sits on a seat about 1.05 m up and 0.2 m behind the motorbike's centre, holds the bar
// 0.45 m ahead of the centre and rests its feet on pegs at 0.55 m.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace RidgelineTools {

struct GeneratedFile {
  std::string path;  ///< relative to the assets folder
  std::string text;
};

namespace rider_detail {

/// One rider's look.
struct RiderLook {
  const char* name;
  const char* suit;    ///< body and arms, "#rrggbb"
  const char* legs;    ///< trousers
  const char* helmet;  ///< head
  float size;          ///< 1 = a standard rider
};

inline const std::vector<RiderLook>& Riders() {
  static const std::vector<RiderLook> riders = {
      {"Npc02_Moto01", "#2a6bd1", "#1a3f7a", "#f2f2f2", 1.0f},
      {"Npc02_Moto02", "#d13a2a", "#7a2219", "#202020", 1.0f},
      {"Npc02_Moto03", "#2aa84a", "#19632c", "#f0d020", 1.0f},
      {"Npc02_Moto04", "#e08a1e", "#855212", "#1e1e1e", 1.0f},
      {"Npc02_Moto05", "#7a3ad1", "#48227a", "#e0e0e0", 1.0f},
      {"Npc02_Moto06", "#1ab0b0", "#0f6868", "#303030", 1.0f},
      {"Npc02_Moto_Technology01", "#c0c0c8", "#5a5a62", "#20a0ff", 1.0f},
      {"Npc_Boss01", "#8b0000", "#400000", "#101010", 1.1f},
      {"Npc_Boss02", "#1b1b3a", "#0c0c1c", "#c0a030", 1.1f},
      {"Npc_Boss03", "#2f4f2f", "#172717", "#d0d0d0", 1.15f},
      {"Npc_BossGirl", "#e0409a", "#7a2354", "#ffffff", 0.95f},
  };
  return riders;
}

// ---- a small ordered JSON writer: objects indented, short arrays and records on one line --------

inline std::string Num(float v) {
  if (std::fabs(v) < 5e-5f) v = 0.0f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

inline std::string Vec(const glm::vec3& v) {
  return "[" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + "]";
}

inline std::string Quat(const glm::quat& q) {
  return "{\"x\": " + Num(q.x) + ", \"y\": " + Num(q.y) + ", \"z\": " + Num(q.z) + ", \"w\": " + Num(q.w) +
         "}";
}

inline std::string Str(const std::string& s) {
  return "\"" + s + "\"";
}

/// The rotation taking +y onto `to` (unit), the shortest way.
inline glm::quat FromUp(const glm::vec3& to) {
  return glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), to);
}

/// Rotation about x by `degrees`.
inline glm::quat AboutX(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f));
}

struct Part {
  std::string id;
  std::string name;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 size{1.0f};
  bool sphere = false;
  float mass = 1.0f;
  std::string color;
  std::string joint;  ///< the joint component's JSON, "" for none
};

inline std::string PartText(const Part& p, const std::string& indent) {
  const std::string in = indent + "  ";
  const std::string in2 = in + "  ";
  std::string s = indent + "{\n";
  s += in + "\"id\": " + Str(p.id) + ",\n";
  s += in + "\"name\": " + Str(p.name) + ",\n";
  s += in + "\"position\": " + Vec(p.position) + ",\n";
  if (p.rotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) s += in + "\"rotation\": " + Quat(p.rotation) + ",\n";
  s += in + "\"components\": [\n";
  if (p.sphere)
    s += in2 + "{\"type\": \"SphereCollider\", \"radius\": " + Num(0.5f * p.size.x) + "},\n";
  else
    s += in2 + "{\"type\": \"BoxCollider\", \"size\": " + Vec(p.size) + "},\n";
  s += in2 + "{\"type\": \"Rigidbody\", \"mass\": " + Num(p.mass) +
       ", \"angularDrag\": 0.5, \"isKinematic\": true, \"maxAngularVelocity\": 20},\n";
  s += in2 +
       "{\"type\": \"MeshRenderer\", \"localBounds\": {\"center\": [0, 0, 0], \"size\": " + Vec(p.size) +
       "}, \"color\": " + Str(p.color) + "}";
  if (!p.joint.empty()) s += ",\n" + in2 + p.joint;
  s += "\n" + in + "]\n";
  s += indent + "}";
  return s;
}

inline std::string CharacterJoint(const glm::vec3& anchor, const glm::vec3& axis, const glm::vec3& swingAxis,
                                  float twist, float swing1, float swing2) {
  return "{\"type\": \"CharacterJoint\", \"connectedBody\": {\"ref\": \"body\"}, \"anchor\": " + Vec(anchor) +
         ", \"axis\": " + Vec(axis) + ", \"swingAxis\": " + Vec(swingAxis) +
         ", \"twistLimit\": " + Num(twist) + ", \"swing1Limit\": " + Num(swing1) +
         ", \"swing2Limit\": " + Num(swing2) + "}";
}

inline std::string HingeJoint(const glm::vec3& anchor, const glm::vec3& axis, float min, float max) {
  return "{\"type\": \"HingeJoint\", \"connectedBody\": {\"ref\": \"body\"}, \"anchor\": " + Vec(anchor) +
         ", \"axis\": " + Vec(axis) + ", \"useLimits\": true, \"limits\": {\"min\": " + Num(min) +
         ", \"max\": " + Num(max) + "}}";
}

/// A limb from `from` (its joint end) to `to`, `length` long along the way, `thickness` across.
inline Part Limb(const std::string& id, const std::string& name, const glm::vec3& from, const glm::vec3& to,
                 float length, float thickness) {
  Part p;
  p.id = id;
  p.name = name;
  const glm::vec3 down = glm::normalize(to - from);
  p.rotation = FromUp(-down);  // the limb's +y points back to its joint
  p.position = from + down * (0.5f * length);
  p.size = glm::vec3(thickness, length, thickness);
  return p;
}

inline std::string RiderText(const RiderLook& r) {
  const float k = r.size;
  std::vector<Part> parts;

  // Body: the torso leaning 20 degrees forward over the tank.
  Part body;
  body.id = "body";
  body.name = "Body";
  body.position = glm::vec3(0.0f, 1.42f, 0.24f) * k;
  body.rotation = AboutX(-20.0f);
  body.size = glm::vec3(0.38f, 0.55f, 0.24f) * k;
  body.mass = 14.0f * k;
  body.color = r.suit;
  parts.push_back(body);
  const auto onBody = [&](const glm::vec3& local) { return body.position + body.rotation * (local * k); };

  // Head: above the neck, a little forward; a cone-and-twist neck.
  const glm::vec3 neck = onBody(glm::vec3(0.0f, 0.275f, 0.0f));
  Part head;
  head.id = "head";
  head.name = "Head";
  head.position = neck + glm::vec3(0.0f, 0.15f, -0.03f) * k;
  head.size = glm::vec3(0.28f) * k;
  head.sphere = true;
  head.mass = 3.0f * k;
  head.color = r.helmet;
  head.joint =
      CharacterJoint(neck - head.position, glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), 30.0f, 35.0f, 35.0f);
  parts.push_back(head);

  // Arms: from the shoulders to the handlebar grips; free shoulders within a wide cone.
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const glm::vec3 shoulder = onBody(glm::vec3(0.23f * sx, 0.24f, 0.0f));
    const glm::vec3 grip = glm::vec3(0.3f * sx, 1.15f, -0.45f) * k;
    Part arm = Limb(side == 0 ? "armL" : "armR", side == 0 ? "ArmL" : "ArmR", shoulder, grip,
                    0.9f * glm::length(grip - shoulder), 0.11f * k);
    arm.mass = 2.0f * k;
    arm.color = r.suit;
    const glm::vec3 across = glm::inverse(arm.rotation) * glm::vec3(1.0f, 0.0f, 0.0f);
    arm.joint = CharacterJoint(glm::vec3(0.0f, 0.5f * arm.size.y, 0.0f), glm::vec3(0, 1, 0), across, 40.0f,
                               70.0f, 70.0f);
    parts.push_back(arm);
  }

  // Legs: from the hips to the foot pegs; each hip a hinge across the motorbike.
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const glm::vec3 hip = onBody(glm::vec3(0.11f * sx, -0.26f, 0.0f));
    const glm::vec3 peg = glm::vec3(0.2f * sx, 0.55f, 0.0f) * k;
    Part leg = Limb(side == 0 ? "legL" : "legR", side == 0 ? "LegL" : "LegR", hip, peg,
                    0.95f * glm::length(peg - hip), 0.14f * k);
    leg.mass = 5.0f * k;
    leg.color = r.legs;
    const glm::vec3 across = glm::inverse(leg.rotation) * glm::vec3(1.0f, 0.0f, 0.0f);
    leg.joint = HingeJoint(glm::vec3(0.0f, 0.5f * leg.size.y, 0.0f), across, -100.0f, 40.0f);
    parts.push_back(leg);
  }

  std::string s = "{\n  \"format\": 1,\n  \"objects\": [\n    {\n";
  s += "      \"id\": \"rider\",\n";
  s += "      \"name\": " + Str(r.name) + ",\n";
  s += "      \"components\": [\n";
  s += "        {\"type\": \"Animator\", \"id\": \"animator\"},\n";
  s += "        {\"type\": \"RiderController\", \"id\": \"riderController\", \"animator\": {\"ref\": "
       "\"animator\"}},\n";
  s += "        {\"type\": \"Ragdoll\"},\n";
  // The pooled node the race actors bind: kept until its race ends (never returns on a timer), and
  // painted through the suit's renderer.
  s += "        {\"type\": \"PoolNode_Dirver\", \"live\": 0, \"riderController\": {\"ref\": "
       "\"riderController\"}, "
       "\"renderer\": {\"ref\": \"body\", \"component\": \"MeshRenderer\"}}\n";
  s += "      ],\n";
  s += "      \"children\": [\n        {\n          \"name\": \"root\",\n          \"children\": [\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    s += PartText(parts[i], "            ");
    s += i + 1 < parts.size() ? ",\n" : "\n";
  }
  s += "          ]\n        }\n      ]\n    }\n  ]\n}\n";
  return s;
}

/// A pooled particle effect: `live` seconds in use before it returns (0: held until returned).
inline std::string EffectText(const std::string& name, float duration, float lifetime, float rate,
                              int maxParticles, bool playOnAwake, float live) {
  std::string s = "{\n  \"format\": 1,\n  \"objects\": [\n    {\n";
  s += "      \"name\": " + Str(name) + ",\n";
  s += "      \"components\": [\n";
  s += "        {\"type\": \"ParticleSystem\", \"duration\": " + Num(duration) +
       ", \"loop\": false, \"playOnAwake\": " + (playOnAwake ? "true" : "false") +
       ", \"startLifetime\": " + Num(lifetime) + ", \"maxParticles\": " + std::to_string(maxParticles) +
       ", \"rateOverTime\": " + Num(rate) + "},\n";
  s += "        {\"type\": \"PoolNode\", \"live\": " + Num(live) + "}\n";
  s += "      ]\n    }\n  ]\n}\n";
  return s;
}

}  // namespace rider_detail

/// Every rider prefab and both race sparks, in a fixed order.
inline std::vector<GeneratedFile> RiderContent() {
  std::vector<GeneratedFile> files;
  for (const rider_detail::RiderLook& r : rider_detail::Riders())
    files.push_back({std::string("Level/Driver/") + r.name + ".json", rider_detail::RiderText(r)});
  // Kept under a wheel for the whole race and fired on each landing: never returns on its own.
  files.push_back({"Effect/Fx_FireSpark_TouchDown.json",
                   rider_detail::EffectText("Fx_FireSpark_TouchDown", 0.4f, 0.35f, 90.0f, 40, false, 0.0f)});
  // Shown where a hit lands, plays at once and goes back to its pool after a second.
  files.push_back({"Effect/Fx_PunchSpark.json",
                   rider_detail::EffectText("Fx_PunchSpark", 0.25f, 0.3f, 120.0f, 30, true, 1.0f)});
  return files;
}

}  // namespace RidgelineTools
