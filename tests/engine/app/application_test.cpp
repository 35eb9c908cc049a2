/*
 * Checks an Application in its two modes: headless, where Run ticks an attached Runtime on virtual
 * time with no renderer, and windowed, with a hidden window on SDL's offscreen driver. The
 * windowed tests share a fixture that builds the Application and skips when no window can be had.
 * Keys go into SDL's global queue and take effect at the next Frame or Run. A test that needs
 * frames builds a Runtime from MakeRuntimeSettings, attaches it, drives it and detaches it while
 * it still exists. The last test goes one level down and feeds SDL events through an EventPump
 * into an SdlPointerSource.
 */
#include "engine/app/application.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>

#include "engine/app/event_pump.h"
#include "engine/app/sdl_pointer_source.h"
#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/gl_test_support.h"

namespace engine {
namespace {

using testing::EnvVar;

// With no display and no driver chosen, nothing of SDL or the GL is touched.
TEST(ApplicationHeadlessTest, NoDisplaySaysSoInOneLineAndRunsHeadlessOnTheVirtualClock) {
  // The environment has to be set before the Application is built, because its constructor is
  // where window or headless is decided.
  EnvVar driver("SDL_VIDEODRIVER", std::nullopt);
  EnvVar display("DISPLAY", std::nullopt);
  EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  // The capture starts before the Application, since the warning is logged during construction.
  LogCapture log;
  Application app;
  EXPECT_FALSE(app.windowed());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].text.find("running headless"), std::string::npos) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[0].text.find("SDL_VIDEODRIVER"), std::string::npos) << log.Lines()[0].text;
  // Asked with 0, SDL_WasInit returns the mask of all initialised subsystems, so zero means that
  // none was started.
  EXPECT_EQ(SDL_WasInit(0), 0u);

  const RuntimeSettings settings = app.MakeRuntimeSettings(7);
  EXPECT_FALSE(settings.realClock);
  EXPECT_EQ(settings.seed, 7u);
  Runtime runtime(app.MakeRuntimeSettings());
  app.Attach(runtime);
  EXPECT_EQ(app.renderer(), nullptr);
  EXPECT_FALSE(app.RequestScreenshot("/tmp/never.png"));
  EXPECT_EQ(app.Run(12), 12);
  // Twelve frames of a sixtieth of a second come to 0.2 s, whatever time the loop really took.
  EXPECT_NEAR(runtime.time().time, 12.0 / 60.0, 1e-9);
  // The runtime is declared after app and so destroyed before it; detaching lets app go of it
  // while it is still alive.
  app.Detach();
  EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(ApplicationHeadlessTest, AskedForHeadlessItSaysNothingAndAVideoDriverWithoutGlIsRefused) {
  {
    // The inner scope ends this Application and its capture, so the line count further down covers
    // the second Application alone.
    LogCapture log;
    ApplicationOptions o;
    o.headless = true;
    Application app(o);
    EXPECT_FALSE(app.windowed());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(app.headlessReason().empty());
  }
  // The dummy driver offers video without the GL, so this headless run is a fallback: unlike the
  // one asked for above, it gives a reason and logs a line.
  EnvVar driver("SDL_VIDEODRIVER", "dummy");
  LogCapture log;
  ApplicationOptions o;
  o.window.hidden = true;
  Application app(o);
  EXPECT_FALSE(app.windowed());
  EXPECT_FALSE(app.headlessReason().empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("running headless"), std::string::npos);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // the failed attempt left nothing behind
}

// A component counting the game's steps.
struct Counter : Component {
  int fixed = 0;
  int frames = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++frames; }
};

// A clock that reads its time through a pointer. The clock itself is moved into the settings and
// then into the Runtime, so the test steers it through the double it keeps, which has to outlive
// the Runtime.
struct FakeClock final : MonotonicSource {
  double* now;
  explicit FakeClock(double* t) : now(t) {}
  double Seconds() override { return *now; }
};

// Holds a windowed Application on the offscreen driver. The driver variable is a member
// initialiser, so it is in force before SetUp builds the Application and still is when TearDown
// destroys it.
class ApplicationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationOptions o;
    o.window.hidden = true;
    o.targetFrameRate = 1000;  // the cap is not what these tests look at
    app = std::make_unique<Application>(o);
    // A skip in SetUp keeps the test body from running, so the tests may use window() without
    // checking it; TearDown still runs.
    if (!app->windowed()) GTEST_SKIP() << "no window on the off-screen driver: " << app->headlessReason();
  }
  void TearDown() override {
    app.reset();
    // The screen size is static state that would otherwise carry over into the next test of the
    // process.
    Screen::ResetResolution();
  }
  // SDL copies the event into its queue, so a local one will do; the cast is there because
  // SDL_PushEvent takes a non-const pointer. It returns 1 when the event was queued, 0 when a
  // filter dropped it and a negative value on failure.
  static void Push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1); }
  static void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Push(e);
  }

  EnvVar driver{"SDL_VIDEODRIVER", "offscreen"};
  std::unique_ptr<Application> app;
};

