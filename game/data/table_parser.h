#pragma once
// Reads the text of a configuration table into its rows. Anything that is not a JSON array of row
// objects with members of the right kinds throws TableError naming the row and the member, so the
// loader can say exactly what to fix.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace RaceGame::Data {

/// A table or global-number text that does not read. `row` is -1 and `member` empty when the fault
/// is in the text as a whole.
class TableError : public std::runtime_error {
 public:
  TableError(int row, std::string member, const std::string& problem);
  int row() const { return row_; }
  const std::string& member() const { return member_; }
  /// The problem alone, without row and member.
  const std::string& problem() const { return problem_; }

 private:
  int row_;
  std::string member_;
  std::string problem_;
};

/// Reads the members of one row object; used through a row type's Members function.
class TableRowReader {
 public:
  TableRowReader(const nlohmann::json& row, int index) : row_(row), index_(index) {}

  void Member(const char* name, std::string& out);
  void Member(const char* name, int& out);
  void Member(const char* name, float& out);
  void Member(const char* name, std::vector<int>& out);
  void Member(const char* name, std::array<float, 2>& out);
  void Member(const char* name, std::array<int, 2>& out);
  /// Throws for the first member of the row that no Member call named.
  void Finish() const;

 private:
  const nlohmann::json* Find(const char* name);
  [[noreturn]] void Fail(const char* name, const std::string& problem) const;

  const nlohmann::json& row_;
  int index_;
  std::vector<std::string> named_;
};

/// The JSON text, or TableError (row -1) when it is not JSON.
nlohmann::json ParseTableJson(std::string_view text);

/// The rows of a table text, in order; TableError on the first fault.
template <class T>
std::vector<T> ParseTableRows(std::string_view text) {
  const nlohmann::json doc = ParseTableJson(text);
  if (!doc.is_array())
    throw TableError(-1, "", std::string("the text is a JSON ") + doc.type_name() + ", not an array of rows");
  std::vector<T> rows;
  rows.reserve(doc.size());
  int index = 0;
  for (const nlohmann::json& element : doc) {
    if (!element.is_object())
      throw TableError(index, "",
                       std::string("the row is a JSON ") + element.type_name() + ", not an object");
    T row;
    TableRowReader reader(element, index);
    row.Members(reader);
    reader.Finish();
    rows.push_back(std::move(row));
    ++index;
  }
  return rows;
}

}  // namespace RaceGame::Data
