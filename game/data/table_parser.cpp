/*
 * Turns JSON text into typed row members and reports each fault as a TableError. ParseTableRows
 * parses the text with ParseTableJson, then makes one TableRowReader per row. The row type's
 * Members function calls a Member overload per field, which looks the name up with Find, converts
 * the value and stops through Fail if it doesn't fit. Finish has to come last, since it compares
 * the row's keys with the names those calls recorded.
 */
#include "game/data/table_parser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace RaceGame::Data {

namespace {

// Builds the what() text, for example: row 3, member "Money": has 3 elements, not two. A negative
// row means the fault concerns the whole text, so the problem stands alone.
std::string Describe(int row, const std::string& member, const std::string& problem) {
  if (row < 0) return problem;
  std::string text = "row " + std::to_string(row);
  if (!member.empty()) text += ", member \"" + member + "\"";
  return text + ": " + problem;
}

std::string KindOf(const nlohmann::json& v) {
  // Tested before is_number, which is true for fractional numbers as well.
  if (v.is_number_float()) return "a fractional number";
  if (v.is_number()) return "a number";
  return std::string("a JSON ") + v.type_name();
}

// A whole number that fits an int (a float with no fraction counts too).
std::optional<int> AsInt(const nlohmann::json& v) {
  // is_number_integer is also true for unsigned values, so they are excluded here and handled
  // below; read as int64, a huge one could turn negative. The JSON parser stores 5 as unsigned and
  // -5 as signed, so both branches are needed.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const auto i = v.get<std::int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
      return static_cast<int>(i);
    return std::nullopt;
  }
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    return std::nullopt;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The range is checked before the cast because converting a double outside int range is
    // undefined. So 3.0 gives 3 and 1e3 gives 1000, while 2.5 is refused.
    if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
        d <= std::numeric_limits<int>::max())
      return static_cast<int>(d);
  }
  return std::nullopt;
}

std::optional<float> AsFloat(const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // Compared as a double before narrowing, so 1e39 is refused rather than converted out of range.
  // Digits beyond float precision are simply rounded.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace

// The base class is initialised before the members, so Describe reads `member` before it is moved
// from.
TableError::TableError(int row, std::string member, const std::string& problem)
    : std::runtime_error(Describe(row, member, problem)),
      row_(row),
      member_(std::move(member)),
      problem_(problem) {}

nlohmann::json ParseTableJson(std::string_view text) {
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // parse_error derives from nlohmann's exception, so its handler must stand first or the
    // general one would take it and the byte position would be lost.
    throw TableError(-1, "", "the text is not JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const nlohmann::json::exception&) {
    // The reader also refuses numbers too large for any number type.
    throw TableError(-1, "", "the text holds a number too large to read");
  }
}

const nlohmann::json* TableRowReader::Find(const char* name) {
  // Recorded even if the row lacks the member. Finish relies on this list, so any lookup that
  // bypassed Find would make a valid key look unknown.
  named_.emplace_back(name);
  const auto it = row_.find(name);
  // An absent key gives nullptr and the caller leaves the field at its default. A key holding JSON
  // null is found, and is then refused as the wrong kind.
  return it == row_.end() ? nullptr : &*it;
}

void TableRowReader::Fail(const char* name, const std::string& problem) const {
  throw TableError(index_, name, problem);
}

void TableRowReader::Member(const char* name, std::string& out) {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return;
  if (!v->is_string()) Fail(name, "is " + KindOf(*v) + ", not a string");
  out = v->get<std::string>();
}

void TableRowReader::Member(const char* name, int& out) {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return;
  const std::optional<int> i = AsInt(*v);
  if (!i) Fail(name, "is " + KindOf(*v) + ", not a whole number that fits an int");
  // Fail never returns, so `i` holds a value here.
  out = *i;
}

void TableRowReader::Member(const char* name, float& out) {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return;
  const std::optional<float> f = AsFloat(*v);
  if (!f) Fail(name, "is " + KindOf(*v) + ", not a number that fits a float");
  out = *f;
}

void TableRowReader::Member(const char* name, std::vector<int>& out) {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return;
  if (!v->is_array()) Fail(name, "is " + KindOf(*v) + ", not an array of whole numbers");
  // Collected aside, so `out` keeps its default until every element has converted.
  std::vector<int> values;
  values.reserve(v->size());
  for (std::size_t i = 0; i < v->size(); ++i) {
    const std::optional<int> n = AsInt((*v)[i]);
    if (!n)
      Fail(name, "element " + std::to_string(i) + " is " + KindOf((*v)[i]) +
                     ", not a whole number that fits an int");
    values.push_back(*n);
  }
  out = std::move(values);
}

void TableRowReader::Member(const char* name, std::array<float, 2>& out) {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return;
  if (!v->is_array()) Fail(name, "is " + KindOf(*v) + ", not an array of two numbers");
  // The exact size is checked before indexing, so both reads below stay inside the array.
  if (v->size() != 2) Fail(name, "has " + std::to_string(v->size()) + " elements, not two");
  for (std::size_t i = 0; i < 2; ++i) {
    const std::optional<float> f = AsFloat((*v)[i]);
    if (!f)
      Fail(name,
           "element " + std::to_string(i) + " is " + KindOf((*v)[i]) + ", not a number that fits a float");
    // Written element by element: if the second fails, the first is already replaced.
    // ParseTableRows lets the exception discard the row, so no half-read pair gets out.
    out[i] = *f;
  }
}

void TableRowReader::Member(const char* name, std::array<int, 2>& out) {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return;
  if (!v->is_array()) Fail(name, "is " + KindOf(*v) + ", not an array of two whole numbers");
  if (v->size() != 2) Fail(name, "has " + std::to_string(v->size()) + " elements, not two");
  for (std::size_t i = 0; i < 2; ++i) {
    // Same number rules as a single int: [100, 250.0] is accepted, while [100, 2.5] fails naming
    // element 1.
    const std::optional<int> n = AsInt((*v)[i]);
    if (!n)
      Fail(name, "element " + std::to_string(i) + " is " + KindOf((*v)[i]) +
                     ", not a whole number that fits an int");
    out[i] = *n;
  }
}

void TableRowReader::Finish() const {
  // An empty object passes, leaving every field at its default. Called before the Member calls,
  // this would refuse any row that has keys.
  for (const auto& [key, value] : row_.items()) {
    if (std::find(named_.begin(), named_.end(), key) == named_.end())
      throw TableError(index_, key, "is not a member of this table's rows");
  }
}

}  // namespace RaceGame::Data