TEST_F(ApplicationWindowTest, TheScreenFollowsTheWindowAndPhysicsKeepsItsStepHoweverFastFramesCome) {
  EXPECT_EQ(Screen::width(), app->window()->pixelWidth());
  EXPECT_EQ(Screen::height(), 960);
  double now = 0.0;
  RuntimeSettings s = app->MakeRuntimeSettings();
  EXPECT_TRUE(s.realClock);
  // The fake clock has to replace the real source before the settings are moved into the Runtime.
  s.realSource = std::make_unique<FakeClock>(&now);
  Runtime runtime(std::move(s));
  app->Attach(runtime);
  ASSERT_NE(app->renderer(), nullptr);
  auto* counter = runtime.CreateGameObject("Counter")->AddComponent<Counter>();
  // 240 frames a second for one second of the (fake) real clock: 50 physics steps, no more.
  for (int i = 0; i < 240; ++i) {
    now += 1.0 / 240.0;
    ASSERT_TRUE(app->Frame());
  }
  EXPECT_EQ(counter->frames, 240);
  // Fifty steps in one second is a step of 0.02 s. The margin of one allows for 240 rounded
  // additions of 1/240 ending just short of or just past the last step.
  EXPECT_NEAR(counter->fixed, 50, 1);
  app->Detach();
}

TEST_F(ApplicationWindowTest, KeysQuitToggleFullScreenAndShowTheFrameTime) {
  Runtime runtime(app->MakeRuntimeSettings());
  testing::TestScene scene(runtime);
  app->Attach(runtime);
  Key(SDLK_F3);
  EXPECT_TRUE(app->Frame());
  EXPECT_TRUE(app->frameTimeShown());
  // Another frame runs with the display on before the second F3 turns it off.
  app->Frame();
  Key(SDLK_F3);
  app->Frame();
  EXPECT_FALSE(app->frameTimeShown());
  EXPECT_GT(app->frameMilliseconds(), 0.0f);

  // The test compares with the state found here, so it holds whether or not the window started
  // full screen.
  const bool wasFull = app->window()->fullscreen();
  Key(SDLK_F11);
  app->Frame();
  EXPECT_NE(app->window()->fullscreen(), wasFull);
  EXPECT_EQ(Screen::width(), app->window()->pixelWidth());  // the screen follows the new size
  Key(SDLK_F11);
  app->Frame();

  // Escape is already queued when Run starts. Run finds it before the first tick, so it returns 0
  // of the 100 frames and the runtime's frame count stays where it was.
  Key(SDLK_ESCAPE);
  const std::int64_t before = runtime.time().frameCount;
  EXPECT_EQ(app->Run(100), 0);
  EXPECT_TRUE(app->quitRequested());
  EXPECT_EQ(runtime.time().frameCount, before);
  app->Detach();
}

TEST_F(ApplicationWindowTest, OtherKeysReachTheKeyListenerBeforeTheFramesTick) {
  Runtime runtime(app->MakeRuntimeSettings());
  app->Attach(runtime);
  std::vector<std::pair<KeyCode, std::int64_t>> heard;  // key, frames ticked when it arrived
  app->SetKeyListener([&](KeyCode k) { heard.emplace_back(k, runtime.time().frameCount); });
  app->Frame();
  Key(SDLK_n);
  Key(SDLK_F3);  // the frame loop's own key is not passed on
  Key(SDLK_SPACE);
  // Read after the keys are queued but before Frame handles them. Had the listener been called
  // after the tick, the recorded count would be one higher.
  const std::int64_t before = runtime.time().frameCount;
  app->Frame();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, 'n');
  EXPECT_EQ(heard[1].first, ' ');
  EXPECT_EQ(heard[0].second, before) << "heard before the frame it was pressed in ticked";
  EXPECT_TRUE(app->frameTimeShown());
  // An empty function removes the listener, so the next key adds nothing to heard.
  app->SetKeyListener({});
  Key(SDLK_n);
  app->Frame();
  EXPECT_EQ(heard.size(), 2u);
  app->Detach();
}

