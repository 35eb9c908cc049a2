// One race set up as the game controller starts it and ridden by the bot through the screen: the
// start on the first touch, lanes and obstacles, nitro, the boss marking, the level choice.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "apps/race_bot.h"
#include "apps/race_controller.h"
#include "apps/race_session.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/input/synthetic_pointer_source.h"
#include "engine/resources/resources.h"
#include "game/data/game_define.h"
#include "game/flow/game_manager.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/vell_notify_msg_helper.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "tests/app/race_test_support.h"

namespace ridgeline_app {
namespace {

using RaceGame::Data::GameDefine;
using RaceGame::Moto::MotoUserStatus;
using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifyType;

/// Counts the game commands of the run.
class CommandLog {
 public:
  // Commands reach the list only once this has run. Begin calls it after Start has succeeded, so
  // the counts cover the run from there on.
  void Attach() {
    NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd,
                                     EventListenerDelegate::Bind<CommandLog, &CommandLog::On>(this));
  }
  void On(NotifyEvent* e) { cmds.push_back(e->Cmd); }
  // Compares whole strings, so "Game" would not match "GameStart"; a command that was not seen
  // gives 0.
  int Count(const std::string& cmd) const {
    int n = 0;
    for (const std::string& c : cmds) n += c == cmd ? 1 : 0;
    return n;
  }
  std::vector<std::string> cmds;
};

class RaceSessionTest : public ::testing::Test {
 protected:
  // Runs once for the suite, because copying the whole content for each test would be slow.
  // PracticeBoss is derived from Practice.json, so MakePracticeContent has to come first.
  static void SetUpTestSuite() {
    content_ = std::make_unique<test::TempDir>();
    test::MakePracticeContent(content_->path());
    // The same practice road as a three-lap boss race.
    nlohmann::json boss = nlohmann::json::parse(test::ReadFile(content_->path() / "Scenes/Practice.json"));
    // Bound by reference so that the edit lands in `boss` itself. Index 0 is enough because
    // MakePracticeContent gives the GameManager object a single component.
    for (auto& o : boss["objects"])
      if (o["name"] == "GameManager") o["components"][0]["RoundCount"] = 3;
    std::ofstream(content_->path() / "Scenes/PracticeBoss.json") << boss.dump(1);
  }
  static void TearDownTestSuite() { content_.reset(); }
  void SetUp() override {
    engine::Log::SetConsole(false);
    // The root is process-wide. It points at the copied content here so that "Practice" and
    // "PracticeBoss" can be found, and TearDown sets it back.
    engine::Resources::SetAssetsRoot(content_->path());
  }
  void TearDown() override {
    // The bot was built on *session, so it has to go before the session does.
    bot.reset();
    session.reset();
    engine::Resources::SetAssetsRoot({});
    engine::Log::SetConsole(true);
  }

  // `n2` is the stock of nitro charges the player starts with; with the default of 0 the bot has
  // none to fire.
  void Begin(const std::string& scene, RaceBotSettings botSettings = {}, int n2 = 0) {
    RaceSessionSettings s;
    s.scene = scene;
    s.dataDir = data.path().string();
    s.n2 = n2;
    session = std::make_unique<RaceSession>(s);
    ASSERT_TRUE(session->Start()) << session->error();
    commands.Attach();
    bot = std::make_unique<RaceBot>(*session, botSettings);
  }
  /// Frames until `seconds` of race time have passed (or the loading took too long).
  void RunRace(double seconds) {
    // `seconds` is a point on the race clock, not a duration: RunRace(0.1) followed by
    // RunRace(16.0) stops at about 16 s, not 16.1 s. The frame cap ends the loop if the race never
    // starts, and the assertion after it then reports that.
    for (int i = 0; i < 100000 && (!session->RaceStarted() || session->RaceTime() < seconds); ++i) {
      bot->Think();
      session->Frame();
    }
    ASSERT_TRUE(session->RaceStarted());
  }

