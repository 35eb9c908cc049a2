/*
 * Lays out a JSON document as text, keeping short values on one line and spreading longer ones
 * over indented lines. WriteLevelJson starts the recursive Write, which tries Inline on each value
 * first and opens the value up only when that form is refused. Round stands apart, for callers
 * that want to trim numbers beforehand.
 */
#include "tools/level_json.h"

#include <charconv>
#include <cmath>

namespace RidgelineTools {
namespace {

constexpr std::size_t kLineLimit = 100;

// Whole values lose their fraction, so 12.0 becomes "12", and negative zero becomes "0". Others
// get the shortest text that reads back as the same double. Expects a finite value, as JSON has no
// form for others.
std::string Number(double v) {
  if (v == 0.0) return "0";
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    return std::string(buf, r.ptr);
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string Scalar(const nlohmann::ordered_json& v) {
  if (v.is_number_float()) return Number(v.get<double>());
  return v.dump();
}

/// One-line form when the value holds no object or array with objects inside and fits the limit.
bool Inline(const nlohmann::ordered_json& v, std::string& out) {
  if (!v.is_structured()) {
    out = Scalar(v);
    return true;
  }
  std::string s = v.is_array() ? "[" : "{";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    std::string e;
    if (it->is_object() && v.is_array()) return false;  // lists of records go one a line
    // One value that cannot go on a line forces the containers around it open too.
    if (!Inline(*it, e)) return false;
    s += (first ? "" : ", ");
    if (v.is_object()) s += nlohmann::ordered_json(it.key()).dump() + ": ";
    s += e;
    first = false;
    // Counts only this value's own text, without key, indentation or closing bracket, so a
    // finished line can be longer.
    if (s.size() > kLineLimit) return false;
  }
  s += v.is_array() ? "]" : "}";
  out = s;
  return true;
}

void Write(const nlohmann::ordered_json& v, int indent, std::string& out) {
  std::string one;
  // The limit of 6 members applies to the value being written, not to objects nested in it. Empty
  // containers always take this path.
  if (Inline(v, one) && (!v.is_object() || v.size() <= 6)) {
    out += one;
    return;
  }
  const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
  out += v.is_array() ? "[\n" : "{\n";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ",\n";
    out += pad;
    if (v.is_object()) out += nlohmann::ordered_json(it.key()).dump() + ": ";
    Write(*it, indent + 2, out);
    first = false;
  }
  out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (v.is_array() ? "]" : "}");
}

}  // namespace

// Round(2.3456, 2) gives 2.35. The last step turns negative zero, as from Round(-0.0004, 3), into
// plain 0.
double Round(double v, int decimals) {
  const double k = std::pow(10.0, decimals);
  const double r = std::round(v * k) / k;
  return r == 0.0 ? 0.0 : r;
}

std::string WriteLevelJson(const nlohmann::ordered_json& doc) {
  std::string out;
  Write(doc, 0, out);
  out += "\n";
  return out;
}

}  // namespace RidgelineTools
