// Race figures read back from a trace: the finish (the player stops riding on the step the lap
// count goes up), falls (it stops on any other step), how close the rivals stayed and how often the
// player's place changed, counting a place only once it is held.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "apps/campaign_figures.h"

namespace ridgeline_app {
namespace {

/// One trace line: the player and two rivals at distances along a 1000 m road.
std::string Line(double t, int status, int rank, double player, double rival1, double rival2,
                 const std::string& events = "", int rank1 = 1, int rank2 = 3) {
  std::ostringstream s;
  auto rider = [&](int i, bool isPlayer, int st, int rk, double d) {
    s << "{\"i\":" << i << ",\"player\":" << (isPlayer ? "true" : "false") << ",\"status\":" << st
      << ",\"distance\":" << d << ",\"percent\":" << d / 1000.0 << ",\"round\":0,\"rank\":" << rk << "}";
  };
  s << "{\"t\":" << t << ",\"step\":" << static_cast<int>(t * 50) << ",\"riders\":[";
  rider(0, false, 1, rank1, rival1);
  s << ',';
  rider(1, true, status, rank, player);
  s << ',';
  rider(2, false, 1, rank2, rival2);
  s << "],\"events\":[" << events << "]}\n";
  return s.str();
}

const std::string kLap = R"({"channel":"Msg_GameCmd","cmd":"UpdateRoundCount","int":1,"float":0})";
const std::string kWin = R"({"channel":"Msg_GameCmd","cmd":"GameWin","int":0,"float":0})";

RaceFigures Read(const std::string& text) {
  std::istringstream in(text);
  std::string error;
  std::optional<RaceFigures> f = ReadRaceFigures(in, error);
  EXPECT_TRUE(f.has_value()) << error;
  return f.value_or(RaceFigures{});
}

TEST(CampaignFiguresTest, AFinishAFallAndTheRivalsNearby) {
  std::string trace = "{\"t\":0,\"step\":1,\"riders\":[],\"events\":[]}\n";
  trace += Line(0.0, 2, 2, 0, 0, 0);  // on the grid: not counted
  double t = 0.02;
  // 100 steps racing: rival 1 within 50 m for the first 60, rival 2 always 80 m behind.
  for (int i = 0; i < 100; ++i, t += 0.02) {
    const double p = 100.0 + i;
    trace += Line(t, i == 40 ? 0 : 1, 2, p, i < 60 ? p + 30.0 : p + 200.0, p - 80.0);
  }
  trace += Line(t, 0, 1, 300, 500, 200, kLap);  // the finish, in first place
  trace += Line(t + 0.02, 0, 1, 300, 500, 200);
  trace += Line(t + 3.5, 0, 1, 300, 500, 200, kWin);
  const RaceFigures f = Read(trace);
  EXPECT_TRUE(f.finished);
  EXPECT_EQ(f.place, 1);
  EXPECT_TRUE(f.Won());
  EXPECT_TRUE(f.gameWin);
  EXPECT_EQ(f.crashes, 1) << "the step at 40 stopped the player away from the finish";
  EXPECT_EQ(f.riders, 3);
  EXPECT_EQ(f.steps, 101);
  EXPECT_NEAR(f.rivalNearShare, 60.0 / 101.0, 1e-9);
  EXPECT_NEAR(f.rivalsNearShare, 30.0 / 101.0, 1e-9);
  EXPECT_NEAR(f.finishTime, t, 1e-9);
}

TEST(CampaignFiguresTest, APlaceCountsOnceItIsHeld) {
  std::string trace;
  double t = 0.0;
  auto hold = [&](int rank, double seconds) {
    for (double end = t + seconds; t < end - 1e-9; t += 0.02) trace += Line(t, 1, rank, 100, 100, 100);
  };
  hold(3, 2.0);
  hold(2, 0.1);  // side by side for a moment: not a change
  hold(3, 1.0);
  hold(2, 1.0);  // a change
  hold(1, 1.0);  // a change
  hold(2, 0.6);  // a change (held for more than half a second)
  const RaceFigures f = Read(trace);
  EXPECT_EQ(f.placeChanges, 3);
  EXPECT_FALSE(f.finished);
  EXPECT_EQ(f.place, 0);
  EXPECT_FALSE(f.Won());
  EXPECT_DOUBLE_EQ(f.rivalNearShare, 1.0);
}

TEST(CampaignFiguresTest, TheFieldsPlacesChangeWhenTwoRivalsSwap) {
  std::string trace;
  double t = 0.0;
  auto hold = [&](int rank1, int rank2, double seconds) {
    for (double end = t + seconds; t < end - 1e-9; t += 0.02)
      trace += Line(t, 1, 2, 100, 100, 100, "", rank1, rank2);
  };
  hold(1, 3, 1.0);
  hold(3, 1, 1.0);  // the rivals swap: one change
  hold(1, 3, 0.2);  // back for a moment: none
  hold(3, 1, 1.0);
  hold(1, 3, 1.0);  // and back: a second change
  const RaceFigures f = Read(trace);
  EXPECT_EQ(f.placeChanges, 0) << "the player kept second place";
  EXPECT_EQ(f.fieldPlaceChanges, 2);
}

TEST(CampaignFiguresTest, LapsCountTheRoadAgainAndATraceThatIsNotJsonIsRefused) {
  // The rival is a lap ahead by its finish-line crossings (three a lap), at the same spot: far away.
  std::string lapped = Line(0.0, 1, 2, 500, 500, 500);
  const std::size_t at = lapped.find("\"round\":0");
  lapped.replace(at, 9, "\"round\":3");
  const RaceFigures f = Read(lapped);
  EXPECT_DOUBLE_EQ(f.rivalsNearShare, 0.5) << "one of two rivals is with the player";

  std::istringstream bad(Line(0.0, 1, 2, 0, 0, 0) + "{not json\n");
  std::string error;
  EXPECT_FALSE(ReadRaceFigures(bad, error));
  EXPECT_EQ(error, "line 2: not JSON");
}

}  // namespace
}  // namespace ridgeline_app
