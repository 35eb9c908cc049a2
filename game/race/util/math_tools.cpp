/*
 * Chains an inverse lerp into a lerp: 5 in [0, 10] becomes 0.5, which in [20, 40] gives 30.
 */
#include "game/race/util/math_tools.h"

#include "engine/core/mathf.h"

namespace Race::MathTools {

float Lerp(float _input_min, float _input_max, float _output_min, float _output_max, float _v) {
  return engine::Mathf::Lerp(_output_min, _output_max,
                             engine::Mathf::InverseLerp(_input_min, _input_max, _v));
}

}  // namespace Race::MathTools
