// The road trigger base: entry filters, the once-only switch-off, the relay path, and the two
// dispatching families, with bare bodies and real test motorbikes.
#include <gtest/gtest.h>

#include "game/race/trigger/road_trigger.h"
#include "game/race/trigger/road_trigger_kinds.h"
#include "game/race/trigger/trigger_event.h"
#include "trigger_test_support.h"

namespace RaceGame::Trigger::test {
namespace {

// Drives the road triggers through real physics steps: a test creates a volume, attaches a logging
// or counting trigger, then moves a body or a motorbike in and reads what was recorded. The lambda
// given to Add sets the trigger's fields, and bodies start away from the volume so that the entry
// happens only when Place or PassThrough moves them. Place leaves the body inside, while
// PassThrough also takes it out again, which is what produces the exit.
class RoadTriggerTest : public TriggerTest {};

TEST_F(RoadTriggerTest, EntryFiltersByTagAndLayerAndAlwaysRecordsTheTag) {
  struct Case {
    const char* what;
    bool onlyPlayer;
    bool onlyAgent;
    bool tagPlayer;
    int layer;
    bool fires;
  };
  // In these rows layer 16 is the one that gets in: layers 0 and 3 are refused even with both
  // filters off. The tag matters only once a filter is set, so the third row (rival, onlyPlayer)
  // expects no enter on the right layer.
  const Case cases[] = {
      {"rival body, no filter", false, false, false, 16, true},
      {"player body, no filter", false, false, true, 16, true},
      {"rival at a player-only trigger", true, false, false, 16, false},
      {"player at a player-only trigger", true, false, true, 16, true},
      {"player at a rival-only trigger", false, true, true, 16, false},
      {"rival at a rival-only trigger", false, true, false, 16, true},
      {"player collider on another layer", false, false, true, 0, false},
      {"rival collider on another layer", false, false, false, 3, false},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Volumes and bodies of earlier rows stay in the scene, so each row gets its own site: the
    // first at x = 50, the eighth at x = 400. Sharing one site would let an old body enter a new
    // volume.
    x += 50.0f;
    engine::GameObject* volume = Volume("Volume", Vector3(x, 0.0f, 0.0f));
    HookLog* trigger = Add<HookLog>(volume, [&](HookLog& t) {
      t.isOnlyPlayer = c.onlyPlayer;
      t.isOnlyAgent = c.onlyAgent;
      t._Player = !c.tagPlayer;  // the entry must overwrite it
    });
    engine::GameObject* body =
        Body("Body", Vector3(x, 50.0f, 0.0f), c.tagPlayer ? "Player" : "Untagged", c.layer);
    Place(*body, Vector3(x, 0.0f, 0.0f));
    EXPECT_EQ(trigger->enters.size(), c.fires ? 1u : 0u);
    // Checked for refused rows as well. The third row starts with _Player true and expects false
    // with no enter logged, so the tag must be stored even when a filter then turns the body away.
    EXPECT_EQ(trigger->_Player, c.tagPlayer);
    EXPECT_TRUE(trigger->collider->enabled());
  }
}

TEST_F(RoadTriggerTest, StayAndExitReachTheHooksUnfiltered) {
  engine::GameObject* volume = Volume("Volume", Vector3(0.0f));
  HookLog* trigger = Add<HookLog>(volume, [](HookLog& t) { t.isOnlyPlayer = true; });
  // Refused twice over, by the missing Player tag and by layer 5, so the stays and the exit
  // counted below can only come from hooks that skip those checks.
  engine::GameObject* body = Body("Body", Vector3(0.0f, 50.0f, 0.0f), "Untagged", 5);
  PassThrough(*body, Vector3(0.0f));
  EXPECT_TRUE(trigger->enters.empty());
  EXPECT_GT(trigger->stays, 0);
  EXPECT_EQ(trigger->exits, 1);
}

TEST_F(RoadTriggerTest, OnceTriggerFiredByARivalNoLongerFiresForThePlayer) {
  engine::GameObject* volume = Volume("Volume", Vector3(0.0f), Vector3(10.0f));
  auto* trigger =
      Add<RoadTrigger_DriveEvent_ChangeAirBlance>(volume, [](RoadTrigger_DriveEvent_ChangeAirBlance& t) {
        t.isOnce = true;
        t.AirBlance = 0.25f;
      });
  Moto::MotoUserControl* rival = Moto(false, Vector3(0.0f, 100.0f, 0.0f));
  Moto::MotoUserControl* player = Moto(true, Vector3(40.0f, 100.0f, 0.0f));
  ASSERT_NE(rival, nullptr);
  ASSERT_NE(player, nullptr);
  const float before = player->driveControl->AirBlanceWeight;
  // Guards the final check: if the player already had 0.25, an unwanted second firing would leave
  // no trace.
  ASSERT_NE(before, 0.25f);

  Place(rival->gameObject(), Vector3(0.0f));
  EXPECT_EQ(rival->driveControl->AirBlanceWeight, 0.25f);
  EXPECT_FALSE(trigger->collider->enabled()) << "switched off on the first accepted entry";
  EXPECT_FALSE(trigger->_Player);

  // The rival is moved out before the player arrives, so the player enters an empty volume and
  // only the disabled collider can keep the effect away.
  Place(rival->gameObject(), Vector3(100.0f, 0.0f, 0.0f));
  Place(player->gameObject(), Vector3(0.0f));
  EXPECT_EQ(player->driveControl->AirBlanceWeight, before);
}

TEST_F(RoadTriggerTest, OnceTriggerRunsOnceThoughAllThreeBodyCollidersEnterTogether) {
  engine::GameObject* volume = Volume("Volume", Vector3(0.0f), Vector3(10.0f));
  auto* once = Add<CountingDriveEvent>(volume, [](CountingDriveEvent& t) { t.isOnce = true; });
  // The control case: an identical volume in the same place without isOnce. It proves that the
  // motorbike really delivers three entries, so the single one on the other trigger is due to the
  // switch-off taking hold between them.
  engine::GameObject* other = Volume("Plain", Vector3(0.0f), Vector3(10.0f));
  auto* plain = Add<CountingDriveEvent>(other);
  Moto::MotoUserControl* rival = Moto(false, Vector3(0.0f, 100.0f, 0.0f));
  Place(rival->gameObject(), Vector3(0.0f));
  EXPECT_EQ(once->controls.size(), 1u);
  EXPECT_EQ(plain->controls.size(), 3u) << "one entry per body collider";
  for (Moto::MotoUserControl* c : plain->controls) EXPECT_EQ(c, rival);
}

TEST_F(RoadTriggerTest, RelayCarriesTheVolumeAndSkipsTheEntryFilters) {
  engine::GameObject* holder = runtime->CreateGameObject("Trigger");
  engine::GameObject* box = Volume("Box", Vector3(0.0f));
  auto* relay = box->AddComponent<TriggerEvent>();
  HookLog* trigger = Add<HookLog>(holder, [&](HookLog& t) {
    t.triggerSender = relay;
    t.isOnce = true;
    t.isOnlyPlayer = true;
  });
  EXPECT_EQ(relay->Reciver(), trigger) << "registered as the relay's receiver at creation";
  EXPECT_EQ(trigger->collider.Get(), box->GetComponent<engine::Collider>());

  // With this tag and layer a direct entry would be refused by both isOnlyPlayer and the layer
  // check.
  engine::GameObject* body = Body("Stone", Vector3(0.0f, 50.0f, 0.0f), "Untagged", 0);
  Place(*body, Vector3(0.0f));
  EXPECT_EQ(trigger->enters.size(), 1u) << "neither tag nor layer is checked on the relay path";
  EXPECT_FALSE(box->GetComponent<engine::Collider>()->enabled())
      << "the relay's volume is the one switched off";
}

TEST_F(RoadTriggerTest, RelayWithoutReceiverPassesNothing) {
  engine::GameObject* box = Volume("Box", Vector3(0.0f));
  auto* relay = box->AddComponent<TriggerEvent>();
  engine::GameObject* unrelated = runtime->CreateGameObject("Unrelated");
  relay->reciver = unrelated->AddComponent<engine::BoxCollider>();  // not a receiver
  EXPECT_EQ(relay->Reciver(), nullptr);
  engine::GameObject* body = Body("Body", Vector3(0.0f, 50.0f, 0.0f), "Player", 16);
  PassThrough(*body, Vector3(0.0f));  // nothing to call, nothing breaks
  EXPECT_TRUE(box->GetComponent<engine::Collider>()->enabled());
}

TEST_F(RoadTriggerTest, DriveEventNeedsAMotorbikeControlAndAgentEventsIgnoreThePlayer) {
  engine::GameObject* driveVolume = Volume("Drive", Vector3(0.0f), Vector3(10.0f));
  // isOnce serves as a probe here: the collider going off shows that the entry passed the filters,
  // even though no control was found to act on.
  auto* drive = Add<CountingDriveEvent>(driveVolume, [](CountingDriveEvent& t) { t.isOnce = true; });
  engine::GameObject* agentVolume = Volume("Agent", Vector3(0.0f), Vector3(10.0f));
  auto* agent = Add<CountingAgentEvent>(agentVolume);

  // A body on the motorbikes' layer with no control above it.
  engine::GameObject* stray = Body("Stray", Vector3(0.0f, 50.0f, 0.0f), "Untagged", 16);
  PassThrough(*stray, Vector3(0.0f));
  EXPECT_TRUE(drive->controls.empty());
  EXPECT_TRUE(agent->agents.empty());
  EXPECT_FALSE(drive->collider->enabled()) << "the entry was accepted; only the effect found nobody";

  Moto::MotoUserControl* player = Moto(true, Vector3(0.0f, 100.0f, 0.0f));
  PassThrough(player->gameObject(), Vector3(0.0f));
  EXPECT_TRUE(agent->agents.empty()) << "the player never reaches an agent kind";

  Moto::MotoUserControl* rival = Moto(false, Vector3(0.0f, 150.0f, 0.0f));
  PassThrough(rival->gameObject(), Vector3(0.0f));
  // This trigger is not a once trigger, so the rival's three body colliders give three calls, as
  // on the plain volume in the test above.
  ASSERT_EQ(agent->agents.size(), 3u);
  EXPECT_EQ(agent->agents[0], rival);
}

}  // namespace
}  // namespace RaceGame::Trigger::test
