#pragma once
// RaceTrace: the race's figures as JSON lines, one per physics step, written after the step:
//   {"t": race seconds (0 before the start), "step": physics steps since the run began,
//    "riders": [{"i", "player", "status", "distance", "percent", "round", "rank", "offset",
//                "speed", "cap", "hor", "pos": [x, y, z]}, ...],
//    "events": [{"channel", "cmd", "int", "float"}, ...]}
// "events" are the bus posts since the previous line, so a post made in a frame update shows on the
// next step's line. Numbers are written with fixed rules, so the same race writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "game/framework/notify_event.h"

namespace ridgeline_app {

class RaceSession;

class RaceTrace final : public engine::RuntimeSystem {
 public:
  /// Pending posts that fit before the buffer grows.
  static constexpr std::size_t kEventCapacity = 64;

  /// Writes to `out` (not owned; open until the trace is gone).
  RaceTrace(RaceSession& session, std::FILE* out);
  ~RaceTrace() override;
  RaceTrace(const RaceTrace&) = delete;
  RaceTrace& operator=(const RaceTrace&) = delete;

  /// Starts listening on every bus channel and writing a line per physics step (call once the
  /// session has started).
  void Attach();
  void Detach();
  /// Lines written so far.
  std::int64_t lines() const { return lines_; }
  /// Posts waiting for the next line.
  std::size_t PendingEvents() const { return pendingCount_; }

  void PhysicsStep(float dt) override;
  void OnEvent(TarnFramework::Core::NotifyEvent* evt);

 private:
  struct Pending {
    int channel = 0;
    std::string cmd;
    int paramsInt = 0;
    float paramsFloat = 0.0f;
  };
  void Number(double v);
  void Int(std::int64_t v);
  void Text(const std::string& s);
  void Raw(const char* s);

  RaceSession& session_;
  std::FILE* out_;
  bool attached_ = false;
  std::vector<Pending> pending_;
  std::vector<std::string> channelNames_;  // by channel number, made once
  std::size_t pendingCount_ = 0;
  std::string line_;
  std::int64_t lines_ = 0;
};

}  // namespace ridgeline_app
