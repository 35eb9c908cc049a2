// The generic scene trigger components (event lists on entry or after a stay, a callable list,
// the trigger forwarder, the contact relay), obstacle placement on the road, and the registration
// of every trigger type with its scene fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "engine/spline/spline_computer.h"
#include "game/framework/item_msg_trigger.h"
#include "game/race/trigger/collider_event.h"
#include "game/race/trigger/item_event_trigger.h"
#include "game/race/trigger/obstacle.h"
#include "game/race/trigger/road_trigger_drive_event_driver_over.h"
#include "game/race/trigger/road_trigger_kinds.h"
#include "tests/game/framework/framework_test_support.h"
#include "trigger_test_support.h"

namespace RaceGame::Trigger::test {
namespace {

// Exercises the scene components by their visible effects: bodies pass through volumes, and
// callback lists raise the hit count of a probe object that the fixture creates. Lists find their
// method by registered component and method name, so the fixture registers the counter before a
// list is invoked. Solid contacts are observed by a listener component instead, and obstacles are
// compared with samples of a straight spline. The last two tests leave physics aside: one builds
// objects from a level text, the other compares the registry's field and method names with a
// table.
class Counter final : public engine::Component {
 public:
  void Hit() { ++hits; }
  int hits = 0;
};

/// Hears solid contacts relayed by a ColliderEvent.
class ContactListener final : public engine::Component, public IColliderEventReciver {
 public:
  // Keeps both sides of the contact, so a test can tell the relay's own object (the sender) from
  // the collider that hit it.
  void IOnCollisionEnter(const engine::Collision& other, engine::GameObject& sender) override {
    ++enters;
    lastSender = &sender;
    lastOther = other.collider;
  }
  void IOnCollisionStay(const engine::Collision&, engine::GameObject&) override { ++stays; }
  void IOnCollisionExit(const engine::Collision&, engine::GameObject&) override { ++exits; }
  int enters = 0, stays = 0, exits = 0;
  engine::GameObject* lastSender = nullptr;
  engine::Collider* lastOther = nullptr;
};

class SceneTriggerComponentsTest : public TriggerTest {
 protected:
  void SetUp() override {
    TriggerTest::SetUp();
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    // SetUp runs again for each test while the registry is one shared instance, so the lookup
    // keeps the counter from being registered a second time.
    if (r.Find("TriggerTestCounter") == nullptr)
      r.Register<Counter>("TriggerTestCounter").Method("Hit", &Counter::Hit);
    probeObject = runtime->CreateGameObject("Probe");
    probe = probeObject->AddComponent<Counter>();
  }
  /// An event list calling probe.Hit once.
  engine::CallbackList HitList() const {
    // The entry names its target by object, component name and method name instead of holding a
    // function pointer, so these strings must match the registration in SetUp exactly. The list is
    // returned by value, so one trigger can hold several of them: two lists give two hits per
    // firing.
    engine::CallbackList list;
    engine::CallbackEntry e;
    e.target = probeObject;
    e.component = "TriggerTestCounter";
    e.method = "Hit";
    list.entries.push_back(e);
    return list;
  }
  engine::GameObject* probeObject = nullptr;
  Counter* probe = nullptr;
};

TEST_F(SceneTriggerComponentsTest, ItemEventTriggerRunsEveryListForMatchingTagsOnly) {
  engine::GameObject* volume = Volume("Item", Vector3(0.0f));
  auto* item = Add<ItemEventTrigger>(volume, [&](ItemEventTrigger& t) {
    t.tagFilter = "Player";
    t.eventArr = {HitList(), HitList()};
  });
  EXPECT_EQ(item->collider.Get(), volume->GetComponent<engine::Collider>());
  // Rock and rider are both on layer 0, so the tag alone decides. Unlike the road triggers, this
  // component accepts a body from that layer.
  engine::GameObject* rock = Body("Rock", Vector3(0.0f, 50.0f, 0.0f), "Untagged", 0);
  PassThrough(*rock, Vector3(0.0f));
  EXPECT_EQ(probe->hits, 0);
  engine::GameObject* rider = Body("Rider", Vector3(0.0f, 60.0f, 0.0f), "Player", 0);
  PassThrough(*rider, Vector3(0.0f));
  EXPECT_EQ(probe->hits, 2) << "both lists, once each";
  PassThrough(*rider, Vector3(0.0f));
  EXPECT_EQ(probe->hits, 4) << "not once: again on the next entry";
}

TEST_F(SceneTriggerComponentsTest, ItemEventTriggerOnceSwitchesItsVolumeOffAndHideDeactivatesItsObject) {
  // The three volumes stand 100 apart, so one body can visit them in turn without touching two at
  // once. None of them sets tagFilter, and the untagged body is accepted.
  engine::GameObject* onceVolume = Volume("Once", Vector3(0.0f));
  Add<ItemEventTrigger>(onceVolume, [&](ItemEventTrigger& t) {
    t.eventArr = {HitList()};
    t.isOnce = true;
  });
  engine::GameObject* hideVolume = Volume("Hide", Vector3(100.0f, 0.0f, 0.0f));
  Add<ItemEventTrigger>(hideVolume, [&](ItemEventTrigger& t) {
    t.eventArr = {HitList()};
    t.isHideAfterTrigger = true;
  });
  engine::GameObject* emptyVolume = Volume("Empty", Vector3(200.0f, 0.0f, 0.0f));
  Add<ItemEventTrigger>(emptyVolume, [](ItemEventTrigger& t) { t.isHideAfterTrigger = true; });

  engine::GameObject* body = Body("Body", Vector3(0.0f, 50.0f, 0.0f), "Untagged", 0);
  PassThrough(*body, Vector3(0.0f));
  // The second pass is the real check of isOnce: the count must still be 1, because the first pass
  // disabled the collider.
  PassThrough(*body, Vector3(0.0f));
  EXPECT_EQ(probe->hits, 1);
  EXPECT_FALSE(onceVolume->GetComponent<engine::Collider>()->enabled());

  PassThrough(*body, Vector3(100.0f, 0.0f, 0.0f));
  EXPECT_EQ(probe->hits, 2);
  // Hiding acts on the whole object and not just its collider, so this test reads activeSelf where
  // the once case reads enabled.
  EXPECT_FALSE(hideVolume->activeSelf());

  PassThrough(*body, Vector3(200.0f, 0.0f, 0.0f));
  EXPECT_TRUE(emptyVolume->activeSelf()) << "no lists: nothing happens at all";
}

TEST_F(SceneTriggerComponentsTest, StayTriggerWithZeroStayTimeFiresOnTheFirstStayAfterEntry) {
  engine::GameObject* volume = Volume("Stay", Vector3(0.0f));
  Add<ItemStayEventTrigger>(volume, [&](ItemStayEventTrigger& t) {
    t.eventArr = {HitList()};
    t.stayTime = 0.0f;
    t.isOnce = true;
  });
  engine::GameObject* body = Body("Body", Vector3(0.0f, 50.0f, 0.0f), "Untagged", 0);
  // The position is set directly instead of through Place, because Place would run physics steps
  // that this test has to count itself.
  body->transform().SetPosition(Vector3(0.0f));
  // Steps one at a time: the entry step does not fire, the next (the first stay) does.
  int steps = 0;
  // The bound of 20 ends the loop if the trigger never fires. In the passing case step 1 is the
  // entry with no hit, step 2 is the first stay with one hit, and the loop stops with steps at 2.
  while (probe->hits == 0 && steps < 20) {
    physics->PhysicsStep(0.02f);
    ++steps;
  }
  EXPECT_EQ(probe->hits, 1);
  EXPECT_EQ(steps, 2);
}

TEST_F(SceneTriggerComponentsTest, StayTriggerWaitsItsStayTimeOfRealTimeThenFiresOnEveryStay) {
  engine::GameObject* volume = Volume("Stay", Vector3(0.0f));
  auto* stay = Add<ItemStayEventTrigger>(volume, [&](ItemStayEventTrigger& t) {
    t.eventArr = {HitList()};
    t.stayTime = 1.0f;
    t.tagFilter = "Player";
  });
  // Without this head start, a trigger that compared the bare clock with stayTime, instead of the
  // time since entry, could still pass.
  runtime->RunSeconds(2.0);  // the clock is past stayTime before anyone comes
  engine::GameObject* body = Body("Body", Vector3(0.0f, 50.0f, 0.0f), "Player", 0);
  Place(*body, Vector3(0.0f));
  const float entered = stay->timestamp;
  // The tolerance covers the time that may pass between the entry and the end of Place.
  EXPECT_NEAR(entered, engine::Time::RealtimeSinceStartup(), 0.15);
  EXPECT_EQ(probe->hits, 0);
  // The entry may lie up to 0.15 s back, so 0.8 s more makes at most 0.95 s, still under the
  // stayTime of 1. The further 0.4 s below brings the total to about 1.2 s or more, past the
  // limit.
  runtime->RunSeconds(0.8);
  EXPECT_EQ(probe->hits, 0);
  runtime->RunSeconds(0.4);
  EXPECT_GT(probe->hits, 1) << "fires on every stay once the time is up";
}

TEST_F(SceneTriggerComponentsTest, ItemEventCallInvokesItsList) {
  engine::GameObject* go = runtime->CreateGameObject("Call");
  auto* call = go->AddComponent<ItemEventCall>();
  call->Do();  // unset: nothing
  EXPECT_EQ(probe->hits, 0);
  call->call = HitList();
  // Calls Do by its registered name instead of directly, so the chain runs from the outer list to
  // ItemEventCall, then to its own list, then to the probe. This is how one list can trigger
  // another.
  engine::CallbackList outer;
  engine::CallbackEntry e;
  e.target = go;
  e.component = "ItemEventCall";
  e.method = "Do";
  outer.entries.push_back(e);
  outer.Invoke();
  EXPECT_EQ(probe->hits, 1);
}

TEST_F(SceneTriggerComponentsTest, SenderHandsItsVolumeToTheTargetsRoadTriggerAsItsOwn) {
  engine::GameObject* volume = Volume("Gate", Vector3(0.0f));
  auto* sender = volume->AddComponent<TriggerEventSender>();
  engine::GameObject* target = runtime->CreateGameObject("Logic");
  // The target stands 500 away and has no collider of its own, so whatever reaches its hooks must
  // have been forwarded from the gate.
  target->transform().SetPosition(Vector3(500.0f, 0.0f, 0.0f));
  HookLog* trigger = Add<HookLog>(target, [](HookLog& t) { t.isOnlyPlayer = true; });
  sender->target = target;

  engine::GameObject* rival = Body("Rival", Vector3(0.0f, 50.0f, 0.0f), "Untagged", 16);
  PassThrough(*rival, Vector3(0.0f));
  EXPECT_TRUE(trigger->enters.empty()) << "the target filters as for its own volume";
  // The exit of the refused rival still arrives, just as stays and exits bypass the filters on a
  // trigger with its own volume.
  EXPECT_EQ(trigger->exits, 1);
  engine::GameObject* player = Body("Player", Vector3(0.0f, 60.0f, 0.0f), "Player", 16);
  PassThrough(*player, Vector3(0.0f));
  ASSERT_EQ(trigger->enters.size(), 1u);
  // What gets forwarded is the collider of the body that came in, not that of the gate, so the
  // target can filter on its tag and layer.
  EXPECT_EQ(&trigger->enters[0]->gameObject(), player);

  sender->target = nullptr;  // unset: nothing is sent
  PassThrough(*player, Vector3(0.0f));
  EXPECT_EQ(trigger->enters.size(), 1u);
}

TEST_F(SceneTriggerComponentsTest, ColliderEventRelaysContactsWithItselfAsSender) {
  engine::GameObject* wall = runtime->CreateGameObject("Wall");
  // Not marked as a trigger, so the ball hits it as a solid body and causes collision callbacks
  // instead of trigger ones.
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10.0f, 10.0f, 1.0f));
  auto* relay = wall->AddComponent<ColliderEvent>();
  engine::GameObject* listenerObject = runtime->CreateGameObject("Listener");
  auto* listener = listenerObject->AddComponent<ContactListener>();
  relay->reciver = listener;