  static std::unique_ptr<test::TempDir> content_;
  // GoogleTest builds a new fixture object for each test, so files one test's session leaves here
  // are not seen by the next test.
  test::TempDir data;
  std::unique_ptr<RaceSession> session;
  std::unique_ptr<RaceBot> bot;
  CommandLog commands;
};
std::unique_ptr<test::TempDir> RaceSessionTest::content_;

TEST_F(RaceSessionTest, RacersAreLoadedPlacedAndStartedByTheFirstTouch) {
  Begin("Practice");
  // Only frames are run, without bot->Think(), so nothing touches the screen and the race must
  // still be waiting when touch becomes enabled.
  for (int i = 0; i < 200 && !session->TouchEnabled(); ++i) session->Frame();
  ASSERT_TRUE(session->Loaded());
  ASSERT_TRUE(session->TouchEnabled());
  ASSERT_EQ(session->riders().size(), 6u) << "one rival fewer than grid slots, and the player";
  ASSERT_NE(session->player(), nullptr);
  EXPECT_TRUE(session->riders()[3].isPlayer) << "the player on the grid's slot 3";
  EXPECT_FALSE(session->RaceStarted());
  for (const RaceRider& r : session->riders()) EXPECT_EQ(r.control->status, MotoUserStatus::Idle);
  // The bot thinks for the first time here, and its touch is what takes the riders from Idle to
  // Logic.
  RunRace(1.0);
  EXPECT_EQ(commands.Count("GameStart"), 1);
  EXPECT_EQ(session->controller()->status, RaceController::kRacing);
  EXPECT_TRUE(session->controller()->startedNow);
  for (const RaceRider& r : session->riders()) EXPECT_EQ(r.control->status, MotoUserStatus::Logic);
  EXPECT_FALSE(GameDefine::level_is_boss);
}

TEST_F(RaceSessionTest, WithoutTheBotThePlayerWaitsWhileTheRivalsRideAway) {
  RaceBotSettings s;
  // With `ride` off the bot still gives the tap that starts the race but leaves the throttle
  // alone.
  s.ride = false;
  Begin("Practice", s);
  RunRace(0.1);
  const float start = session->player()->distance();
  while (session->RaceTime() < 10.0) {
    bot->Think();
    session->Frame();
    ASSERT_EQ(session->player()->fixSensityvity, 0.0f) << "no throttle at " << session->RaceTime() << " s";
  }
  // Slot 3 puts the player at z = 50, x = 2. Slots 4 and 5 are 10 m behind, slot 5 in the same
  // lane, so a rival can run into the waiting player and move it a little.
  EXPECT_LT(session->player()->distance() - start, 20.0f) << "at most pushed by the rivals behind";
  // There are six riders, so rank 6 is last place.
  EXPECT_EQ(session->player()->Rank, 6) << "every rival rode past";
  EXPECT_EQ(commands.Count("GameStart"), 1) << "the tap started the race";
}

TEST_F(RaceSessionTest, TheBotKeepsItsLaneAndRidesAroundTheObstaclesInIt) {
  Begin("Practice");
  RunRace(0.1);
  const float home = session->player()->fixHor;
  std::size_t next = 0;
  const auto& obstacles = test::PracticeObstacles();
  // `next` walks the obstacles in list order, which works because PracticeObstacles is sorted by
  // rising z. The 14 s limit ends the loop if the bot gets stuck, and the count after it then
  // fails.
  while (session->RaceTime() < 14.0 && next < obstacles.size()) {
    bot->Think();
    session->Frame();
    RaceGame::Moto::MotoPlayerControl* p = session->player();
    ASSERT_NE(p->status, MotoUserStatus::None) << "crashed at " << p->distance() << " m";
    // True on the first frame in which the player is level with the obstacle or beyond it, so each
    // obstacle is measured once. The boxes are 1.5 m wide, hence the 0.75 for half a box. For the
    // one at x = -3 the player's centre must be below -4.35 or above -1.65.
    if (p->transform().position().z >= obstacles[next].z) {
      EXPECT_GT(std::fabs(p->transform().position().x - obstacles[next].x), 0.75f + 0.6f)
          << "passing the obstacle at " << obstacles[next].z << " m";
      ++next;
    }
  }
  EXPECT_EQ(next, obstacles.size()) << "the bot got past every obstacle";
  EXPECT_GE(bot->dodges(), 2);
  // The loop may end right beside the last obstacle; riding on to 16 s gives the bot time to
  // return to its lane.
  RunRace(16.0);
  EXPECT_NEAR(session->player()->fixHor, home, 0.1f) << "back in its own lane";
}

TEST_F(RaceSessionTest, WithoutSteeringTheBotHoldsTheThrottleAndItsLine) {
  RaceBotSettings s;
  s.steer = false;
  Begin("Practice", s);
  RunRace(0.1);
  const float hor = session->player()->fixHor;
  // 280 m ends the run before the obstacles at 300 m and 380 m. The one at 200 m spans x from
  // -0.75 to 0.75, beside the player's starting lane at x = 2.
  while (session->player()->distance() < 280.0f && session->RaceTime() < 20.0) {
    bot->Think();
    session->Frame();
    // Exact equality is meant: without steering the offset must not be written with even a
    // slightly different value.
    ASSERT_EQ(session->player()->fixHor, hor);
  }
  EXPECT_GE(session->player()->distance(), 280.0f);
  EXPECT_GT(session->player()->driveControl->CurrentSpeed, 50.0f) << "full throttle";
}

TEST_F(RaceSessionTest, NitroIsFiredFromTheStockOneChargeAtATime) {
  Begin("Practice", {}, 2);
  RunRace(1.0);
  // Taken as the plain cap, so it has to be read before the first charge is fired.
  const float cap = session->player()->driveControl->MaxSpeed();
  float highest = cap;
  while (session->RaceTime() < 20.0) {
    bot->Think();
    session->Frame();
    // The boost is temporary, so the peak has to be collected frame by frame; a reading at the end
    // would show only the plain cap.
    highest = std::max(highest, session->player()->driveControl->MaxSpeed());
  }
  EXPECT_EQ(commands.Count("UserN2"), 2);
  EXPECT_EQ(bot->nitroFired(), 2);
  EXPECT_EQ(GameDefine::PlayerN2, 0) << "both charges used";
  // The peak is one boost of 80 above the cap although two charges were fired, so boosts that
  // added up would fail here.
  EXPECT_NEAR(highest, cap + 80.0f, 0.5f) << "nitro raises the speed cap";
  EXPECT_EQ(session->player()->N2Speed, 0) << "and ends";
}

TEST_F(RaceSessionTest, ABossLevelIsMarkedAndRacedByTheBossRivalAlone) {
  Begin("PracticeBoss");
  RunRace(1.0);
  EXPECT_TRUE(GameDefine::level_is_boss);
  EXPECT_TRUE(session->IsBossLevel());
  EXPECT_EQ(session->Laps(), 3);
  // The same six-slot grid gives two riders here, the player and one rival, where the ordinary
  // practice race has six.
  ASSERT_EQ(session->riders().size(), 2u);
  EXPECT_TRUE(session->controller()->startedNow) << "no boss starter: the race starts at once";
}

TEST_F(RaceSessionTest, TheEndCommandsActOnceAndOnlyWhileRacing) {
  RaceBotSettings s;
  s.ride = false;  // the tap starts the race and leaves the screen free for the touches below
  Begin("Practice", s);
  for (int i = 0; i < 200 && !session->TouchEnabled(); ++i) session->Frame();
  RaceController* c = session->controller();
  // The status is read straight after the send with no frame between, so the controller has to
  // handle the command within the call.
  TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd_Over();
  EXPECT_EQ(c->status, RaceController::kWaiting) << "no defeat before the start";
  RunRace(1.0);
  ASSERT_EQ(c->status, RaceController::kRacing);
  // Another touch while racing starts nothing.
  engine::SyntheticPointerSource finger;
  session->input().AddSource(&finger);
  finger.Down(5, {300.0f, 500.0f});
  // Frames are run without the bot, so the finger is the only new touch the session gets to see.
  session->Frame();
  session->Frame();
  EXPECT_EQ(session->touchHelper()->TouchId, 5) << "the touch was taken";
  EXPECT_EQ(commands.Count("GameStart"), 1);
  // `finger` is a local and is destroyed before TearDown resets the session, so the input system
  // must let go of its address first.
  session->input().RemoveSource(&finger);
  TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd_Win();
  EXPECT_EQ(c->status, RaceController::kWon);
  EXPECT_TRUE(session->GameWon());
  TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd_Over();
  TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd_Win();
  EXPECT_EQ(c->status, RaceController::kWon) << "the race ends once";
  EXPECT_FALSE(session->touchHelper()->IsAcitve()) << "touch is off once the race is over";
}

TEST_F(RaceSessionTest, TheLevelRowChoosesTheSceneAsThePlayersStateWould) {
  struct Case {
    int row;
    const char* scene;
    bool boss;
    int index;  // GameDefine::level or boss_level
  };
  // Both kinds of level count from 0 in their own field: row 1 is level 1, while row 27 is
  // boss_level 0 and row 28 is boss_level 1.
  for (const Case c : {Case{0, "Level01", false, 0}, Case{1, "Level02", false, 1},
                       Case{27, "Level_Boss1", true, 0}, Case{28, "Level_Boss2", true, 1}}) {
    RaceSessionSettings s;
    s.level = c.row;
    s.scene = "Practice";  // the scene itself is given: only the player's state follows the row
    s.dataDir = data.path().string();
    RaceSession one(s);
    ASSERT_TRUE(one.Start()) << one.error();
    EXPECT_EQ(one.levelRow(), c.row);
    EXPECT_EQ(c.boss ? GameDefine::boss_level : GameDefine::level, c.index) << c.scene;
    // Same row, but with no scene named, so this session has to take the scene from the row.
    RaceSessionSettings bad = s;
    bad.scene.clear();
    RaceSession two(bad);
    // Only some of the table's level scenes are made yet; the others are reported missing.
    const bool exists = engine::Resources::Exists(std::string("Scenes/") + c.scene);
    // The expectation follows what the content holds at run time, so adding a level scene needs no
    // change here.
    EXPECT_EQ(two.Start(), exists) << c.scene << ": " << two.error();
    if (!exists) {
      EXPECT_NE(two.error().find("did not load"), std::string::npos) << two.error();
    }
    // Holds for a failed Start too: the scene name is settled even when the scene cannot be
    // loaded.
    EXPECT_EQ(two.sceneName(), c.scene);
  }
}

TEST_F(RaceSessionTest, ALevelThatCannotBeRacedIsRefusedWithItsReason) {
  struct Case {
    std::string scene;
    int level;
    const char* reason;
  };
  // One case for each refusal: a scene that is not there, a scene without a race manager, and row
  // 31, one past the last row. The -1 goes with the cases that name their scene directly.
  for (const Case& c : {Case{"NoSuchScene", -1, "did not load"}, Case{"Heartbeat", -1, "no race manager"},
                        Case{"", 31, "rows 0 to 30"}}) {
    RaceSessionSettings s;
    s.scene = c.scene;
    s.level = c.level;
    s.dataDir = data.path().string();
    RaceSession one(s);
    EXPECT_FALSE(one.Start()) << c.scene;
    EXPECT_NE(one.error().find(c.reason), std::string::npos) << one.error();
  }
  RaceSessionSettings s;
  s.scene = "Practice";
  // Other tests race "Practice" successfully, so the refusal here comes from the motorbike id
  // alone.
  s.motoId = 999;
  s.dataDir = data.path().string();
  RaceSession one(s);
  EXPECT_FALSE(one.Start());
  EXPECT_NE(one.error().find("no motorbike 999"), std::string::npos) << one.error();
}

}  // namespace
}  // namespace ridgeline_app
