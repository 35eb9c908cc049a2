// The road trigger kinds on real test motorbikes: what each changes on the motorbike that enters,
// the rivals' lane moves, scene events and props released to fall.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/callback_list.h"
#include "game/race/trigger/prop_trigger.h"
#include "game/race/trigger/road_trigger_kinds.h"
#include "trigger_test_support.h"

namespace RaceGame::Trigger::test {
namespace {

/// What scene callbacks call in these tests.
class CallCounter final : public engine::Component {
 public:
  void Hit() { ++hits; }
  int hits = 0;
};

class RoadTriggerKindsTest : public TriggerTest {
 protected:
  void SetUp() override {
    TriggerTest::SetUp();
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    // The registry is a singleton that outlives each test, while SetUp runs before every one, so
    // the counter is registered only when it is not there yet. Callback entries find it by this
    // name.
    if (r.Find("TriggerTestCallCounter") == nullptr)
      r.Register<CallCounter>("TriggerTestCallCounter").Method("Hit", &CallCounter::Hit);
  }
  /// A stored call of `component`.`method` on `target`.
  static engine::CallbackEntry Call(engine::GameObject* target, const char* component, const char* method) {
    // Component and method are plain text, so a spelling that differs from the registered name is
    // not caught when the test is compiled.
    engine::CallbackEntry e;
    e.target = target;
    e.component = component;
    e.method = method;
    return e;
  }
  // The reference is taken without a null check, so it suits motorbikes that already have their
  // drive control.
  Moto::MotoDriveControl& Drive(Moto::MotoUserControl* c) { return *c->driveControl; }
};

TEST_F(RoadTriggerKindsTest, DriveKindsChangeTheEnteringMotorbike) {
  struct Case {
    const char* kind;
    std::function<void(Moto::MotoUserControl&)> prepare;
    std::function<void(engine::GameObject*)> build;
    std::function<void(Moto::MotoUserControl&)> check;
  };
  // Each row names a trigger kind and gives three steps: `prepare` sets the motorbike's state
  // before entry, `build` puts the trigger on the volume, and `check` reads the result. An empty
  // `prepare` means that the motorbike's starting state will do.
  const Case cases[] = {
      {"air balance",
       {},
       [this](engine::GameObject* v) {
         Add<RoadTrigger_DriveEvent_ChangeAirBlance>(v, [](auto& t) { t.AirBlance = 0.3f; });
       },
       [](Moto::MotoUserControl& m) { EXPECT_FLOAT_EQ(m.driveControl->AirBlanceWeight, 0.3f); }},
      {"gravity off", [](Moto::MotoUserControl& m) { m.driveControl->floor_time = 1.5f; },
       [this](engine::GameObject* v) { Add<RoadTrigger_DriveEvent_ChangeGravity>(v); },
       [](Moto::MotoUserControl& m) {
         EXPECT_FALSE(m.driveControl->isSimulationGravity);
         // The clock was set to 1.5 beforehand so that an unwanted restart would show up as 0.
         EXPECT_FLOAT_EQ(m.driveControl->floor_time, 1.5f) << "only switching on restarts the airborne clock";
       }},
      {"gravity on",
       [](Moto::MotoUserControl& m) {
         // The motorbike starts with the simulation off and 1.5 s on the clock, so both the switch
         // and the restart to 0 are visible changes.
         m.driveControl->isSimulationGravity = false;
         m.driveControl->floor_time = 1.5f;
       },
       [this](engine::GameObject* v) {
         Add<RoadTrigger_DriveEvent_ChangeGravity>(v, [](auto& t) { t.isSimulationGravity = true; });
       },
       [](Moto::MotoUserControl& m) {
         EXPECT_TRUE(m.driveControl->isSimulationGravity);
         EXPECT_EQ(m.driveControl->floor_time, 0.0f);
       }},
      {"width",
       {},
       [this](engine::GameObject* v) {
         // The width is shared equally between both sides of the road's middle: 7 / 2 = 3.5, hence
         // a clamp from -3.5 to 3.5.
         Add<RoadTrigger_DriveEvent_ClampWidth>(v, [](auto& t) { t.Width = 7.0f; });
       },
       [](Moto::MotoUserControl& m) { EXPECT_EQ(m.horClamp, Race::FloatRange(-3.5f, 3.5f)); }},
      {"ground pull on",
       {},
       [this](engine::GameObject* v) {
         Add<RoadTrigger_DriveEvent_GroundFixForceY>(v, [](auto& t) { t.IsAttractY = true; });
       },
       [](Moto::MotoUserControl& m) { EXPECT_TRUE(m.driveControl->isFixTargetForceY); }},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Cases stand 60 m apart with volumes 10 m wide, so a motorbike left behind by one case does
    // not enter the volume of the next.
    x += 60.0f;
    engine::GameObject* volume = Volume(c.kind, Vector3(x, 0.0f, 0.0f), Vector3(10.0f));
    c.build(volume);
    for (bool player : {false, true}) {
      // The player is made 50 m above the rival's starting height, so the two start positions in a
      // case do not coincide.
      Moto::MotoUserControl* m = Moto(player, Vector3(x, 100.0f + (player ? 50.0f : 0.0f), 0.0f));
      ASSERT_NE(m, nullptr);
      // The test for an empty function is needed because calling an empty std::function throws.
      if (c.prepare) c.prepare(*m);
      PassThrough(m->gameObject(), Vector3(x, 0.0f, 0.0f));
      c.check(*m);
    }
  }
}

// The saved value is followed across two triggers: 0.8 goes into the save field while 5.0 takes
// its place, and the second trigger copies 0.8 back.
TEST_F(RoadTriggerKindsTest, GroundTorqueTriggerSavesAndTheRestoringOnePutsTheValueBack) {
  engine::GameObject* setVolume = Volume("Set", Vector3(0.0f), Vector3(10.0f));
  Add<RoadTrigger_DriveEvent_GroundTorqueX>(setVolume, [](auto& t) { t.GroundTorqueXTime = 5.0f; });
  engine::GameObject* restoreVolume = Volume("Restore", Vector3(100.0f, 0.0f, 0.0f), Vector3(10.0f));
  Add<RoadTrigger_DriveEvent_GroundTorqueX>(restoreVolume, [](auto& t) { t.IsResotre = true; });

  Moto::MotoUserControl* m = Moto(true, Vector3(0.0f, 100.0f, 0.0f));
  Drive(m).targetAuglarX_Ground_time = 0.8f;
  // The save field starts with a value that differs from both others, so the later 0.8 can only
  // have been written by the trigger.
  Drive(m).targetAuglarX_Ground_time_Save = 0.1f;
  PassThrough(m->gameObject(), Vector3(0.0f));
  EXPECT_FLOAT_EQ(Drive(m).targetAuglarX_Ground_time, 5.0f);
  // A pass brings in three body colliders, yet the field must hold the original 0.8 and not the
  // 5.0 that the trigger itself has set.
  EXPECT_FLOAT_EQ(Drive(m).targetAuglarX_Ground_time_Save, 0.8f);
  PassThrough(m->gameObject(), Vector3(100.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(Drive(m).targetAuglarX_Ground_time, 0.8f);

  // A motorbike that never passed a saving trigger gets whatever its save field holds.
  Moto::MotoUserControl* fresh = Moto(false, Vector3(100.0f, 150.0f, 0.0f));
  Drive(fresh).targetAuglarX_Ground_time = 0.8f;
  Drive(fresh).targetAuglarX_Ground_time_Save = 0.3f;
  PassThrough(fresh->gameObject(), Vector3(100.0f, 0.0f, 0.0f));
  // Restoring does not check whether anything was saved: the field's 0.3 simply replaces the 0.8.
  EXPECT_FLOAT_EQ(Drive(fresh).targetAuglarX_Ground_time, 0.3f);
}

TEST_F(RoadTriggerKindsTest, HorMoveSendsTheRivalToItsTargetWithinTheRange) {
  engine::GameObject* exact = Volume("Exact", Vector3(0.0f), Vector3(10.0f));
  Add<RoadTrigger_AgentEvent_HorMove>(exact, [](auto& t) {
    t.isOnce = true;
    t.target_hor = 2.5f;
  });
  engine::GameObject* spread = Volume("Spread", Vector3(100.0f, 0.0f, 0.0f), Vector3(10.0f));
  Add<RoadTrigger_AgentEvent_HorMove>(spread, [](auto& t) {
    t.target_hor = -1.0f;
    // The range is a full width around the target: -1 with a range of 4 gives -1 - 2 = -3 up to -1
    // + 2 = 1, the limits checked below.
    t.target_hor_range = 4.0f;
  });
  // The cast is unchecked and relies on Moto building an agent control when its first argument is
  // false; a player's motorbike must not be cast this way.
  auto* rival = static_cast<Moto::MotoAgentControl*>(Moto(false, Vector3(0.0f, 100.0f, 0.0f)));
  PassThrough(rival->gameObject(), Vector3(0.0f));
  EXPECT_FLOAT_EQ(rival->current_hor, 2.5f);
  EXPECT_FLOAT_EQ(rival->job_target.right, 2.5f);
  // The landing place may differ from pass to pass within the range, so twenty passes are checked
  // against the limits instead of a single value.
  for (int i = 0; i < 20; ++i) {
    PassThrough(rival->gameObject(), Vector3(100.0f, 0.0f, 0.0f));
    EXPECT_GE(rival->current_hor, -3.0f);
    EXPECT_LE(rival->current_hor, 1.0f);
  }
}

TEST_F(RoadTriggerKindsTest, HorMoveGroupTakesTheFirstRangeUnlessRandomAndIgnoresAnEmptyGroup) {
  engine::GameObject* ordered = Volume("Ordered", Vector3(0.0f), Vector3(10.0f));
  auto* first = Add<RoadTrigger_AgentEvent_HorMove_Group>(ordered, [](auto& t) {
    // Each entry is a target followed by its range; a range of 0 makes the result exact, so the
    // chosen entry can be read from `current_hor`.
    t.target_hor_group = {{3.0f, 0.0f}, {-3.0f, 0.0f}};
  });
  engine::GameObject* single = Volume("Single", Vector3(100.0f, 0.0f, 0.0f), Vector3(10.0f));
  Add<RoadTrigger_AgentEvent_HorMove_Group>(single, [](auto& t) {
    t.isRandom = true;
    // With one entry the random choice has a single outcome, and only the place within the range
    // stays open: -2 with a range of 1 gives -2.5 to -1.5.
    t.target_hor_group = {{-2.0f, 1.0f}};
  });
  engine::GameObject* empty = Volume("Empty", Vector3(200.0f, 0.0f, 0.0f), Vector3(10.0f));
  auto* none = Add<RoadTrigger_AgentEvent_HorMove_Group>(empty, [](auto& t) { t.isRandom = true; });

  auto* rival = static_cast<Moto::MotoAgentControl*>(Moto(false, Vector3(0.0f, 100.0f, 0.0f)));
  // The starting places include -3, the target of the second entry itself, to show that the first
  // entry is taken however near another one is.
  for (float from : {-3.0f, 0.0f, 3.0f}) {
    rival->current_hor = from;
    EXPECT_EQ(first->ChooseRange(from), 0);
    PassThrough(rival->gameObject(), Vector3(0.0f));
    EXPECT_FLOAT_EQ(rival->current_hor, 3.0f) << "from " << from;
  }
  PassThrough(rival->gameObject(), Vector3(100.0f, 0.0f, 0.0f));
  EXPECT_GE(rival->current_hor, -2.5f);
  EXPECT_LE(rival->current_hor, -1.5f);

  const float before = rival->current_hor;
  // An index of -1 stands for no choice. The random flag is set on this trigger, so the empty
  // group has to be handled before an entry is picked.
  EXPECT_EQ(none->ChooseRange(before), -1);
  PassThrough(rival->gameObject(), Vector3(200.0f, 0.0f, 0.0f));
  EXPECT_EQ(rival->current_hor, before) << "an empty group gives no job";
}

TEST_F(RoadTriggerKindsTest, EventCallInvokesItsListOnEntry) {
  engine::GameObject* probeObject = runtime->CreateGameObject("Probe");
  auto* probe = probeObject->AddComponent<CallCounter>();
  engine::GameObject* volume = Volume("Event", Vector3(0.0f), Vector3(10.0f));
  Add<RoadTrigger_EventCall>(volume, [&](RoadTrigger_EventCall& t) {
    t.OnTrigger.entries.push_back(Call(probeObject, "TriggerTestCallCounter", "Hit"));
  });
  engine::GameObject* unset = Volume("Unset", Vector3(100.0f, 0.0f, 0.0f), Vector3(10.0f));
  // This trigger keeps an empty callback list, so passing it must do nothing and leave the counter
  // at 3.
  Add<RoadTrigger_EventCall>(unset);
  Moto::MotoUserControl* m = Moto(false, Vector3(0.0f, 100.0f, 0.0f));
  PassThrough(m->gameObject(), Vector3(0.0f));
  // The list runs for each collider that enters, not for each motorbike, so a callback wired to
  // this trigger has to cope with three calls per pass.
  EXPECT_EQ(probe->hits, 3) << "once per body collider";
  PassThrough(m->gameObject(), Vector3(100.0f, 0.0f, 0.0f));
  EXPECT_EQ(probe->hits, 3);
}

/// A prop with a falling box below the trigger object.
engine::Rigidbody* Prop(engine::Runtime& rt, engine::Transform* parent, const Vector3& local) {
  engine::GameObject* go = rt.CreateGameObject("Prop", parent);
  go->transform().SetLocalPosition(local);
  auto* rb = go->AddComponent<engine::Rigidbody>();
  go->AddComponent<engine::BoxCollider>();
  return rb;
}

TEST_F(RoadTriggerKindsTest, PropsHangFrozenUntilAMotorbikeEntersThenFall) {
  engine::GameObject* volume = Volume("Props", Vector3(0.0f, 0.0f, 0.0f), Vector3(6.0f, 2.0f, 6.0f));
  // The props hang 10 m to either side and 20 m up, outside the 6 m wide volume, so what releases
  // them is the motorbike's entry and not their own. They must be children before the trigger is
  // added, as the test never fills `rigidbodies` itself.
  engine::Rigidbody* a = Prop(*runtime, &volume->transform(), Vector3(-10.0f, 20.0f, 0.0f));
  engine::Rigidbody* b = Prop(*runtime, &volume->transform(), Vector3(10.0f, 20.0f, 0.0f));
  auto* trigger = Add<RoadTrigger_RigbodyFree>(volume);
  // An unfrozen body would fall about 5 m in this second, so a height still at 20 shows that the
  // props really hang.
  runtime->RunSeconds(1.0);
  ASSERT_EQ(trigger->rigidbodies.size(), 2u);
  EXPECT_TRUE(a->isKinematic());
  EXPECT_NEAR(a->transform().position().y, 20.0f, 1e-4f) << "frozen in place";

  Moto::MotoUserControl* m = Moto(false, Vector3(0.0f, 100.0f, 0.0f));
  Place(m->gameObject(), Vector3(0.0f));
  EXPECT_FALSE(a->isKinematic());
  EXPECT_FALSE(b->isKinematic());
  runtime->RunSeconds(1.0);
  // One second of free fall from rest at 9.81 m/s² is about 4.9 m, which brings the props to
  // roughly 15.1, well under the limit of 17.
  EXPECT_LT(a->transform().position().y, 17.0f) << "falls under gravity";
  EXPECT_LT(b->transform().position().y, 17.0f);
}

// No volume or motorbike takes part here: the release comes from a callback list that calls
// OnEvent by name, the way a scene event would.
TEST_F(RoadTriggerKindsTest, PropTriggerReleasesItsBodiesAndLeavesItsParentWhenASceneEventCallsIt) {
  engine::GameObject* shelf = runtime->CreateGameObject("Shelf");
  shelf->transform().SetPosition(Vector3(0.0f, 10.0f, 0.0f));
  engine::GameObject* crate = runtime->CreateGameObject("Crates", &shelf->transform());
  engine::Rigidbody* body = Prop(*runtime, &crate->transform(), Vector3(0.0f));
  auto* prop = Add<PropTrigger_RigbodyFree>(crate, [](auto& p) { p.isChangeParent = true; });
  runtime->RunSeconds(0.5);
  ASSERT_TRUE(body->isKinematic());

  engine::CallbackList onEnter;
  onEnter.entries.push_back(Call(crate, "PropTrigger_RigbodyFree", "OnEvent"));
  onEnter.Invoke();
  EXPECT_FALSE(body->isKinematic());
  EXPECT_EQ(prop->transform().parent(), nullptr);
  // The crate sat at local zero under a shelf at y = 10, so dropping the parent while keeping the
  // local position would have put it at 0.
  EXPECT_NEAR(prop->transform().position().y, 10.0f, 1e-4f) << "keeps its place in the world";
  runtime->RunSeconds(1.0);
  // The body falls on its own, away from the crate: 10 - 4.9 leaves it near 5.1 after a second,
  // below the limit of 7.
  EXPECT_LT(body->transform().position().y, 7.0f);
}

}  // namespace
}  // namespace RaceGame::Trigger::test
