#include "engine/core/mathf.h"

#include <cmath>

#include "engine/core/time.h"

namespace engine {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  const float time = smoothTime < 0.0001f ? 0.0001f : smoothTime;
  const float omega = 2.0f / time;
  const float x = omega * deltaTime;
  // Rational fit of exp(-x): stable for any step length.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  // Landing beyond the target (seen from where we started) means we arrived.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    velocity = 0.0f;
  }
  return result;
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime) {
  return SmoothDamp(current, target, velocity, smoothTime, Time::DeltaTime());
}

Vector3 Mathf::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                          float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  const float time = smoothTime < 0.0001f ? 0.0001f : smoothTime;
  const float omega = 2.0f / time;
  const float x = omega * deltaTime;
  // Rational fit of exp(-x): stable for any step length.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 change = current - target;
  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  Vector3 result = target + (change + temp) * e;
  // Landing beyond the target, seen from where the step began, means the point arrived.
  if (glm::dot(target - current, result - target) > 0.0f) {
    result = target;
    velocity = Vector3(0.0f);
  }
  return result;
}

Vector3 Mathf::Slerp(const Vector3& a, const Vector3& b, float t) {
  const float s = Clamp01(t);
  const float lenA = glm::length(a);
  const float lenB = glm::length(b);
  constexpr float kTiny = 1e-6f;
  if (lenA < kTiny || lenB < kTiny) return a + (b - a) * s;

  const Vector3 ua = a / lenA;
  const Vector3 ub = b / lenB;
  const float cosAngle = Clamp(glm::dot(ua, ub), -1.0f, 1.0f);
  const float angle = std::acos(cosAngle);
  const float length = lenA + (lenB - lenA) * s;

  Vector3 dir;
  if (angle < 1e-4f) {
    // Nearly the same direction: the chord is the arc.
    dir = glm::normalize(ua + (ub - ua) * s);
  } else if (PI - angle < 1e-4f) {
    // Opposite: any axis perpendicular to a will do; pick one the same way every time.
    const Vector3 helper = std::abs(ua.x) < 0.9f ? axis::Right : axis::Up;
    const Vector3 axisOfTurn = glm::normalize(glm::cross(ua, helper));
    const float turn = angle * s;
    dir = ua * std::cos(turn) + glm::cross(axisOfTurn, ua) * std::sin(turn);
  } else {
    const float sinAngle = std::sin(angle);
    dir = ua * (std::sin((1.0f - s) * angle) / sinAngle) + ub * (std::sin(s * angle) / sinAngle);
  }
  return dir * length;
}

}  // namespace engine
