#pragma once
// How each value kind of a scene document is written in JSON (docs/scene-format.md). The readers
// return an empty string when the value was read, otherwise the problem ("expected a number"); the
// caller puts the file, object and field in front of it. The writers write the exact form: floats
// in their shortest form that reads back bit for bit, rotations as quaternions.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/animation_curve.h"
#include "engine/core/math_types.h"
#include "engine/scene/fields.h"

namespace engine {

/// Scene documents keep their members in the order they were written.
using Json = nlohmann::ordered_json;

namespace json_values {

std::string ReadBool(const Json& j, bool& out);
/// An integer, or a number with an integral value, that fits an int.
std::string ReadInt(const Json& j, int& out);
/// A finite number, or "inf" / "-inf".
std::string ReadFloat(const Json& j, float& out);
std::string ReadDouble(const Json& j, double& out);
std::string ReadString(const Json& j, std::string& out);
/// An array of exactly `n` numbers.
std::string ReadVector(const Json& j, float* out, int n);
/// [x, y, z] Euler degrees, or {"x", "y", "z", "w"} (normalised).
std::string ReadRotation(const Json& j, Quaternion& out);
/// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] with components 0..1.
std::string ReadColor(const Json& j, Color& out);
/// "linear" (from (0, 0) to (1, 1)) or {"keys": [[time, value], [time, value, in, out], ...]}.
std::string ReadCurve(const Json& j, AnimationCurve& out);
/// A name of `names`, or a number (one of the named values when the enumeration has names).
std::string ReadEnum(const Json& j, int& out, const EnumNames& names);
/// A string inside assets/ ("" is no resource).
std::string ReadResourcePath(const Json& j, ResourcePath& out);

Json WriteFloat(float v);
Json WriteDouble(double v);
Json WriteVector(const float* v, int n);
Json WriteRotation(const Quaternion& q);
Json WriteColor(const Color& c);
Json WriteCurve(const AnimationCurve& c);
Json WriteEnum(int v, const EnumNames& names);

/// A short description of a JSON value's kind for messages ("a string", "an array").
const char* KindOf(const Json& j);

}  // namespace json_values
}  // namespace engine
