// The scene components around the bus: configured senders, command triggers, show/hide triggers and
// event lines, as scenes use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/scene/callback_list.h"
#include "framework_test_support.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/notify_msg_event_line.h"
#include "game/framework/notify_msg_sender_agent.h"
#include "game/framework/notify_msg_trigger.h"
#include "game/framework/notify_msg_trigger_set_active.h"
#include "game/framework/vell_notify_msg_helper.h"

namespace TarnFramework::Core::test {
namespace {

/// What scene callbacks call in these tests: records which entry ran.
class CallProbe : public engine::Component {
 public:
  // Registered below under the name "Hit", so stored callbacks can reach it by text; the tag tells
  // which of several entries ran.
  void Hit(const std::string& tag) { hits.push_back(tag); }
  std::vector<std::string> hits;
};

// Keeps a copy of what each dispatch delivered, so a test can look at the events after the bus has
// recycled them. The hold count and ParamsString are not copied and cannot be checked through it.
struct BusSpy {
  std::vector<NotifyEvent> events;
  void On(NotifyEvent* e) {
    NotifyEvent copy;
    copy.Type = e->Type;
    copy.Cmd = e->Cmd;
    copy.Sender = e->Sender;
    copy.GameObj = e->GameObj;
    copy.ParamsInt = e->ParamsInt;
    copy.ParamsFloat = e->ParamsFloat;
    events.push_back(copy);
  }
  EventListenerDelegate Delegate() { return EventListenerDelegate::Bind<BusSpy, &BusSpy::On>(this); }
};

class NotifyMsgComponentsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    // The registry is one shared instance and SetUp runs again for each test, so the probe type is
    // registered just the first time.
    if (registry.Find("FrameworkTestCallProbe") == nullptr)
      registry.Register<CallProbe>("FrameworkTestCallProbe").Method("Hit", &CallProbe::Hit);
    probeObject = runtime->CreateGameObject("Probe");
    probe = probeObject->AddComponent<CallProbe>();
  }
  /// A stored scene callback: probe.Hit(tag).
  engine::CallbackEntry Hit(const std::string& tag) const {
    // The entry finds its method by component and method name on the target object. The argument
    // kind has to be String for the tag to be the value that is passed.
    engine::CallbackEntry e;
    e.target = probeObject;
    e.component = "FrameworkTestCallProbe";
    e.method = "Hit";
    e.argument.kind = engine::CallArgument::Kind::String;
    e.argument.stringValue = tag;
    return e;
  }
  engine::GameObject* probeObject = nullptr;
  CallProbe* probe = nullptr;
};

