#include "apps/race_bot.h"

#include <algorithm>
#include <cmath>

#include "apps/race_session.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/input/screen.h"
#include "engine/physics/collider.h"
#include "engine/spline/spline_computer.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/flow/game_manager.h"
#include "game/framework/vell_notify_msg_helper.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_control.h"

namespace ridgeline_app {

using RaceGame::Moto::MotoUserStatus;

namespace {
/// Metres ahead the bot looks at least, and seconds of riding it looks ahead beyond that.
constexpr float kSightMin = 30.0f;
constexpr float kSightSeconds = 1.6f;
/// Metres of sideways error that give a full drag.
constexpr float kFullStickError = 1.0f;
/// Lane candidates are this far apart, metres.
constexpr float kLaneStep = 0.5f;
/// An obstacle's extent across the road, from its shape and scale; a sphere's radius, a box's
/// larger horizontal half edge (it may stand at any angle to the road).
float HalfWidth(const engine::Collider& c) {
  const engine::ColliderShape s = c.Shape();
  const engine::Vector3 scale = glm::abs(c.transform().lossyScale());
  switch (s.kind) {
    case engine::ColliderShape::Kind::Sphere:
      return s.radius * std::max(scale.x, scale.z);
    case engine::ColliderShape::Kind::Capsule:
      return (s.direction == 1 ? s.radius : s.height * 0.5f) * std::max(scale.x, scale.z);
    case engine::ColliderShape::Kind::Box:
      return 0.5f * std::max(s.size.x * scale.x, s.size.z * scale.z);
    case engine::ColliderShape::Kind::Mesh:
      break;
  }
  return 1.0f;
}
}  // namespace

RaceBot::RaceBot(RaceSession& session, RaceBotSettings settings) : session_(session), settings_(settings) {
  session_.input().AddSource(&finger_);
  downX_ = static_cast<float>(engine::Screen::width()) * 0.5f;
  fingerX_ = downX_;
}

RaceBot::~RaceBot() {
  session_.input().RemoveSource(&finger_);
}

void RaceBot::FindObstacles() {
  obstaclesFound_ = true;
  RaceGame::Flow::GameManager* m = session_.manager();
  if (m == nullptr || !m->spline) return;
  std::vector<engine::Collider*> all;
  session_.runtime().FindObjectsOfType<engine::Collider>(all, true);
  for (engine::Collider* c : all) {
    if (c->isTrigger() || !c->CompareTag(RaceGame::Moto::MotoUserControl::kObstacleTag)) continue;
    Obstacle o;
    o.collider = c;
    o.halfWidth = HalfWidth(*c);
    o.distance = m->spline->spline().Project(c->transform().position()).fraction * m->spline->Length();
    obstacles_.push_back(o);
  }
}

bool RaceBot::Blocked(float hor, float from, float to, float length) const {
  RaceGame::Flow::GameManager* m = session_.manager();
  const engine::Spline& road = m->spline->spline();
  for (const Obstacle& o : obstacles_) {
    const engine::Collider* c = o.collider.Get();
    if (c == nullptr || !c->gameObject().activeInHierarchy()) continue;
    // Ahead within sight, also across the end of a closed road.
    float ahead = o.distance - from;
    if (ahead < 0.0f && length > 0.0f) ahead += length;
    if (ahead <= 0.0f || ahead > to - from) continue;
    const engine::Vector3 p = c->transform().position();
    const engine::SplineSample s = road.Project(p, road.DistanceToFraction(o.distance - 10.0f),
                                                road.DistanceToFraction(o.distance + 10.0f));
    const float lateral = glm::dot(p - s.position, s.right);
    if (std::fabs(lateral - hor) < o.halfWidth + kClearance) return true;
  }
  return false;
}

void RaceBot::Think() {
  RaceGame::Moto::TarnTouchHelper* helper = session_.touchHelper();
  if (!session_.TouchEnabled() || helper == nullptr) return;
  if (!settings_.ride) {
    // One tap starts the race; the motorbike then waits where it stands.
    if (!tapped_) {
      finger_.Down(0, {downX_, kTouchY});
      finger_.Up(0, {downX_, kTouchY});
      tapped_ = true;
    }
    return;
  }
  if (!down_) {
    finger_.Down(0, {downX_, kTouchY});
    fingerX_ = downX_;
    down_ = true;
    return;
  }
  if (!session_.RaceStarted()) return;
  if (settings_.steer) Steer();
  if (settings_.nitro) Nitro();
}

void RaceBot::Steer() {
  RaceGame::Flow::GameManager* m = session_.manager();
  RaceGame::Moto::MotoPlayerControl* p = session_.player();
  if (m == nullptr || p == nullptr || !m->spline) return;
  if (!obstaclesFound_) FindObstacles();
  const float limit = std::max(0.0f, std::min(-p->horClamp.left, p->horClamp.right) - kEdgeMargin);
  if (!homeSet_) {
    home_ = std::clamp(p->fixHor, -limit, limit);
    target_ = home_;
    homeSet_ = true;
  }
  if (p->status == MotoUserStatus::Logic) {
    const float length = m->spline->Length();
    float speed = 0.0f;  // metres per second
    if (p->driveControl && p->driveControl->MaxSpeed() > 0.0f)
      speed = p->driveControl->CurrentSpeed * p->driveControl->MaxSpeedReal / p->driveControl->MaxSpeed();
    const float from = p->distance();
    const float to = from + kSightMin + kSightSeconds * std::max(0.0f, speed);
    target_ = std::clamp(target_, -limit, limit);
    const float homeLane = std::clamp(home_, -limit, limit);
    if (Blocked(target_, from, to, length)) {
      // The clear lane nearest to where the motorbike is; none clear: stay.
      float best = target_;
      float bestCost = 1e9f;
      for (float h = -limit; h <= limit + 1e-3f; h += kLaneStep) {
        if (Blocked(h, from, to, length)) continue;
        const float cost = std::fabs(h - p->fixHor) + 0.1f * std::fabs(h - homeLane);
        if (cost < bestCost) {
          bestCost = cost;
          best = h;
        }
      }
      if (best != target_) ++dodges_;
      target_ = best;
    } else if (target_ != homeLane && !Blocked(homeLane, from, to, length)) {
      // Back to its own lane once the way there is clear.
      bool clearBetween = true;
      const float step = homeLane > target_ ? kLaneStep : -kLaneStep;
      for (float h = target_; (step > 0.0f ? h < homeLane : h > homeLane); h += step)
        if (Blocked(h, from, from + kSightMin, length)) clearBetween = false;
      if (clearBetween) target_ = homeLane;
    }
  }
  // Up to 4 % of the screen width a drag does nothing; from there to 7 % it moves the motorbike
  // sideways from none to full speed.
  const float w = static_cast<float>(engine::Screen::width());
  const float stick = std::clamp((target_ - p->fixHor) / kFullStickError, -1.0f, 1.0f);
  float dx = 0.0f;
  if (std::fabs(stick) > 0.02f) dx = std::copysign(0.04f * w + 0.03f * w * std::fabs(stick), stick);
  const float x = std::round(downX_ + dx);
  if (x != fingerX_) {
    finger_.Move(0, {x, kTouchY});
    fingerX_ = x;
  }
}

void RaceBot::Nitro() {
  RaceGame::Moto::MotoPlayerControl* p = session_.player();
  if (p == nullptr || p->status != MotoUserStatus::Logic || p->N2Speed > 0) return;
  if (session_.RaceTime() < settings_.nitroAfter || session_.PlayerFinished()) return;
  // As the HUD's button: one charge from the stock (kept in memory), then the command.
  if (!RaceGame::Data::GameHelper::UseN2(false)) return;
  ++nitroFired_;
  TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd("UserN2");
}

}  // namespace ridgeline_app
