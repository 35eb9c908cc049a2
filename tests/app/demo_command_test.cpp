/*
 * Runs the demo command in this process and checks the text it writes, its exit status and the
 * store it leaves behind. RunScene serves the tests whose run must succeed and returns the whole
 * output; the failing case calls RunDemo itself. The runs share one temporary data folder, so a
 * later run in the same process finds the store of an earlier one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "apps/demo_command.h"

namespace {

// A fresh data folder per process: the runs never touch the user's own.
const std::string& TempDataDir() {
  // The static runs this once, so later calls get the same folder. mkdtemp writes the final name
  // over the X's in place, which is why it needs a writable string.
  static const std::string dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "ridgeline-app-XXXXXX").string();
    const char* made = mkdtemp(templ.data());
    return std::string(made != nullptr ? made : "");
  }();
  return dir;
}

std::string RunScene(const std::string& scene, double seconds) {
  ridgeline_app::DemoOptions o;
  o.scene = scene;
  o.seconds = seconds;
  o.dataDir = TempDataDir();
  std::ostringstream out;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_EQ(ridgeline_app::RunDemo(o, out), 0) << out.str();
  return out.str();
}

TEST(DemoCommandTest, StartupScenePrintsItsPostsAndLogLinesInOrderWithTheirTimes) {
  // Four seconds give the 240 frames of the last expected line, 60 a second; the first post, at
  // 0.017, is one such frame in.
  const std::string out = RunScene("Startup", 4);
  // The timeline boots, starts the laps, shows the banner and finishes; the trigger reacts.
  const char* expected[] = {
      "[   0.017] bus  Msg_System \"InitLoadOver\"",
      "bus  Msg_GameCmd \"GameStart\"",
      "log  info  <color=#00ff00>[Info] : lap 1</color>",
      "bus  Msg_AcitveCmd_Show \"Banner\"",
      "bus  Msg_GameCmd \"UpdateRoundCount\" int=3 from Pulse (Heartbeat)",
      "[Info] : banner shown, blink 2",
      "[   3.017] bus  Msg_GameCmd \"GameWin\"",
      "bus  Msg_OnLoadingUICmd \"Close\" int=1 from Reporter (NotifyMsgSenderAgent)",
      "240 frames, 10 posts, 5 log lines",
  };
  size_t at = 0;
  for (const char* line : expected) {
    // Searching from the previous match makes the order count: a line that appears only earlier in
    // the output is not found.
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
    at = found;
  }
}

TEST(DemoCommandTest, SecondSceneUsesTheReleaseLogAndPrintsSomethingElse) {
  const std::string out = RunScene("Heartbeat", 5);
  EXPECT_NE(out.find("bus  Msg_SoundController \"PlayPitch\" int=8"), std::string::npos) << out;
  EXPECT_NE(out.find("log  warning  <color=#ffffff>[Warning] : money tick 4</color>"), std::string::npos)
      << out;
  EXPECT_NE(out.find("log  error  <color=#ffffff>[Error] : engine note 1</color>"), std::string::npos) << out;
  EXPECT_EQ(out.find("GameStart"), std::string::npos);
}

TEST(DemoCommandTest, TheSameOptionsPrintTheSameRun) {
  // The output names the data folder, so both runs must use the same one for the texts to be
  // equal.
  EXPECT_EQ(RunScene("Startup", 3), RunScene("Startup", 3));
}

TEST(DemoCommandTest, TheRunKeepsItsStoreInTheDataFolderItWasGiven) {
  const std::string out = RunScene("Startup", 0.5);
  // The command prints the resolved path, so a temporary folder reached through a symbolic link
  // must be resolved here as well.
  EXPECT_NE(out.find("data folder " + std::filesystem::canonical(TempDataDir()).string()), std::string::npos)
      << out;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TempDataDir()) / "prefs.sqlite3"));
}

TEST(DemoCommandTest, AMissingSceneFailsWithAMessage) {
  ridgeline_app::DemoOptions o;
  o.scene = "NoSuchScene";
  o.dataDir = TempDataDir();
  std::ostringstream out;
  EXPECT_EQ(ridgeline_app::RunDemo(o, out), 1);
  EXPECT_NE(out.str().find("did not load"), std::string::npos);
}

}  // namespace