// Scenes refer to components, fields and methods by these texts, so renaming one breaks stored
// data and callbacks. The stored name can differ from the C++ member: the field `type` is stored
// as "type_". Order is compared too, since the lists are matched whole.
TEST_F(NotifyMsgComponentsTest, EveryComponentIsRegisteredWithItsFieldsAndCallableMethods) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> methods;
  };
  const Case cases[] = {
      {"FrameworkMain", {"screenSize", "task_tick", "sound_pool_max", "updater_max", "isDev"}, {}},
      {"FrameworkLauncher", {"LauncheScene", "LauncheUI", "FrameRate"}, {}},
      {"NotifyMsgSenderAgent", {"type_", "msg", "ParamsObj", "ParamsInt", "ParamsFloat"}, {"Post"}},
      {"NotifyMsgTrigger", {"startEvent", "type_", "eventArr"}, {}},
      {"NotifyMsgTrigger_SetActive", {"autoHide", "showEvent"}, {}},
      {"NotifyMsgEventLine",
       {"events", "duration", "percent", "time", "ignoreTimeScale", "autoStart", "status"},
       {"Play", "End", "Clear", "ExecEvent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::ComponentType* type = engine::ComponentRegistry::Instance().Find(c.name);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->fields);
    // The field visitor needs a live object to walk, so a bare instance is made through the
    // registry, outside any scene object.
    auto instance = type->create();
    FieldNames names;
    type->fields(*instance, names);
    EXPECT_EQ(names.names, c.fields);
    std::vector<std::string> methods;
    for (const auto& m : type->methods) methods.push_back(m.name);
    EXPECT_EQ(methods, c.methods);
  }

  // These records are not components and have no registry entry, so their field visitor is called
  // directly.
  FieldNames data;
  NotifyMsgTriggerData record;
  record.Fields(data);
  EXPECT_EQ(data.names, (std::vector<std::string>{"key", "callback"}));
  FieldNames node;
  NotifyMsgEventLineNode lineNode;
  lineNode.Fields(node);
  EXPECT_EQ(node.names,
            (std::vector<std::string>{"name", "progress", "isDo", "cmd", "sender", "SubCmd", "mEvent"}));
}

TEST_F(NotifyMsgComponentsTest, SenderAgentPostsItsConfiguredMessageWhenACallbackCallsPost) {
  engine::GameObject* target = runtime->CreateGameObject("Target");
  engine::GameObject* button = runtime->CreateGameObject("Button");
  auto* agent = button->AddComponent<NotifyMsgSenderAgent>();
  agent->type = NotifyType::Msg_SoundController;
  agent->msg = "Play";
  agent->ParamsInt = 12;
  agent->ParamsFloat = 0.25f;
  agent->ParamsObj = target;
  BusSpy spy;
  NotifacitionManager::AddObserver(NotifyType::Msg_SoundController, spy.Delegate());

  // As a button's click list would: NotifyMsgSenderAgent.Post on the button.
  engine::CallbackList onClick;
  // No argument is set, since Post takes its message from the agent's own fields.
  engine::CallbackEntry entry;
  entry.target = button;
  entry.component = "NotifyMsgSenderAgent";
  entry.method = "Post";
  onClick.entries.push_back(entry);
  onClick.Invoke();

  ASSERT_EQ(spy.events.size(), 1u);
  const NotifyEvent& e = spy.events[0];
  EXPECT_EQ(e.Cmd, "Play");
  EXPECT_EQ(e.Sender.As<NotifyMsgSenderAgent>(), agent) << "the sender is the component";
  EXPECT_EQ(e.ParamsInt, 12);
  EXPECT_EQ(e.ParamsFloat, 0.25f);
  EXPECT_EQ(e.GameObj, target);
}

TEST_F(NotifyMsgComponentsTest, TriggerInvokesEveryEntryMatchingTheCommandInListOrder) {
  engine::GameObject* go = runtime->CreateGameObject("Trigger");
  // Inside the batch the component can be filled in before it starts; its start callback then runs
  // on the first Tick with the whole configuration in place.
  runtime->BeginBatch();
  auto* trigger = go->AddComponent<NotifyMsgTrigger>();
  trigger->type = NotifyType::Msg_LevelCmd;
  trigger->startEvent.entries.push_back(Hit("start"));
  auto entry = [&](const char* key, const char* tag) {
    // Entries are matched by key and keys may repeat: a post of "ShowHandGuide" runs both "first"
    // and "second", in list order.
    NotifyMsgTriggerData d;
    d.key = key;
    if (tag != nullptr) d.callback.entries.push_back(Hit(tag));
    trigger->eventArr.push_back(d);
  };
  entry("ShowHandGuide", "first");
  entry("HideHandGuide", "other");
  entry("ShowHandGuide", "second");
  entry("ShowHandGuide", nullptr);  // no callback: skipped
  // The start callback posts on the trigger's own channel before it listens.
  trigger->startEvent.AddListener(
      [] { NotifacitionManager::Post(NotifyType::Msg_LevelCmd, "ShowHandGuide", nullptr); });
  runtime->EndBatch();

  EXPECT_TRUE(probe->hits.empty()) << "nothing before start";
  runtime->Tick();
  // Just "start" is seen although its callback also posted "ShowHandGuide". The trigger registers
  // after the start event, so a start callback cannot set off its own entries.
  EXPECT_EQ(probe->hits, std::vector<std::string>{"start"});

  probe->hits.clear();
  NotifacitionManager::Post(NotifyType::Msg_LevelCmd, std::string_view("ShowHandGuide"));
  EXPECT_EQ(probe->hits, (std::vector<std::string>{"first", "second"}));
  probe->hits.clear();
  NotifacitionManager::Post(NotifyType::Msg_LevelCmd, std::string_view("Unknown"));
  // The right command on the wrong channel: both have to match.
  NotifacitionManager::Post(NotifyType::Msg_GameCmd, std::string_view("ShowHandGuide"));
  EXPECT_TRUE(probe->hits.empty()) << "other commands and channels are ignored";

  runtime->Destroy(go);
  // The destroyed object is dropped during the next frame, and its listener with it. As it was the
  // only one on the channel, the channel's entry goes as well.
  runtime->Tick();
  EXPECT_EQ(NotifacitionManager::instance->notifications.count(NotifyType::Msg_LevelCmd), 0u)
      << "a destroyed trigger no longer listens";
}

TEST_F(NotifyMsgComponentsTest, SetActiveTriggerHidesAtStartAndFollowsShowAndHideByName) {
  engine::GameObject* go = runtime->CreateGameObject("BossGate");
  runtime->BeginBatch();
  auto* t = go->AddComponent<NotifyMsgTrigger_SetActive>();
  t->autoHide = true;
  t->showEvent.entries.push_back(Hit("shown"));
  runtime->EndBatch();
  runtime->Tick();
  EXPECT_FALSE(go->activeSelf()) << "autoHide hides it at start";

  struct Step {
    const char* name;
    bool show;
    bool activeAfter;
    std::vector<std::string> hits;
  };
  // The steps share one object and one probe, so hits add up from row to row. Showing the gate
  // while it is already active runs showEvent again, and hiding runs nothing. The second row also
  // shows that the trigger goes on listening while its object is inactive.
  const Step steps[] = {
      {"OtherGate", true, false, {}},
      {"BossGate", true, true, {"shown"}},
      {"BossGate", true, true, {"shown", "shown"}},
      {"OtherGate", false, true, {"shown", "shown"}},
      {"BossGate", false, false, {"shown", "shown"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << (s.show ? "show " : "hide ") << s.name);
    // The name sent is compared with the trigger's own object name, which is why "OtherGate"
    // leaves BossGate as it was.
    VellNotifyMsgHelper::Send_SetAcitve(s.name, s.show);
    EXPECT_EQ(go->activeSelf(), s.activeAfter);
    EXPECT_EQ(probe->hits, s.hits);
  }

  runtime->Destroy(go);
  runtime->Tick();
  EXPECT_TRUE(NotifacitionManager::instance->notifications.empty()) << "both listeners are gone with it";
}

TEST_F(NotifyMsgComponentsTest, EventLineFiresItsNodesAsItsClockPassesThem) {
  engine::GameObject* source = runtime->CreateGameObject("Source");
  engine::GameObject* go = runtime->CreateGameObject("Line");
  runtime->BeginBatch();
  auto* line = go->AddComponent<NotifyMsgEventLine>();
  // Has to be set before AddEventByTime, which divides by it: 2.0 s over a duration of 2.0 s gives
  // progress 1.0.
  line->duration = 2.0f;
  runtime->EndBatch();
  double firstAt = -1.0;
  // Placed by fraction: 0.25 of the 2 s duration, so it is due at 0.5 s.
  line->AddEventByPercent("quarter", 0.25f, [&] { firstAt = engine::Time::GameTime(); });
  line->AddEventByTime("end", 2.0f);
  ASSERT_EQ(line->events.size(), 2u);
  EXPECT_FLOAT_EQ(line->events[1].progress, 1.0f) << "a time is a fraction of the duration";
  // A node can act in two ways when it fires: post SubCmd on this channel in the name of sender,
  // and run its stored callbacks. Both are set here and checked after the loop.
  line->events[1].cmd = NotifyType::Msg_GameCmd;
  line->events[1].sender = source;
  line->events[1].SubCmd = "GameWin";
  line->events[1].mEvent.entries.push_back(Hit("end"));
  BusSpy spy;
  NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd, spy.Delegate());

  std::int64_t endFrame = -1;
  float timeBeforeEnd = -1.0f;
  // The limit keeps a line that does not fire from looping forever; 2 s at 60 frames a second
  // needs about 120 frames.
  for (int frame = 1; frame <= 200 && endFrame < 0; ++frame) {
    // Read before the Tick, so that the pair of values shows the clock crossing 2 s within the
    // very frame that fired.
    const float before = line->time;
    runtime->Tick();
    if (!spy.events.empty()) {
      endFrame = engine::Time::FrameCount();
      timeBeforeEnd = before;
    }
  }
  // The small allowance covers rounding in the summed frame times.
  EXPECT_GE(firstAt, 0.5 - 1e-6);
  EXPECT_LT(firstAt, 0.5 + 1.0 / 60.0) << "on the frame its clock reached 0.5 s";
  // The last node fires on the frame in which the line's clock reaches 2 s (its float sum of frame
  // times lands there within a frame of the game clock).
  ASSERT_GT(endFrame, 0);
  EXPECT_LT(timeBeforeEnd, 2.0f);
  EXPECT_GE(line->time, 2.0f);
  // One frame of leeway, since adding 1/60 s as a float may reach 2 s a frame early or late.
  EXPECT_NEAR(static_cast<double>(endFrame), 120.0, 1.0);
  EXPECT_EQ(line->status, 0);
  EXPECT_EQ(line->percent, 1.0f);
  EXPECT_EQ(probe->hits, std::vector<std::string>{"end"});
  ASSERT_EQ(spy.events.size(), 1u);
  EXPECT_EQ(spy.events[0].Cmd, "GameWin");
  EXPECT_EQ(spy.events[0].Sender.AsObject(), source);

  runtime->RunFrames(30);
  EXPECT_EQ(spy.events.size(), 1u) << "a finished line fires nothing more";

  // Play again: from the start, every node armed again.
  line->Play();
  EXPECT_FALSE(line->events[0].isDo);
  EXPECT_EQ(line->time, 0.0f);
  // One frame more than the nominal 120, to allow for the same rounding; the total of two events
  // means the last node fired once per run.
  runtime->RunFrames(121);
  EXPECT_EQ(spy.events.size(), 2u);
}

TEST_F(NotifyMsgComponentsTest, EventLineClocksTable) {
  struct Case {
    const char* what;
    bool autoStart;
    bool ignoreTimeScale;
    float timeScale;
    bool endAfterStart;
    bool fires;
  };
  const Case cases[] = {
      {"plays at start", true, false, 1.0f, false, true},
      {"waits for Play without autoStart", false, false, 1.0f, false, false},
      {"stops with the game clock", true, false, 0.0f, false, false},
      {"runs on unscaled time", true, true, 0.0f, false, true},
      {"End stops it", true, false, 1.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set afresh for each row. At scale 0 game time stands still while frames go on, so a line can
    // advance only on unscaled time.
    engine::Time::SetTimeScale(c.timeScale);
    engine::GameObject* go = runtime->CreateGameObject("Line");
    runtime->BeginBatch();
    auto* line = go->AddComponent<NotifyMsgEventLine>();
    line->duration = 0.5f;
    line->autoStart = c.autoStart;
    line->ignoreTimeScale = c.ignoreTimeScale;
    runtime->EndBatch();
    int fired = 0;
    // Added before the first Tick, so the node is in place when the line starts. It is due at 0.25
    // s, around the 15th frame.
    line->AddEventByTime("half", 0.25f, [&] { ++fired; });
    runtime->Tick();
    // A single frame has passed, about 0.017 s, so End comes well before the node is due.
    if (c.endAfterStart) line->End();
    // One second, twice the line's duration, so a count of 1 also shows that the node does not
    // fire again after the end.
    runtime->RunFrames(60);
    EXPECT_EQ(fired, c.fires ? 1 : 0);
    // The callback holds a reference to this row's fired counter, so the line must be gone before
    // the next row begins.
    runtime->Destroy(go);
    runtime->Tick();
  }
}

}  // namespace
}  // namespace TarnFramework::Core::test
