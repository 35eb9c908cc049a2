/*
 * Exercises the static notification bus from registration through dispatch to event recycling. A
 * post fills an event taken from a pool, calls the channel's listeners synchronously in order,
 * then drops its hold so the event can go back. The tests watch both sides: Listener objects
 * record the calls and field values they saw, while the text of GetRefPool shows how many events
 * are out and how many lie idle. The exact pool texts rely on a test starting with an empty pool
 * and no observers.
 */
#include "game/framework/notifacition_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

/// A listener object: records what it saw and runs an optional reaction.
struct Listener {
  Listener() = default;
  Listener(std::string n, std::vector<std::string>* o) : name(std::move(n)), order(o) {}
  std::string name;
  // Shared by several listeners so that one vector shows the call order across them; null means
  // the calls are only counted.
  std::vector<std::string>* order = nullptr;
  std::function<void(NotifyEvent*)> react;
  int calls = 0;
  // Copied out because the bus resets and reuses the event after the dispatch, so a kept pointer
  // would show cleared or later values.
  NotifyEvent seen;  // a copy of the last event's fields

  void On(NotifyEvent* evt) {
    ++calls;
    seen.Type = evt->Type;
    seen.Cmd = evt->Cmd;
    seen.Sender = evt->Sender;
    seen.GameObj = evt->GameObj;
    seen.ParamsInt = evt->ParamsInt;
    seen.ParamsFloat = evt->ParamsFloat;
    seen.ParamsString = evt->ParamsString;
    seen.retainNum = evt->retainNum;
    // The name is recorded before the reaction runs, so a listener that throws or posts again
    // still appears ahead of whatever its reaction causes.
    if (order != nullptr) order->push_back(name);
    if (react) react(evt);
  }
  // Binds to this object's address, so two delegates made from the same listener compare equal and
  // Remove can match an earlier Add. The listener has to stay in place and alive while it is
  // registered and posts reach its channel.
  EventListenerDelegate Delegate() { return EventListenerDelegate::Bind<Listener, &Listener::On>(this); }
};

class NotifacitionManagerTest : public FrameworkTest {
 protected:
  static void Add(NotifyType t, Listener& l) { NotifacitionManager::AddObserver(t, l.Delegate()); }
  static void Remove(NotifyType t, Listener& l) { NotifacitionManager::RemoveObserver(t, l.Delegate()); }
  static void PostCmd(NotifyType t, const char* cmd) { NotifacitionManager::Post(t, std::string_view(cmd)); }
  NotifacitionManager& Bus() { return *NotifacitionManager::instance; }
};

TEST_F(NotifacitionManagerTest, ListenersAreCalledInRegistrationOrderOnTheirChannelOnly) {
  std::vector<std::string> order;
  Listener a{"a", &order};
  Listener b{"b", &order};
  Listener other{"other", &order};
  Add(NotifyType::Msg_GameCmd, a);
  Add(NotifyType::Msg_GameCmd, b);
  Add(NotifyType::Msg_RepairShop, other);
  PostCmd(NotifyType::Msg_GameCmd, "GameStart");
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a.seen.Cmd, "GameStart");
  // Allocation gives the event its one hold and the dispatch adds none of its own, so a listener
  // that retains it raises the count to 2.
  EXPECT_EQ(a.seen.retainNum, 1) << "the poster's hold during the dispatch";
}

