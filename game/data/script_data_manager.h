#pragma once
// ScriptDataManager: the registry of the configuration tables. Each table is kept in a cache group
// ("GlobalData" unless told otherwise) under its row type's name ("LevelDataNode", ...).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/data/base_data.h"
#include "game/data/cache_manager.h"
#include "game/data/table_parser.h"
#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

class ScriptDataManager {
 public:
  /// Reads `_text` as rows of T, keeps `_data` in the group under `_key` (the row type's name when
  /// empty), then hands it the rows. Throws TableError for a text that does not read (nothing is
  /// kept then) and std::runtime_error when there are no caches or no such group.
  template <class T>
  static void Prase(std::shared_ptr<BaseData<T>> _data, std::string_view _text, std::string_view _key = {},
                    std::string_view _group = "GlobalData") {
    std::vector<T> rows = ParseTableRows<T>(_text);
    TarnFramework::Core::CacheGroup* group = Group(_group);
    if (group == nullptr)
      throw std::runtime_error("there is no cache group \"" + std::string(_group) +
                               "\" to keep the table in");
    group->SetObject(KeyOf<T>(_key), _data);
    _data->Init(std::move(rows));
  }

  /// The table kept under `_key`, or nullptr.
  template <class T>
  static std::shared_ptr<BaseData<T>> GetInstance(std::string_view _key = {},
                                                  std::string_view _group = "GlobalData") {
    TarnFramework::Core::CacheGroup* group = Group(_group);
    if (group == nullptr) return nullptr;
    return group->GetObject<BaseData<T>>(KeyOf<T>(_key));
  }

  /// The table kept under `_key` as the table class T1 (LevelData<LevelDataNode>, ...); nullptr when
  /// nothing is kept; std::runtime_error when what is kept is not a T1.
  template <class T, class T1>
  static std::shared_ptr<T1> GetInstance(std::string_view _key = {}, std::string_view _group = "GlobalData") {
    std::shared_ptr<BaseData<T>> data = GetInstance<T>(_key, _group);
    if (data == nullptr) return nullptr;
    std::shared_ptr<T1> table = std::dynamic_pointer_cast<T1>(data);
    if (table == nullptr)
      throw std::runtime_error("the table \"" + KeyOf<T>(_key) + "\" is not of the table class asked for");
    return table;
  }

  /// Row `id` (wrapping) of the "GlobalData" table kept under `_key`; nullptr, logged, before the
  /// tables are loaded. Valid for the run.
  template <class T>
  static const T* GetNode(int id, std::string_view _key = {}) {
    std::shared_ptr<BaseData<T>> data = GetInstance<T>(_key, "GlobalData");
    if (data == nullptr) {
      TarnFramework::Core::TarnDebug::Error("ScriptDataManager: the table \"" + KeyOf<T>(_key) +
                                            "\" is not loaded; no row " + std::to_string(id));
      return nullptr;
    }
    return data->GetData(id);
  }

 private:
  template <class T>
  static std::string KeyOf(std::string_view _key) {
    return _key.empty() ? std::string(T::kTypeName) : std::string(_key);
  }
  static TarnFramework::Core::CacheGroup* Group(std::string_view _group) {
    TarnFramework::Core::CacheManager* caches = TarnFramework::Core::CacheManager::instance;
    return caches != nullptr ? caches->GetGroup(_group) : nullptr;
  }
};

}  // namespace RaceGame::Data
