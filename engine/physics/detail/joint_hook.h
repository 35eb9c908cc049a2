#pragma once
// Internal to engine/physics: how a world steps the joints that hold Bullet constraints between its
// bodies. A joint registers its hook with the world of its runtime while it is enabled; the world
// calls it at three points and never owns it.
namespace engine {
class Rigidbody;
}

namespace engine::detail {

class JointHook {
 public:
  /// Attachments are resolved and every body is in the Bullet world: build what is missing.
  virtual void BeforeWorldStep() = 0;
  /// `body`'s Bullet body is about to leave the world or be deleted: drop constraints on it now.
  virtual void OnBodyDropping(const Rigidbody& body) = 0;
  /// The world is being destroyed: drop every constraint and forget the world (no unregistering).
  virtual void OnWorldClosing() = 0;

 protected:
  ~JointHook() = default;
};

}  // namespace engine::detail
