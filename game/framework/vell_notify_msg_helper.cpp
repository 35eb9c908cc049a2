/*
 * Turns plain calls into posts on the event bus, so that callers need not know the channel or, for
 * the fixed commands, the text. It keeps no state, and each method makes one
 * NotifacitionManager::Post call.
 */
#include "game/framework/vell_notify_msg_helper.h"

#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core {

void VellNotifyMsgHelper::Send_OnLoadingUICmd_Close() {
  NotifacitionManager::Post(NotifyType::Msg_OnLoadingUICmd, "Close");
}
void VellNotifyMsgHelper::Send_GameCmd_Start() {
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, "GameStart");
}
void VellNotifyMsgHelper::Send_GameCmd_Win() {
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, "GameWin");
}
void VellNotifyMsgHelper::Send_GameCmd_Over() {
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, "GameOver");
}
void VellNotifyMsgHelper::Send_GameCmd_Reload() {
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, "GameReload");
}
void VellNotifyMsgHelper::Send_GameCmd(std::string_view _Cmd) {
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, _Cmd);
}
void VellNotifyMsgHelper::Send_GameCmd_Int(std::string_view _Cmd, int _params) {
  // The default NotifySender fills the sender's place so that the command and the number can
  // follow it in this form of Post.
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, NotifySender(), _Cmd, _params);
}
void VellNotifyMsgHelper::Send_SetAcitve(std::string_view _Cmd, bool isActive) {
  // The flag only picks the channel and the text travels unchanged: "Door" with false posts "Door"
  // on Msg_AcitveCmd_Hide.
  NotifacitionManager::Post(isActive ? NotifyType::Msg_AcitveCmd_Show : NotifyType::Msg_AcitveCmd_Hide, _Cmd);
}
void VellNotifyMsgHelper::SetObjectVisiable(std::string_view _name, bool _isVisiable) {
  NotifacitionManager::Post(_isVisiable ? NotifyType::Msg_AcitveCmd_Show : NotifyType::Msg_AcitveCmd_Hide,
                            _name);
}

}  // namespace TarnFramework::Core
