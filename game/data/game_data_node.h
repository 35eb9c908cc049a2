#pragma once
// GameDataNode: one global number of "Data/GlobalData": an int, float, bool or string, or a one-level
// array of one of them. Every kind keeps its text in stringValue.
#include <string>
#include <string_view>
#include <vector>

namespace RaceGame::Data {

class GameDataNode {
 public:
  bool isInt = false;
  bool isBool = false;
  bool isFloat = false;
  bool isArray = false;
  bool isString = false;
  int intValue = 0;
  /// "True" / "False" in either case.
  bool boolValue = false;
  float floatValue = 0.0f;
  /// Elements of an array entry, each typed by the element type.
  std::vector<GameDataNode> arrayValue;
  /// The entry's text.
  std::string stringValue;

  /// Number of array elements.
  int Count() const { return static_cast<int>(arrayValue.size()); }
  /// Array element `index`; throws std::out_of_range outside 0..Count-1.
  GameDataNode& operator[](int index);
  const GameDataNode& operator[](int index) const;

  /// Types the node from `type` ("int", "float", "bool", "string", or an element type followed by
  /// "[]" for an array split at ","). False, with `problem` saying why, when the text does not parse
  /// as that type; the node is then left partly typed.
  bool SetTyped(std::string_view type, std::string text, std::string* problem);
};

}  // namespace RaceGame::Data
