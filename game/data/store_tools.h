#pragma once
// StoreTools: the player's saved values, written key by key through the preferences store. Adds two
// encodings on top of the store's ints, floats and strings:
//  - bool: the int 1 (true) or 0 (false); only an int of exactly 1 reads back as true.
//  - int array: the decimal elements joined by "," ("1,0,0"); an absent key or "" is no array, and an
//    empty piece reads as 0. A stored text that does not read back (a piece that is not a number) is
//    treated as absent, with a warning, so one bad value never takes the other keys down with it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace RaceGame::Data {

/// Why an int-array text did not read back.
struct IntArrayProblem {
  int piece = 0;     ///< 0-based index of the offending piece
  std::string text;  ///< the piece as stored
};

class StoreTools {
 public:
  static void SetInt(std::string_view _key, int _v);
  /// `_v` when the key is absent.
  static int GetInt(std::string_view _key, int _v);
  static void SetString(std::string_view _key, std::string_view _v);
  static std::string GetString(std::string_view _key, std::string_view _v);
  static void SetBool(std::string_view _key, bool _v);
  /// True only when the stored int is exactly 1; `_v` when the key is absent.
  static bool GetBool(std::string_view _key, bool _v);
  /// The stored array; nullopt when absent, empty, or when the text does not read back (logged).
  static std::optional<std::vector<int>> GetIntArray(std::string_view _key);
  static void SetIntArray(std::string_view _key, std::span<const int> _value);
  static void SetFloat(std::string_view _key, float _v);
  static float GetFloat(std::string_view _key, float _v);
  static void Delete(std::string_view _key);
  /// Deletes every key.
  static void Clean();

  /// The int-array encoding of `_value` ("1,0,0").
  static std::string FormatIntArray(std::span<const int> _value);
  /// Reads the int-array encoding. "" gives an empty array (the caller decides what that means); a
  /// piece that is not a decimal int (optional sign, surrounding blanks allowed) gives nullopt and,
  /// when `problem` is given, which piece it was.
  static std::optional<std::vector<int>> ParseIntArray(std::string_view text,
                                                       IntArrayProblem* problem = nullptr);
};

}  // namespace RaceGame::Data
