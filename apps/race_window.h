#pragma once
// RaceWindow: one race in the game's window, ridden with the player's own finger: hold to ride,
// drag sideways from where the finger went down to move across the road, lift to brake (the mouse
// is one finger; a touch screen gives real ones). N fires nitro, as the race HUD's button will.
// Escape or closing the window ends the run, F11 toggles full screen, F3 shows the frame time.
// Over the race a small read-out shows the place, the lap, the speed and the road left to the
// finish. Frames follow the real clock; physics keeps its fixed step.
//
//   RaceWindow race(options);
//   if (!race.Open()) ... race.windowed() ? race.error() : race.headlessReason() ...
//   race.Run();
//
// With a bot (options.bot) the bot's finger rides instead, to watch a race or take a picture of
// one with no one at the controls.
#include <array>
#include <iosfwd>
#include <memory>
#include <string>

#include "apps/race_session.h"
#include "engine/app/window_options.h"

namespace engine {
class Application;
class TextOverlay;
}  // namespace engine

namespace ridgeline_app {

class RaceBot;

/// What the read-out shows, taken from a session.
struct RaceReadout {
  bool loaded = false;    ///< the racers are on the grid
  bool started = false;   ///< the race was started
  bool finished = false;  ///< the player crossed the finish on the last lap
  int place = 0;          ///< the player's place, 1 = first (0 before the grid is set)
  int riders = 0;
  int lap = 0;  ///< lap being ridden, 1-based (the last one once finished)
  int laps = 0;
  float speed = 0.0f;        ///< in `unit`
  const char* unit = "MPH";  ///< the motorbike's speed unit, "MPH" or "KPH"
  float toFinish = 0.0f;     ///< metres of road left to the finish over every lap to ride
  double raceSeconds = 0.0;  ///< race time since the start

  static RaceReadout Of(const RaceSession& session);
  /// The read-out's two lines, e.g. "P3/6  LAP 1/2" and "84 MPH  1234 M TO GO".
  std::array<std::string, 2> Lines() const;
};

struct RaceWindowOptions {
  RaceSessionSettings session;  ///< the race (its clock is made the real one)
  engine::WindowOptions window;
  /// Seconds of race time after which the run ends (negative: no limit); before the race starts,
  /// the same number of seconds since the window opened.
  double maxSeconds = -1.0;
  /// Seconds the window stays on the race after it is over, then the run ends.
  double secondsAfterRace = 4.0;
  /// A PNG of the last frame drawn, written before the window closes (empty: none).
  std::string screenshot;
  bool bot = false;     ///< the bot rides instead of the player's finger
  bool readout = true;  ///< draw the place / lap / speed read-out
};

class RaceWindow {
 public:
  explicit RaceWindow(RaceWindowOptions options);
  ~RaceWindow();
  RaceWindow(const RaceWindow&) = delete;
  RaceWindow& operator=(const RaceWindow&) = delete;

  /// Opens the window and starts the race. False when there is no window (headlessReason(), one
  /// line) or the race cannot start (error()).
  bool Open();
  bool windowed() const;
  const std::string& headlessReason() const;
  const std::string& error() const;

  /// One frame: the window's events, the race, drawing and the read-out, the swap. False once
  /// the run is over (quit, time limit, or the race over and shown long enough).
  bool Frame();
  /// Frames until the run is over; returns how many ran. Writes the screenshot when one was asked.
  int Run();
  /// Fires the player's nitro as the N key does: the game command "UserN2".
  void Nitro();
  /// Whether the screenshot asked for was written.
  bool screenshotWritten() const { return screenshotWritten_; }

  RaceSession& session() { return *session_; }
  engine::Application& app() { return *app_; }
  /// What the read-out showed on the last frame drawn.
  const RaceReadout& readout() const { return readout_; }
  /// The read-out's drawing (nullptr until opened, or when the read-out is off).
  engine::TextOverlay* overlay() const { return overlay_.get(); }

 private:
  class ReadoutDrawer;
  void DrawReadout();
  bool Over() const;

  RaceWindowOptions options_;
  std::unique_ptr<engine::Application> app_;  // holds the GL context: it goes last
  std::unique_ptr<RaceSession> session_;
  std::unique_ptr<RaceBot> bot_;
  std::unique_ptr<engine::TextOverlay> overlay_;
  std::unique_ptr<ReadoutDrawer> drawer_;
  RaceReadout readout_;
  std::string error_;
  std::string noDisplay_;
  double wonAt_ = -1.0;  // game seconds when the race was seen over
  bool opened_ = false;
  bool screenshotWritten_ = false;
};

/// The exit status RunRaceWindow gives when no window could be opened: the log has said why in
/// one warning line; the caller runs the race headless instead.
inline constexpr int kNoWindow = -1;

/// `ridgeline race --window`: runs a race in the window and prints its outcome to `out`, the log's
/// warnings and errors to `err`. Returns 0 when the run went as asked, 1 when the race could not
/// start or the screenshot not be written, kNoWindow when there is no window.
int RunRaceWindow(const RaceWindowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ridgeline_app
