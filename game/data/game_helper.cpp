/*
 * Loads, changes and saves the player's state held in GameDefine, picks and loads the next level,
 * and formats numbers for display. InitData fills the fields from the store; after that the
 * operations work on the fields and write back the keys they touch, mostly when the caller asks
 * for it. Level choice follows the cached boss counter, while the names and numbers of the race in
 * play follow level_is_boss and the progress markers, which CheckLevelProgress has to bring up to
 * date first.
 */
#include "game/data/game_helper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/input/screen.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/prefs.h"
#include "game/data/cache_manager.h"
#include "game/data/data_progress.h"
#include "game/data/doc_define.h"
#include "game/data/game_define.h"
#include "game/data/level_data.h"
#include "game/data/script_data_manager.h"
#include "game/data/store_tools.h"
#include "game/data/vibration_controller.h"
#include "game/framework/framework_main.h"
#include "game/framework/tarn_debug.h"
#include "game/framework/task_logic.h"

namespace RaceGame::Data {

using TarnFramework::Core::CacheManager;
using TarnFramework::Core::TarnDebug;
using TarnFramework::Core::VibrationController;

// The index is the number of divisions by the unit step, so the first entry is empty for values
// too small to be divided.
const std::array<std::string, 8> GameHelper::NumberConvert_EN = {"", "K", "M", "B", "T", "Qa", "Qi", "Sx"};

namespace {

// Balances never wrap round: a sum past the int range stops at its end.
int SaturatingAdd(int a, int b) {
  // Widened before adding, because overflow of a signed int is undefined behaviour. 2147483600 +
  // 100 comes out as 2147483647.
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void GameHelper::InitData() {
  // The field's present value serves as the default, so a key that was never saved leaves the
  // field unchanged.
  GameDefine::boss_level = StoreTools::GetInt("Boss_Level", GameDefine::boss_level);
  GameDefine::level = StoreTools::GetInt("Level", GameDefine::level);
  GameDefine::money = StoreTools::GetInt("Money", GameDefine::money);
  GameDefine::level_once_begin = StoreTools::GetInt("LevelOnceBegin", GameDefine::level_once_begin);
  GameDefine::level_boss_once_begin =
      StoreTools::GetInt("LevelBossOnceBegin", GameDefine::level_boss_once_begin);
  GameDefine::level_progress = StoreTools::GetInt("Level_Progress", GameDefine::level_progress);
  GameDefine::level_boss_progress =
      StoreTools::GetInt("Level_Boss_Progress", GameDefine::level_boss_progress);
  GameDefine::PlayerN2 = StoreTools::GetInt("PlayerN2", GameDefine::PlayerN2);
  GameDefine::PlayerMotoId = StoreTools::GetInt("PlayerMotoId", GameDefine::PlayerMotoId);
  GameDefine::PlayerRoleId = StoreTools::GetInt("PlayerRoleId", GameDefine::PlayerRoleId);
  GameDefine::PlayerPaintId = StoreTools::GetInt("PlayerPaintId", GameDefine::PlayerPaintId);
  ReadGameSetting();
}

void GameHelper::ReadGameSetting() {
  GameDefine::isMusicOn = StoreTools::GetBool("MusicSetting", GameDefine::isMusicOn);
  GameDefine::isSoundOn = StoreTools::GetBool("SoundSetting", GameDefine::isSoundOn);
  // The vibration switch lives on its controller; without one there is nothing to switch.
  if (VibrationController* vibration = VibrationController::instance)
    vibration->vibrate = StoreTools::GetBool("ShakeSetting", true);
}

void GameHelper::SaveGameSetting() {
  engine::Prefs::Transaction([] {
    StoreTools::SetBool("MusicSetting", GameDefine::isMusicOn);
    StoreTools::SetBool("SoundSetting", GameDefine::isSoundOn);
    // Without a controller the saved vibration switch stays as it was.
    if (VibrationController* vibration = VibrationController::instance)
      StoreTools::SetBool("ShakeSetting", vibration->vibrate);
  });
}

// Nitro charges and the progress markers are not written here; UpdateN2 and CheckLevelProgress
// save those themselves.
void GameHelper::SavePlayerData() {
  engine::Prefs::Transaction([] {
    StoreTools::SetInt("Boss_Level", GameDefine::boss_level);
    StoreTools::SetInt("Level", GameDefine::level);
    StoreTools::SetInt("Money", GameDefine::money);
    StoreTools::SetInt("PlayerMotoId", GameDefine::PlayerMotoId);
    StoreTools::SetInt("PlayerRoleId", GameDefine::PlayerRoleId);
    StoreTools::SetInt("PlayerPaintId", GameDefine::PlayerPaintId);
  });
}

void GameHelper::SavePlayerId() {
  engine::Prefs::Transaction([] {
    StoreTools::SetInt("PlayerMotoId", GameDefine::PlayerMotoId);
    StoreTools::SetInt("PlayerRoleId", GameDefine::PlayerRoleId);
    StoreTools::SetInt("PlayerPaintId", GameDefine::PlayerPaintId);
  });
}

void GameHelper::UpdateN2(int _number, bool _isSave) {
  // A negative number takes charges away. There is no stop at 0 here, so UseN2 checks the stock
  // before it passes -1.
  GameDefine::PlayerN2 = SaturatingAdd(GameDefine::PlayerN2, _number);
  if (_isSave) StoreTools::SetInt("PlayerN2", GameDefine::PlayerN2);
}

bool GameHelper::UseN2(bool _isSave) {
  if (GameDefine::PlayerN2 <= 0) return false;
  UpdateN2(-1, _isSave);
  return true;
}

bool GameHelper::UseMoney(int _count, bool isSave) {
  // A price equal to the balance is accepted and leaves 0.
  if (GameDefine::money < _count) return false;
  // The lowest int has no positive counterpart, so negating it would overflow; the largest int
  // stands in for it.
  GameDefine::money =
      SaturatingAdd(GameDefine::money,
                    _count == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -_count);
  if (isSave) StoreTools::SetInt("Money", GameDefine::money);
  return true;
}

void GameHelper::AddMoney(int _count, bool isSave) {
  GameDefine::money = SaturatingAdd(GameDefine::money, _count);
  if (isSave) StoreTools::SetInt("Money", GameDefine::money);
}

void GameHelper::CheckLevelProgress() {
  if (GameDefine::level_is_boss) {
    // The store is written only when the marker changes, so starting the same level again costs no
    // write. level_is_boss has to be set before this runs, as it decides which marker moves.
    if (GameDefine::level_boss_progress != GameDefine::boss_level) {
      GameDefine::level_boss_progress = GameDefine::boss_level;
      StoreTools::SetInt("Level_Boss_Progress", GameDefine::level_boss_progress);
    }
  } else if (GameDefine::level_progress != GameDefine::level) {
    GameDefine::level_progress = GameDefine::level;
    StoreTools::SetInt("Level_Progress", GameDefine::level_progress);
  }
}

std::string GameHelper::GetLevelKey() {
  return GameDefine::level_is_boss ? "Level_Boss" : "Level";
}

int GameHelper::GetLevel() {
  // Gives the marker and not the live counter: if level goes from 5 to 6 after a race, this stays
  // 5 until CheckLevelProgress runs again. Before the first race of a kind it is -1.
  return GameDefine::level_is_boss ? GameDefine::level_boss_progress : GameDefine::level_progress;
}

std::string GameHelper::LevelFormat(int _level) {
  // Widened so that the lowest int can be negated. 7 gives "L_0007", -7 gives "L_-0007", and 12345
  // keeps all five digits.
  const long long value = _level;
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return std::string("L_") + (value < 0 ? "-" : "") + digits;
}

const LevelDataNode* GameHelper::GetLevelData() {
  const auto table = ScriptDataManager::GetInstance<LevelDataNode, LevelData<LevelDataNode>>();
  if (table == nullptr) {
    TarnDebug::Error("GameHelper: the level table is not loaded; there is no level to play");
    return nullptr;
  }
  const std::shared_ptr<DataProgress> boss = GetBossProgress();
  // The counter decides here, not level_is_boss, which describes the race already in play. A
  // missing counter means that no boss is due.
  if (boss != nullptr && boss->isActive()) {
    if (table->BossLevelCount() > 0) return table->GetBossLevel(GameDefine::boss_level);
    // The cadence asks for a boss but the table has none: the player goes on with ordinary levels.
    TarnDebug::Warnning(
        "GameHelper: a boss level is due but the level table has no boss rows; the next ordinary level is "
        "played");
  }
  return table->GetLevel(GameDefine::level);
}

engine::AsyncOperationPtr GameHelper::LoadLevelAsync(std::function<void(engine::AsyncOperation&)> callback) {
  const LevelDataNode* data = GetLevelData();
  // The callback is not called in this case, so a caller waiting for it has to check for a null
  // result.
  if (data == nullptr) return nullptr;
  engine::AsyncOperationPtr op =
      engine::SceneManager::LoadSceneAsync(data->Scene, engine::LoadSceneMode::Additive);
  if (callback) {
    // The scheduler calls back on the frame it finds the load done, as every scene load of the game.
    if (TarnFramework::Core::TaskLogic* tasks = TarnFramework::Core::TaskLogic::Instance)
      tasks->AddAsyncOperation(op, std::move(callback));
    else
      op->OnCompleted(std::move(callback));
  }
  return op;
}

std::shared_ptr<DataProgress> GameHelper::GetBossProgress() {
  // Nothing is created on the way: without a cache manager or the group the result is null, and
  // GetLevelData then goes on with ordinary levels.
  if (CacheManager::instance == nullptr) return nullptr;
  const auto* group = CacheManager::instance->GetGroup(DocDefine::GlobalData);
  if (group == nullptr) return nullptr;
  return group->GetObject<DataProgress>(DocDefine::BossProgress);
}

std::string GameHelper::GetMotoColor(int _id) {
  // A negative id stands for the player's selected paint. The second check covers a selection that
  // is itself negative.
  if (_id < 0) _id = GameDefine::PlayerPaintId;
  if (_id < 0) return "";
  const PaintDataNode* paint = ScriptDataManager::GetNode<PaintDataNode>(_id);
  return paint != nullptr ? paint->Material : "";
}

namespace {

// The value in a custom number format made of '0' (always shown), '#' (shown when not zero) and one
// optional '.'; half away from zero, as the game's numbers have always been shown.
std::string FormatNumber(double value, std::string_view format) {
  const std::size_t dot = format.find('.');
  const std::string_view whole = format.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : format.substr(dot + 1);
  // For the format "0.0#" this gives at least one whole digit, at most two decimals and at least
  // one: 2 shows as "2.0", 2.5 as "2.5" and 2.347 as "2.35".
  const int minWhole = static_cast<int>(std::count(whole.begin(), whole.end(), '0'));
  const int maxDecimals = static_cast<int>(std::count(fraction.begin(), fraction.end(), '0') +
                                           std::count(fraction.begin(), fraction.end(), '#'));
  const std::size_t lastZero = fraction.find_last_of('0');
  // The position of the last '0' counts, so a '#' before it is required too: "#0" demands two
  // decimals.
  const int minDecimals = lastZero == std::string_view::npos ? 0 : static_cast<int>(lastZero) + 1;

  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  const double scale = std::pow(10.0, maxDecimals);
  // Rounded before printing because snprintf commonly takes exact halves to the even digit, which
  // would show 2.5 as "2" instead of "3" without decimals.
  double rounded = std::round(value * scale) / scale;
  if (!std::isfinite(rounded)) rounded = value;  // too large to scale: its decimals do not show anyway
  // The largest double has 309 digits before the point, which leaves room for the decimals of an
  // ordinary format.
  char buffer[400];
  std::snprintf(buffer, sizeof(buffer), "%.*f", maxDecimals, std::fabs(rounded));
  std::string text(buffer);
  std::string intPart = text;
  std::string decPart;
  if (const std::size_t p = text.find('.'); p != std::string::npos) {
    intPart = text.substr(0, p);
    decPart = text.substr(p + 1);
  }
  while (static_cast<int>(decPart.size()) > minDecimals && !decPart.empty() && decPart.back() == '0')
    decPart.pop_back();
  // Without a '0' before the point a zero whole part is dropped, so "#.#" shows 0.5 as ".5". A
  // value of 0 then leaves nothing at all, and the fallback below turns that into "0".
  if (intPart == "0" && minWhole == 0) intPart.clear();
  if (static_cast<int>(intPart.size()) < minWhole)
    intPart.insert(0, static_cast<std::size_t>(minWhole) - intPart.size(), '0');
  std::string result = intPart;
  if (!decPart.empty()) result += "." + decPart;
  if (result.empty()) result = "0";
  const bool zero = std::all_of(result.begin(), result.end(), [](char c) { return c == '0' || c == '.'; });
  // The digits were made from the absolute value so that padding and trimming need not deal with a
  // sign; it is put back last.
  if (rounded < 0 && !zero) result.insert(0, "-");
  return result;
}

}  // namespace

std::string GameHelper::NumberFormat(float _floatValue, std::span<const std::string> arr, int number,
                                     std::string_view _format) {
  double value = _floatValue;
  std::size_t i = 0;
  // Stop at the last unit: a larger value shows as a bigger number of that unit.
  while (i + 1 < arr.size() && value >= number) {
    // Index and value move together. With a step of 1000, 2500000 is divided twice to 2.5 and ends
    // at index 2, so the format "0" shows "3M" with the English units.
    i += 1;
    value /= number;
  }
  std::string text = FormatNumber(value, _format);
  // An empty unit list has no element 0 to append; the loop has then not run, and the plain number
  // is returned.
  if (!arr.empty()) text += arr[i];
  return text;
}

std::string GameHelper::NumberFormatByFlag(float _number) {
  return NumberFormat(_number, NumberConvert_EN, 1000, "0");
}

void GameHelper::CreateChildData(std::vector<int>& data, std::string_view _key, int len) {
  // A negative length counts as 0, as a direct cast to size_t would ask for an enormous array.
  const std::size_t size = len > 0 ? static_cast<std::size_t>(len) : 0;
  if (auto saved = StoreTools::GetIntArray(_key)) {
    data = std::move(*saved);
    // Saved values only ever gain zeros: [3, 1] with length 4 becomes [3, 1, 0, 0], and a longer
    // saved list is kept whole. The result is not written back here.
    if (data.size() < size) data.resize(size, 0);
  } else {
    data.assign(size, 0);
  }
}

float GameHelper::CalcCamerafieldOfView(float Default) {
  float referenceAspect = 1080.0f / 1920.0f;
  // The root's screen size replaces the 1080 by 1920 reference when there is one; a height of 0 is
  // passed over because it would be a divisor.
  if (const auto* root = TarnFramework::Core::FrameworkMain::instance;
      root != nullptr && root->screenSize.y != 0.0f)
    referenceAspect = root->screenSize.x / root->screenSize.y;
  const float screenAspect =
      static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  // The view widens on screens narrower than the reference and never shrinks below the default.
  // With a reference of 0.5625, a 1080 by 2400 screen (0.45) turns 60 into 75, while a 1536 by
  // 2048 screen (0.75) would give 45 and so stays at 60.
  return std::max(Default, Default * (referenceAspect / screenAspect));
}

}  // namespace RaceGame::Data
