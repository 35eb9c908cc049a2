// Every level of the campaign raced from the grid to "GameWin" by the bot, through the runner's own
// code: the player finishes within the race time allowed and the race is declared over. Builds
// with the address sanitizer race only the first three levels and the first boss (each race is
// some thousands of physics steps; under the sanitizer that is slow, and the rest adds nothing new
// to what the sanitizer can find).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/race_bot.h"
#include "apps/race_session.h"
#include "engine/core/log.h"
#include "game/framework/notifacition_manager.h"
#include "tests/app/race_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define RIDGELINE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIDGELINE_SANITIZED 1
#endif
#endif

namespace ridgeline_app {
namespace {

using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifyType;

/// Race seconds a level may take; the longest campaign race with the bot takes about a third.
constexpr double kRaceTimeLimit = 400.0;

struct CampaignCase {
  int row;  ///< row of Data/Level
  const char* scene;
};

const std::vector<CampaignCase>& Cases() {
  static const std::vector<CampaignCase> all = {
      {0, "Level01"},     {1, "Level02"},  {2, "Level03"},      {3, "Level04"},      {4, "Level05"},
      {5, "Level06"},     {6, "Level07"},  {7, "Level08"},      {8, "Level09"},      {9, "Level11"},
      {10, "Level12"},    {11, "Level13"}, {12, "Level15"},     {13, "Level16"},     {14, "Level17"},
      {15, "Level19"},    {16, "Level20"}, {17, "Level21"},     {18, "Level22"},     {19, "Level23"},
      {20, "Level24"},    {21, "Level26"}, {22, "Level27"},     {23, "Level28"},     {24, "Level29"},
      {25, "Level31"},    {26, "Level33"}, {27, "Level_Boss1"}, {28, "Level_Boss2"}, {29, "Level_Boss3"},
      {30, "Level_Boss4"}};
#ifdef RIDGELINE_SANITIZED
  static const std::vector<CampaignCase> few = {all[0], all[1], all[2], all[27]};
  return few;
#else
  return all;
#endif
}

class CampaignRaceTest : public ::testing::TestWithParam<CampaignCase> {
 protected:
  void SetUp() override { engine::Log::SetConsole(false); }
  void TearDown() override { engine::Log::SetConsole(true); }
  test::TempDir data;
};

/// Counts "GameWin" posts.
struct WinCounter {
  int wins = 0;
  void On(NotifyEvent* e) {
    if (e != nullptr && e->Cmd == "GameWin") ++wins;
  }
};

TEST_P(CampaignRaceTest, TheBotFinishesAndTheRaceEndsWithGameWin) {
  const CampaignCase c = GetParam();
  RaceSessionSettings s;
  s.level = c.row;
  s.seed = 1;
  s.n2 = 3;
  s.dataDir = data.path().string();
  RaceSession session(s);
  ASSERT_TRUE(session.Start()) << session.error();
  ASSERT_EQ(session.sceneName(), c.scene);
  WinCounter counter;
  NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd,
                                   EventListenerDelegate::Bind<WinCounter, &WinCounter::On>(&counter));
  RaceBot bot(session, {});
  // Frames: loading and the start, then the race time allowed, at 60 frames a second.
  for (int frame = 0; frame < 60 * (60 + static_cast<int>(kRaceTimeLimit)) && !session.GameWon(); ++frame) {
    bot.Think();
    session.Frame();
    if (session.RaceTime() > kRaceTimeLimit) break;
  }
  NotifacitionManager::RemoveObserver(NotifyType::Msg_GameCmd,
                                      EventListenerDelegate::Bind<WinCounter, &WinCounter::On>(&counter));
  ASSERT_TRUE(session.RaceStarted()) << c.scene;
  EXPECT_TRUE(session.PlayerFinished()) << c.scene << ": not finished after " << session.RaceTime() << " s";
  EXPECT_TRUE(session.GameWon()) << c.scene;
  EXPECT_EQ(counter.wins, 1) << c.scene;
  EXPECT_GT(session.GameWinTime(), 0.0);
  EXPECT_LE(session.GameWinTime(), kRaceTimeLimit);
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignRaceTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CampaignCase>& i) {
                           return std::string(i.param.scene);
                         });

}  // namespace
}  // namespace ridgeline_app