  engine::GameObject* ball = runtime->CreateGameObject("Ball");
  ball->transform().SetPosition(Vector3(0.0f, 0.0f, -3.0f));
  auto* rb = ball->AddComponent<engine::Rigidbody>();
  rb->SetUseGravity(false);
  ball->AddComponent<engine::SphereCollider>();
  // The ball's centre starts 2.5 units from the wall face at z = -0.5 and moves at 8 units per
  // second with no gravity, so contact comes within a third of a second. The 2 s run leaves ample
  // time for the bounce and the exit.
  rb->SetVelocity(Vector3(0.0f, 0.0f, 8.0f));
  runtime->RunSeconds(2.0);
  EXPECT_EQ(listener->enters, 1);
  EXPECT_EQ(listener->exits, 1) << "bounced off and away";
  EXPECT_EQ(listener->lastSender, wall);
  EXPECT_EQ(listener->lastOther, ball->GetComponent<engine::Collider>());
}

TEST_F(SceneTriggerComponentsTest, ObstaclesStandOnTheRoadWithLocalOrWorldOffsets) {
  engine::GameObject* roadObject = runtime->CreateGameObject("Road");
  auto* road = roadObject->AddComponent<engine::SplineComputer>();
  // A straight road 100 m along +X: the road's right is -Z there.
  ASSERT_TRUE(road->SetPoints({{Vector3(0.0f), 0.0f}, {Vector3(100.0f, 0.0f, 0.0f), 0.0f}}, false));
  engine::GameObject* go = runtime->CreateGameObject("Barrel");
  auto* item = go->AddComponent<Obstacle::ObstacleItem>();
  item->spline = road;
  // With the local type, x goes along the road's right and y along its up. At a quarter of the
  // road the base point is (25, 0, 0), and since right is -Z the item lands at (25, 1, -2).
  item->offset = Vector3(2.0f, 1.0f, 0.0f);
  item->offset_rotate = Vector3(0.0f, 90.0f, 0.0f);

  item->UpdateBySample(0.25f);
  const engine::SplineSample s = road->spline().Evaluate(0.25f);
  const Vector3 local = go->transform().position();
  EXPECT_NEAR(glm::distance(local, s.position + s.right * 2.0f + s.up * 1.0f), 0.0f, 1e-3f);
  const Vector3 fwd = go->transform().forward();
  // The extra turn is combined with the road's rotation, so offset_rotate is relative to the
  // road's direction at that point and not to the world.
  const Vector3 expectedFwd =
      s.rotation * engine::EulerDegrees(Vector3(0.0f, 90.0f, 0.0f)) * engine::axis::Forward;
  EXPECT_NEAR(glm::distance(fwd, expectedFwd), 0.0f, 1e-3f);
  EXPECT_NEAR(item->sample.position.x, 25.0f, 1e-2f);

  // The same offset now follows the world axes: (25, 0, 0) plus (2, 1, 0) gives (27, 1, 0), where
  // the local type gave (25, 1, -2).
  item->offsetType = Obstacle::OffsetType::World;
  item->UpdateBySample(0.25f);
  EXPECT_NEAR(glm::distance(go->transform().position(), s.position + Vector3(2.0f, 1.0f, 0.0f)), 0.0f, 1e-3f);

  Obstacle::SplinePositionerPose pose;
  pose.spline = road;
  pose.position = 0.5f;
  pose.offset = Vector3(-1.0f, 0.0f, 0.0f);
  // The item is still set to World from the step above, so this also proves that a positioner pose
  // switches it back to Local and replaces its percent and offset. At 0.5 the road point is (50,
  // 0, 0), and one unit against the right direction gives (50, 0, 1).
  item->UpdateByPositioner(pose);
  EXPECT_EQ(item->offsetType, Obstacle::OffsetType::Local);
  EXPECT_EQ(item->percent, 0.5f);
  const engine::SplineSample mid = road->spline().Evaluate(0.5f);
  EXPECT_NEAR(glm::distance(go->transform().position(), mid.position - mid.right), 0.0f, 1e-3f);

  auto* lonely = runtime->CreateGameObject("Lonely")->AddComponent<Obstacle::ObstacleItem>();
  lonely->UpdateBySample(0.5f);  // no road: stays
  EXPECT_EQ(lonely->transform().position(), Vector3(0.0f));
}

