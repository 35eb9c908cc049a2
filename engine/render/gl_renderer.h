#pragma once
// GlRenderer: draws the runtime's scene with OpenGL ES 3.0 (the subset Android has too) into the
// current GL context, once per frame in the runtime's Render step. Only a windowed run makes one:
// it needs a current context (engine::Window opens one), so headless runs never touch the GL.
//
// A frame: every enabled camera of the runtime, lowest depth first, draws into the window's back
// buffer of Screen::width() x Screen::height() (through a texture when a radial blur needs to read
// the picture back). The first clears to its background colour, later ones only clear depth
// (overlays). Per camera: a shadow map from the main light (Light::main(),
// else a default sun) fitted to the first shadowDistance metres of the view; the renderers on the
// camera's culling mask whose world box meets the view, opaque ones first, then see-through ones
// far to near; then particle systems as camera-facing quads; then the camera object's RadialBlur,
// when it has strength. The caller swaps.
//
// What is drawn: a renderer's MeshFilter mesh in its object's space, or without one a box filling
// the renderer's localBounds (how simple content says its shape). The material's colour,
// "_EmissionColor" and "_Glossiness" shade it; road strips get lane lines ("_LaneMarks"). No heap
// allocation per frame once warm.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/core/runtime.h"

namespace engine {

class Camera;
class Renderer;

struct GlRendererSettings {
  int shadowMapSize = 1024;      ///< texels per side (0: no shadows)
  float shadowDistance = 60.0f;  ///< metres of the view that get shadows
  float fogDensity = 0.0025f;    ///< haze per metre toward the camera's clear colour (0: none)
  /// Ambient light from below (the sky's comes from the main light).
  Color groundAmbient{0.22f, 0.2f, 0.18f, 1.0f};
  /// The sun used when the scene has no enabled Light: direction it travels and its colour.
  Vector3 defaultLightDirection{0.35f, -0.8f, 0.45f};
  Color defaultLightColor{1.0f, 0.96f, 0.9f, 1.0f};
  Color defaultAmbient{0.36f, 0.4f, 0.48f, 1.0f};
};

/// Figures of the last frame drawn.
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;  ///< every glDraw* call, shadow and post passes included
  int renderers = 0;  ///< renderers drawn (summed over cameras)
  int triangles = 0;  ///< triangles submitted (summed over passes)
  int particles = 0;  ///< particle quads drawn
};

/// Which renderer covers each pixel of a camera's view (RenderObjectIds).
struct ObjectIdBuffer {
  int width = 0;
  int height = 0;
  /// Per pixel, rows bottom to top (screen space): 0 for none, k for renderers[k - 1].
  std::vector<std::uint32_t> ids;
  /// The renderers drawn, in id order. Valid until one of them is destroyed.
  std::vector<const Renderer*> renderers;

  /// The renderer at pixel (x, y) (origin bottom-left), or nullptr.
  const Renderer* At(int x, int y) const;
  /// Pixels covered by `r`.
  int CountOf(const Renderer* r) const;
};

class GlRenderer final : public RuntimeSystem {
 public:
  /// Needs a current GL context (made by engine::Window); make after it, destroy before it. Adds
  /// itself to the runtime; ok() tells whether its shaders built.
  explicit GlRenderer(Runtime& runtime, GlRendererSettings settings = {});
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Shaders and targets are ready; false draws nothing (the reason was logged).
  bool ok() const;
  GlRendererSettings& settings();

  /// Draws a frame now (the runtime's Render step calls it).
  void RenderFrame();
  void Render() override { RenderFrame(); }

  /// Waits until the GL has finished drawing what was asked (timing: an off-screen swap does not
  /// wait).
  void Finish() const;

  const RenderStats& stats() const;
  /// Draws the frame time (milliseconds) in the top-left corner over the frame just drawn (after
  /// any screenshot of it, before the swap).
  void DrawFrameTime(float milliseconds);

  /// The frame just drawn, RGBA, rows top to bottom, read from the window's back buffer: call it
  /// after RenderFrame and before the swap. False when nothing was drawn yet.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
  /// Writes the frame just drawn as a PNG file (before the swap); false (logged) when it cannot.
  bool Screenshot(const std::string& pngPath) const;
  /// Draws what `camera` sees as flat renderer ids (no light, particles or blur) and reads them
  /// back. Does not disturb the last frame's picture.
  void RenderObjectIds(const Camera& camera, ObjectIdBuffer& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
