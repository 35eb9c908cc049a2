#pragma once
// TarnLerpTransform: moves, turns and scales its object between two recorded poses by progress.
#include <vector>

#include "engine/core/math_types.h"
#include "engine/scene/fields.h"
#include "game/animation/tarn_lerp_base.h"

namespace Tarn::Lerp {

/// What a transform lerp drives. AnchoredPosition and SizeDelta belong to the UI rect member.
enum class TarnLerpTransformType : int {
  Position = 0,
  PositionLocal = 1,
  Rotation = 2,
  RotationLocal = 3,
  Scale = 4,
  TransAll = 5,
  TransAllLocal = 6,
  AnchoredPosition = 7,
  SizeDelta = 8,
};

class TarnLerpTransform : public TarnLerpBase {
 public:
  TarnLerpTransformType type = TarnLerpTransformType::Position;
  std::vector<engine::Vector3> moveData{engine::Vector3(0.0f), engine::Vector3(0.0f)};   ///< from, to
  std::vector<engine::Vector3> scaleData{engine::Vector3(1.0f), engine::Vector3(1.0f)};  ///< from, to
  std::vector<engine::Quaternion> rotationData{engine::Quaternion(1, 0, 0, 0),
                                               engine::Quaternion(1, 0, 0, 0)};  ///< from, to

  void Fields(engine::Fields& f);

 protected:
  void _Lerp(float _per) override;

 private:
  float T(float p) const;
  engine::Vector3 Move(float p) const;
  engine::Vector3 ScaleAt(float p) const;
  engine::Quaternion Turn(float p) const;
};

}  // namespace Tarn::Lerp

template <>
struct engine::EnumInfo<Tarn::Lerp::TarnLerpTransformType> {
  static EnumNames Names();
};