TEST_F(SceneTriggerComponentsTest, ALevelDocumentSetsTheTriggersByTheirSceneFieldNames) {
  // The scene keys "type_" and "id_" carry an underscore because plain "type" already names the
  // component class and plain "id" is the label that a "ref" points to. The Lanes object has no
  // collider of its own and refers to the relay on LaneBox, a different root.
  const char* level = R"({
    "format": 1,
    "objects": [
      {"id": "box", "name": "LaneBox", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [30, 10, 2]},
        {"type": "TriggerEvent", "id": "relay"}]},
      {"name": "Lanes", "components": [
        {"type": "RoadTrigger_AgentEvent_HorMove_Group", "triggerSender": {"ref": "relay"}, "isOnlyAgent": true,
         "isRandom": true, "target_hor_group": [{"left": 2, "right": 1}, {"left": -2}]}]},
      {"name": "Reset", "components": [
        {"type": "BoxCollider", "isTrigger": true},
        {"type": "RoadTrigger_DriveEvent_ResetTrigger", "distance": 0, "hor": 1.5}]},
      {"name": "Torque", "components": [
        {"type": "RoadTrigger_DriveEvent_GroundTorqueX", "GroundTorqueXTime": 3, "IsResotre": true}]},
      {"name": "Pit", "components": [
        {"type": "BoxCollider", "isTrigger": true},
        {"type": "ItemMsgTrigger", "type_": "Msg_GameCmd", "_cmd": "GameOver", "isOnce": true}]},
      {"name": "Barrel", "components": [
        {"type": "ObstacleItem", "offsetType": "World", "offset": [1, 2, 3], "percent": 0.25}]},
      {"id": "finish", "name": "Finish", "components": [
        {"type": "BoxCollider", "isTrigger": true},
        {"type": "RoadTrigger_DriveEvent_DriverOver", "pos": [{"ref": "park"}], "id_": 0, "RoundCount": 3}],
       "children": [{"id": "park", "name": "Park0", "position": [0, 0, 12]}]}
    ]
  })";
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(level, "level.json", nullptr, &roots));
  // Only top-level objects count as roots, in document order, so index 0 is LaneBox and index 6 is
  // Finish. Park0 is a child of Finish and is not in the list.
  ASSERT_EQ(roots.size(), 7u);
  auto* lanes = roots[1]->GetComponent<RoadTrigger_AgentEvent_HorMove_Group>();
  ASSERT_NE(lanes, nullptr);
  EXPECT_TRUE(lanes->isOnlyAgent);
  EXPECT_TRUE(lanes->isRandom);
  ASSERT_EQ(lanes->target_hor_group.size(), 2u);
  EXPECT_EQ(lanes->target_hor_group[0], Race::FloatRange(2.0f, 1.0f));
  // This entry leaves out "right" in the document, so only the value that was given is checked.
  EXPECT_EQ(lanes->target_hor_group[1].left, -2.0f);
  EXPECT_EQ(roots[0]->GetComponent<TriggerEvent>()->Reciver(), lanes) << "the relay knows its trigger";
  // The reference has to be resolved before the trigger wires itself up: its collider comes from
  // the relay's object, and the relay in turn learns its receiver.
  EXPECT_EQ(lanes->collider.Get(), roots[0]->GetComponent<engine::Collider>());
  auto* reset = roots[2]->GetComponent<RoadTrigger_DriveEvent_ResetTrigger>();
  EXPECT_EQ(reset->distance, 0.0f);
  EXPECT_EQ(reset->hor, 1.5f);
  EXPECT_EQ(reset->collider.Get(), roots[2]->GetComponent<engine::Collider>());
  auto* torque = roots[3]->GetComponent<RoadTrigger_DriveEvent_GroundTorqueX>();
  EXPECT_EQ(torque->GroundTorqueXTime, 3.0f);
  EXPECT_TRUE(torque->IsResotre);
  auto* pit = roots[4]->GetComponent<TarnFramework::Core::ItemMsgTrigger>();
  // The document gives the enum by name as text, and the value ends up in the member called type
  // although its scene key is "type_".
  EXPECT_EQ(pit->type, NotifyType::Msg_GameCmd);
  EXPECT_EQ(pit->_cmd, "GameOver");
  EXPECT_TRUE(pit->isOnce);
  auto* barrel = roots[5]->GetComponent<Obstacle::ObstacleItem>();
  EXPECT_EQ(barrel->offsetType, Obstacle::OffsetType::World);
  EXPECT_EQ(barrel->offset, Vector3(1.0f, 2.0f, 3.0f));
  auto* finish = roots[6]->GetComponent<RoadTrigger_DriveEvent_DriverOver>();
  ASSERT_EQ(finish->pos.size(), 1u);
  // The reference points at an object that is declared later, as a child of the very object
  // holding the trigger, and it must still resolve.
  EXPECT_EQ(finish->pos[0]->gameObject().name(), "Park0");
  EXPECT_EQ(finish->RoundCount, 3);
}

