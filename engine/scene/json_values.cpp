/*
 * Converts between JSON values and engine values, with a reader and a writer for most kinds. A
 * reader checks the JSON kind and any range first and assigns its output only on success, so after
 * a reported problem the target still holds its old value. Readers of float-based kinds share
 * ToFloat for the range limit, and the writers of vectors, rotations, colours and curves all end
 * in WriteFloat, so the number format is decided in one place.
 */
#include "engine/scene/json_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/resources/resource_path.h"

namespace engine::json_values {

namespace {

constexpr const char* kCurveForm =
    "expected a curve: \"linear\" or {\"keys\": [[time, value, in, out], ...]}";

// JSON has no literal for infinity, so these two exact texts stand for it; "Infinity" or "+inf" is
// refused.
bool IsInfinityText(const Json& j, double& out) {
  if (!j.is_string()) return false;
  const auto& s = j.get_ref<const std::string&>();
  if (s == "inf") {
    out = std::numeric_limits<double>::infinity();
    return true;
  }
  if (s == "-inf") {
    out = -std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

// A number or an infinity written as text; false for anything else.
bool NumberOrInfinity(const Json& j, double& out) {
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  return IsInfinityText(j, out);
}

// Returns an empty string on success. Infinite input passes through, as only finite values are
// held against the limit; 1e39 is refused and `out` is left alone.
std::string ToFloat(double d, float& out) {
  // Halfway between the largest float and the next power of two: anything below rounds to a
  // finite float (3.4028235e+38 included), anything at or above would be infinite.
  static const double kLimit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
  if (std::isfinite(d) && std::abs(d) >= kLimit) return "is out of range for a float";
  out = static_cast<float>(d);
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string EnumChoices(const EnumNames& names) {
  std::string s;
  for (int i = 0; i < names.count; ++i) {
    if (i > 0) s += ", ";
    s += names.names[i];
  }
  return s;
}

// Infinities become text because nlohmann's serialiser would write them as null.
Json Shortest(double d) {
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (std::isnan(d)) return nullptr;  // no JSON form: reading it back refuses the field
  return d;
}

}  // namespace

const char* KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    default:
      return "something else";
  }
}

std::string ReadBool(const Json& j, bool& out) {
  if (!j.is_boolean()) return std::string("expected true or false, found ") + KindOf(j);
  out = j.get<bool>();
  return {};
}

std::string ReadInt(const Json& j, int& out) {
  // is_number_integer is also true for unsigned numbers, so those are kept out of this branch:
  // read as int64, 18446744073709551615 would turn into -1 and pass the range test.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return "is out of range for an int";
    out = static_cast<int>(v);
    return {};
  }
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return "is out of range for an int";
    out = static_cast<int>(v);
    return {};
  }
  // A number written as 3.0 or 1e3 is stored as a float and still counts as an integer; 2.5 does
  // not. The range test has to come before the cast, because casting a double that does not fit an
  // int is undefined behaviour.
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (d != std::floor(d)) return "expected an integer, found a fraction";
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
      return "is out of range for an int";
    out = static_cast<int>(d);
    return {};
  }
  return std::string("expected an integer, found ") + KindOf(j);
}

std::string ReadFloat(const Json& j, float& out) {
  double d = 0.0;
  if (!NumberOrInfinity(j, d)) return std::string("expected a number, found ") + KindOf(j);
  return ToFloat(d, out);
}

std::string ReadDouble(const Json& j, double& out) {
  if (!NumberOrInfinity(j, out)) return std::string("expected a number, found ") + KindOf(j);
  return {};
}

std::string ReadString(const Json& j, std::string& out) {
  if (!j.is_string()) return std::string("expected a string, found ") + KindOf(j);
  out = j.get<std::string>();
  return {};
}

