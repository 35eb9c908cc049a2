#pragma once
// Remapping of a value from one interval onto another.

namespace Race::MathTools {

/// Maps _v from [_input_min, _input_max] onto [_output_min, _output_max], clamped to the output
/// ends; an input interval of zero width gives _output_min.
float Lerp(float _input_min, float _input_max, float _output_min, float _output_max, float _v);

}  // namespace Race::MathTools