TEST_F(SceneTriggerComponentsTest, EveryTypeIsRegisteredWithItsSceneFieldsAndCallableMethods) {
  // The vectors are compared element by element, so order counts as well as content. Reordering
  // the shared fields fails the rows built on this list.
  const std::vector<std::string> base = {"triggerSender", "isOnce",   "isOnlyPlayer",
                                         "isOnlyAgent",   "collider", "_Player"};
  // Copies the shared list and appends the type's own fields, so a derived trigger is expected to
  // report the base fields first. For example, ChangeAirBlance must give the six base names and
  // then AirBlance.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = base;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> methods;
  };
  const Case cases[] = {
      {"TriggerEvent", {"reciver"}, {}},
      {"RoadTrigger", base, {}},
      {"RoadTrigger_DriveEvent", base, {}},
      {"RoadTrigger_AgentEvent", base, {}},
      {"RoadTrigger_DriveEvent_ChangeAirBlance", with({"AirBlance"}), {}},
      {"RoadTrigger_DriveEvent_ChangeGravity", with({"isSimulationGravity"}), {}},
      {"RoadTrigger_DriveEvent_ClampWidth", with({"Width"}), {}},
      {"RoadTrigger_DriveEvent_GroundFixForceY", with({"IsAttractY"}), {}},
      {"RoadTrigger_DriveEvent_GroundTorqueX", with({"GroundTorqueXTime", "IsResotre"}), {}},
      {"RoadTrigger_DriveEvent_ResetTrigger", with({"distance", "hor"}), {}},
      {"RoadTrigger_DriveEvent_DriverOver",
       with({"endingEvent", "pos", "curve", "id_", "RoundCount"}),
       {"Sort"}},
      {"RoadTrigger_AgentEvent_HorMove", with({"target_hor", "target_hor_range"}), {}},
      {"RoadTrigger_AgentEvent_HorMove_Group", with({"target_hor_group", "isRandom"}), {}},
      {"RoadTrigger_EventCall", with({"OnTrigger"}), {}},
      {"RoadTrigger_RigbodyFree", with({"rigidbodies"}), {}},
      {"RoadTrigger_EndingEvent",
       with({"spline", "OnTrigger", "cameraTarget", "autoCam", "camera", "driveOver"}),
       {"AlignToPercent", "OnEnd"}},
      {"RoadTrigger_EndingFireworks", with({"particleSystems", "delayToShow"}), {"PlayParticles"}},
      {"PropTrigger", {}, {"OnEvent"}},
      {"PropTrigger_RigbodyFree", {"rigidbodies", "isChangeParent"}, {"OnEvent"}},
      {"PropTrigger_BossGirl", {"girl"}, {"OnEvent", "BeginCountDown", "PostMsg", "End"}},
      {"ObstacleItem",
       {"spline", "sample", "offset", "offset_rotate", "isUpdate", "percent", "offsetType"},
       {"UpdateBySample"}},
      {"ObstacleManager", {"spline", "obstacles"}, {}},
      {"ItemEventTrigger", {"tagFilter", "eventArr", "isOnce", "isHideAfterTrigger", "collider"}, {}},
      {"ItemStayEventTrigger",
       {"tagFilter", "eventArr", "stayTime", "isOnce", "isHideAfterTrigger", "collider", "timestamp"},
       {}},
      {"ItemEventCall", {"call"}, {"Do"}},
      {"TriggerEventSender", {"target"}, {}},
      {"ColliderEvent", {"reciver"}, {}},
      {"ItemMsgTrigger", {"type_", "_cmd", "isOnce", "isHideAfterTrigger", "collider"}, {}},
      {"ItemMsgCollider", {"type_", "_cmd", "isOnce", "isHit", "isHideAfterTrigger"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::ComponentType* type = engine::ComponentRegistry::Instance().Find(c.name);
    ASSERT_NE(type, nullptr);
    // The field visitor works on a live object, so an instance is created just to have its names
    // read out.
    auto instance = type->create();
    TarnFramework::Core::test::FieldNames names;
    // A type may have no field visitor at all. The name list then stays empty, which matches a row
    // with no fields, such as PropTrigger.
    if (type->fields) type->fields(*instance, names);
    EXPECT_EQ(names.names, c.fields);
    std::vector<std::string> methods;
    // Methods are compared in the order they were registered, so PropTrigger_BossGirl must list
    // OnEvent first and End last.
    for (const auto& m : type->methods) methods.push_back(m.name);
    EXPECT_EQ(methods, c.methods);
  }
  TarnFramework::Core::test::FieldNames range;
  // The range record is visited directly instead of being looked up in the registry. Its two names
  // are the keys used inside target_hor_group in the level text above.
  FloatRangeRecord record;
  record.Fields(range);
  EXPECT_EQ(range.names, (std::vector<std::string>{"left", "right"}));
}

}  // namespace
}  // namespace RaceGame::Trigger::test
