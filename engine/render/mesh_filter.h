#pragma once
// MeshFilter: which mesh the renderer on the same object draws. Scenes pick a generated shape
// ("Box", "Cylinder", "Sphere", each fitting the unit cube, so the object's scale is its size) or
// "Road": the road strip of a RoadMesh (the one `road` names, else the one on this object), drawn
// in this object's space. Code may hand over any mesh with SetSharedMesh.
//
//   {"type": "MeshFilter", "mesh": "Road", "road": {"ref": "road"}, "roadParts": 1}
//
// The renderer's localBounds follow the mesh (set at Awake and whenever a road is rebuilt, seen at
// the end of the frame's updates), so visibility agrees with what is drawn, headless or not.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/mesh.h"
#include "engine/scene/fields.h"

namespace engine {

class RoadMesh;
class TriangleMesh;

/// The mesh a MeshFilter draws.
enum class MeshShape : int {
  None = 0,
  Box = 1,
  Cylinder = 2,
  Sphere = 3,
  Road = 4,    ///< a RoadMesh's triangles
  Custom = 5,  ///< given from code (SetSharedMesh); scenes cannot hold its data
};

class MeshFilter final : public Component {
 public:
  MeshFilter() = default;
  ~MeshFilter() override;

  // Serialised values.
  MeshShape mesh = MeshShape::Box;
  /// For "Road": the road to draw; empty: the RoadMesh on this object.
  Ref<RoadMesh> road;
  /// For "Road": which parts, as RoadKindBit flags (1 strip, 2 shoulders, 4 walls; 7 all).
  int roadParts = 7;

  /// The mesh to draw now, a rebuilt road brought up to date first; nullptr when there is none.
  /// Valid until the next call or the filter's destruction.
  const Mesh* Resolve();
  /// The shape's shared mesh, the road's own, or the one given; may be null.
  MeshHandle sharedMesh() const;
  /// Draws `m` from now on (mesh becomes Custom; null draws nothing).
  void SetSharedMesh(MeshHandle m);
  /// The RoadMesh a "Road" filter follows, or nullptr.
  RoadMesh* Road() const;

  void Fields(engine::Fields& f);
  void Awake() override;
  void LateUpdate() override;

 private:
  /// What a road looked like when last taken; a difference means it was rebuilt or moved.
  struct RoadSeen {
    ObjectId road;
    std::weak_ptr<const TriangleMesh> surface;
    std::weak_ptr<const TriangleMesh> walls;
    std::size_t vertices = 0;
    std::size_t indices = 0;
    Vector3 first{0.0f}, middle{0.0f}, last{0.0f};
    std::uint64_t transformVersion = 0;
    int parts = 0;
    bool operator==(const RoadSeen& o) const;
  };
  RoadSeen LookAtRoad() const;
  /// True when `r` is still what seen_ holds (the same test as comparing a fresh LookAtRoad).
  bool StillSeen(const RoadMesh& r) const;
  /// Brings the renderer's bounds (and, with `build`, the road's drawn mesh) up to date.
  void Refresh(bool build);

  MeshHandle custom_;
  std::shared_ptr<Mesh> roadMesh_;  // built lazily, for drawing only
  RoadSeen seen_;
  RoadSeen built_;
  bool seenValid_ = false;
  bool builtValid_ = false;
};

template <>
struct EnumInfo<MeshShape> {
  static EnumNames Names();
};

}  // namespace engine
