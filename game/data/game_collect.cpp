/*
 * Measures time per screen with stamps and keeps per-screen counters in cache groups. UIChange
 * writes a stamp, and GetTimeStamp or either of the two formatters built on it consumes it, so one
 * visit can be read only once. OnPause, driven by the root's event, supplies the two background
 * times that GetTimeStamp subtracts. The counters are separate from the stamps and need a
 * CacheManager; without one, writes do nothing and reads give the caller's default.
 */
#include "game/data/game_collect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/time.h"
#include "game/data/cache_manager.h"
#include "game/data/game_helper.h"
#include "game/framework/framework_main.h"
#include "game/framework/framework_singletons.h"

namespace RaceGame::Data {

using TarnFramework::Core::CacheGroup;
using TarnFramework::Core::CacheManager;
using TarnFramework::Core::FrameworkMain;

GameCollect* GameCollect::I = nullptr;

std::string GameCollectUIName(GameCollectUI ui) {
  switch (ui) {
    case GameCollectUI::None:
      return "None";
    case GameCollectUI::Loading:
      return "Loading";
    case GameCollectUI::Ready:
      return "Ready";
    case GameCollectUI::Playing:
      return "Playing";
    case GameCollectUI::Result:
      return "Result";
    case GameCollectUI::PropUnlock:
      return "PropUnlock";
    case GameCollectUI::Upgrade:
      return "Upgrade";
    case GameCollectUI::Garage:
      return "Garage";
    case GameCollectUI::Setting:
      return "Setting";
  }
  return std::to_string(static_cast<int>(ui));
}

namespace {

float Now() {
  return static_cast<float>(engine::Time::RealtimeSinceStartup());
}

std::string CacheKey(GameCollectUI ui, const std::string& key) {
  return GameCollectUIName(ui) + "_" + key;
}

}  // namespace

GameCollect* GameCollect::CreateInstance() {
  if (I != nullptr) return I;
  GameCollect* collect =
      TarnFramework::Core::FrameworkSingletons::Install(I, std::make_unique<GameCollect>());
  // Without a root the instance still works, but no pause event reaches it and background time
  // stays in the results.
  if (FrameworkMain* root = FrameworkMain::instance) {
    root->OnPause.Add(engine::Delegate<bool>::Bind<GameCollect, &GameCollect::OnPause>(collect));
    collect->subscribed_ = root;
  }
  return collect;
}

GameCollect::~GameCollect() {
  // Unsubscribes from the root that was subscribed to, which need not be the one
  // FrameworkMain::instance names by now. The delegate is bound to this object, so it has to go
  // before the object does.
  if (FrameworkMain* root = subscribed_.Get())
    root->OnPause.Remove(engine::Delegate<bool>::Bind<GameCollect, &GameCollect::OnPause>(this));
}

void GameCollect::UIChange(GameCollectUI _ui, bool /*_isRecordTimeStamp*/) {
  ui_flag = _ui;
  // Entering a screen again replaces a stamp nobody has read, so the time counts from the latest
  // entry.
  RecordTimeStamp.insert_or_assign(_ui, Now());
}

float GameCollect::GetTimeStamp(GameCollectUI _ui) {
  const auto it = RecordTimeStamp.find(_ui);
  if (it == RecordTimeStamp.end()) return -1.0f;
  const float stamp = it->second;
  // Erased on reading, so a second read without a new UIChange gives -1.
  RecordTimeStamp.erase(it);
  float seconds = Now() - stamp;
  // With a stamp at 10, background from 20 to 50 and a read at 60, the result is 50 - 30 = 20
  // seconds. A stretch that began before the stamp is not part of this screen's time and is left
  // in.
  if (stamp < BackGroundTime) seconds -= FrontGroundTime - BackGroundTime;
  return seconds;
}

std::string GameCollect::GetTimeFloatFormat(GameCollectUI _ui) {
  // Halves round away from zero, as every number the game shows.
  const double seconds = std::round(static_cast<double>(GetTimeStamp(_ui)) * 10.0) / 10.0;
  char text[64];
  std::snprintf(text, sizeof(text), "%.1f", seconds);
  return text;
}

std::string GameCollect::GetTimeIntFormat(GameCollectUI _ui) {
  const float seconds = GetTimeStamp(_ui);
  // A missing stamp (-1) reads as 0; the report never goes past 30 s.
  const int t = seconds >= 30.0f ? 30 : (seconds > 0.0f ? static_cast<int>(seconds) : 0);
  // 12 becomes 2 * 5 + 5 = 15, while 10 stays 10. The fraction was cut off above, so 10.9 also
  // reports 10.
  const int rounded = t % 5 > 0 ? (t / 5) * 5 + 5 : t;
  return std::to_string(rounded);
}

void GameCollect::UICacheSetInt(GameCollectUI _ui, const std::string& _key, int v) {
  if (CacheManager::instance == nullptr) return;
  if (CacheGroup* group = CacheManager::instance->GetGroup(GameCollectUIName(_ui), true, false))
    group->SetInt(CacheKey(_ui, _key), v);
}

void GameCollect::UICacheAddInt(GameCollectUI _ui, const std::string& _key, int v) {
  if (CacheManager::instance == nullptr) return;
  if (CacheGroup* group = CacheManager::instance->GetGroup(GameCollectUIName(_ui), true, false))
    group->AddInt(CacheKey(_ui, _key), v);
}

int GameCollect::UICacheGetInt(GameCollectUI _ui, const std::string& _key, int v) const {
  if (CacheManager::instance == nullptr) return v;
  const CacheGroup* group = CacheManager::instance->GetGroup(GameCollectUIName(_ui));
  // The group name and the key both carry the screen name, so this has to build the key with
  // CacheKey just as the setters do.
  return group != nullptr ? group->GetInt(CacheKey(_ui, _key), v) : v;
}

void GameCollect::UIClearCache(GameCollectUI _ui) {
  if (CacheManager::instance == nullptr) return;
  if (CacheGroup* group = CacheManager::instance->GetGroup(GameCollectUIName(_ui))) group->Clear();
}

void GameCollect::OnPause(bool _isPause) {
  if (_isPause) {
    BackGroundTime = Now();
    GameHelper::OnCustomLevelEvent_Params("Level_BackGround", GameCollectUIName(ui_flag));
  } else {
    FrontGroundTime = Now();
  }
}

}  // namespace RaceGame::Data
