// `ridgeline race` as a user runs it: options, exit statuses, the progress and result lines, and
// the trace: one JSON line per physics step, the same bytes from two separate processes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/race_command.h"
#include "engine/resources/resources.h"
#include "tests/app/race_test_support.h"

namespace ridgeline_app {
namespace {

// Adds an in-process way to run the command to the base fixture, which supplies the practice
// content, the data folder and Program. Run is the quick way to check the status and both output
// streams; Program is for the test that needs separate processes.
class RaceCommandTest : public test::PracticeProgramTest {
 protected:
  // Run passes --assets to a command in this same process, and the assets root would otherwise
  // stay set after the test.
  void TearDown() override { engine::Resources::SetAssetsRoot({}); }

  /// Runs the command in this process on the practice content.
  int Run(std::vector<std::string> args, std::string& out, std::string& err) {
    // The common options go in front, so a test's own arguments end the list; that is what leaves
    // a lone "--level" without a value.
    args.insert(args.begin(), {"--assets", content_->path().string(), "--data-dir", data.path().string()});
    // The views point into the strings of args, so they are made after the insert, which may move
    // those strings, and args must stay unchanged until RaceMain returns.
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream o;
    std::ostringstream e;
    const int status = RaceMain(views, o, e);
    // Each run replaces the caller's strings, so one pair can serve several runs without old text
    // matching a later check.
    out = o.str();
    err = e.str();
    return status;
  }
};

TEST_F(RaceCommandTest, BadOptionsFailWithAMessageAndHelpSucceeds) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Covers a missing value, text where a number belongs, numbers out of range (-1, 0), a fraction
  // where a whole number is needed (2.5) and an unknown name.
  const Case cases[] = {
      {{"--level"}, "--level needs a value"},
      {{"--level", "x"}, "--level takes a row number"},
      {{"--level", "-1"}, "--level takes a row number"},
      {{"--max-seconds", "0"}, "--max-seconds takes a number of seconds above 0"},
      {{"--n2", "2.5"}, "--n2 takes a number"},
      {{"--seed", "abc"}, "--seed takes a whole number"},
      {{"--fast"}, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    std::string out;
    std::string err;
    // EXPECT lets the remaining cases run after one fails, and the message tells which case it
    // was.
    EXPECT_EQ(Run(c.args, out, err), kRaceExitError) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  std::string out;
  std::string err;
  EXPECT_EQ(Run({"--help"}, out, err), 0);
  EXPECT_NE(out.find("--no-steer"), std::string::npos) << out;
}

TEST_F(RaceCommandTest, ALevelThatCannotBeRacedIsAnError) {
  std::string out;
  std::string err;
  EXPECT_EQ(Run({"--scene", "Heartbeat"}, out, err), kRaceExitError);
  EXPECT_NE(err.find("no race manager"), std::string::npos) << err;
  // The scene itself can be raced, as the tests below do, so the error comes from the trace path,
  // whose parent folders do not exist.
  EXPECT_EQ(
      Run({"--trace", (data.path() / "no/such/folder/t.jsonl").string(), "--scene", "Practice"}, out, err),
      kRaceExitError);
  EXPECT_NE(err.find("cannot write the trace"), std::string::npos) << err;
}

TEST_F(RaceCommandTest, ARaceThatRunsOutOfTimePrintsItsProgressAndOrderAndExitsWithThree) {
  std::string out;
  std::string err;
  // Progress comes every 10 s, so a limit of 25 s gives the lines for 10 and 20 and must give none
  // for 30, which is checked at the end.
  ASSERT_EQ(Run({"--scene", "Practice", "--max-seconds", "25"}, out, err), kRaceExitTimeOut) << out << err;
  const char* expected[] = {"\"Practice\"",
                            "started with 6 riders, 1 lap",
                            "[  10.0 s] lap 1/1  place ",
                            "[  20.0 s] lap 1/1",
                            "time ran out after 25.0",
                            "finishing order:",
                            "player"};
  std::size_t at = 0;
  for (const char* line : expected) {
    const std::size_t found = out.find(line, at);
    // ASSERT stops at the first missing text, as npos would be no use as the start of the next
    // search.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
    at = found;
  }
  EXPECT_EQ(out.find("[  30.0 s]"), std::string::npos) << out;
  EXPECT_NE(out.find("not finished"), std::string::npos) << out;
}

TEST_F(RaceCommandTest, TheTraceHasOneLinePerPhysicsStepWithTheRidersAndThePosts) {
  const std::string file = (data.path() / "race.jsonl").string();
  std::string out;
  std::string err;
  ASSERT_EQ(Run({"--scene", "Practice", "--max-seconds", "6", "--n2", "1", "--trace", file}, out, err),
            kRaceExitTimeOut)
      << out << err;
  std::istringstream lines(test::ReadFile(file));
  std::string line;
  // Below 0 means no line has been read yet, so the trace may begin at any step number; from then
  // on each step must be the last plus one.
  long long lastStep = -1;
  int count = 0;
  int starts = 0;
  int nitros = 0;
  double startT = -1.0;
  while (std::getline(lines, line)) {
    // parse throws on a malformed line, which gtest reports as a failure of this test.
    const nlohmann::json j = nlohmann::json::parse(line);
    const long long step = j.at("step").get<long long>();
    if (lastStep >= 0) {
      ASSERT_EQ(step, lastStep + 1) << "a line per physics step";
    }
    lastStep = step;
    ++count;
    for (const auto& e : j.at("events")) {
      ASSERT_TRUE(e.contains("channel") && e.contains("int") && e.contains("float")) << line;
      if (e.at("cmd") == "GameStart") {
        ++starts;
        // Keeps the time on the line that carries the post. If none does, startT stays -1 and the
        // check after the loop fails too.
        startT = j.at("t").get<double>();
      }
      if (e.at("cmd") == "UserN2") ++nitros;
    }
    for (const auto& r : j.at("riders")) {
      for (const char* key :
           {"i", "player", "status", "distance", "percent", "round", "rank", "offset", "speed", "cap", "hor"})
        ASSERT_TRUE(r.contains(key)) << key << ": " << line;
      ASSERT_EQ(r.at("pos").size(), 3u) << line;
    }
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(nitros, 1) << "one charge in stock, fired once";
  // At 50 steps a second one step lasts 0.02 s.
  EXPECT_NEAR(startT, 0.02, 1e-9) << "posted in a frame update, shown on the next step's line";
  // 6 s times 50 is 300 lines for the race alone; the steps traced while loading push the count
  // above that.
  EXPECT_GT(count, 300) << "6 s of race at 50 steps a second, and the loading before";
  EXPECT_NE(out.find(std::to_string(count) + " trace lines"), std::string::npos) << out;
}

// The first two runs differ only in the trace file and the third only in its seed besides, so a
// difference in the last comparison comes from the seed. Separate processes keep state left in
// memory by one run from affecting the next.
TEST_F(RaceCommandTest, TwoProcessesWithTheSameOptionsWriteTheSameTrace) {
  const std::string a = (data.path() / "a.jsonl").string();
  const std::string b = (data.path() / "b.jsonl").string();
  const std::string c = (data.path() / "c.jsonl").string();
  std::string out;
  ASSERT_EQ(Program("--scene Practice --max-seconds 20 --n2 1 --seed 5 --trace " + a, out), kRaceExitTimeOut)
      << out;
  ASSERT_EQ(Program("--scene Practice --max-seconds 20 --n2 1 --seed 5 --trace " + b, out), kRaceExitTimeOut)
      << out;
  ASSERT_EQ(Program("--scene Practice --max-seconds 20 --n2 1 --seed 6 --trace " + c, out), kRaceExitTimeOut)
      << out;
  const std::string ta = test::ReadFile(a);
  // Makes sure there is a real trace to compare, as two empty files would be equal too.
  ASSERT_GT(ta.size(), 100000u);
  // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both traces, each
  // over 100000 bytes.
  EXPECT_TRUE(ta == test::ReadFile(b)) << "the same race, byte for byte";
  EXPECT_FALSE(ta == test::ReadFile(c)) << "another seed draws other rivals";
}

}  // namespace
}  // namespace ridgeline_app
