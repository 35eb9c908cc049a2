/*
 * Turns the arguments after "race" into options, runs one race and reports it as text and an exit
 * status. RaceMain parses first, then either hands the race to the window or calls RunRace, which
 * is also the fallback when no window can be had. RunRace builds the session, the bot and the
 * optional trace in that order, then alternates the bot's decision with one session frame until
 * the race is won or a time limit is reached. Two clocks are in play: limits and progress follow
 * game time, while the timings measure wall time around the same loop.
 */
#include "apps/race_command.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "apps/command_line.h"
#include "apps/race_bot.h"
#include "apps/race_trace.h"
#include "apps/race_window.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "game/data/game_define.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_control.h"

namespace ridgeline_app {

namespace {

using SteadyClock = std::chrono::steady_clock;

/// When the program started, as near as the program can tell: its own static set-up, before main.
const SteadyClock::time_point g_programStart = SteadyClock::now();

double MillisecondsSince(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

/// Peak resident memory of the process so far, in megabytes.
double PeakResidentMegabytes() {
  // A failed query gives 0.0, so the timings line is still printed.
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

/// Game seconds the level may take to load and be started before the run gives up.
constexpr double kStartLimitSeconds = 60.0;
/// Race seconds between two progress lines.
constexpr double kProgressEvery = 10.0;

// The last two digits are tested first because 11 to 13 keep "th" whatever their last digit: 112
// leaves 12 and gives "112th", while 22 leaves 22 and gives "22nd". Expects n to be zero or more.
std::string Ordinal(int n) {
  const int tens = n % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// snprintf cuts the text to the buffer, so a huge value is shortened instead of overrunning it;
// the race times passed here need only a few characters.
std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string RiderName(const RaceRider& r) {
  return r.isPlayer ? "player" : "rival " + std::to_string(r.index);
}

// Prints nothing when the session has no player. A player without a drive control still gets a
// line, with speed 0 and "mph".
void PrintProgress(RaceSession& s, std::ostream& out) {
  RaceGame::Moto::MotoPlayerControl* p = s.player();
  if (p == nullptr) return;
  const RaceGame::Moto::MotoDriveControl* drive = p->driveControl.Get();
  // RoundCount advances by three per lap here: 0 to 2 show lap 1 and 3 to 5 show lap 2. After the
  // last lap the sum runs one too high (6 in a two-lap race gives 3), so it is capped at the lap
  // total.
  const int lap = std::min(p->RoundCount / 3 + 1, s.Laps());
  char buf[160];
  std::snprintf(buf, sizeof buf, "[%6.1f s] lap %d/%d  place %d/%d  speed %3.0f %s  to the finish %6.0f m\n",
                s.RaceTime(), lap, s.Laps(), p->Rank, static_cast<int>(s.riders().size()),
                drive != nullptr ? static_cast<double>(drive->CurrentSpeed) : 0.0,
                drive != nullptr && drive->m_SpeedType == RaceGame::Moto::SpeedType::KPH ? "km/h" : "mph",
                static_cast<double>(s.PlayerDistanceToFinish()));
  out << buf;
}

void PrintResults(RaceSession& s, std::ostream& out) {
  std::vector<const RaceRider*> order;
  // Sorting pointers leaves the session's own rider list in its order. They point into that list,
  // so no frame may run between here and the printing below.
  for (const RaceRider& r : s.riders()) order.push_back(&r);
  // Finishers in the order they finished, then the riders still racing by their place.
  std::stable_sort(order.begin(), order.end(), [](const RaceRider* a, const RaceRider* b) {
    // Each test settles one case before the next: finished against unfinished, then two finishers,
    // then two riders still racing. A rider without a control counts as place 0 and so comes ahead
    // of the others still racing; equal places keep the session's order because the sort is
    // stable.
    if (a->finished != b->finished) return a->finished;
    if (a->finished) return a->finishOrder < b->finishOrder;
    const int ra = a->control != nullptr ? a->control->Rank : 0;
    const int rb = b->control != nullptr ? b->control->Rank : 0;
    return ra < rb;
  });
  out << "finishing order:\n";
  for (const RaceRider* r : order) {
    char buf[160];
    if (r->finished)
      std::snprintf(buf, sizeof buf, "  %2d. %-9s %-18s %8.2f s\n", r->finishOrder, RiderName(*r).c_str(),
                    r->moto.c_str(), r->finishTime);
    else
      std::snprintf(buf, sizeof buf, "   -  %-9s %-18s not finished (%s)\n", RiderName(*r).c_str(),
                    r->moto.c_str(), r->control != nullptr ? Ordinal(r->control->Rank).c_str() : "-");
    out << buf;
  }
}

}  // namespace

// The figures in this text are typed by hand. The 10 s repeats kProgressEvery, the 600 s repeats
// RaceOptions::maxSeconds and the exit statuses repeat the kRaceExit constants, so a change to one
// of those has to be made here as well.
const char* RaceUsage() {
  return "usage: ridgeline race [options]\n"
         "\n"
         "Runs one race headless on the virtual clock, started as the game starts it, with the\n"
         "player's motorbike ridden by a bot that only touches the screen. Prints a progress line\n"
         "every 10 s of race time and the finishing order. Exit status 0 when the player finished,\n"
         "3 when the race time ran out, 1 on an error.\n"
         "\n"
         "options:\n"
         "  --level N        race row N of Data/Level (0 = the first level; default the player's level)\n"
         "  --scene NAME     race the level scene NAME (assets/Scenes/NAME.json)\n"
         "  --seed S         seed of the run's random source (default 1)\n"
         "  --moto ID        the player's motorbike, a row id of Data/Moto (default the player's choice)\n"
         "  --n2 N           nitro charges in stock (default the player's stock)\n"
         "  --no-bot         nobody rides: one tap starts the race and the player waits at the start\n"
         "  --no-steer       the bot holds the throttle but never steers\n"
         "  --max-seconds T  race time before the run gives up (default 600)\n"
         "  --trace FILE     write the race's figures to FILE, one JSON line per physics step\n"
         "  --timings        at the end, print the wall time from the program's start to the riders\n"
         "                   standing on the grid, the race's speed (race seconds per wall second,\n"
         "                   microseconds per physics step) and the peak resident memory\n"
         "  --window         race in the game's window with your own finger (or the mouse): hold to\n"
         "                   ride, drag sideways to steer, release to brake, N for nitro, Esc to quit,\n"
         "                   F11 full screen, F3 frame time; headless as above when there is no display\n"
         "  --fullscreen     with --window: full screen\n"
         "  --size WxH       with --window: the window's size (default 540x960)\n"
         "  --bot            with --window: the bot rides instead of you\n"
         "  --screenshot F   with --window: write the last frame to F as a PNG (try --max-seconds 20)\n"
         "  --data-dir DIR   where the player's progress is read from (default $RIDGELINE_DATA_DIR,\n"
         "                   else $XDG_DATA_HOME/ridgeline, else ~/.local/share/ridgeline); the race\n"
         "                   itself saves nothing\n"
         "  --assets DIR     where the content is (default the source tree's assets/)\n"
         "  --help           this text\n";
}

// Options are stored as they are read, so a repeated one overwrites the earlier value, and after a
// false return `o` may hold the options that came before the bad one. "--help" does not stop the
// loop: a bad argument after it still makes the whole call fail.
bool ParseRaceOptions(const std::vector<std::string_view>& args, RaceOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    std::string_view v;
    // Captures by reference, so NextValue works on the loop's own index and can move it past the
    // value, which would otherwise be read as the next option.
    auto value = [&]() { return NextValue(args, i, v, error); };
    long long n = 0;
    double d = 0.0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--level") {
      if (!value()) return false;
      // The comma operator sets the message and then yields false, which keeps each failure to one
      // statement.
      if (!ParseInt(v, 0, 1000000, n)) return (error = "--level takes a row number from 0"), false;
      o.session.level = static_cast<int>(n);
    } else if (a == "--scene") {
      if (!value()) return false;
      if (v.empty()) return (error = "--scene takes a scene name"), false;
      o.session.scene = std::string(v);
    } else if (a == "--seed") {
      if (!value()) return false;
      // The upper bound is the largest signed 64-bit number and negatives are refused, so the cast
      // to unsigned below keeps the value unchanged.
      if (!ParseInt(v, 0, 0x7fffffffffffffffLL, n)) return (error = "--seed takes a whole number"), false;
      o.session.seed = static_cast<std::uint64_t>(n);
    } else if (a == "--moto") {
      if (!value()) return false;
      if (!ParseInt(v, 0, 1000000, n)) return (error = "--moto takes a motorbike id from 0"), false;
      o.session.motoId = static_cast<int>(n);
    } else if (a == "--n2") {
      if (!value()) return false;
      if (!ParseInt(v, 0, 1000000, n)) return (error = "--n2 takes a number of charges from 0"), false;
      o.session.n2 = static_cast<int>(n);
    } else if (a == "--no-bot") {
      o.bot = false;
    } else if (a == "--no-steer") {
      o.steer = false;
    } else if (a == "--max-seconds") {
      if (!value()) return false;
      if (!ParseDouble(v, d) || d <= 0.0)
        return (error = "--max-seconds takes a number of seconds above 0"), false;
      o.maxSeconds = d;
    } else if (a == "--trace") {
      if (!value()) return false;
      if (v.empty()) return (error = "--trace takes a file name"), false;
      o.trace = std::string(v);
    } else if (a == "--timings") {
      o.timings = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--bot") {
      o.windowBot = true;
    } else if (a == "--screenshot") {
      if (!value()) return false;
      if (v.empty()) return (error = "--screenshot takes a file name"), false;
      o.screenshot = std::string(v);
    } else if (const engine::WindowOptionResult w = engine::TakeWindowOption(args, i, o.windowOptions, error);
               w != engine::WindowOptionResult::NotMine) {
      // NotMine lets the chain go on to the tests below; a result other than Bad means the option
      // was taken, with its values already in windowOptions.
      if (w == engine::WindowOptionResult::Bad) return false;
    } else if (a == "--data-dir") {
      if (!value()) return false;
      o.session.dataDir = std::string(v);
    } else if (a == "--assets") {
      if (!value()) return false;
      // Takes effect at once for the whole process instead of being kept in the options. That
      // works because parsing is over before a session is built.
      engine::Resources::SetAssetsRoot(std::string(v));
    } else {
      error = "unknown option " + std::string(a) + " (see ridgeline race --help)";
      return false;
    }
  }
  return true;
}

// The locals are destroyed in reverse order, and the code leans on that: the trace and the bot go
// first, then the trace file is closed, then the log sink is removed, and the session they refer
// to goes last.
int RunRace(const RaceOptions& options, std::ostream& out, std::ostream& err) {
  // Progress goes to `out`; the log's warnings and errors go to `err` with their race time.
  engine::Log::SetConsole(false);
  RaceSession session(options.session);
  const int sink = engine::Log::AddSink([&err, &session](engine::LogLevel level, std::string_view text) {
    // Info lines are dropped here, so the controller's "Game Win" does not show up among the
    // errors.
    if (level == engine::LogLevel::Info) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%6.2f s] ", session.RaceTime());
    err << stamp << engine::Log::LevelName(level) << ": " << text << '\n';
  });
  // Declared after the session so that it is destroyed before it: the sink reads
  // session.RaceTime() and must be gone by then. Being a destructor, it also covers the early
  // error returns below.
  struct Restore {
    int sink;
    ~Restore() {
      engine::Log::RemoveSink(sink);
      engine::Log::SetConsole(true);
    }
  } restore{sink};

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> traceFile(nullptr, &std::fclose);
  if (!options.trace.empty()) {
    // Opened before the level is loaded, so a path that cannot be written ends the run at once and
    // not after a whole race.
    traceFile.reset(std::fopen(options.trace.c_str(), "wb"));
    if (!traceFile) {
      err << "ridgeline race: cannot write the trace " << options.trace << ": " << std::strerror(errno)
          << '\n';
      return kRaceExitError;
    }
  }
  if (!session.Start()) {
    err << "ridgeline race: " << session.error() << '\n';
    return kRaceExitError;
  }
  // Nitro keeps its default of on, so with "--no-steer" the bot still fires it. With "--no-bot" it
  // makes its one tap and does nothing more.
  RaceBotSettings botSettings;
  botSettings.ride = options.bot;
  botSettings.steer = options.steer;
  RaceBot bot(session, botSettings);
  // Without "--trace" the file pointer is null and the trace is never attached; the uses of it
  // below are guarded by traceFile.
  RaceTrace trace(session, traceFile.get());
  if (traceFile) trace.Attach();

