// Fuzzes the configuration-table reader: bytes -> rows of each of the four row types -> the table
// objects built from them and looked up. A text may only be refused with TableError; anything else
// escaping, or a crash, is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/data/level_data.h"
#include "game/data/moto_data.h"
#include "game/data/paint_data.h"
#include "game/data/role_data.h"
#include "game/data/table_parser.h"

using namespace RaceGame::Data;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::SetConsole(false);
  return 0;
}

namespace {

template <class Table>
void Build(std::string_view text) {
  using Row = typename Table::NodeType;
  std::vector<Row> rows;
  try {
    rows = ParseTableRows<Row>(text);
  } catch (const TableError& e) {
    if (e.what()[0] == '\0') __builtin_trap();  // a refusal always says why
    return;
  }
  const std::size_t count = rows.size();
  Table table;
  table.Init(std::move(rows));
  for (int id : {0, 1, -1, 7, static_cast<int>(count)}) (void)table.GetData(id);
  if constexpr (std::is_same_v<Row, LevelDataNode>) {
    table.Format(1);
    for (int id : {0, 3, -2}) {
      (void)table.GetLevel(id);
      (void)table.GetBossLevel(id);
    }
  } else if constexpr (std::is_same_v<Row, MotoDataNode>) {
    (void)table.IsUnlockMotoLevelMax();
    (void)table.GetLockMoto();
    table.SetUpgradeLevel(0, 1, 3, false);
    (void)table.GetStar(0);
  } else if constexpr (std::is_same_v<Row, PaintDataNode>) {
    (void)table.RefreshProgressId();
    (void)table.ProgressUpdate(150, false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Prefs::DeleteAll();  // the tables read and write the in-memory store
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Build<LevelData<LevelDataNode>>(text);
  Build<MotoData<MotoDataNode>>(text);
  Build<PaintData<PaintDataNode>>(text);
  Build<RoleData<RoleDataNode>>(text);
  return 0;
}
