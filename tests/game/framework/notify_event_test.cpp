/*
 * Covers the event record that travels over the bus, apart from the bus itself. It fixes the
 * channel numbers and names, the hold counting and reset that pooling depends on, and the text an
 * event prints. The sender tests check that a value is read back only through a matching type,
 * whether it was posted as a scene object, a position or a plain pointer.
 */
#include "game/framework/notify_event.h"

#include <gtest/gtest.h>

#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

// The row index is the expected number, running from 0 for Msg_None to 21 for Msg_System.
// Inserting or moving a channel shifts the later ones and fails here, which matters wherever a
// channel is stored or compared as a number.
TEST(NotifyTypeTest, ChannelNumbersAreFixed) {
  const std::pair<NotifyType, const char*> table[] = {
      {NotifyType::Msg_None, "Msg_None"},
      {NotifyType::Msg_ProgressObserve, "Msg_ProgressObserve"},
      {NotifyType::Msg_Camera, "Msg_Camera"},
      {NotifyType::Msg_ItemTriggerEvent, "Msg_ItemTriggerEvent"},
      {NotifyType::Msg_GameUiCmd, "Msg_GameUiCmd"},
      {NotifyType::Msg_AcitveCmd_Show, "Msg_AcitveCmd_Show"},
      {NotifyType::Msg_AcitveCmd_Hide, "Msg_AcitveCmd_Hide"},
      {NotifyType::Msg_GameObject_Replace, "Msg_GameObject_Replace"},
      {NotifyType::Msg_GameCmd, "Msg_GameCmd"},
      {NotifyType::Msg_PlayerAni, "Msg_PlayerAni"},
      {NotifyType::Msg_CameraController, "Msg_CameraController"},
      {NotifyType::Msg_Resouce_Load, "Msg_Resouce_Load"},
      {NotifyType::Msg_LevelCmd, "Msg_LevelCmd"},
      {NotifyType::Msg_NpcAgent, "Msg_NpcAgent"},
      {NotifyType::Msg_SoundController, "Msg_SoundController"},
      {NotifyType::Msg_OnLoadingUICmd, "Msg_OnLoadingUICmd"},
      {NotifyType::Msg_OnMoneyUICmd, "Msg_OnMoneyUICmd"},
      {NotifyType::Msg_OnMatChange, "Msg_OnMatChange"},
      {NotifyType::Msg_PoolRecyleQueue, "Msg_PoolRecyleQueue"},
      {NotifyType::Msg_RepairShop, "Msg_RepairShop"},
      {NotifyType::Msg_VedioMode, "Msg_VedioMode"},
      {NotifyType::Msg_System, "Msg_System"},
  };
  const engine::EnumNames names = engine::EnumInfo<NotifyType>::Names();
  ASSERT_EQ(names.count, static_cast<int>(std::size(table)));
  EXPECT_EQ(kNotifyTypeCount, names.count) << "the count listeners of every channel loop to";
  for (int i = 0; i < names.count; ++i) {
    EXPECT_EQ(static_cast<int>(table[i].first), i) << table[i].second;
    EXPECT_EQ(NotifyTypeName(table[i].first), table[i].second);
    EXPECT_STREQ(names.names[i], table[i].second);
    EXPECT_EQ(names.values[i], i);
  }
  // A value outside the enum falls back to its digits, so the text stays usable for an unknown
  // channel.
  EXPECT_EQ(NotifyTypeName(static_cast<NotifyType>(40)), "40");
}

TEST(NotifyEventTest, RetainReleaseAndReset) {
  NotifyEvent evt;
  EXPECT_EQ(evt.Retain(), &evt);
  EXPECT_EQ(evt.Retain()->retainNum, 2);
  // The two holds taken above drop to one here, so Release answers false; the next call reaches
  // zero and answers true.
  EXPECT_FALSE(evt.Release());
  EXPECT_TRUE(evt.Release()) << "nobody holds it at 0";
  EXPECT_TRUE(evt.Release()) << "or below";

  int marker = 0;
  evt.Type = NotifyType::Msg_GameCmd;
  evt.Cmd = "GameStart";
  evt.Sender = NotifySender::Of(&marker);
  evt.ParamsInt = 3;
  evt.ParamsFloat = 1.5f;
  evt.ParamsString = "x";
  // Reset has to clear the hold count along with the payload, as the extra Release above has
  // already taken it out of step.
  evt.Reset();
  EXPECT_EQ(evt.Type, NotifyType::Msg_None);
  EXPECT_TRUE(evt.Cmd.empty());
  EXPECT_TRUE(evt.Sender.IsNull());
  EXPECT_EQ(evt.GameObj, nullptr);
  EXPECT_EQ(evt.ParamsInt, 0);
  EXPECT_EQ(evt.ParamsFloat, 0.0f);
  EXPECT_TRUE(evt.ParamsString.empty());
  EXPECT_EQ(evt.retainNum, 0);
}

TEST(NotifyEventTest, TextNamesTheChannelAndTheSender) {
  // Console output is process-wide, so it is switched back on at the end of the test for those
  // that follow.
  engine::Log::SetConsole(false);
  auto runtime = MakeRuntime();
  engine::GameObject* go = runtime->CreateGameObject("Finish");
  // A plain type with its own ToString: the sender must keep enough of the posted type to call it
  // through the stored pointer.
  struct Named {
    std::string ToString() const { return "rider 2"; }
  } named;

  struct Case {
    NotifySender sender;
    const char* text;
  };
  // A null sender prints as null, an object by its name, and a position with two decimals, so 2.5
  // becomes 2.50. The blank after the bracket belongs to the format.
  const Case cases[] = {
      {NotifySender(), "Msg_GameCmd [ null ] "},
      {NotifySender(go), "Msg_GameCmd [ Finish ] "},
      {NotifySender(engine::Vector3(1.0f, 2.5f, -3.0f)), "Msg_GameCmd [ (1.00, 2.50, -3.00) ] "},
      {NotifySender::Of(&named), "Msg_GameCmd [ rider 2 ] "},
  };
  for (const Case& c : cases) {
    NotifyEvent evt;
    evt.Type = NotifyType::Msg_GameCmd;
    evt.Sender = c.sender;
    EXPECT_EQ(evt.ToString(), c.text);
  }
  engine::Log::SetConsole(true);
}

TEST(NotifySenderTest, ReadsBackAsWhatWasPosted) {
  auto runtime = MakeRuntime();
  engine::GameObject* go = runtime->CreateGameObject("Rider");
  const NotifySender asObject(go);
  EXPECT_EQ(asObject.As<engine::GameObject>(), go);
  // A game object is not a component, so the typed read gives null instead of a wrongly cast
  // pointer.
  EXPECT_EQ(asObject.As<engine::Component>(), nullptr);
  EXPECT_EQ(asObject.AsPosition(), nullptr);

  const NotifySender asPosition(engine::Vector3(1.0f, 2.0f, 3.0f));
  ASSERT_NE(asPosition.AsPosition(), nullptr);
  EXPECT_EQ(*asPosition.AsPosition(), engine::Vector3(1.0f, 2.0f, 3.0f));

  int value = 5;
  const NotifySender plain = NotifySender::Of(&value);
  ASSERT_NE(plain.As<int>(), nullptr);
  EXPECT_EQ(*plain.As<int>(), 5);
  EXPECT_EQ(plain.As<float>(), nullptr) << "the posted type is checked";
}

}  // namespace
}  // namespace TarnFramework::Core::test
