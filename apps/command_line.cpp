/*
 * Strict wrappers round the C number parsers, plus the step that takes an option's value.
 */
#include "apps/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ridgeline_app {

bool ParseDouble(std::string_view text, double& out) {
  const std::string s(text);  // strtod needs the terminating zero
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // "1.5x" fails because end stops at the x, and "1e999" because strtod sets errno.
  return !s.empty() && end != nullptr && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool ParseInt(std::string_view text, long long lo, long long hi, long long& out) {
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  // Overflow clamps to the type's limit, which could lie within [lo, hi], so errno is checked too.
  return !s.empty() && end != nullptr && *end == '\0' && errno == 0 && out >= lo && out <= hi;
}

bool NextValue(const std::vector<std::string_view>& args, std::size_t& i, std::string_view& value,
               std::string& error) {
  if (i + 1 >= args.size()) {
    error = std::string(args[i]) + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

}  // namespace ridgeline_app
