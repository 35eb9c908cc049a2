// Fuzzes the global-number reader: bytes -> the typed entries of "Data/GlobalData". A text may only be
// refused with TableError; an accepted one has at least the eight entries the game reads, each of
// one kind, with arrays one level deep.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "game/data/game_data_helper.h"
#include "game/data/table_parser.h"

using namespace RaceGame::Data;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::SetConsole(false);
  return 0;
}

namespace {

int Kinds(const GameDataNode& n) {
  return n.isInt + n.isBool + n.isFloat + n.isArray + n.isString;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<GameDataNode> nodes;
  try {
    nodes = GameDataHelper::ParseNodes(text);
  } catch (const TableError&) {
    return 0;
  }
  if (static_cast<int>(nodes.size()) < kGameDataPkgIdCount) __builtin_trap();
  for (const GameDataNode& n : nodes) {
    if (Kinds(n) != 1) __builtin_trap();
    if (!n.isArray && n.Count() != 0) __builtin_trap();
    for (int i = 0; i < n.Count(); ++i)
      if (n[i].isArray || Kinds(n[i]) != 1) __builtin_trap();
  }
  return 0;
}
