#pragma once
// Writes the level scenes' JSON in a stable, compact layout: objects one member a line, arrays of
// numbers and small records on one line, numbers in their shortest exact form. Written twice from
// the same document it gives the same bytes, so the committed scenes can be compared as text.
#include <string>

#include <nlohmann/json.hpp>

namespace RidgelineTools {

/// The document as text, ending with a newline.
std::string WriteLevelJson(const nlohmann::ordered_json& doc);

/// A number rounded to `decimals` places (negative zero becomes zero), for writing.
double Round(double v, int decimals);

}  // namespace RidgelineTools