std::string ReadVector(const Json& j, float* out, int n) {
  const std::string form = "expected an array of " + std::to_string(n) + " numbers";
  if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) return form;
  // `n` may be at most 4, the size of this buffer. Collecting the elements here first keeps `out`
  // whole when a later one is bad: [1, 2, "x"] changes nothing.
  float tmp[4] = {};
  for (int i = 0; i < n; ++i) {
    const Json& e = j[static_cast<std::size_t>(i)];
    if (!e.is_number()) return form;
    if (std::string p = ToFloat(e.get<double>(), tmp[i]); !p.empty()) return p;
  }
  for (int i = 0; i < n; ++i) out[i] = tmp[i];
  return {};
}

std::string ReadRotation(const Json& j, Quaternion& out) {
  static const char* kForm = "expected a rotation: [x, y, z] in degrees or {\"x\", \"y\", \"z\", \"w\"}";
  if (j.is_array()) {
    Vector3 e(0.0f);
    if (!ReadVector(j, &e.x, 3).empty()) return kForm;
    out = EulerDegrees(e);
    return {};
  }
  // Exactly four members, together with all four names being found below, rules out any extra
  // member.
  if (!j.is_object() || j.size() != 4) return kForm;
  float q[4] = {};
  const char* keys[4] = {"x", "y", "z", "w"};
  for (int i = 0; i < 4; ++i) {
    auto it = j.find(keys[i]);
    if (it == j.end() || !it->is_number()) return kForm;
    if (!ToFloat(it->get<double>(), q[i]).empty()) return kForm;
  }
  // glm's constructor takes w first, while `q` holds it last.
  const Quaternion r(q[3], q[0], q[1], q[2]);
  const float len = glm::length(r);
  // A length near zero gives no direction to normalise. Components such as 1e20 fit a float, but
  // their squares overflow and make the length infinite, so they are refused too.
  if (!(len > 1e-6f) || !std::isfinite(len)) return "a quaternion of length zero is not a rotation";
  // A unit quaternion (as the writer writes them) is kept bit for bit.
  out = std::abs(len - 1.0f) <= 1e-6f ? r : r / len;
  return {};
}

std::string ReadColor(const Json& j, Color& out) {
  static const char* kForm = "expected a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1";
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return kForm;
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Each pass takes two digits after the '#': "#ff8000" gives 255, 128 and 0, so 1.0, about
    // 0.502 and 0.0, with alpha left at 1. Nine characters add a fourth pass for alpha.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      const int hi = HexDigit(s[i + 1]);
      const int lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return kForm;
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return {};
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // With three components the alpha set here stays at 1.
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (!ReadVector(j, c, static_cast<int>(j.size())).empty()) return kForm;
    out = Color(c[0], c[1], c[2], c[3]);
    return {};
  }
  return kForm;
}

std::string ReadCurve(const Json& j, AnimationCurve& out) {
  if (j.is_string()) {
    if (j.get_ref<const std::string&>() != "linear") return kCurveForm;
    out = AnimationCurve();
    return {};
  }
  // The order of these tests matters: indexing a const Json object by a key it does not have is
  // undefined, so contains comes before j["keys"]. The size of 1 refuses any member beside "keys".
  if (!j.is_object() || j.size() != 1 || !j.contains("keys") || !j["keys"].is_array()) return kCurveForm;
  std::vector<Keyframe> keys;
  keys.reserve(j["keys"].size());
  for (const Json& k : j["keys"]) {
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return kCurveForm;
    // A key of two entries keeps these zeros as its tangents, so [0.5, 1] reads as [0.5, 1, 0, 0].
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < k.size(); ++i) {
      // Only tangents may be infinite (a step); a key's time and value are finite.
      const bool ok =
          i < 2 ? k[i].is_number() && (v[i] = k[i].get<double>(), true) : NumberOrInfinity(k[i], v[i]);
      if (!ok) return kCurveForm;
    }
    float f[4] = {};
    for (int i = 0; i < 4; ++i)
      if (std::string p = ToFloat(v[i], f[i]); !p.empty()) return p;
    keys.emplace_back(f[0], f[1], f[2], f[3]);
  }
  // An empty key list needs its own case, since the default constructor gives the curve that
  // "linear" stands for.
  out = keys.empty() ? AnimationCurve::Empty() : AnimationCurve(std::move(keys));
  return {};
}

