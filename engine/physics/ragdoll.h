#pragma once
// Ragdoll: a jointed figure (a rider's body, head, arms and legs) that is either posed or physical.
// Posed, every part's Rigidbody is kinematic and (by default) its colliders are triggers, so the
// figure follows its parents and the animation and pushes nothing; physical, the parts are dynamic
// and solid and the joints between them (Joint components on the parts) make them fall as one
// body. RestorePose puts every part back at the local pose recorded when the ragdoll awoke (the
// authored riding pose), at rest.
//
// A posed figure with trigger colliders is parked: its parts' colliders are out of the physics
// world and its bodies lie dormant, following their Transforms (their joints stay connected), so
// riders sitting on their motorbikes cost the step next to nothing. While parked the parts report
// no trigger or collision callbacks and ray casts do not see them. Made physical, the parts wake
// where their Transforms are, moving as they were carried.
//
// Parts are best laid out side by side under one root object (not nested), each with its own
// Rigidbody: a posed figure then moves with that root, and a physical one is written back part
// by part without a parent's pose dragging its children.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class Fields;
class PhysicsWorld;

class Ragdoll final : public Component {
 public:
  Ragdoll() = default;
  ~Ragdoll() override;
  Ragdoll(const Ragdoll&) = delete;
  Ragdoll& operator=(const Ragdoll&) = delete;

  // Serialised values.
  /// The parts' bodies; empty: every Rigidbody below this object (inactive ones too) at Awake.
  std::vector<Ref<Rigidbody>> parts;
  /// Whether the figure starts physical (applied at Awake).
  bool startPhysical = false;
  /// Whether posed parts' colliders become triggers (and solid again when physical).
  bool posedCollidersAreTriggers = true;

  /// Gathers the parts and their colliders and records the pose (Awake does it; call it again
  /// after building a figure by code or changing `parts`).
  void Collect();
  /// Records every part's present local pose as the one RestorePose returns to.
  void RecordPose();
  /// Physical (true) or posed (false). Becoming physical keeps each part's velocity (a figure
  /// carried along flies on); becoming posed stops every part.
  void SetRagdoll(bool physical);
  bool isRagdoll() const { return physical_; }
  /// Every part back at its recorded local pose, velocities zero.
  void RestorePose();

  /// A force of `mode` on every part (ignored while posed, as kinematic bodies take none).
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// An explosion force on every part (see Rigidbody::AddExplosionForce).
  void AddExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  /// Whether the parts are parked out of the simulation (posed with trigger colliders, enabled).
  bool ParksParts() const;

  int partCount() const { return static_cast<int>(bodies_.size()); }
  /// Part `i` in collection order; nullptr when out of range or destroyed.
  Rigidbody* part(int i) const;
  /// The colliders that belong to the parts (each to the nearest part above it).
  const std::vector<Ref<Collider>>& colliders() const { return colliders_; }
  /// Mass-weighted centre of the parts in world space.
  Vector3 centerOfMass() const;

  void Fields(engine::Fields& f);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  struct Pose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  void Apply();

  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Ref<Collider>> colliders_;
  std::vector<Pose> poses_;
  PhysicsWorld* world_ = nullptr;  // the world the figure is registered with while enabled
  bool physical_ = false;
};

}  // namespace engine
