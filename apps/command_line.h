#pragma once
// Reading the program's options: an option's value, and numbers (the whole text must be the
// number, in range).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ridgeline_app {

/// A finite decimal number, the whole of `text`.
bool ParseDouble(std::string_view text, double& out);
/// A whole number in [lo, hi], the whole of `text`.
bool ParseInt(std::string_view text, long long lo, long long hi, long long& out);
/// The value that follows option `args[i]`: moves `i` onto it and sets `value`; when the option is
/// the last argument, says so in `error` and returns false.
bool NextValue(const std::vector<std::string_view>& args, std::size_t& i, std::string_view& value,
               std::string& error);

}  // namespace ridgeline_app
