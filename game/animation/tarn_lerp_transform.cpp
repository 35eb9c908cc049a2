/*
 * Turns a progress value into a pose and writes it to the object's transform. The base class calls
 * _Lerp, which picks the world or local setters by type and gets its values from Move, ScaleAt and
 * Turn. Those three share T for the clamping rule and At for tables shorter than two entries.
 */
#include "game/animation/tarn_lerp_transform.h"

#include <algorithm>

#include "engine/core/transform.h"

namespace Tarn::Lerp {

using engine::Quaternion;
using engine::Vector3;

namespace {
// Element i of a two-slot table, or the neutral value when the scene gave fewer.
template <class V>
V At(const std::vector<V>& v, std::size_t i, const V& neutral) {
  return i < v.size() ? v[i] : neutral;
}
}  // namespace

float TarnLerpTransform::T(float p) const {
  // For a move from 0 to 10, progress 1.2 gives 10 when clamped and 12 with isValueCurve.
  return isValueCurve ? p : std::clamp(p, 0.0f, 1.0f);
}

Vector3 TarnLerpTransform::Move(float p) const {
  const Vector3 a = At(moveData, 0, Vector3(0.0f));
  // A missing end value falls back to the start, so a one-entry table holds the object still and
  // an empty one gives the neutral value.
  const Vector3 b = At(moveData, 1, a);
  return a + (b - a) * T(p);
}

Vector3 TarnLerpTransform::ScaleAt(float p) const {
  const Vector3 a = At(scaleData, 0, Vector3(1.0f));
  const Vector3 b = At(scaleData, 1, a);
  return a + (b - a) * T(p);
}

Quaternion TarnLerpTransform::Turn(float p) const {
  const Quaternion a = At(rotationData, 0, Quaternion(1, 0, 0, 0));
  const Quaternion b = At(rotationData, 1, a);
  // Normalized because the recorded quaternions may not be exactly unit length.
  return glm::normalize(glm::slerp(a, b, T(p)));
}

void TarnLerpTransform::_Lerp(float _per) {
  engine::Transform& t = transform();
  switch (type) {
    case TarnLerpTransformType::Position:
      t.SetPosition(Move(_per));
      break;
    case TarnLerpTransformType::PositionLocal:
      t.SetLocalPosition(Move(_per));
      break;
    case TarnLerpTransformType::Rotation:
      t.SetRotation(Turn(_per));
      break;
    case TarnLerpTransformType::RotationLocal:
      t.SetLocalRotation(Turn(_per));
      break;
    case TarnLerpTransformType::Scale:
      t.SetLocalScale(ScaleAt(_per));
      break;
    case TarnLerpTransformType::TransAll:
      t.SetPositionAndRotation(Move(_per), Turn(_per));
      // Scale is written locally here too; only position and rotation differ between TransAll and
      // TransAllLocal.
      t.SetLocalScale(ScaleAt(_per));
      break;
    case TarnLerpTransformType::TransAllLocal:
      t.SetLocalPosition(Move(_per));
      t.SetLocalRotation(Turn(_per));
      t.SetLocalScale(ScaleAt(_per));
      break;
    // Nothing is written to the transform for these, though the base still records progress and
    // fires events.
    case TarnLerpTransformType::AnchoredPosition:
    case TarnLerpTransformType::SizeDelta:
      break;
  }
}

void TarnLerpTransform::Fields(engine::Fields& f) {
  TarnLerpBase::Fields(f);
  f.Enum("type", type);
  f.List("moveData", moveData);
  f.List("scaleData", scaleData);
  f.List("rotationData", rotationData);
}

}  // namespace Tarn::Lerp

engine::EnumNames engine::EnumInfo<Tarn::Lerp::TarnLerpTransformType>::Names() {
  // Entry i of names and of values describes the same enumerator, so a new one needs both tables
  // and the count of 9 changed together.
  static const char* const names[] = {"Position", "PositionLocal", "Rotation",      "RotationLocal",
                                      "Scale",    "TransAll",      "TransAllLocal", "AnchoredPosition",
                                      "SizeDelta"};
  static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  return {names, values, 9};
}
