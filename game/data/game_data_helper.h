#pragma once
// GameDataHelper: the global numbers of "Data/GlobalData" (rewards, nitro, paint points), a scene
// component that survives scene changes. The text is a JSON array of entries {"Data": text or
// number, "Type": "int" | "float" | "bool" | "string" | "<type>[]"}; GameDataPkgId names each place.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/data/game_data_node.h"
#include "game/data/game_data_pkg_id.h"

namespace RaceGame::Data {

class GameDataHelper : public engine::Component {
 public:
  /// The helper; set when the component is created, cleared with it or with the framework root.
  static GameDataHelper* I;

  /// The entries in file order.
  std::vector<GameDataNode> Data;

  /// Reads the entries of a global-number text: TableError naming the entry and the member when it
  /// is not an array of such entries, when an entry's text does not parse as its type, or when there
  /// are fewer than kGameDataPkgIdCount entries.
  static std::vector<GameDataNode> ParseNodes(std::string_view _data);

  ~GameDataHelper() override;
  void Awake() override;

  /// Replaces Data with the entries of `_data` (see ParseNodes; on an error Data stays as it was).
  void Parse(std::string_view _data);
  /// The entry, or nullptr for an id outside the list.
  const GameDataNode* GetValue(int _id) const;
  const GameDataNode* GetValue(GameDataPkgId _id) const { return GetValue(static_cast<int>(_id)); }
};

}  // namespace RaceGame::Data
