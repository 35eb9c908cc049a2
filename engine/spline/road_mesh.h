#pragma once
// RoadMesh: builds the road's mesh along a SplineComputer and hands its triangles to two static
// mesh colliders on child objects: "RoadSurface" (the drivable strip and shoulders) and "RoadWalls"
// (the low walls). The mesh data stays readable for drawing and tests.
//
// Built at Awake (the spline is built on demand, so wake order does not matter) and again on
// Build() after a change to the fields, the spline or the width function.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/fields.h"
#include "engine/spline/road_mesh_builder.h"

namespace engine {

class GameObject;
class SplineComputer;
class TriangleMesh;

class RoadMesh final : public Component {
 public:
  /// Tag the drive model reads as "not ground"; the surface never carries it.
  static constexpr const char* kNotGroundTag = "Drive";
  static constexpr const char* kSurfaceObjectName = "RoadSurface";
  static constexpr const char* kWallObjectName = "RoadWalls";

  /// The road to follow; empty: the SplineComputer on this object.
  Ref<SplineComputer> spline;
  RoadMeshSettings settings;
  /// Tags of the two collider objects.
  std::string surfaceTag = "Untagged";
  std::string wallTag = "Untagged";
  /// False: only the mesh data is built (drawing only, or tests without physics).
  bool colliders = true;

  void Awake() override;

  /// Rebuilds the mesh (and the colliders' triangles) now. Problems (no spline, bad settings, a
  /// surface tagged "Drive") are logged as errors naming the object and field; the build goes on
  /// with sound values where it can.
  void Build();
  /// Width by distance (metres) from elsewhere, e.g. the level's road width data; overrides the
  /// settings' widths until cleared with an empty function. Takes effect at the next Build().
  void SetWidthFunction(RoadMeshBuilder::WidthFunction width) { widthFunction_ = std::move(width); }

  /// The last built mesh, world positions. Valid until the next Build().
  const RoadMeshData& mesh() const { return mesh_; }
  /// The SplineComputer the mesh follows (the field's, or this object's), or nullptr.
  SplineComputer* Computer() const;
  /// The collider objects (nullptr before a build with colliders on).
  GameObject* surfaceObject() const;
  GameObject* wallObject() const;
  /// The colliders' meshes, in their objects' local space (nullptr when not built or empty).
  const std::shared_ptr<const TriangleMesh>& surfaceMesh() const { return surfaceMesh_; }
  const std::shared_ptr<const TriangleMesh>& wallMesh() const { return wallMesh_; }

  void Fields(engine::Fields& f);

 private:
  std::string Where() const;
  GameObject* ColliderObject(Ref<GameObject>& slot, const char* name, const std::string& tag);
  std::shared_ptr<const TriangleMesh> HandToCollider(GameObject& go, std::uint32_t kindMask,
                                                     const char* name);

  RoadMeshBuilder::WidthFunction widthFunction_;
  RoadMeshData mesh_;
  Ref<GameObject> surfaceObject_;
  Ref<GameObject> wallObject_;
  std::shared_ptr<const TriangleMesh> surfaceMesh_;
  std::shared_ptr<const TriangleMesh> wallMesh_;
};

}  // namespace engine