TEST_F(NotifacitionManagerTest, EveryPostFormFillsOnlyTheFieldsItNames) {
  engine::GameObject* go = runtime->CreateGameObject("Node");
  int boxed = 0;
  // Carries the address of a local, which must outlive the posts below; the check on Sender then
  // compares against this same value.
  const NotifySender sender = NotifySender::Of(&boxed);
  using T = NotifyType;
  struct Case {
    const char* form;
    std::function<void()> post;
    bool sender;
    const char* cmd;
    bool obj;
    int i;
    float f;
    const char* s;
  };
  // Nothing but l listens on this channel, and the dirtying posts use another one, so l.calls
  // counts just the posts under test.
  const T ch = T::Msg_SoundController;
  const Case cases[] = {
      {"type, sender", [&] { NotifacitionManager::Post(ch, sender); }, true, "", false, 0, 0, ""},
      {"type, cmd", [&] { NotifacitionManager::Post(ch, std::string_view("Play")); }, false, "Play", false, 0,
       0, ""},
      {"type, obj", [&] { NotifacitionManager::Post(ch, go); }, false, "", true, 0, 0, ""},
      {"type, cmd, obj", [&] { NotifacitionManager::Post(ch, "Play", go); }, false, "Play", true, 0, 0, ""},
      {"type, sender, cmd", [&] { NotifacitionManager::Post(ch, sender, "Play"); }, true, "Play", false, 0, 0,
       ""},
      {"type, sender, cmd, string", [&] { NotifacitionManager::Post(ch, sender, "Play", "x"); }, true, "Play",
       false, 0, 0, "x"},
      {"type, sender, cmd, int", [&] { NotifacitionManager::Post(ch, sender, "Play", 4); }, true, "Play",
       false, 4, 0, ""},
      {"type, sender, cmd, float", [&] { NotifacitionManager::Post(ch, sender, "Play", 0.5f); }, true, "Play",
       false, 0, 0.5f, ""},
      {"type, sender, cmd, int, float", [&] { NotifacitionManager::Post(ch, sender, "Play", 4, 0.5f); }, true,
       "Play", false, 4, 0.5f, ""},
      {"type, sender, cmd, int, float, obj",
       [&] { NotifacitionManager::Post(ch, sender, "Play", 4, 0.5f, go); }, true, "Play", true, 4, 0.5f, ""},
      {"type, sender, cmd, int, float, string",
       [&] { NotifacitionManager::Post(ch, sender, "Play", 4, 0.5f, std::string_view("x")); }, true, "Play",
       false, 4, 0.5f, "x"},
  };
  Listener l;
  Add(ch, l);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // A used event comes back reset: dirty the pooled one first through a full post.
    NotifacitionManager::Post(T::Msg_System, NotifySender(go), "dirty", 9, 9.0f, std::string_view("dirty"));
    // Reuses the event that was just dirtied, as a lone idle event goes round. A form that left a
    // field unset would show through here, for example as ParamsInt 9 where the row expects 0.
    c.post();
    EXPECT_EQ(l.seen.Type, ch);
    EXPECT_EQ(l.seen.Sender, c.sender ? sender : NotifySender());
    EXPECT_EQ(l.seen.Cmd, c.cmd);
    EXPECT_EQ(l.seen.GameObj, c.obj ? go : nullptr);
    EXPECT_EQ(l.seen.ParamsInt, c.i);
    EXPECT_EQ(l.seen.ParamsFloat, c.f);
    EXPECT_EQ(l.seen.ParamsString, c.s);
  }
  // One call per row, 11 in all; a dirtying post that reached l would double the number.
  EXPECT_EQ(l.calls, static_cast<int>(std::size(cases)));
}

TEST_F(NotifacitionManagerTest, APostWithoutListenersReturnsTheEventToThePool) {
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:0");
  // The first post finds the pool empty and makes an event. With no listener on the channel it
  // still goes the whole way round and ends up idle in the queue.
  PostCmd(NotifyType::Msg_System, "InitLoadOver");
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:1");
  Listener l;
  Add(NotifyType::Msg_GameCmd, l);
  // Each post has given its event back before the next one begins, so ten posts need no second
  // event.
  for (int i = 0; i < 10; ++i) PostCmd(NotifyType::Msg_GameCmd, "GameStart");
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:1") << "one event goes round";
}

