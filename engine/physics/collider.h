#pragma once
// Colliders: the shapes objects collide with. A collider on an object with a Rigidbody, or below
// one in the tree, is one shape of that body (the nearest body above it); a collider with no body
// above it is static geometry. A trigger collider reports overlaps and is never pushed.
//
// Shapes follow their object's world scale, also when it changes at run time. Box, sphere and
// capsule colliders live in this file; the mesh collider has its own.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Fields;
class PhysicsWorld;
class TriangleMesh;

namespace detail {
struct ColliderState;
struct PhysicsAccess;
}  // namespace detail

/// The geometry a collider asks for, in its object's local space before scaling.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 center{0.0f};
  Vector3 size{1.0f};   ///< box edge lengths
  float radius = 0.5f;  ///< sphere and capsule
  float height = 2.0f;  ///< capsule, end to end
  int direction = 1;    ///< capsule axis: 0 x, 1 y, 2 z
  const TriangleMesh* mesh = nullptr;
};

class Collider : public Component {
 public:
  ~Collider() override;

  void OnEnable() override;
  void OnDisable() override;

  /// A trigger reports enter/stay/exit and takes no contact forces.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  /// Offset of the shape's centre in the object's local space.
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);

  /// The tag of the collider's object ("Drive", "Obstacle", ...).
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  /// The body this collider is a shape of; nullptr for static geometry (or when no world runs).
  Rigidbody* attachedRigidbody() const;
  /// The shape as it is to be built (local space, unscaled).
  virtual ColliderShape Shape() const = 0;

 protected:
  Collider();
  /// A shape parameter changed: rebuild before the next step or query.
  void ShapeChanged();
  void VisitColliderFields(Fields& f, bool withCenter = true);

 private:
  friend class PhysicsWorld;
  friend struct detail::PhysicsAccess;

  bool isTrigger_ = false;
  Vector3 center_{0.0f};
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<detail::ColliderState> state_;
};

class BoxCollider final : public Collider {
 public:
  void Fields(engine::Fields& f);
  /// Edge lengths in local space (metres before scaling).
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s);
  ColliderShape Shape() const override;

 private:
  Vector3 size_{1.0f};
};

class SphereCollider final : public Collider {
 public:
  void Fields(engine::Fields& f);
  /// Radius before scaling; the largest axis of the object's scale applies.
  float radius() const { return radius_; }
  void SetRadius(float r);
  ColliderShape Shape() const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  void Fields(engine::Fields& f);
  float radius() const { return radius_; }
  void SetRadius(float r);
  /// End to end, caps included (metres before scaling).
  float height() const { return height_; }
  void SetHeight(float h);
  /// Axis of the capsule: 0 x, 1 y, 2 z.
  int direction() const { return direction_; }
  void SetDirection(int axis);
  ColliderShape Shape() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