  out << "ridgeline race: \"" << session.sceneName() << '"';
  if (session.levelRow() >= 0) out << " (level row " << session.levelRow() << ')';
  out << ", seed " << options.session.seed << ", headless on the virtual clock\n";

  // Game seconds per frame, used to add up the wait for the start. The lower bound of 1 avoids
  // dividing by zero; at 60 frames per second a frame is about 0.0167 s, so the 60 s limit comes
  // after some 3600 frames, however fast they run.
  const double frame = 1.0 / static_cast<double>(std::max(1, options.session.targetFrameRate));
  double waited = 0.0;
  bool announced = false;
  double nextProgress = kProgressEvery;
  // Timings: the riders stand on the grid after the frame that ran the race manager's set-up; the
  // race is timed from the frame the start command arrived in to the last frame run.
  SteadyClock::time_point ready{};
  bool isReady = false;
  SteadyClock::time_point raceFrom{};
  std::int64_t raceFromStep = 0;
  bool raceTimed = false;
  while (!session.GameWon()) {
    bot.Think();
    session.Frame();
    if (!isReady && session.Loaded()) {
      isReady = true;
      ready = SteadyClock::now();
    }
    if (!raceTimed && session.RaceStarted()) {
      raceTimed = true;
      // Clock and step count are both taken after the starting frame has run, so that frame is
      // left out of both and the time per step stays consistent.
      raceFrom = SteadyClock::now();
      raceFromStep = session.Steps();
    }
    if (!session.RaceStarted()) {
      waited += frame;
      if (waited > kStartLimitSeconds) {
        err << "ridgeline race: the race did not start within " << kStartLimitSeconds << " s"
            << (session.error().empty() ? std::string() : " (first error: " + session.error() + ")") << '\n';
        return kRaceExitError;
      }
      // Race time means nothing yet, so the progress and time-limit checks are skipped until the
      // start.
      continue;
    }
    if (!announced) {
      announced = true;
      out << "ridgeline race: started with " << session.riders().size() << " riders, " << session.Laps()
          << (session.Laps() == 1 ? " lap" : " laps") << (session.IsBossLevel() ? " (a boss level)" : "")
          << ", " << RaceGame::Data::GameDefine::PlayerN2 << " nitro in stock\n";
    }
    // The small tolerance absorbs rounding in the race time: 9.9999999999 s counts as 10 s, where
    // an exact test would print the line a frame late.
    if (session.RaceTime() + 1e-9 >= nextProgress) {
      PrintProgress(session, out);
      nextProgress += kProgressEvery;
    }
    if (session.RaceTime() >= options.maxSeconds) break;
  }
  // "GameWin" comes in a frame update; the trace shows it on the next physics step's line.
  for (int i = 0; i < 8 && traceFile && session.GameWon() && trace.PendingEvents() > 0; ++i) {
    // Keeps the loop's order of bot first, then frame. At most eight such frames run, so an event
    // that stays pending cannot hold up the end of the run.
    bot.Think();
    session.Frame();
  }
  const SteadyClock::time_point raceTo = SteadyClock::now();
  // Kept apart from GameWon() because the exit status asks whether the player finished, not how
  // the loop ended.
  const bool finished = session.PlayerFinished();
  if (session.GameWon())
    out << "ridgeline race: \"GameWin\" at " << Fixed(session.GameWinTime(), 2) << " s\n";
  else
    out << "ridgeline race: time ran out after " << Fixed(session.RaceTime(), 2) << " s of race time\n";
  PrintResults(session, out);
  out << "ridgeline race: the bot fired " << bot.nitroFired() << " nitro and left its lane " << bot.dodges()
      << " times for obstacles\n";
  if (traceFile) {
    trace.Detach();
    out << "ridgeline race: " << trace.lines() << " trace lines written to " << options.trace << '\n';
  }
  if (options.timings) {
    const double raceWallMs = MillisecondsSince(raceFrom, raceTo);
    // Counted after the extra trace frames, as raceTo is, so steps and wall time cover the same
    // frames.
    const std::int64_t steps = session.Steps() - raceFromStep;
    const double raceSeconds = session.RaceTime();
    char buf[256];
    // As an example, 120 race seconds in 2000 ms of wall time give 60 race seconds per wall
    // second, and over 6000 steps 333.3 us per step. A ready time of -1 means the level never
    // reported itself loaded; the two divisions give 0 when there is nothing to divide by.
    std::snprintf(buf, sizeof buf,
                  "ridgeline race: timings: ready (riders on the grid) %.0f ms after the program started; "
                  "race %.2f s in %.0f ms wall: %.0f race seconds per wall second, %.1f us per physics "
                  "step (%lld steps, frames included); peak resident memory %.1f MB\n",
                  isReady ? MillisecondsSince(g_programStart, ready) : -1.0, raceSeconds, raceWallMs,
                  raceWallMs > 0.0 ? raceSeconds / (raceWallMs / 1000.0) : 0.0,
                  steps > 0 ? raceWallMs * 1000.0 / static_cast<double>(steps) : 0.0,
                  static_cast<long long>(steps), PeakResidentMegabytes());
    out << buf;
  }
  return finished ? kRaceExitFinished : kRaceExitTimeOut;
}

int RaceMain(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err) {
  RaceOptions options;
  std::string error;
  if (!ParseRaceOptions(args, options, error)) {
    err << "ridgeline race: " << error << '\n';
    return kRaceExitError;
  }
  // Help comes before the window and the race, so together with other valid options it prints the
  // text and starts nothing.
  if (options.help) {
    out << RaceUsage();
    return 0;
  }
  if (options.window) {
    // Only these fields reach the window; steer, trace and timings are read by RunRace alone. The
    // bot is taken from windowBot, because `bot` is true by default and would take the ride from
    // the player.
    RaceWindowOptions w;
    w.session = options.session;
    w.window = options.windowOptions;
    w.maxSeconds = options.maxSeconds;
    w.screenshot = options.screenshot;
    w.bot = options.windowBot;
    // No window: the log said why in one line, and the race runs headless as without --window.
    if (const int status = RunRaceWindow(w, out, err); status != kNoWindow) return status;
  }
  return RunRace(options, out, err);
}

}  // namespace ridgeline_app
