// The motorbike parameters of GameHelper: how a motorbike's driving values follow from its table row
// and its upgrade levels.
#include <algorithm>
#include <cmath>

#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/moto_data.h"
#include "game/data/script_data_manager.h"
#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

namespace {

// Progress through the upgrade levels, 0..1. A top level of zero or less makes every level above it
// the top (never a division by zero).
float UpgradeT(int _level, int _level_Max) {
  if (_level_Max <= 0) return _level >= _level_Max ? 1.0f : 0.0f;
  return std::clamp(static_cast<float>(_level) / static_cast<float>(_level_Max), 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

float GameHelper::CalcMotoParams(const std::array<float, 2>& data, int _level, int _level_Max) {
  return Lerp(data[0], data[1], UpgradeT(_level, _level_Max));
}

int GameHelper::CalcMotoParams(const std::array<int, 2>& data, int _level, int _level_Max) {
  const double t = UpgradeT(_level, _level_Max);
  const double value = data[0] + (static_cast<double>(data[1]) - data[0]) * t;
  return static_cast<int>(std::trunc(value));
}

float GameHelper::CalcHandleInGame(int _level, int _level_Max) {
  return Lerp(0.45f, 0.05f, UpgradeT(_level, _level_Max));
}

float GameHelper::CalcAccelerationInGame(int _level, int _level_Max) {
  return Lerp(4000.0f, 5000.0f, UpgradeT(_level, _level_Max));
}

float GameHelper::GetMotoParams(int _id, int _motoId) {
  if (_id < 0 || _id > 2) return 0.0f;
  const auto table = ScriptDataManager::GetInstance<MotoDataNode, MotoData<MotoDataNode>>();
  if (table == nullptr) {
    TarnFramework::Core::TarnDebug::Error(
        "GameHelper: the motorbike table is not loaded; no parameters for motorbike " +
        std::to_string(_motoId));
    return 0.0f;
  }
  // A motorbike outside the table has no upgrades (GetUpgradeData says so in the log).
  std::array<int, 3> level{0, 0, 0};
  if (const std::array<int, 3>* saved = table->GetUpgradeData(_motoId)) level = *saved;
  switch (_id) {
    case 0:
      return CalcHandleInGame(level[0], GameDefine::UpgradeMax);
    case 1: {
      const MotoDataNode* row = table->GetData(_motoId);
      return row != nullptr ? CalcMotoParams(row->MaxSpeed, level[1], GameDefine::UpgradeMax) : 0.0f;
    }
    default:
      return CalcAccelerationInGame(level[2], GameDefine::UpgradeMax);
  }
}

float GameHelper::CalcMotoParamsInInterval(int _id, float _value) {
  switch (_id) {
    case 0:
      return std::clamp(_value / 16.0f, 0.0f, 1.0f);
    case 1:
      return std::clamp(_value / 400.0f, 0.0f, 1.0f);
    case 2:
      return std::clamp(_value / 150.0f, 0.0f, 1.0f);
    default:
      return 0.0f;
  }
}

std::vector<int> GameHelper::GetNewCarId() {
  const auto table = ScriptDataManager::GetInstance<MotoDataNode, MotoData<MotoDataNode>>();
  if (table == nullptr) return {};
  std::vector<int> ids = table->GetLockMoto();
  if (ids.size() > 2) ids.resize(2);
  return ids;
}

}  // namespace RaceGame::Data
