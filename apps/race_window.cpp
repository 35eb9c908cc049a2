#include "apps/race_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "apps/race_bot.h"
#include "engine/app/application.h"
#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/screen.h"
#include "engine/render/text_overlay.h"
#include "game/flow/game_manager.h"
#include "game/framework/vell_notify_msg_helper.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"

namespace ridgeline_app {

namespace {

std::string Ordinal(int n) {
  const int tens = n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "TH"
                       : n % 10 == 1              ? "ST"
                       : n % 10 == 2              ? "ND"
                       : n % 10 == 3              ? "RD"
                                                  : "TH";
  return std::to_string(n) + suffix;
}

}  // namespace

// ---- the read-out -----------------------------------------------------------------------------------

RaceReadout RaceReadout::Of(const RaceSession& s) {
  RaceReadout r;
  r.loaded = s.Loaded();
  r.started = s.RaceStarted();
  r.finished = s.PlayerFinished();
  r.riders = static_cast<int>(s.riders().size());
  r.laps = s.Laps();
  r.raceSeconds = s.RaceTime();
  const RaceGame::Flow::GameManager* m = s.manager();
  const RaceGame::Moto::MotoUserControl* p = m != nullptr ? m->player : nullptr;
  if (p != nullptr) {
    r.place = p->Rank;
    // Each finish passage counts once per body collider: three to a lap.
    r.lap = std::clamp(p->RoundCount / 3 + 1, 1, std::max(1, r.laps));
    if (const RaceGame::Moto::MotoDriveControl* d = p->driveControl.Get()) {
      r.speed = std::max(0.0f, d->CurrentSpeed);
      r.unit = d->m_SpeedType == RaceGame::Moto::SpeedType::KPH ? "KPH" : "MPH";
    }
  }
  r.toFinish = s.PlayerDistanceToFinish();
  return r;
}

std::array<std::string, 2> RaceReadout::Lines() const {
  if (!loaded) return {"LOADING...", ""};
  char second[64] = {};
  std::snprintf(second, sizeof second, "%d %s  %d M TO GO", static_cast<int>(std::lround(speed)), unit,
                static_cast<int>(std::ceil(std::max(0.0f, toFinish))));
  if (finished) return {"FINISHED " + Ordinal(place) + " OF " + std::to_string(riders), ""};
  std::string first = "P" + std::to_string(place) + "/" + std::to_string(riders) + "  LAP " +
                      std::to_string(lap) + "/" + std::to_string(laps);
  if (!started) return {first, "HOLD TO RIDE - N: NITRO"};
  return {first, second};
}

// ---- the window ---------------------------------------------------------------------------------------

/// Draws the read-out in the frame's Render step, after the scene (it is added after the renderer).
class RaceWindow::ReadoutDrawer final : public engine::RuntimeSystem {
 public:
  explicit ReadoutDrawer(RaceWindow& w) : window_(w) {}
  void Render() override { window_.DrawReadout(); }

 private:
  RaceWindow& window_;
};

RaceWindow::RaceWindow(RaceWindowOptions options) : options_(std::move(options)) {}

RaceWindow::~RaceWindow() {
  // Everything drawing goes while the window's GL context is still there.
  if (session_ && drawer_) session_->runtime().RemoveSystem(drawer_.get());
  drawer_.reset();
  overlay_.reset();
  if (app_) app_->Detach();
  bot_.reset();
  session_.reset();
  app_.reset();
}

bool RaceWindow::windowed() const {
  return app_ && app_->windowed();
}

const std::string& RaceWindow::headlessReason() const {
  return app_ ? app_->headlessReason() : noDisplay_;
}

const std::string& RaceWindow::error() const {
  return error_;
}

bool RaceWindow::Open() {
  if (opened_) return windowed() && error_.empty();
  opened_ = true;
  // With no display at all the application would say so too; it is never made, so nothing of SDL
  // is touched and the one line is this one.
  if (std::string why; !engine::Window::DisplayAvailable(why)) {
    noDisplay_ = why;
    engine::Log::Warning("No window: " + why + "; running headless");
    return false;
  }
  engine::ApplicationOptions a;
  a.window = options_.window;
  a.targetFrameRate = options_.session.targetFrameRate;
  app_ = std::make_unique<engine::Application>(a);
  if (!app_->windowed()) return false;

  RaceSessionSettings s = options_.session;
  s.realClock = true;
  session_ = std::make_unique<RaceSession>(s);
  if (!session_->Start()) {
    error_ = session_->error();
    return false;
  }
  app_->Attach(session_->runtime(), &session_->input());
  if (options_.bot) bot_ = std::make_unique<RaceBot>(*session_, RaceBotSettings{});
  if (options_.readout) {
    overlay_ = std::make_unique<engine::TextOverlay>();
    drawer_ = std::make_unique<ReadoutDrawer>(*this);
    session_->runtime().AddSystem(drawer_.get());
  }
  app_->SetFrameStep([this] {
    if (bot_) bot_->Think();
    session_->Frame();
  });
  app_->SetKeyListener([this](engine::KeyCode key) {
    if (key == 'n') Nitro();
  });
  return true;
}

void RaceWindow::Nitro() {
  if (!session_) return;
  // Sent on the race's runtime, where the race controller listens.
  TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd("UserN2");
}

void RaceWindow::DrawReadout() {
  readout_ = RaceReadout::Of(*session_);
  if (!overlay_ || !overlay_->ok()) return;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  const std::array<std::string, 2> lines = readout_.Lines();
  int widest = 0, rows = 0;  // at one screen pixel per font pixel
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    widest = std::max(widest, engine::TextOverlay::TextWidth(l, 1));
    ++rows;
  }
  // Sized to the window, about 1/40 of its height per line in whole font pixels, yet narrow
  // enough to fit across it (with its margins: 6 font pixels each side).
  int scale = std::max(2, h / (40 * 7));
  if (widest > 0) scale = std::max(1, std::min(scale, w / (widest + 12)));
  const int margin = scale * 3;
  overlay_->Clear();
  if (rows > 0) {
    // Top right: the frame-time read-out (F3) has the top-left corner.
    const int plateW = widest * scale + 2 * margin;
    const int lineStep = engine::TextOverlay::TextHeight(scale) + scale * 3;
    const int x = std::max(0, w - margin - plateW);
    overlay_->AddPlate(x, margin, plateW, rows * lineStep - scale * 3 + 2 * margin,
                       {0.0f, 0.0f, 0.0f, 0.55f});
    int y = margin * 2;
    for (const std::string& l : lines) {
      if (l.empty()) continue;
      overlay_->AddText(x + margin, y, l, scale, {1.0f, 1.0f, 1.0f, 1.0f});
      y += lineStep;
    }
  }
  overlay_->Draw(w, h);
}