std::string ReadEnum(const Json& j, int& out, const EnumNames& names) {
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    for (int i = 0; i < names.count; ++i) {
      if (s == names.names[i]) {
        out = names.values[i];
        return {};
      }
    }
    if (names.count == 0) return "expected a number (this enumeration has no names)";
    return "unknown value '" + s + "' (expected one of: " + EnumChoices(names) + ")";
  }
  int v = 0;
  // ReadInt's own message is dropped in favour of the list of choices, so both 2.5 and true are
  // answered with the names when there are some.
  if (!j.is_number() || !ReadInt(j, v).empty())
    return names.count > 0 ? "expected one of: " + EnumChoices(names) + " (or its number)"
                           : std::string("expected a number, found ") + KindOf(j);
  // Without names there is nothing to compare with, so any int is accepted.
  if (names.count > 0) {
    bool known = false;
    for (int i = 0; i < names.count; ++i) known = known || names.values[i] == v;
    if (!known) return std::to_string(v) + " is not a value of this enumeration (" + EnumChoices(names) + ")";
  }
  out = v;
  return {};
}

std::string ReadResourcePath(const Json& j, ResourcePath& out) {
  if (!j.is_string()) return std::string("expected a resource path (a string), found ") + KindOf(j);
  const auto& s = j.get_ref<const std::string&>();
  // An empty string skips the path check and is stored as it is.
  if (!s.empty()) {
    if (std::string p = ResourcePathProblem(s); !p.empty()) return "resource path '" + s + "' " + p;
  }
  out.path = s;
  return {};
}

Json WriteFloat(float v) {
  // Infinity and NaN have no digits to shorten, so they take the text or null form.
  if (!std::isfinite(v)) return Shortest(static_cast<double>(v));
  // The shortest text that reads back as this float, kept as the double it spells, so the file
  // says 0.1 and not 0.10000000149011612.
  char buf[32];
  // The shortest form of a float needs far fewer than 32 characters, so r.ptr marks the end of a
  // complete text.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0.0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

Json WriteDouble(double v) {
  return Shortest(v);
}

Json WriteVector(const float* v, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back(WriteFloat(v[i]));
  return a;
}

// Writes the four components as they are, since a detour through Euler angles would round them.
Json WriteRotation(const Quaternion& q) {
  Json o = Json::object();
  o["x"] = WriteFloat(q.x);
  o["y"] = WriteFloat(q.y);
  o["z"] = WriteFloat(q.z);
  o["w"] = WriteFloat(q.w);
  return o;
}

// Floats keep the exact colour, where "#rrggbbaa" has only 256 steps per channel.
Json WriteColor(const Color& c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  return WriteVector(v, 4);
}

Json WriteCurve(const AnimationCurve& c) {
  // ReadCurve turns "linear" into a default curve, and this comparison is its mirror image. Other
  // curves get four entries per key, with infinite tangents written as "inf" or "-inf".
  if (c == AnimationCurve()) return "linear";
  Json keys = Json::array();
  for (const Keyframe& k : c.Keys()) {
    const float v[4] = {k.time, k.value, k.inTangent, k.outTangent};
    keys.push_back(WriteVector(v, 4));
  }
  Json o = Json::object();
  o["keys"] = std::move(keys);
  return o;
}

Json WriteEnum(int v, const EnumNames& names) {
  // The first name wins when two share a value, and ReadEnum maps either name back to the same
  // number. A value without a name is written as its number.
  for (int i = 0; i < names.count; ++i)
    if (names.values[i] == v) return names.names[i];
  return v;
}

}  // namespace engine::json_values
