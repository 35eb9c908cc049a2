#pragma once
// RoadMesh: builds the road's mesh along a SplineComputer and hands its triangles to static mesh
// colliders under two child objects: "RoadSurface" (the drivable strip and shoulders) and
// "RoadWalls" (the low walls). Each holds the road in pieces along its length ("RoadSurface 0",
// "RoadSurface 1", ...; the walls a piece per side, "RoadWalls 0 Left", "RoadWalls 0 Right", ...),
// one MeshCollider each, the settings' pieceLength long, so the physics looks only at the pieces
// near a body or a ray, and each piece's tree is small. Neighbouring pieces share the row of
// vertices between them: no gap, no overlap. The mesh data stays readable for drawing and tests.
//
// Built at Awake (the spline is built on demand, so wake order does not matter) and again on
// Build() after a change to the fields, the spline or the width function.
#include <memory>
#include <string>
#include <vector>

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
  /// Tags of the two collider objects (their pieces carry them too).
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
  /// The collider objects holding the pieces (nullptr before a build with colliders on).
  GameObject* surfaceObject() const;
  GameObject* wallObject() const;
  /// The pieces' meshes in order along the road, each in its piece object's local space (which is
  /// its collider object's and the road object's); empty when not built. A piece without triangles
  /// (a wall gap as long as a piece) is left out. New meshes on every build.
  const std::vector<std::shared_ptr<const TriangleMesh>>& surfaceMeshes() const { return surfaceMeshes_; }
  const std::vector<std::shared_ptr<const TriangleMesh>>& wallMeshes() const { return wallMeshes_; }

  void Fields(engine::Fields& f);

 private:
  std::string Where() const;
  GameObject* ColliderObject(Ref<GameObject>& slot, Transform& parent, const std::string& name,
                             const std::string& tag);
  void HandToPieces(GameObject& holder, std::vector<Ref<GameObject>>& pieces, std::uint32_t kindMask,
                    const char* name, const std::string& tag, bool bySide,
                    std::vector<std::shared_ptr<const TriangleMesh>>& out);

  RoadMeshBuilder::WidthFunction widthFunction_;
  RoadMeshData mesh_;
  Ref<GameObject> surfaceObject_;
  Ref<GameObject> wallObject_;
  std::vector<Ref<GameObject>> surfacePieces_;
  std::vector<Ref<GameObject>> wallPieces_;
  std::vector<std::shared_ptr<const TriangleMesh>> surfaceMeshes_;
  std::vector<std::shared_ptr<const TriangleMesh>> wallMeshes_;
  // Scratch for cutting the mesh, kept between builds.
  std::vector<int> pieceStarts_;
  std::vector<std::uint32_t> remap_;
};

}  // namespace engine