TEST_F(ApplicationWindowTest, AFrameStepTakesTheTicksPlaceAndTheFrameIsStillDrawnAndShown) {
  Runtime runtime(app->MakeRuntimeSettings());
  testing::TestScene scene(runtime);
  app->Attach(runtime);
  int steps = 0;
  // The step replaces the frame's own tick, so it has to call Tick itself for the runtime to move
  // on.
  app->SetFrameStep([&] {
    ++steps;
    runtime.Tick();
  });
  EXPECT_EQ(app->Run(3), 3);
  EXPECT_EQ(steps, 3);
  EXPECT_GT(app->renderer()->stats().drawCalls, 0) << "drawn in the Tick the step ran";
  // An empty function takes the step away again, and the frame after it leaves the count at 3.
  app->SetFrameStep({});
  app->Frame();
  EXPECT_EQ(steps, 3);
  app->Detach();
}

TEST_F(ApplicationWindowTest, AScreenshotIsThePngOfTheFrameDrawn) {
  Runtime runtime(app->MakeRuntimeSettings());
  testing::TestScene scene(runtime);
  app->Attach(runtime);
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "ridgeline_app_shot";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "shot.png").string();
  // The request comes before the frame it is to capture; the next Frame draws and writes the file.
  ASSERT_TRUE(app->RequestScreenshot(file));
  app->Frame();
  ASSERT_TRUE(app->lastScreenshotWritten());
  int w = 0, h = 0, n = 0;
  // The last argument forces four channels per pixel, while n receives the count stored in the
  // file. The row arithmetic below therefore uses 4, not n.
  stbi_uc* png = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  // The top row is sky (the camera's clear colour), the bottom row road.
  EXPECT_EQ(png[0], 140);
  EXPECT_EQ(png[1], 180);
  EXPECT_EQ(png[2], 230);
  // stb_image puts the top row first, so the last row starts (960 - 1) * 540 * 4 = 2071440 bytes
  // in.
  const stbi_uc* bottom = png + static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w) * 4u;
  EXPECT_NE(bottom[2], 230);
  stbi_image_free(png);
  std::filesystem::remove_all(dir);
  app->Detach();
}

class EventPumpTest : public testing::GlWindowTest {};

TEST_F(EventPumpTest, MouseAndTouchBecomePointersAndTheirMadeUpTwinsAreDropped) {
  SdlPointerSource pointers;
  EventPump pump(*window, pointers);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  SDL_PushEvent(&e);
  // The same struct is pushed again with one field changed, which works because the queue already
  // holds a copy of the first press.
  e.button.which = SDL_TOUCH_MOUSEID;  // a mouse press SDL makes up from a touch
  SDL_PushEvent(&e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = 1;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  SDL_PushEvent(&f);
  f.tfinger.touchId = SDL_MOUSE_TOUCHID;  // a touch SDL makes up from the mouse
  f.tfinger.fingerId = 78;
  SDL_PushEvent(&f);
  // One call drains all four queued events; two of them are to reach the pointer source.
  const WindowActions a = pump.Pump();
  EXPECT_FALSE(a.quit);
  std::vector<PointerEvent> events;
  pointers.Poll(events);
  ASSERT_EQ(events.size(), 2u);
  // Pixels per window point. SDL gives mouse positions in points and the screen is measured in
  // pixels, so at a ratio of 2 a press at x = 100 lands on 200.
  const float sx = static_cast<float>(window->pixelWidth()) / static_cast<float>(window->pointWidth());
  EXPECT_EQ(events[0].pointerId, 0);
  EXPECT_EQ(events[0].position, Vector2(100.0f * sx, static_cast<float>(Screen::height()) - 200.0f * sx));
  EXPECT_EQ(events[1].pointerId, 1);
  // Finger positions come as fractions of the window, so they need no point scale. Counted from
  // the top, y = 0.25 becomes 0.75 of the height from the bottom.
  EXPECT_EQ(events[1].position, Vector2(0.5f * static_cast<float>(Screen::width()),
                                        0.75f * static_cast<float>(Screen::height())));

  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&lost);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Both events are handled in one call: the quit does not hide the focus change. The optional
  // focus holds false for a loss.
  const WindowActions b = pump.Pump();
  EXPECT_TRUE(b.quit);
  ASSERT_TRUE(b.focus.has_value());
  EXPECT_FALSE(*b.focus);
  EXPECT_EQ(pointers.held(), 0u);  // nothing stays held while the window is away
}

}  // namespace
}  // namespace engine
