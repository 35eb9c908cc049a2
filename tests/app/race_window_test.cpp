// The windowed race on SDL's off-screen driver: the window's own mouse rides the player's
// motorbike, N fires nitro, the read-out tells the race, and a run with a time limit leaves its
// picture behind.
#include "apps/race_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "apps/race_command.h"
#include "apps/race_session.h"
#include "engine/app/application.h"
#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/input/screen.h"
#include "engine/render/gl_test_support.h"
#include "engine/render/text_overlay.h"
#include "engine/resources/resources.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_control.h"

namespace ridgeline_app {
namespace {

using engine::testing::EnvVar;

/// The race the window runs: the test race (what the window does does not depend on the level).
std::string RaceSceneName() {
  const std::string name = "Tests/TestRace";
  // An empty result means the scene's JSON file is not under the assets directory; callers test
  // for it and skip instead of failing.
  return std::filesystem::exists(std::string(RIDGELINE_ASSETS_DIR) + "/Scenes/" + name + ".json") ? name : "";
}

// One row of the table below: a read-out and the exact text its two lines must give. An empty
// second line is checked too, so nothing may be printed there.
struct LinesCase {
  RaceReadout readout;
  std::string first;
  std::string second;
};

// Riders stay at 6 and laps at 2, which is where "/6" and "LAP 1/2" in the expected text come
// from. The unit keeps its default, which the cases expect to read as MPH.
RaceReadout Readout(bool loaded, bool started, bool finished, int place, int lap, float speed,
                    float toFinish) {
  RaceReadout r;
  r.loaded = loaded;
  r.started = started;
  r.finished = finished;
  r.place = place;
  r.riders = 6;
  r.lap = lap;
  r.laps = 2;
  r.speed = speed;
  r.toFinish = toFinish;
  return r;
}

TEST(RaceReadoutTest, LinesShowPlaceLapSpeedAndTheRoadLeft) {
  // The flags decide the text before the numbers do: an unloaded race shows only LOADING, and a
  // finished one drops its speed of 40. The two numbers round differently: speed goes to the
  // nearest whole, so 83.6 gives 84 and 0.2 gives 0, while the road left goes up, so 1233.2 gives
  // 1234.
  const LinesCase cases[] = {
      {Readout(false, false, false, 0, 0, 0.0f, 0.0f), "LOADING...", ""},
      {Readout(true, false, false, 4, 1, 0.0f, 2400.0f), "P4/6  LAP 1/2", "HOLD TO RIDE - N: NITRO"},
      {Readout(true, true, false, 3, 1, 83.6f, 1233.2f), "P3/6  LAP 1/2", "84 MPH  1234 M TO GO"},
      {Readout(true, true, false, 1, 2, 0.2f, 0.0f), "P1/6  LAP 2/2", "0 MPH  0 M TO GO"},
      {Readout(true, true, true, 2, 2, 40.0f, 0.0f), "FINISHED 2ND OF 6", ""},
  };
  for (const LinesCase& c : cases) {
    const auto lines = c.readout.Lines();
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(lines[1], c.second);
  }
  // The suffix cannot follow the last digit alone: 11, 12 and 13 take TH, while 21 and 22 go back
  // to ST and ND.
  for (const auto& [place, text] : std::vector<std::pair<int, std::string>>{{1, "1ST"},
                                                                            {3, "3RD"},
                                                                            {4, "4TH"},
                                                                            {11, "11TH"},
                                                                            {12, "12TH"},
                                                                            {13, "13TH"},
                                                                            {21, "21ST"},
                                                                            {22, "22ND"}}) {
    RaceReadout r = Readout(true, true, true, place, 1, 0.0f, 0.0f);
    // The helper's 6 riders would be fewer than places such as 22, so the field is widened to 30.
    r.riders = 30;
    EXPECT_EQ(r.Lines()[0], "FINISHED " + text + " OF 30");
  }
  RaceReadout kph = Readout(true, true, false, 1, 1, 120.0f, 10.0f);
  kph.unit = "KPH";
  EXPECT_EQ(kph.Lines()[1], "120 KPH  10 M TO GO");
}

TEST(RaceWindowHeadlessTest, NoDisplaySaysSoInOneLineAndLeavesTheRaceToTheHeadlessRun) {
  // With no driver forced and neither an X11 nor a Wayland display named, SDL has nowhere to open
  // a window.
  EnvVar driver("SDL_VIDEODRIVER", std::nullopt);
  EnvVar display("DISPLAY", std::nullopt);
  EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  RaceWindowOptions o;
  o.session.scene = "Level01";
  std::ostringstream out, err;
  engine::LogCapture log;
  // The result is its own status, kNoWindow, so a caller can tell "race headless instead" from a
  // run that failed.
  EXPECT_EQ(RunRaceWindow(o, out, err), kNoWindow);
  EXPECT_EQ(out.str(), "");
  const std::string said = err.str();
  // Exactly one newline in the error stream and one captured log entry: the message must not be
  // repeated on its way out.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].text.find("No window: no display"), std::string::npos) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[0].text.find("running headless"), std::string::npos);
}

TEST(RaceWindowOptionsTest, TheRaceCommandTakesTheWindowsOptions) {
  RaceOptions o;
  std::string error;
  // The size text splits at the "x" into width 300 and height 500. The bot flag is expected in
  // windowBot and the picture's path in the race options themselves, not in windowOptions.
  ASSERT_TRUE(ParseRaceOptions(
      {"--window", "--size", "300x500", "--bot", "--screenshot", "shot.png", "--fullscreen"}, o, error))
      << error;
  EXPECT_TRUE(o.window);
  EXPECT_TRUE(o.windowBot);
  EXPECT_EQ(o.windowOptions.width, 300);
  EXPECT_EQ(o.windowOptions.height, 500);
  EXPECT_TRUE(o.windowOptions.fullscreen);
  EXPECT_EQ(o.screenshot, "shot.png");
  RaceOptions plain;
  // An empty command line is valid and must leave both window switches off.
  ASSERT_TRUE(ParseRaceOptions({}, plain, error));
  EXPECT_FALSE(plain.window);
  EXPECT_FALSE(plain.windowBot);
  // A zero width is refused although its form is right, and so is an option whose value is missing
  // from the end of the line.
  for (const std::vector<std::string_view>& bad :
       {std::vector<std::string_view>{"--size", "0x960"}, {"--size"}, {"--screenshot"}}) {
    RaceOptions b;
    // Cleared for each case, so a message left by the one before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(ParseRaceOptions(bad, b, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(RaceWindowHeadlessTest, TheRaceCommandWithoutADisplayRacesHeadless) {
  const std::string scene = RaceSceneName();
  if (scene.empty()) GTEST_SKIP() << "no race scene in the content yet";
  EnvVar driver("SDL_VIDEODRIVER", std::nullopt);
  EnvVar display("DISPLAY", std::nullopt);
  EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "ridgeline_race_window_headless";
  std::filesystem::remove_all(dir);
  const std::string data = (dir / "data").string();
  std::ostringstream out, err;
  engine::LogCapture log;
  // The returned status is not looked at; the fallback is proved by the printed text and by the
  // log.
  RaceMain({"--window", "--scene", scene, "--max-seconds", "2", "--data-dir", data}, out, err);
  EXPECT_NE(out.str().find("headless on the virtual clock"), std::string::npos) << out.str();
  int said = 0;
  // Counts the log lines that mention the missing window: the fallback must be told once, not by
  // the window and again by the command.
  for (const engine::LogLine& l : log.Lines()) said += l.text.find("No window") != std::string::npos ? 1 : 0;
  EXPECT_EQ(said, 1);
  std::filesystem::remove_all(dir);
}

// Gives each test a hidden window on the off-screen driver and a directory of its own for race
// data and pictures. Tests adjust the options first and only then open or run the window.
class RaceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = RaceSceneName();
    // Skipping here also keeps the test body from running, so the bodies can rely on a scene being
    // there.
    if (scene.empty()) GTEST_SKIP() << "no race scene in the content yet";
    // The test's name is part of the path, so tests of this fixture do not share saved data or
    // pictures.
    dir = std::filesystem::path(::testing::TempDir()) /
          ("ridgeline_race_window_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    options.session.scene = scene;
    options.session.dataDir = (dir / "data").string();
    options.window.hidden = true;
    // Without vsync the frames need not wait for a display's refresh.
    options.window.vsync = false;
  }
  void TearDown() override {
    // GoogleTest runs TearDown after a skipped SetUp as well, when the path is still empty.
    std::filesystem::remove_all(dir);
    engine::Screen::ResetResolution();
  }
  // SDL copies the event into its queue, so the callers may pass a local one.
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union: the position has to go into the member that matches the type, or the
    // reader of the event would find other data there.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  static void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Push(e);
  }
  /// Frames until `done` or `limit` frames ran.
  template <class F>
  static int FramesUntil(RaceWindow& w, F done, int limit) {
    // The condition is tested before each frame, so one that already holds runs none. The loop
    // also ends when Frame() returns false, so callers check the condition again afterwards
    // instead of trusting the count.
    int n = 0;
    while (!done() && n < limit && w.Frame()) ++n;
    return n;
  }

