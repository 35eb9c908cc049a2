#pragma once
// The game's named commands, posted on the event bus.
#include <string_view>

namespace TarnFramework::Core {

class VellNotifyMsgHelper {
 public:
  /// Msg_OnLoadingUICmd "Close".
  static void Send_OnLoadingUICmd_Close();
  /// Msg_GameCmd "GameStart".
  static void Send_GameCmd_Start();
  /// Msg_GameCmd "GameWin".
  static void Send_GameCmd_Win();
  /// Msg_GameCmd "GameOver".
  static void Send_GameCmd_Over();
  /// Msg_GameCmd "GameReload".
  static void Send_GameCmd_Reload();
  /// Msg_GameCmd with the given command.
  static void Send_GameCmd(std::string_view _Cmd);
  /// Msg_GameCmd with the given command and ParamsInt.
  static void Send_GameCmd_Int(std::string_view _Cmd, int _params);
  /// Msg_AcitveCmd_Show (or _Hide) naming the object to show (or hide).
  static void Send_SetAcitve(std::string_view _Cmd, bool isActive);
  /// The same as Send_SetAcitve.
  static void SetObjectVisiable(std::string_view _name, bool _isVisiable);
};

}  // namespace TarnFramework::Core
