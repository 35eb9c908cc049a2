#pragma once
// FrameworKit: one service of the framework root. The root makes its kits in a fixed order, calls
// each one's OnInit before making the next (so a kit may rely on the ones before it), and ticks them
// in that order every frame.

namespace TarnFramework::Core {

class FrameworKit {
 public:
  virtual ~FrameworKit() = default;
  /// Creates or finds the kit's service.
  virtual void OnInit() {}
  /// Once per frame; `deltaTime` is unscaled seconds since the previous frame.
  virtual void OnUpdate(float /*deltaTime*/) {}
  /// Tears the service down (the root itself never calls it: services live for the whole run).
  virtual void OnDestory() {}
};

}  // namespace TarnFramework::Core