  // A member is built before SetUp and the test body, so the driver is chosen before any window
  // opens.
  EnvVar driver{"SDL_VIDEODRIVER", "offscreen"};
  std::string scene;
  std::filesystem::path dir;
  RaceWindowOptions options;
};

TEST_F(RaceWindowTest, TheWindowsMouseRidesThePlayerAndNFiresNitro) {
  RaceWindow race(options);
  if (!race.Open()) {
    // Open() can fail in two ways: while windowed() holds it is a real error and fails the test,
    // otherwise the machine has no GL context and the test is skipped.
    ASSERT_FALSE(race.windowed()) << race.error();
    GTEST_SKIP() << "no GL context on the off-screen driver: " << race.headlessReason();
  }
  RaceSession& s = race.session();
  FramesUntil(
      race, [&] { return s.TouchEnabled(); }, 900);
  ASSERT_TRUE(s.TouchEnabled());
  ASSERT_NE(s.player(), nullptr);
  EXPECT_FALSE(s.RaceStarted()) << "nobody touched yet";
  EXPECT_EQ(race.readout().Lines()[1], "HOLD TO RIDE - N: NITRO");

  // Hold in the lower middle: the race starts and the motorbike rides.
  const int x = race.app().window()->pointWidth() / 2, y = race.app().window()->pointHeight() * 2 / 3;
  Mouse(SDL_MOUSEBUTTONDOWN, x, y);
  FramesUntil(
      race, [&] { return s.RaceStarted(); }, 30);
  ASSERT_TRUE(s.RaceStarted());
  const float start = s.player()->distance();
  // The goal is in race seconds but the limit is in frames, so the loop still ends if the race
  // clock stands still.
  FramesUntil(
      race, [&] { return s.RaceTime() > 2.0; }, 2000);
  EXPECT_GT(s.player()->distance() - start, 3.0f);
  EXPECT_GT(race.readout().speed, 1.0f);
  EXPECT_EQ(
      race.readout().unit,
      std::string(s.player()->driveControl->m_SpeedType == RaceGame::Moto::SpeedType::KPH ? "KPH" : "MPH"));
  EXPECT_EQ(race.readout().place, s.player()->Rank);
  EXPECT_NEAR(race.readout().toFinish, s.PlayerDistanceToFinish(), 30.0f);

  // Drag right from where the finger went down: the sideways target moves right.
  const float horBefore = s.player()->fixHor;
  // An eighth of the window's width is enough: at 540 points the pointer goes from 270 to 337.
  Mouse(SDL_MOUSEMOTION, x + race.app().window()->pointWidth() / 8, y);
  FramesUntil(
      race, [&] { return s.player()->fixHor > horBefore + 0.5f; }, 120);
  EXPECT_GT(s.player()->fixHor, horBefore + 0.5f);

  // N: the nitro switches the throttle table to its fixed full slot.
  EXPECT_EQ(s.player()->InputId, 0);
  Key(SDLK_n);
  FramesUntil(
      race, [&] { return s.player()->InputId == 1; }, 10);
  EXPECT_EQ(s.player()->InputId, 1);

  // Release: throttle off.
  Mouse(SDL_MOUSEBUTTONUP, x, y);
  // A condition that never holds makes this a plain wait of three frames, in which the button's
  // release is taken from the queue.
  FramesUntil(
      race, [&] { return false; }, 3);
  EXPECT_EQ(s.player()->Input_Y[0], 0.0f);
  ASSERT_NE(race.overlay(), nullptr);
  EXPECT_GT(race.overlay()->quadCount(), 10) << "the read-out is drawn";
}

TEST_F(RaceWindowTest, ATimeLimitedRunWithTheBotLeavesAPictureOfTheRace) {
  options.bot = true;
  options.maxSeconds = 4.0;
  options.screenshot = (dir / "race.png").string();
  std::ostringstream out, err;
  const int status = RunRaceWindow(options, out, err);
  // Checked before the status is compared with 0, so a machine that cannot open a window skips
  // rather than fails.
  if (status == kNoWindow) GTEST_SKIP() << out.str();
  ASSERT_EQ(status, 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("screenshot"), std::string::npos) << out.str();
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes each pixel four bytes whatever the file holds; n receives the
  // file's own channel count.
  stbi_uc* png = stbi_load(options.screenshot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  // No size was set in the options, so this is the default window's.
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  // The read-out's plate sits in the top-right corner: white text on a dark plate.
  int white = 0;
  for (int yy = 0; yy < 60; ++yy)
    for (int xx = w - 300; xx < w; ++xx) {
      const stbi_uc* p =
          png +
          (static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)) * 4u;
      // Only pure white counts, which leaves out blended glyph edges and most scenery; 100 such
      // pixels are asked of the 18000 in the 300 by 60 corner.
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
    }
  EXPECT_GT(white, 100);
  stbi_image_free(png);
}

TEST_F(RaceWindowTest, TheReadOutFitsASmallWindow) {
  options.bot = true;
  options.maxSeconds = 0.5;
  options.window.width = 200;
  options.window.height = 360;
  options.screenshot = (dir / "small.png").string();
  std::ostringstream out, err;
  const int status = RunRaceWindow(options, out, err);
  if (status == kNoWindow) GTEST_SKIP() << err.str();
  ASSERT_EQ(status, 0) << out.str() << err.str();
  int w = 0, h = 0, n = 0;
  stbi_uc* png = stbi_load(options.screenshot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 360);
  int white = 0, atEdge = 0;
  // The top quarter, 90 rows of 360, is searched over the full width, because the edge check needs
  // both sides.
  for (int yy = 0; yy < h / 4; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      const stbi_uc* p =
          png +
          (static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)) * 4u;
      if (p[0] != 255 || p[1] != 255 || p[2] != 255) continue;
      ++white;
      // The outer two columns on each side, 0, 1, 198 and 199 here: white in them would mean text
      // running up to or past the border.
      if (xx < 2 || xx >= w - 2) ++atEdge;
    }
  EXPECT_GT(white, 50) << "the read-out is there";
  EXPECT_EQ(atEdge, 0) << "and inside the window";
  stbi_image_free(png);
}

}  // namespace
}  // namespace ridgeline_app
