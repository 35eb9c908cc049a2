#pragma once
// VisibilitySystem: decides, once per frame, which renderers some camera sees. At the end of the
// frame (the runtime's EndFrame: after LateUpdate, where cameras have settled, and in headless
// runs as much as windowed ones) it tests every enabled renderer's world box against the view
// volume of every enabled camera whose culling mask holds the renderer's layer. When the answer
// changes, the components of the renderer's object get OnBecameVisible or OnBecameInvisible
// (the change is seen on the frame's end, so a renderer made this frame is first tested then).
// Make one per runtime, after the runtime and destroyed before it.
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/bounds.h"

namespace engine {

class Camera;
class Renderer;

class VisibilitySystem final : public RuntimeSystem {
 public:
  explicit VisibilitySystem(Runtime& runtime);
  ~VisibilitySystem() override;
  VisibilitySystem(const VisibilitySystem&) = delete;
  VisibilitySystem& operator=(const VisibilitySystem&) = delete;

  /// Runs the test now (the frame does it in EndFrame).
  void Update();
  /// Renderers seen at the last pass.
  int visibleCount() const { return visibleCount_; }

  void EndFrame() override { Update(); }

 private:
  struct View {
    FrustumPlanes planes;
    int cullingMask = -1;
  };
  Runtime* runtime_;
  std::vector<View> views_;
  std::vector<Renderer*> renderers_;
  int visibleCount_ = 0;
};

}  // namespace engine
