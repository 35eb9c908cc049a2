#pragma once
// Camera: a view into the scene. Perspective (vertical field of view in degrees) or orthographic,
// looking along its transform's forward (+Z) with its up (+Y). Headless it draws nothing but
// answers every question about what it sees: projections to the viewport and the screen, and its
// view volume, which the visibility system tests renderer bounds against.
//
// Viewport space: x and y from 0 (bottom-left) to 1 (top-right), z the distance in front of the
// camera along its forward (world units; negative behind it). Screen space: the same in pixels of
// Screen::width() x Screen::height(), origin bottom-left, y up.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/render/bounds.h"

namespace engine {

class Fields;

class Camera : public Component {
 public:
  Camera() = default;
  ~Camera() override;

  // Serialised values.
  float nearClipPlane = 0.3f;    ///< world units, > 0
  float farClipPlane = 1000.0f;  ///< world units, > nearClipPlane
  bool orthographic = false;
  float orthographicSize = 5.0f;  ///< half the view height in world units (orthographic)
  float depth = 0.0f;             ///< drawing order: lower first
  int cullingMask = -1;           ///< layers seen: bit 1 << layer (-1: every layer)
  engine::Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};  ///< clear colour, for drawing

  /// Vertical field of view in degrees (perspective).
  float fieldOfView() const { return fieldOfView_; }
  /// Clamped to [0.01, 179].
  void SetFieldOfView(float degrees);
  /// Width / height: the screen's unless set.
  float aspect() const;
  void SetAspect(float aspect);
  /// Back to following the screen.
  void ResetAspect() { aspectOverride_ = 0.0f; }
  int pixelWidth() const;
  int pixelHeight() const;
  /// Whether `layer` (0..31) is in the culling mask.
  bool Sees(int layer) const { return ((static_cast<unsigned>(cullingMask) >> (layer & 31)) & 1u) != 0u; }

  /// World to camera space: the inverse of the transform's position and rotation (no scale).
  Matrix4x4 worldToCameraMatrix() const;
  /// Camera space to clip space (OpenGL depth range -1..1).
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// The world point at viewport (x, y) and distance z in front of the camera.
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  /// The six planes of the view volume, normals pointing in.
  FrustumPlanes CalculateFrustumPlanes() const;

  /// The enabled camera tagged "MainCamera" in the current runtime made first; nullptr if none.
  static Camera* main();
  /// Enabled cameras of every runtime, in creation order. Valid until a camera is enabled,
  /// disabled or destroyed.
  static const std::vector<Camera*>& allEnabled();

  void Fields(engine::Fields& f);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unlist();

  float fieldOfView_ = 60.0f;
  float aspectOverride_ = 0.0f;  // 0: follow the screen
  bool listed_ = false;
};

}  // namespace engine