TEST_F(NotifacitionManagerTest, AllocatedEventsAreHeldOnceAndARetainedEventStaysOut) {
  // Taking an event by hand moves it to the caller, with one hold that the later Post gives up.
  NotifyEvent* evt = NotifacitionManager::AllocateEvent();
  EXPECT_EQ(evt->retainNum, 1);
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:1  Queue Count:0");

  NotifyEvent* kept = nullptr;
  Listener keeper;
  // Retain raises the holds from 1 to 2. When Post drops its own, 1 remains and the event stays
  // out of the queue with its fields intact.
  keeper.react = [&](NotifyEvent* e) { kept = e->Retain(); };
  Add(NotifyType::Msg_GameCmd, keeper);
  evt->Type = NotifyType::Msg_GameCmd;
  NotifacitionManager::Post(evt);
  ASSERT_EQ(kept, evt);
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:1  Queue Count:0") << "still held by the listener";
  // Release only lowers the count and reports whether it reached zero; handing the event back is a
  // separate step. Calling FreeEvent while someone still holds it would let a later post overwrite
  // the event under that holder.
  ASSERT_TRUE(kept->Release());
  NotifacitionManager::FreeEvent(kept);
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:1");
}

TEST_F(NotifacitionManagerTest, ADispatchUsesTheListenersRegisteredWhenItBegan) {
  std::vector<std::string> order;
  Listener remover{"remover", &order};
  Listener victim{"victim", &order};
  Listener self{"self", &order};
  Listener added{"added", &order};
  remover.react = [&](NotifyEvent*) {
    // Limits the change to the first post; without the guard the second one would register `added`
    // again.
    if (remover.calls == 1) {
      Remove(NotifyType::Msg_GameCmd, victim);
      Add(NotifyType::Msg_GameCmd, added);
    }
  };
  // Removing itself from inside its own call must not disturb the walk over the listeners, which
  // runs on a snapshot.
  self.react = [&](NotifyEvent*) { Remove(NotifyType::Msg_GameCmd, self); };
  Add(NotifyType::Msg_GameCmd, remover);
  Add(NotifyType::Msg_GameCmd, victim);
  Add(NotifyType::Msg_GameCmd, self);

  PostCmd(NotifyType::Msg_GameCmd, "A");
  EXPECT_EQ(order, (std::vector<std::string>{"remover", "victim", "self"}))
      << "a removed listener is still called in this dispatch, an added one is not";
  order.clear();
  PostCmd(NotifyType::Msg_GameCmd, "B");
  // The second post takes a new snapshot: victim and self are gone, and added has moved up behind
  // remover.
  EXPECT_EQ(order, (std::vector<std::string>{"remover", "added"}));
}

