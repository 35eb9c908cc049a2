// `ridgeline race --timings`, run as its own process: the closing timing line is there with every
// figure filled in. Only that the figures are present and positive is checked, never how fast.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "apps/race_command.h"
#include "tests/app/race_test_support.h"

namespace ridgeline_app {
namespace {

using RaceTimingsTest = test::PracticeProgramTest;

// Groups in order: ready ms, race seconds, wall ms, race seconds per wall second, microseconds per
// step, steps, peak MB. The first also accepts a minus sign, so a negative figure still matches
// and fails the check meant for it.
const std::regex& TimingLine() {
  static const std::regex line(
      R"(ridgeline race: timings: ready \(riders on the grid\) (-?[0-9]+) ms after the program started; )"
      R"(race ([0-9.]+) s in ([0-9]+) ms wall: ([0-9]+) race seconds per wall second, ([0-9.]+) us per )"
      R"(physics step \(([0-9]+) steps, frames included\); peak resident memory ([0-9.]+) MB)");
  return line;
}

TEST_F(RaceTimingsTest, TheTimingLineHasEveryFigure) {
  std::string out;
  // Practice has no finish, so running out of time is the expected exit.
  ASSERT_EQ(Program("--scene Practice --max-seconds 5 --timings", out), kRaceExitTimeOut) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, TimingLine())) << out;
  EXPECT_GT(std::stod(m[1].str()), 0.0) << "ready after the start: " << m[0];
  const double raceSeconds = std::stod(m[2].str());
  EXPECT_GE(raceSeconds, 5.0) << "the run lasted to its limit: " << m[0];
  // The race may run slightly past its 5 s limit, but by less than a second.
  EXPECT_LT(raceSeconds, 6.0) << m[0];
  // Printed as a whole number, so it must show at least 1.
  EXPECT_GT(std::stod(m[3].str()), 0.0) << "wall time of the race: " << m[0];
  EXPECT_GT(std::stod(m[4].str()), 0.0) << "race speed: " << m[0];
  EXPECT_GT(std::stod(m[5].str()), 0.0) << "time per physics step: " << m[0];
  EXPECT_GT(std::stoll(m[6].str()), 0) << "physics steps: " << m[0];
  EXPECT_GT(std::stod(m[7].str()), 0.0) << "peak memory: " << m[0];
  // The search starts behind the match, since the matched line itself contains "timings:".
  EXPECT_EQ(out.find("timings:", static_cast<std::size_t>(m.position(0) + m.length(0))), std::string::npos)
      << "one timing line: " << out;
}

TEST_F(RaceTimingsTest, WithoutTheOptionThereIsNoTimingLine) {
  std::string out;
  ASSERT_EQ(Program("--scene Practice --max-seconds 2", out), kRaceExitTimeOut) << out;
  // Shows that the run reached its closing report, so the missing timing line is not due to an
  // early end.
  EXPECT_NE(out.find("time ran out"), std::string::npos) << out;
  EXPECT_EQ(out.find("timings:"), std::string::npos) << out;
}

}  // namespace
}  // namespace ridgeline_app
