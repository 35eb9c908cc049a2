// Fuzzes the reader of saved int arrays: bytes -> the array encoding read back (and written again,
// which must read back the same), and the saved values built on it — the boss progress and a
// motorbike's upgrade levels and unlocks — read from a store holding those bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/data/data_progress.h"
#include "game/data/moto_data.h"
#include "game/data/store_tools.h"

using namespace RaceGame::Data;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IntArrayProblem problem;
  if (auto values = StoreTools::ParseIntArray(text, &problem)) {
    const std::string again = StoreTools::FormatIntArray(*values);
    if (values->empty() != again.empty()) __builtin_trap();
    if (StoreTools::ParseIntArray(again) != values) __builtin_trap();
  } else if (problem.piece < 0) {
    __builtin_trap();
  }

  engine::Prefs::DeleteAll();
  engine::Prefs::SetString("BossProgress", text);
  engine::Prefs::SetString("Moto_0", text);
  engine::Prefs::SetString("Moto_UnlcokData", text);
  DataProgress progress;
  progress.Init(0, 4, "BossProgress");
  (void)progress.GetPercent();
  (void)progress.GetLastPercent();
  if (progress.stepLen <= 0) __builtin_trap();  // a counter must keep a length
  MotoData<MotoDataNode> motos;
  motos.Init(std::vector<MotoDataNode>(2));
  if (motos.UnlcokData.size() != 2 || motos.MotoUpgrade.size() != 2) __builtin_trap();
  (void)motos.GetStar(0);
  (void)motos.IsUnlockMotoLevelMax();
  return 0;
}