// Registrations are counted, not merged: the same listener added twice is called twice, and a
// removal takes one of them away. Two adds and one remove leave one call. Surplus removals do
// nothing, and a channel's map entry disappears with its last listener.
TEST_F(NotifacitionManagerTest, RegistrationTable) {
  struct Case {
    const char* what;
    int adds;
    int removes;
    int callsPerPost;
    bool channelPresent;
  };
  const Case cases[] = {
      {"once", 1, 0, 1, true},
      {"twice", 2, 0, 2, true},
      {"twice, removed once", 2, 1, 1, true},
      {"once, removed", 1, 1, 0, false},
      {"once, removed twice", 1, 2, 0, false},
      {"never added, removed", 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the delegates left by the row before, whose Listener has gone out of scope; a post
    // would otherwise call into a dead object.
    Bus().ClearObserver();
    Listener l;
    for (int i = 0; i < c.adds; ++i) Add(NotifyType::Msg_LevelCmd, l);
    for (int i = 0; i < c.removes; ++i) Remove(NotifyType::Msg_LevelCmd, l);
    EXPECT_EQ(Bus().notifications.count(NotifyType::Msg_LevelCmd), c.channelPresent ? 1u : 0u);
    PostCmd(NotifyType::Msg_LevelCmd, "ShowHandGuide");
    EXPECT_EQ(l.calls, c.callsPerPost);
  }
}

TEST_F(NotifacitionManagerTest, RemovalTakesTheLastEqualRegistration) {
  std::vector<std::string> order;
  Listener a{"a", &order};
  Listener b{"b", &order};
  Add(NotifyType::Msg_GameCmd, a);
  Add(NotifyType::Msg_GameCmd, b);
  Add(NotifyType::Msg_GameCmd, a);
  // The list is a, b, a. Taking the last match leaves a, b; taking the first would leave b, a and
  // change the call order.
  Remove(NotifyType::Msg_GameCmd, a);
  PostCmd(NotifyType::Msg_GameCmd, "x");
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

TEST_F(NotifacitionManagerTest, EmptyListenersAreRefusedWithAnError) {
  engine::LogCapture log;
  Listener l;
  Add(NotifyType::Msg_GameCmd, l);
  // An empty delegate has nothing to call, so it is turned away at registration, where the log can
  // point to the mistake, instead of failing in a later dispatch.
  NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd, EventListenerDelegate());
  NotifacitionManager::RemoveObserver(NotifyType::Msg_GameCmd, EventListenerDelegate());
  EXPECT_EQ(log.Of(engine::LogLevel::Error), (std::vector<std::string>{"registerObserver: listener不能为空",
                                                                       "removeObserver: listener不能为空"}));
  EXPECT_EQ(Bus().notifications.at(NotifyType::Msg_GameCmd).size(), 1u) << "the channel is unchanged";

  log.Clear();
  Remove(NotifyType::Msg_Camera, l);  // a channel without listeners: nothing, silently
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(NotifacitionManagerTest, NestedPostsAreDispatchedAtOnce) {
  std::vector<std::string> order;
  Listener outer{"outer", &order};
  Listener inner{"inner", &order};
  Listener after{"after", &order};
  outer.react = [&](NotifyEvent* evt) {
    // Ends the recursion: the "again" post comes back to this same listener and must not start
    // another round.
    if (evt->Cmd != "first") return;
    PostCmd(NotifyType::Msg_SoundController, "nested");
    EXPECT_EQ(evt->Cmd, "first") << "the outer event is not touched by the nested one";
  };
  inner.react = [&](NotifyEvent*) {
    // A nested post on the outer channel snapshots its own listener list.
    if (inner.calls == 1) PostCmd(NotifyType::Msg_GameCmd, "again");
  };
  Add(NotifyType::Msg_GameCmd, outer);
  Add(NotifyType::Msg_GameCmd, after);
  Add(NotifyType::Msg_SoundController, inner);

  PostCmd(NotifyType::Msg_GameCmd, "first");
  // Traced: outer gets "first" and posts to inner, inner posts "again", which runs outer and after
  // to the end. Control then unwinds to the first dispatch, which still owes after its call, hence
  // the two in a row at the end.
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer", "after", "after"}));
  // The dispatches nest three deep and each holds its own event meanwhile, so the pool has to grow
  // to three.
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:3") << "all three events came back";
}

TEST_F(NotifacitionManagerTest, AListenersErrorIsWrappedStopsTheDispatchAndTheEventStillComesBack) {
  std::vector<std::string> order;
  Listener first{"first", &order};
  Listener failing{"failing", &order};
  Listener never{"never", &order};
  failing.react = [](NotifyEvent*) { throw std::logic_error("no rider"); };
  Add(NotifyType::Msg_GameCmd, first);
  Add(NotifyType::Msg_GameCmd, failing);
  Add(NotifyType::Msg_GameCmd, never);

  try {
    PostCmd(NotifyType::Msg_GameCmd, "GameWin");
    FAIL() << "the post must throw";
  } catch (const EventDispatchException& e) {
    // The text joins the channel name and the listener's message, and closes with a blank that is
    // part of the expected string.
    EXPECT_STREQ(e.what(), "Error dispatching eventMsg_GameCmd: no rider ");
    EXPECT_EQ(e.channel(), NotifyType::Msg_GameCmd);
    // The original exception travels inside the wrapper, so a poster can still get at its real
    // type and message.
    try {
      e.rethrow_nested();
      FAIL() << "the listener's error is nested";
    } catch (const std::logic_error& inner) {
      EXPECT_STREQ(inner.what(), "no rider");
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"first", "failing"}));
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:1")
      << "the event went back to the pool, not leaked";

  // The bus is intact for the next post.
  order.clear();
  // Only the failing listener is taken out, which shows that the error left the other
  // registrations and their order alone.
  Remove(NotifyType::Msg_GameCmd, failing);
  PostCmd(NotifyType::Msg_GameCmd, "GameWin");
  EXPECT_EQ(order, (std::vector<std::string>{"first", "never"}));
}

TEST_F(NotifacitionManagerTest, AnErrorInANestedPostReachesTheOuterPosterWrappedTwice) {
  Listener outer;
  Listener inner;
  outer.react = [](NotifyEvent*) { PostCmd(NotifyType::Msg_Camera, "Shake"); };
  inner.react = [](NotifyEvent*) { throw std::runtime_error("bad"); };
  Add(NotifyType::Msg_GameCmd, outer);
  Add(NotifyType::Msg_Camera, inner);
  try {
    PostCmd(NotifyType::Msg_GameCmd, "x");
    FAIL();
  } catch (const EventDispatchException& e) {
    // Each level wraps the text of the one below and adds its own closing blank, so the message
    // ends in two. The inner channel, Msg_Camera, stands next to the cause.
    EXPECT_STREQ(e.what(), "Error dispatching eventMsg_GameCmd: Error dispatching eventMsg_Camera: bad  ");
  }
  // Both events were out when the error rose through the two dispatches, and both were returned on
  // the way.
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:0  Queue Count:2");
  // Depth bookkeeping is intact: a plain post still works.
  Remove(NotifyType::Msg_Camera, inner);
  // Outer still posts to Msg_Camera, but with inner removed that channel is empty and the post
  // completes, giving outer its second call.
  PostCmd(NotifyType::Msg_GameCmd, "y");
  EXPECT_EQ(outer.calls, 2);
}

TEST_F(NotifacitionManagerTest, ClearObserverDropsEveryChannel) {
  Listener a;
  Add(NotifyType::Msg_GameCmd, a);
  Add(NotifyType::Msg_Camera, a);
  Bus().ClearObserver();
  EXPECT_TRUE(Bus().notifications.empty());
  PostCmd(NotifyType::Msg_GameCmd, "x");
  EXPECT_EQ(a.calls, 0);
}

TEST_F(NotifacitionManagerTest, PastTheCapEventsAreMadeFreshAndDestroyedAfterUse) {
  std::vector<NotifyEvent*> held;
  // One more than the cap of 100: the last allocation still yields a usable event, but the count
  // does not move past 100.
  for (int i = 0; i < 101; ++i) held.push_back(NotifacitionManager::AllocateEvent());
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:100  Queue Count:0");
  // Post gives up the hold from the allocation, so the pointers in held must not be used after
  // this loop.
  for (NotifyEvent* e : held) NotifacitionManager::Post(e);
  EXPECT_EQ(NotifacitionManager::GetRefPool(), "Ref Count:100  Queue Count:0")
      << "at the cap, recycled events are destroyed and the count stays";
  Listener l;
  Add(NotifyType::Msg_GameCmd, l);
  // The queue is still empty and the count is at the cap, so this post has to run on an event made
  // just for it.
  PostCmd(NotifyType::Msg_GameCmd, "still works");
  EXPECT_EQ(l.seen.Cmd, "still works");
}

}  // namespace
}  // namespace TarnFramework::Core::test
