#pragma once
// NotifyType: the event bus's channels. The numbers are stored by scene components, so they never
// change.
#include <string>

#include "engine/scene/fields.h"

namespace TarnFramework::Core {

enum class NotifyType : int {
  Msg_None = 0,
  Msg_ProgressObserve = 1,
  Msg_Camera = 2,
  Msg_ItemTriggerEvent = 3,
  Msg_GameUiCmd = 4,
  Msg_AcitveCmd_Show = 5,
  Msg_AcitveCmd_Hide = 6,
  Msg_GameObject_Replace = 7,
  Msg_GameCmd = 8,
  Msg_PlayerAni = 9,
  Msg_CameraController = 10,
  Msg_Resouce_Load = 11,
  Msg_LevelCmd = 12,
  Msg_NpcAgent = 13,
  Msg_SoundController = 14,
  Msg_OnLoadingUICmd = 15,
  Msg_OnMoneyUICmd = 16,
  Msg_OnMatChange = 17,
  Msg_PoolRecyleQueue = 18,
  Msg_RepairShop = 19,
  Msg_VedioMode = 20,
  Msg_System = 21,
};

/// Number of channels, Msg_None included: every channel's value is below it.
inline constexpr int kNotifyTypeCount = 22;

/// The channel's name ("Msg_GameCmd"); a value outside the table reads as its number.
std::string NotifyTypeName(NotifyType type);
/// Names and values of every channel, for scene files.
engine::EnumNames NotifyTypeNames();

}  // namespace TarnFramework::Core

template <>
struct engine::EnumInfo<TarnFramework::Core::NotifyType> {
  static EnumNames Names() { return TarnFramework::Core::NotifyTypeNames(); }
};
