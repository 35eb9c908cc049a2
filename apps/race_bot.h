#pragma once
// RaceBot: rides the player's motorbike the way a player does, only through the screen: one
// synthetic finger through the engine's pointer input. It touches down once touch is on (which
// starts the race), keeps the finger down for the throttle and drags it sideways from where it
// went down to steer: it keeps to its lane, and when an obstacle (a collider tagged "Obstacle")
// lies in its lane within sight ahead it moves to the nearest clear lane. While nitro is in stock
// and none is running it fires one, as the HUD's nitro button does.
#include <vector>

#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/input/synthetic_pointer_source.h"

namespace engine {
class Collider;
}

namespace ridgeline_app {

class RaceSession;

struct RaceBotSettings {
  bool ride = true;   ///< false: one tap to start the race, then the motorbike waits at the start
  bool steer = true;  ///< false: hold the throttle but never steer
  bool nitro = true;  ///< fire nitro while in stock
  /// Seconds of race time before the first nitro (the motorbike gets going first).
  double nitroAfter = 2.0;
};

class RaceBot {
 public:
  /// Where the finger goes down, screen pixels (bottom-left origin): the middle of the lower third.
  static constexpr float kTouchY = 600.0f;
  /// Metres kept between the motorbike's line and an obstacle's edge.
  static constexpr float kClearance = 1.4f;
  /// Metres from the road edge the bot keeps its lane.
  static constexpr float kEdgeMargin = 1.0f;

  /// Adds the bot's finger to the session's input; the session must outlive the bot.
  RaceBot(RaceSession& session, RaceBotSettings settings);
  ~RaceBot();
  RaceBot(const RaceBot&) = delete;
  RaceBot& operator=(const RaceBot&) = delete;

  /// Decides this frame's finger; call before each RaceSession::Frame.
  void Think();

  /// The sideways offset the bot is steering for, metres from the centre line.
  float targetHor() const { return target_; }
  /// Nitro charges fired so far.
  int nitroFired() const { return nitroFired_; }
  /// Times the bot left its lane for an obstacle.
  int dodges() const { return dodges_; }

 private:
  struct Obstacle {
    engine::Ref<engine::Collider> collider;
    float halfWidth = 1.0f;  ///< across the road, metres
    float distance = 0.0f;   ///< along the road when last measured, metres
  };
  void FindObstacles();
  bool Blocked(float hor, float from, float to, float length) const;
  void Steer();
  void Nitro();

  RaceSession& session_;
  RaceBotSettings settings_;
  engine::SyntheticPointerSource finger_;
  std::vector<Obstacle> obstacles_;
  bool obstaclesFound_ = false;
  bool down_ = false;
  bool tapped_ = false;
  bool homeSet_ = false;
  float home_ = 0.0f;
  float target_ = 0.0f;
  float fingerX_ = 0.0f;
  float downX_ = 0.0f;
  int nitroFired_ = 0;
  int dodges_ = 0;
};

}  // namespace ridgeline_app
