#include "apps/campaign_figures.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

namespace ridgeline_app {
namespace {

constexpr int kStatusRacing = 1;  // MotoUserStatus::Logic
constexpr int kStatusIdle = 2;    // placed and held before the start

bool HasCommand(const nlohmann::json& line, const char* cmd) {
  auto it = line.find("events");
  if (it == line.end() || !it->is_array()) return false;
  for (const nlohmann::json& e : *it)
    if (e.is_object() && e.value("cmd", "") == cmd) return true;
  return false;
}

/// One rider's place, counted once it has been held for kPlaceHoldSeconds.
struct HeldPlace {
  int held = 0;       ///< the place counted last (0: none yet)
  int candidate = 0;  ///< a new place waiting to be held long enough
  double since = 0.0;
  /// Takes this step's place; true when a new place has now been held long enough.
  bool Update(int rank, double t) {
    if (rank <= 0) return false;
    if (held == 0) {
      held = candidate = rank;
      return false;
    }
    if (rank != candidate) {
      candidate = rank;
      since = t;
    }
    if (candidate != held && t - since + 1e-9 >= kPlaceHoldSeconds) {
      held = candidate;
      return true;
    }
    return false;
  }
};

}  // namespace

std::optional<RaceFigures> ReadRaceFigures(std::istream& trace, std::string& error) {
  RaceFigures f;
  std::string text;
  int lineNo = 0;
  double roadLength = 0.0;
  bool started = false;
  int lastStatus = -1;
  HeldPlace playerPlace;
  std::vector<HeldPlace> places;  // every rider's, by its place in the trace's list
  int fieldChanges = 0;
  double nearSum = 0.0, anyNear = 0.0;
  while (std::getline(trace, text)) {
    ++lineNo;
    if (text.empty()) continue;
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
      error = "line " + std::to_string(lineNo) + ": not JSON";
      return std::nullopt;
    }
    if (HasCommand(line, "GameWin")) f.gameWin = true;
    auto riders = line.find("riders");
    if (riders == line.end() || !riders->is_array() || riders->empty() || f.finished) continue;
    const double t = line.value("t", 0.0);
    const nlohmann::json* player = nullptr;
    for (const nlohmann::json& r : *riders)
      if (r.is_object() && r.value("player", false)) player = &r;
    if (player == nullptr) continue;
    const int status = player->value("status", 0);
    if (!started && status == kStatusIdle) continue;
    started = true;
    f.riders = static_cast<int>(riders->size());
    // The road's length from the first rider well along it (percent is distance over length).
    if (roadLength <= 0.0)
      for (const nlohmann::json& r : *riders)
        if (r.value("percent", 0.0) > 0.05) roadLength = r.value("distance", 0.0) / r.value("percent", 1.0);
    auto along = [&](const nlohmann::json& r) {
      // Three finish-line crossings make a lap, as the riders count them.
      return r.value("distance", 0.0) + roadLength * std::floor(r.value("round", 0) / 3);
    };
    const int rank = player->value("rank", 0);
    if (lastStatus == kStatusRacing && status != kStatusRacing) {
      // The player stops riding: at the finish (the lap count goes up on that step) or in a fall.
      if (HasCommand(line, "UpdateRoundCount")) {
        f.finished = true;
        f.place = rank;
      } else {
        ++f.crashes;
      }
    }
    lastStatus = status;
    f.finishTime = t;
    ++f.steps;
    int rivals = 0, near = 0;
    for (const nlohmann::json& r : *riders) {
      if (r.value("player", false)) continue;
      ++rivals;
      if (std::fabs(along(r) - along(*player)) <= kRivalNearDistance) ++near;
    }
    if (rivals > 0) {
      nearSum += static_cast<double>(near) / rivals;
      if (near > 0) anyNear += 1.0;
    }
    if (playerPlace.Update(rank, t)) ++f.placeChanges;
    places.resize(riders->size());
    for (std::size_t i = 0; i < riders->size(); ++i)
      if (places[i].Update((*riders)[i].value("rank", 0), t)) ++fieldChanges;
  }
  f.fieldPlaceChanges = fieldChanges / 2;
  if (f.steps > 0) {
    f.rivalNearShare = anyNear / f.steps;
    f.rivalsNearShare = nearSum / f.steps;
  }
  return f;
}

}  // namespace ridgeline_app
