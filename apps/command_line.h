#pragma once
// Reading the numbers of the program's options: the whole text must be the number, in range.
#include <string_view>

namespace ridgeline_app {

/// A finite decimal number, the whole of `text`.
bool ParseDouble(std::string_view text, double& out);
/// A whole number in [lo, hi], the whole of `text`.
bool ParseInt(std::string_view text, long long lo, long long hi, long long& out);

}  // namespace ridgeline_app
