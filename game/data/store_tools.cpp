/*
 * Passes ints, floats and strings straight to Prefs and builds bools and int arrays on top of
 * them. SetIntArray writes the text made by FormatIntArray; GetIntArray reads it back through
 * ParseIntArray, which gives each piece between commas to ParsePiece. One unreadable piece rejects
 * the whole array, so callers get either all elements or nullopt.
 */
#include "game/data/store_tools.h"

#include <charconv>

#include "engine/store/prefs.h"
#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

using engine::Prefs;
using TarnFramework::Core::TarnDebug;

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A decimal int with an optional sign and blanks around it; an empty piece is 0.
std::optional<int> ParsePiece(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  // So "1,,3" reads as 1,0,3, and a trailing comma as in "1," adds a 0.
  if (s.empty()) return 0;
  if (s.front() == '+') {
    s.remove_prefix(1);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand. Without this
    // check "+-5" would then read as -5.
    if (s.empty() || s.front() == '-') return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops quietly at the first character it can't use, so the end check is what refuses
  // "12a". The error code covers pieces without digits and values too large for an int, such as
  // 3000000000.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

void StoreTools::SetInt(std::string_view _key, int _v) {
  Prefs::SetInt(_key, _v);
}

int StoreTools::GetInt(std::string_view _key, int _v) {
  return Prefs::GetInt(_key, _v);
}

void StoreTools::SetString(std::string_view _key, std::string_view _v) {
  Prefs::SetString(_key, _v);
}

std::string StoreTools::GetString(std::string_view _key, std::string_view _v) {
  return Prefs::GetString(_key, _v);
}

void StoreTools::SetBool(std::string_view _key, bool _v) {
  Prefs::SetInt(_key, _v ? 1 : 0);
}

bool StoreTools::GetBool(std::string_view _key, bool _v) {
  // Asking for the key first keeps the default for absent keys only: a stored 0 or 2 gives false
  // even when `_v` is true.
  if (!Prefs::HasKey(_key)) return _v;
  return Prefs::GetInt(_key, 0) == 1;
}

std::optional<std::vector<int>> StoreTools::GetIntArray(std::string_view _key) {
  const std::string text = Prefs::GetString(_key, "");
  // An empty array is saved as "", so it comes back as nullopt, just like a key never written.
  if (text.empty()) return std::nullopt;
  IntArrayProblem problem;
  auto values = ParseIntArray(text, &problem);
  if (!values) {
    TarnDebug::Warnning("StoreTools: the saved value \"" + std::string(_key) + "\" = \"" + text +
                        "\" does not read back (piece " + std::to_string(problem.piece) + " \"" +
                        problem.text + "\" is not a number); it counts as not saved");
  }
  return values;
}

void StoreTools::SetIntArray(std::string_view _key, std::span<const int> _value) {
  Prefs::SetString(_key, FormatIntArray(_value));
}

void StoreTools::SetFloat(std::string_view _key, float _v) {
  Prefs::SetFloat(_key, _v);
}

float StoreTools::GetFloat(std::string_view _key, float _v) {
  return Prefs::GetFloat(_key, _v);
}

void StoreTools::Delete(std::string_view _key) {
  Prefs::DeleteKey(_key);
}

void StoreTools::Clean() {
  Prefs::DeleteAll();
}

std::string StoreTools::FormatIntArray(std::span<const int> _value) {
  std::string text;
  // Only a size estimate; longer numbers make the string grow.
  text.reserve(_value.size() * 4);
  for (std::size_t i = 0; i < _value.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += std::to_string(_value[i]);
  }
  return text;
}

std::optional<std::vector<int>> StoreTools::ParseIntArray(std::string_view text, IntArrayProblem* problem) {
  std::vector<int> values;
  // Without this return the loop would see one empty piece and give a single 0 instead of no
  // elements.
  if (text.empty()) return values;
  int index = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For "1,0,0" the pieces start at 0, 2 and 4. The last has no comma after it, so npos takes
    // the rest of the text.
    const std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::optional<int> v = ParsePiece(piece);
    if (!v) {
      if (problem != nullptr) {
        problem->piece = index;
        // Copied, because the piece is only a view into the caller's text.
        problem->text = std::string(piece);
      }
      return std::nullopt;
    }
    values.push_back(*v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
    ++index;
  }
  return values;
}

}  // namespace RaceGame::Data
