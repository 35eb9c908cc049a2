/*
 * Picks the mesh drawn for an object and fits the renderer's localBounds to it. Fixed shapes come
 * from MeshPrimitives, while a road is followed in two stages. Refresh(false), run by Awake and
 * LateUpdate, compares the road with seen_ and refits the box when it changed. Refresh(true), run
 * by Resolve, also rebuilds roadMesh_ when built_ differs from seen_, so triangles are made only
 * when something asks to draw.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/renderer.h"
#include "engine/spline/road_mesh.h"

namespace engine {

namespace {
// Compares the control blocks, not the pointers, so it works on expired handles without locking.
// The weak handle keeps its block allocated, so a new piece cannot pass for the old one by reusing
// its address.
bool SameOwner(const std::weak_ptr<const TriangleMesh>& a, const std::weak_ptr<const TriangleMesh>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// The first piece of a build against the one seen, without taking a handle (no count touched).
bool SameFirst(const std::weak_ptr<const TriangleMesh>& seen,
               const std::vector<std::shared_ptr<const TriangleMesh>>& pieces) {
  // With no pieces now, only an empty handle matches.
  if (pieces.empty()) {
    const std::shared_ptr<const TriangleMesh> none;
    return !seen.owner_before(none) && !none.owner_before(seen);
  }
  return !seen.owner_before(pieces.front()) && !pieces.front().owner_before(seen);
}
}  // namespace

EnumNames EnumInfo<MeshShape>::Names() {
  // Names and values pair up by position and must follow MeshShape; the 6 below is the length of
  // both arrays.
  static const char* const kNames[] = {"None", "Box", "Cylinder", "Sphere", "Road", "Custom"};
  static const int kValues[] = {0, 1, 2, 3, 4, 5};
  return {kNames, kValues, 6};
}

bool MeshFilter::RoadSeen::operator==(const RoadSeen& o) const {
  return road == o.road && SameOwner(surface, o.surface) && SameOwner(walls, o.walls) &&
         vertices == o.vertices && indices == o.indices && first == o.first && middle == o.middle &&
         last == o.last && transformVersion == o.transformVersion && parts == o.parts;
}

MeshFilter::~MeshFilter() = default;

void MeshFilter::Fields(engine::Fields& f) {
  f.Enum("mesh", mesh);
  f.Field("road", road);
  f.Field("roadParts", roadParts);
}

RoadMesh* MeshFilter::Road() const {
  if (mesh != MeshShape::Road) return nullptr;
  if (RoadMesh* r = road.Get()) return r;
  return GetComponent<RoadMesh>();
}

MeshHandle MeshFilter::sharedMesh() const {
  switch (mesh) {
    case MeshShape::Box:
      return MeshPrimitives::Box();
    case MeshShape::Cylinder:
      return MeshPrimitives::Cylinder();
    case MeshShape::Sphere:
      return MeshPrimitives::Sphere();
    case MeshShape::Road:
      // Null until Resolve has first built it, and afterwards as old as the last build.
      return roadMesh_;
    case MeshShape::Custom:
      return custom_;
    case MeshShape::None:
      break;
  }
  return nullptr;
}

void MeshFilter::SetSharedMesh(MeshHandle m) {
  custom_ = std::move(m);
  mesh = MeshShape::Custom;
  Refresh(false);
}

MeshFilter::RoadSeen MeshFilter::LookAtRoad() const {
  RoadSeen s;
  const RoadMesh* r = Road();
  if (r == nullptr) return s;
  const RoadMeshData& data = r->mesh();
  s.road = r->Id();
  // Every build makes new pieces: the first of each tells a rebuild apart.
  if (!r->surfaceMeshes().empty()) s.surface = r->surfaceMeshes().front();
  if (!r->wallMeshes().empty()) s.walls = r->wallMeshes().front();
  s.vertices = data.vertices.size();
  s.indices = data.indices.size();
  // Three samples stand in for comparing every vertex; with 5 vertices they are numbers 0, 2 and
  // 4.
  if (!data.vertices.empty()) {
    s.first = data.vertices.front();
    s.middle = data.vertices[data.vertices.size() / 2];
    s.last = data.vertices.back();
  }
  s.transformVersion = transform().version();
  s.parts = roadParts;
  return s;
}

// Must test the same fields that LookAtRoad fills and operator== compares: a field added to one
// but not here would let a change go unnoticed.
bool MeshFilter::StillSeen(const RoadMesh& r) const {
  const RoadSeen& s = seen_;
  const RoadMeshData& data = r.mesh();
  if (s.road != r.Id() || s.parts != roadParts || s.transformVersion != transform().version() ||
      s.vertices != data.vertices.size() || s.indices != data.indices.size()) {
    return false;
  }
  if (!SameFirst(s.surface, r.surfaceMeshes()) || !SameFirst(s.walls, r.wallMeshes())) return false;
  if (data.vertices.empty()) {
    // LookAtRoad leaves the samples at zero for a road without vertices, so zeros are the match.
    return s.first == Vector3(0.0f) && s.middle == Vector3(0.0f) && s.last == Vector3(0.0f);
  }
  return s.first == data.vertices.front() && s.middle == data.vertices[data.vertices.size() / 2] &&
         s.last == data.vertices.back();
}

void MeshFilter::Refresh(bool build) {
  if (mesh != MeshShape::Road) {
    Renderer* renderer = GetComponent<Renderer>();
    const MeshHandle m = sharedMesh();
    // With no mesh, localBounds stay as they were.
    if (renderer != nullptr && m) renderer->localBounds = m->bounds();
    return;
  }
  // Most frames nothing changed: that is checked in place, without copying what was seen.
  const RoadMesh* current = Road();
  // Without a road there is nothing to pass to StillSeen; the blank RoadSeen is compared instead,
  // which also notices a road that has gone away.
  const bool same = seenValid_ && (current != nullptr ? StillSeen(*current) : LookAtRoad() == seen_);
  if (!same) {
    Renderer* renderer = GetComponent<Renderer>();
    seen_ = LookAtRoad();
    seenValid_ = true;
    // The box from the road's own vertices: cheap, and needed headless too.
    Bounds b;
    if (const RoadMesh* r = Road(); r != nullptr && !r->mesh().vertices.empty()) {
      // The box is wanted in this object's space, so moving the object changes it even when the
      // road stays the same. That is why RoadSeen holds the transform's version.
      const Matrix4x4 toLocal = transform().worldToLocalMatrix();
      Vector3 lo(0.0f), hi(0.0f);
      bool any = false;
      for (const Vector3& v : r->mesh().vertices) {
        const Vector3 p(toLocal * Vector4(v, 1.0f));
        // The first vertex starts the box. Starting from the zero vectors would pull the origin
        // in: x values 5 and 7 must give 5..7, not 0..7.
        lo = any ? glm::min(lo, p) : p;
        hi = any ? glm::max(hi, p) : p;
        any = true;
      }
      b.SetMinMax(lo, hi);
    }
    if (renderer != nullptr) renderer->localBounds = b;
  }
  // Tested apart from same, because a LateUpdate may already have stored the change in seen_; the
  // next Resolve then finds same true but built_ still behind.
  if (!build || (builtValid_ && built_ == seen_)) return;
  if (!roadMesh_) roadMesh_ = std::make_shared<Mesh>();
  if (const RoadMesh* r = Road()) {
    MeshPrimitives::FromRoad(r->mesh(), static_cast<std::uint32_t>(roadParts),
                             transform().worldToLocalMatrix(), *roadMesh_);
  } else {
    // The road is gone: the mesh is emptied in place, and Commit bumps its version so the change
    // can be seen.
    roadMesh_->EditVertices().clear();
    roadMesh_->EditIndices().clear();
    roadMesh_->Commit();
  }
  built_ = seen_;
  builtValid_ = true;
}

const Mesh* MeshFilter::Resolve() {
  if (mesh == MeshShape::Road) Refresh(true);
  // Raw pointers: drawing asks every frame, and the meshes are held by the filter or for good.
  const Mesh* m = nullptr;
  switch (mesh) {
    case MeshShape::Box:
      m = MeshPrimitives::Box().get();
      break;
    case MeshShape::Cylinder:
      m = MeshPrimitives::Cylinder().get();
      break;
    case MeshShape::Sphere:
      m = MeshPrimitives::Sphere().get();
      break;
    case MeshShape::Road:
      m = roadMesh_.get();
      break;
    case MeshShape::Custom:
      m = custom_.get();
      break;
    case MeshShape::None:
      break;
  }
  // A mesh without triangles counts as none, so an emptied road gives null.
  return m != nullptr && !m->empty() ? m : nullptr;
}

void MeshFilter::Awake() {
  Refresh(false);
}

void MeshFilter::LateUpdate() {
  // The other shapes get their bounds in Awake or SetSharedMesh, so the repeated check is spent on
  // roads alone.
  if (mesh == MeshShape::Road) Refresh(false);
}

}  // namespace engine