bool RaceWindow::Over() const {
  // Unscaled: a paused game (time scale 0) still runs out its limit.
  const double now = session_->runtime().time().unscaledTime;
  if (options_.maxSeconds >= 0.0) {
    if (session_->RaceStarted() ? session_->RaceTime() >= options_.maxSeconds : now >= options_.maxSeconds)
      return true;
  }
  return wonAt_ >= 0.0 && now - wonAt_ >= options_.secondsAfterRace;
}

bool RaceWindow::Frame() {
  if (!windowed() || !session_ || !error_.empty()) return false;
  if (Over() || app_->quitRequested()) return false;
  const bool going = app_->Frame();
  if (session_->GameWon() && wonAt_ < 0.0) wonAt_ = session_->runtime().time().unscaledTime;
  return going && !Over();
}

int RaceWindow::Run() {
  int frames = 0;
  while (Frame()) ++frames;
  if (!windowed() || !error_.empty()) return frames;
  ++frames;  // the frame that reached the end
  // One more frame for the picture, unless the player quit (then there is nothing left to show).
  if (!options_.screenshot.empty() && !app_->quitRequested()) {
    app_->RequestScreenshot(options_.screenshot);
    app_->Frame();
    screenshotWritten_ = app_->lastScreenshotWritten();
  }
  return frames;
}

int RunRaceWindow(const RaceWindowOptions& options, std::ostream& out, std::ostream& err) {
  // The log's warnings and errors go to `err`; its information lines stay off the console.
  engine::Log::SetConsole(false);
  const int sink = engine::Log::AddSink([&err](engine::LogLevel level, std::string_view text) {
    if (level != engine::LogLevel::Info) err << engine::Log::LevelName(level) << ": " << text << '\n';
  });
  struct Restore {
    int sink;
    ~Restore() {
      engine::Log::RemoveSink(sink);
      engine::Log::SetConsole(true);
    }
  } restore{sink};
  RaceWindow race(options);
  if (!race.Open()) {
    if (!race.windowed()) return kNoWindow;  // the log said why, in one line
    err << "ridgeline race: the race cannot start: " << race.error() << "\n";
    return 1;
  }
  out << "ridgeline race: \"" << race.session().sceneName() << "\" in a " << engine::Screen::width() << " x "
      << engine::Screen::height() << " window" << (options.bot ? ", the bot riding" : "")
      << "; hold to ride, drag to steer, release to brake, N for nitro, Esc to quit\n";
  const int frames = race.Run();
  const RaceReadout& r = race.readout();
  char line[160] = {};
  if (r.finished)
    std::snprintf(line, sizeof line, "ridgeline race: finished %d of %d after %.2f s of race, %d frames\n",
                  r.place, r.riders, r.raceSeconds, frames);
  else
    std::snprintf(line, sizeof line,
                  "ridgeline race: stopped in place %d of %d, lap %d/%d, %.0f m to go, %d frames\n", r.place,
                  r.riders, r.lap, r.laps, static_cast<double>(r.toFinish), frames);
  out << line;
  if (!options.screenshot.empty()) {
    if (!race.screenshotWritten()) {
      err << "ridgeline race: the screenshot " << options.screenshot << " could not be written\n";
      return 1;
    }
    out << "ridgeline race: screenshot " << options.screenshot << "\n";
  }
  return 0;
}

}  // namespace ridgeline_app
