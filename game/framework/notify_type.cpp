/*
 * Maps channel values to their names, one at a time as text or as a whole table for the engine.
 */
#include "game/framework/notify_type.h"

namespace TarnFramework::Core {

namespace {
// Position is the value: NotifyTypeName indexes this array directly, so Msg_GameCmd must stay at
// index 8.
constexpr const char* kNames[] = {
    "Msg_None",         "Msg_ProgressObserve", "Msg_Camera",           "Msg_ItemTriggerEvent",
    "Msg_GameUiCmd",    "Msg_AcitveCmd_Show",  "Msg_AcitveCmd_Hide",   "Msg_GameObject_Replace",
    "Msg_GameCmd",      "Msg_PlayerAni",       "Msg_CameraController", "Msg_Resouce_Load",
    "Msg_LevelCmd",     "Msg_NpcAgent",        "Msg_SoundController",  "Msg_OnLoadingUICmd",
    "Msg_OnMoneyUICmd", "Msg_OnMatChange",     "Msg_PoolRecyleQueue",  "Msg_RepairShop",
    "Msg_VedioMode",    "Msg_System",
};
constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
// Needs one entry per name, since a missing one would silently become 0, the value of Msg_None.
constexpr int kValues[kCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
}  // namespace

std::string NotifyTypeName(NotifyType type) {
  const int v = static_cast<int>(type);
  // Values outside the table, such as 22, come back as digits.
  if (v >= 0 && v < kCount) return kNames[v];
  return std::to_string(v);
}

engine::EnumNames NotifyTypeNames() {
  return {kNames, kValues, kCount};
}

}  // namespace TarnFramework::Core
