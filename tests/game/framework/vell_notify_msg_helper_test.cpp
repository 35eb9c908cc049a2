/*
 * Checks that each helper function posts exactly one event with the right channel, command and
 * integer. A single recorder is registered on all four channels the helpers use, so a post to the
 * wrong channel or a second post shows up in its call count. Delivery happens inside the send
 * call, and the results are read straight after it without running a frame.
 */
#include "game/framework/vell_notify_msg_helper.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework_test_support.h"
#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core::test {
namespace {

// The starting values differ from what the table expects: -1 against 0 or 3, and false against a
// null sender. A field that was not filled in therefore fails its check.
struct Seen {
  int calls = 0;
  NotifyType type = NotifyType::Msg_None;
  std::string cmd;
  int paramsInt = -1;
  bool senderNull = false;
  // Copies the fields out during the call, so the checks do not depend on the event living on
  // after delivery.
  void On(NotifyEvent* e) {
    ++calls;
    type = e->Type;
    cmd = e->Cmd;
    paramsInt = e->ParamsInt;
    senderNull = e->Sender.IsNull();
  }
};

class VellNotifyMsgHelperTest : public FrameworkTest {};

TEST_F(VellNotifyMsgHelperTest, EachOperationPostsItsCommand) {
  using T = NotifyType;
  struct Case {
    const char* operation;
    std::function<void()> send;
    NotifyType channel;
    const char* cmd;
    int paramsInt;
  };
  // For the two visibility helpers the flag picks the channel, Show for true and Hide for false,
  // and the object's name travels as the command. Helpers without an integer argument are expected
  // to send 0.
  const Case cases[] = {
      {"Send_OnLoadingUICmd_Close", [] { VellNotifyMsgHelper::Send_OnLoadingUICmd_Close(); },
       T::Msg_OnLoadingUICmd, "Close", 0},
      {"Send_GameCmd_Start", [] { VellNotifyMsgHelper::Send_GameCmd_Start(); }, T::Msg_GameCmd, "GameStart",
       0},
      {"Send_GameCmd_Win", [] { VellNotifyMsgHelper::Send_GameCmd_Win(); }, T::Msg_GameCmd, "GameWin", 0},
      {"Send_GameCmd_Over", [] { VellNotifyMsgHelper::Send_GameCmd_Over(); }, T::Msg_GameCmd, "GameOver", 0},
      {"Send_GameCmd_Reload", [] { VellNotifyMsgHelper::Send_GameCmd_Reload(); }, T::Msg_GameCmd,
       "GameReload", 0},
      {"Send_GameCmd", [] { VellNotifyMsgHelper::Send_GameCmd("ShowMain"); }, T::Msg_GameCmd, "ShowMain", 0},
      {"Send_GameCmd_Int", [] { VellNotifyMsgHelper::Send_GameCmd_Int("ReBindMoto", 3); }, T::Msg_GameCmd,
       "ReBindMoto", 3},
      {"Send_SetAcitve true", [] { VellNotifyMsgHelper::Send_SetAcitve("Gate", true); },
       T::Msg_AcitveCmd_Show, "Gate", 0},
      {"Send_SetAcitve false", [] { VellNotifyMsgHelper::Send_SetAcitve("Gate", false); },
       T::Msg_AcitveCmd_Hide, "Gate", 0},
      {"SetObjectVisiable true", [] { VellNotifyMsgHelper::SetObjectVisiable("Arrow", true); },
       T::Msg_AcitveCmd_Show, "Arrow", 0},
      {"SetObjectVisiable false", [] { VellNotifyMsgHelper::SetObjectVisiable("Arrow", false); },
       T::Msg_AcitveCmd_Hide, "Arrow", 0},
  };
  const NotifyType channels[] = {T::Msg_OnLoadingUICmd, T::Msg_GameCmd, T::Msg_AcitveCmd_Show,
                                 T::Msg_AcitveCmd_Hide};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // A fresh recorder per row keeps the counts of one operation out of the next.
    Seen seen;
    for (NotifyType ch : channels)
      NotifacitionManager::AddObserver(ch, EventListenerDelegate::Bind<Seen, &Seen::On>(&seen));
    c.send();
    EXPECT_EQ(seen.calls, 1) << "one post on one channel";
    EXPECT_EQ(seen.type, c.channel);
    EXPECT_EQ(seen.cmd, c.cmd);
    EXPECT_EQ(seen.paramsInt, c.paramsInt);
    EXPECT_TRUE(seen.senderNull);
    // The delegates hold a pointer to this row's recorder, so they must be unregistered before it
    // goes out of scope. An equal delegate is built again to find each registration.
    for (NotifyType ch : channels)
      NotifacitionManager::RemoveObserver(ch, EventListenerDelegate::Bind<Seen, &Seen::On>(&seen));
  }
}

}  // namespace
}  // namespace TarnFramework::Core::test
