/*
 * Types a node from a type name and a text. SetTyped handles the four scalar types itself and
 * treats any other name as an array, splitting the text at commas and calling itself once per
 * piece with the bare element type. The parsing helpers accept a value only if the whole trimmed
 * text is used up, so trailing characters are an error and not ignored. Failures are reported
 * through the return value and the problem text, not by exceptions.
 */
#include "game/data/game_data_node.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace RaceGame::Data {

namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Drops a leading '+' that from_chars does not take; refuses "+-".
bool DropPlus(std::string_view& s) {
  if (s.empty() || s.front() != '+') return true;
  s.remove_prefix(1);
  // A lone "+" is refused as well, since nothing is left to parse.
  return !s.empty() && s.front() != '-';
}

bool ParseInt(std::string_view text, int& out) {
  std::string_view s = Trim(text);
  if (s.empty() || !DropPlus(s)) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars stops at the first character it cannot use, so "12a" yields 12 with the end short
  // of the text; the end check refuses that. A number too large for an int arrives as an error
  // code.
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseFloat(std::string_view text, float& out) {
  std::string_view s = Trim(text);
  if (s.empty() || !DropPlus(s)) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which the finite check turns away.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Only `a` is folded to lower case, so `b` has to be given in lower case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

bool IsScalarType(std::string_view type) {
  return type == "int" || type == "float" || type == "bool" || type == "string";
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

GameDataNode& GameDataNode::operator[](int index) {
  if (index < 0 || index >= Count())
    throw std::out_of_range("GameDataNode: no element " + std::to_string(index));
  return arrayValue[static_cast<std::size_t>(index)];
}

const GameDataNode& GameDataNode::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("GameDataNode: no element " + std::to_string(index));
  return arrayValue[static_cast<std::size_t>(index)];
}

bool GameDataNode::SetTyped(std::string_view type, std::string text, std::string* problem) {
  // Stored before parsing, so the original text with its blanks is kept even when the parse fails;
  // trimming works on views only.
  stringValue = std::move(text);
  const auto fail = [&](const std::string& why) {
    if (problem != nullptr) *problem = why;
    return false;
  };
  if (type == "int") {
    isInt = true;
    if (!ParseInt(stringValue, intValue))
      return fail(Quoted(stringValue) + " is not a whole number that fits an int");
    return true;
  }
  if (type == "float") {
    isFloat = true;
    if (!ParseFloat(stringValue, floatValue))
      return fail(Quoted(stringValue) + " is not a finite decimal number");
    return true;
  }
  if (type == "bool") {
    isBool = true;
    const std::string_view s = Trim(stringValue);
    if (EqualsIgnoreCase(s, "true")) {
      boolValue = true;
    } else if (EqualsIgnoreCase(s, "false")) {
      boolValue = false;
    } else {
      return fail(Quoted(stringValue) + " is neither True nor False");
    }
    return true;
  }
  if (type == "string") {
    isString = true;
    return true;
  }

  // Any other type is an array of the type without its "[]": one level deep.
  isArray = true;
  std::string element(type);
  // "int[]" becomes "int", and so does "int[][]". A name without brackets that is no scalar type
  // stays as it is and is refused below.
  for (std::size_t at = element.find("[]"); at != std::string::npos; at = element.find("[]"))
    element.erase(at, 2);
  if (!IsScalarType(element))
    return fail("the type " + Quoted(type) + " is not int, float, bool, string or an array of one of them");
  std::size_t start = 0;
  while (true) {
    // "1,2,3" gives three pieces and "1," gives "1" and an empty one. An empty text still gives
    // one empty piece, which is a valid element for strings but an error for the other types.
    const std::size_t comma = stringValue.find(',', start);
    std::string piece =
        stringValue.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    GameDataNode node;
    std::string why;
    // The element type is a scalar here, so the nested call goes no deeper. Earlier pieces are
    // already in arrayValue, which makes its size the index of this one.
    if (!node.SetTyped(element, std::move(piece), &why))
      return fail("element " + std::to_string(arrayValue.size()) + ": " + why);
    arrayValue.push_back(std::move(node));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace RaceGame::Data
