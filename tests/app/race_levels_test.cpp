// The game's levels raced from the grid to the result by the bot, through the runner's own code:
// the player finishes, every finisher keeps the place it finished in, "GameWin" follows the
// player's finish by the closing camera's 3.5 s, and the boss level runs its three laps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/race_bot.h"
#include "apps/race_command.h"
#include "apps/race_session.h"
#include "engine/core/log.h"
#include "game/data/game_define.h"
#include "game/framework/notifacition_manager.h"
#include "game/race/moto/moto_user_control.h"
#include "tests/app/race_test_support.h"

namespace ridgeline_app {
namespace {

using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifyType;

struct Post {
  std::string cmd;
  int value = 0;
  double t = 0.0;
};

/// The game commands of the run with their race time.
class Posts {
 public:
  explicit Posts(const RaceSession& s) : session_(s) {}
  void Attach() {
    NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd,
                                     EventListenerDelegate::Bind<Posts, &Posts::On>(this));
  }
  void On(NotifyEvent* e) { list.push_back({e->Cmd, e->ParamsInt, session_.RaceTime()}); }
  std::vector<int> Values(const std::string& cmd) const {
    std::vector<int> v;
    for (const Post& p : list)
      if (p.cmd == cmd) v.push_back(p.value);
    return v;
  }
  std::vector<Post> list;

 private:
  const RaceSession& session_;
};

struct LevelCase {
  int row;
  const char* scene;
  int laps;
};

class RaceLevelsTest : public ::testing::TestWithParam<LevelCase> {
 protected:
  void SetUp() override { engine::Log::SetConsole(false); }
  void TearDown() override { engine::Log::SetConsole(true); }
  test::TempDir data;
};

TEST_P(RaceLevelsTest, TheBotFinishesAndTheRaceIsDeclaredOverAsTheCameraArrives) {
  const LevelCase c = GetParam();
  RaceSessionSettings s;
  s.level = c.row;
  s.n2 = 3;
  s.dataDir = data.path().string();
  RaceSession session(s);
  ASSERT_TRUE(session.Start()) << session.error();
  ASSERT_EQ(session.sceneName(), c.scene);
  Posts posts(session);
  posts.Attach();
  RaceBot bot(session, {});
  // Places of the finishers, checked on every frame once they are in.
  for (int frame = 0; frame < 60 * 700 && !session.GameWon(); ++frame) {
    bot.Think();
    session.Frame();
    if (session.RaceTime() > 600.0) break;
    for (const RaceRider& r : session.riders())
      if (r.finished) {
        ASSERT_EQ(r.control->Rank, r.finishOrder) << "rider " << r.index << " keeps the place it finished in";
        ASSERT_NE(r.control->status, RaceGame::Moto::MotoUserStatus::Logic) << "a finisher rides no more";
      }
  }
  ASSERT_TRUE(session.PlayerFinished()) << c.scene << " not finished after " << session.RaceTime() << " s";
  ASSERT_TRUE(session.GameWon());
  double playerFinish = 0.0;
  for (const RaceRider& r : session.riders())
    if (r.isPlayer) playerFinish = r.finishTime;
  // The closing glide takes 3.5 s of frames; the finish itself falls on a physics step.
  EXPECT_NEAR(session.GameWinTime() - playerFinish, 3.5, 0.05) << c.scene;
  EXPECT_EQ(posts.Values("GameWin").size(), 1u);
  EXPECT_EQ(posts.Values("GameStart").size(), 1u);
  EXPECT_GE(posts.Values("UserN2").size(), 1u) << "the bot fired nitro";
  std::vector<int> laps;
  for (int k = 1; k <= c.laps; ++k) laps.push_back(k);
  EXPECT_EQ(posts.Values("UpdateRoundCount"), laps) << "the player's laps, each once";
  EXPECT_EQ(session.Laps(), c.laps);
  EXPECT_EQ(RaceGame::Data::GameDefine::level_is_boss, c.laps > 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, RaceLevelsTest,
                         ::testing::Values(LevelCase{0, "Level01", 1}, LevelCase{1, "Level02", 1},
                                           LevelCase{27, "Level_Boss1", 3}),
                         [](const ::testing::TestParamInfo<LevelCase>& i) {
                           return std::string(i.param.scene);
                         });

// The whole first level, from loading to "GameWin", as the trace writes it. The hash changes with
// anything that changes a race: the level scene, the racer prefabs, the motorbike tables, the
// drive model, the triggers, the physics, the bot. Before pinning a new value, run the race and
// look at what changed: `ridgeline race --level 0 --seed 1 --n2 3 --trace t.jsonl` before and
// after the change, diff the two traces, and make sure the first differing line is the change
// meant (and that the bot still finishes, "GameWin" still comes 3.5 s after the player's finish).
// Debug and release builds write the same bytes.
TEST(RaceTraceHashTest, TheFirstLevelsWholeRaceWritesThePinnedTrace) {
  engine::Log::SetConsole(false);
  test::TempDir dir;
  const std::string file = (dir.path() / "level01.jsonl").string();
  const std::vector<std::string> args = {
      "--level", "0", "--seed", "1", "--n2", "3", "--data-dir", dir.path().string(), "--trace", file};
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RaceMain(views, out, err), kRaceExitFinished) << out.str() << err.str();
  const std::string trace = test::ReadFile(file);
  EXPECT_NE(trace.find("\"cmd\":\"GameWin\""), std::string::npos) << "the race's end is in the trace";
  EXPECT_EQ(test::Fnv1a(trace), 0xc9067baf226da3dbull) << trace.size() << " bytes";
}

}  // namespace
}  // namespace ridgeline_app
