/*
 * Keeps one sorted list of enabled cameras and converts points between world, viewport and screen
 * space. OnEnable adds a camera to the list; OnDisable and the destructor both leave it through
 * Unlist, where listed_ makes a repeat harmless. The matrices are worked out afresh on each call
 * from the transform and the public fields, so there is no cached state to refresh after a change.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera::~Camera() {
  Unlist();  // a runtime going away destroys objects without disabling them
}

void Camera::OnEnable() {
  if (listed_) return;
  auto& v = Enabled();
  // Inserting by order() rather than at the end puts a camera that is switched off and on back in
  // its old place, so main() keeps giving the same answer.
  v.insert(std::upper_bound(v.begin(), v.end(), this,
                            [](const Camera* a, const Camera* b) { return a->order() < b->order(); }),
           this);
  listed_ = true;
}

void Camera::OnDisable() {
  Unlist();
}

void Camera::Unlist() {
  if (!listed_) return;
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  listed_ = false;
}

const std::vector<Camera*>& Camera::allEnabled() {
  return Enabled();
}

Camera* Camera::main() {
  const Runtime* rt = Runtime::Current();
  for (Camera* c : Enabled()) {
    // The list spans runtimes, so cameras of the others are passed over.
    if (&c->gameObject().runtime() != rt) continue;
    if (c->gameObject().CompareTag("MainCamera") && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

void Camera::SetFieldOfView(float degrees) {
  // NaN and infinity are ignored, and the earlier angle stays.
  if (!std::isfinite(degrees)) return;
  fieldOfView_ = Mathf::Clamp(degrees, 0.01f, 179.0f);
}

float Camera::aspect() const {
  if (aspectOverride_ > 0.0f) return aspectOverride_;
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

void Camera::SetAspect(float a) {
  if (std::isfinite(a) && a > 0.0f) aspectOverride_ = a;
}

int Camera::pixelWidth() const {
  return Screen::width();
}

int Camera::pixelHeight() const {
  return Screen::height();
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  const Matrix4x4 pose = glm::translate(Matrix4x4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(pose);
}

Matrix4x4 Camera::projectionMatrix() const {
  // Keeps the depth range from being empty, which would divide by zero in the projection: near 0.3
  // with far 0.1 gives f = 0.30003.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n * 1.0001f);
  if (orthographic) {
    // Half sizes: orthographicSize 5 at aspect 2 shows 20 by 10 world units.
    const float h = orthographicSize;
    const float w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(fieldOfView_ * Mathf::Deg2Rad, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  const Vector4 clip = projectionMatrix() * view;
  // A point on the camera plane has no projection: report the centre line.
  const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // Maps -1..1 to 0..1, while z is taken before projection to stay a distance in world units. In
  // perspective, clip.w is negative behind the camera and x and y come out mirrored, so check the
  // sign of z before using them.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const float nx = viewport.x * 2.0f - 1.0f;
  const float ny = viewport.y * 2.0f - 1.0f;
  Vector3 local(0.0f);
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, viewport.z};
  } else {
    const float halfH = std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f);
    // The view widens with distance: at 60 degrees and z = 10, the top edge is tan(30) * 10, about
    // 5.77 units, above the centre. At z = 0 every viewport point gives the camera's own position.
    local = {nx * halfH * aspect() * viewport.z, ny * halfH * viewport.z, viewport.z};
  }
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(
      {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

FrustumPlanes Camera::CalculateFrustumPlanes() const {
  // With the view matrix included, the planes come out in world space, ready to test against world
  // bounds.
  return FrustumPlanesOf(projectionMatrix() * worldToCameraMatrix());
}

void Camera::Fields(engine::Fields& f) {
  f.Field("fieldOfView", fieldOfView_);
  f.Field("nearClipPlane", nearClipPlane);
  f.Field("farClipPlane", farClipPlane);
  f.Field("orthographic", orthographic);
  f.Field("orthographicSize", orthographicSize);
  f.Field("depth", depth);
  f.Field("cullingMask", cullingMask);
  f.Field("backgroundColor", backgroundColor);
  // Field writes straight to the member, so the setter is run afterwards to apply the limits: a
  // read 200 becomes 179.
  if (f.IsReading()) SetFieldOfView(fieldOfView_);
}

}  // namespace engine
