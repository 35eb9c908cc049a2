#pragma once
// BaseData: a configuration table of rows of type T, in file order. Look-ups by id wrap round, so an
// id past the end starts again at the first row.
#include <string>
#include <utility>
#include <vector>

namespace RaceGame::Data {

/// `index` wrapped into 0..count-1 (a negative index counts back from the end, with a warning);
/// -1, with a logged error, for an empty table. `what` names the table in messages.
int WrapTableIndex(int index, int count, const char* what);

template <class T>
class BaseData {
 public:
  using NodeType = T;

  /// The rows in file order.
  std::vector<T> dataList;

  BaseData() = default;
  BaseData(const BaseData&) = delete;
  BaseData& operator=(const BaseData&) = delete;
  virtual ~BaseData() = default;

  /// Stores the rows.
  virtual void Init(std::vector<T> _list) { dataList = std::move(_list); }
  /// Row `index` modulo the row count; nullptr (logged) for an empty table. Valid while the table lives.
  const T* GetData(int index) const {
    const int i = WrapTableIndex(index, static_cast<int>(dataList.size()), T::kTypeName);
    return i < 0 ? nullptr : &dataList[static_cast<std::size_t>(i)];
  }
  int Count() const { return static_cast<int>(dataList.size()); }
};

}  // namespace RaceGame::Data
