/*
 * Builds a road's triangles along a spline and shares them out among child objects with mesh
 * colliders. Build fills mesh_, PieceStarts cuts it into stretches, and HandToPieces copies each
 * stretch into one piece object, or into two for the walls. The child objects are held in Refs and
 * reused by later builds, which refresh their tags, layers and meshes. pieceStarts_ must be filled
 * before HandToPieces runs, and remap_ is scratch that each extraction leaves reset for the next.
 */
#include "engine/spline/road_mesh.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/spline/spline_computer.h"

namespace engine {

void RoadMesh::Awake() {
  Build();
}

SplineComputer* RoadMesh::Computer() const {
  if (SplineComputer* c = spline.Get()) return c;
  return GetComponent<SplineComputer>();
}

GameObject* RoadMesh::surfaceObject() const {
  return surfaceObject_.Get();
}

GameObject* RoadMesh::wallObject() const {
  return wallObject_.Get();
}

std::string RoadMesh::Where() const {
  const Scene* scene = gameObject().scene();
  std::string where = scene != nullptr && !scene->path().empty() ? scene->path() + ": " : std::string();
  return where + "object '" + gameObject().name() + "', RoadMesh: ";
}

void RoadMesh::Build() {
  const std::string problem = settings.Check();
  // A problem does not stop the build: RoadMeshBuilder replaces bad lengths with defaults of its
  // own.
  if (!problem.empty()) Log::Error(Where() + problem);
  SplineComputer* computer = Computer();
  if (computer == nullptr) {
    Log::Error(Where() + "spline: no SplineComputer to follow");
    // The emptied mesh still goes on to the collider step, so pieces from an earlier build lose
    // their triangles instead of keeping the old road.
    mesh_.Clear();
  } else {
    RoadMeshBuilder::Build(computer->spline(), settings, mesh_, widthFunction_);
  }
  if (!colliders) return;

  std::string tag = surfaceTag;
  if (tag == kNotGroundTag) {
    // The drive model would not count the road as ground: riders would never get grip.
    Log::Error(Where() + "surfaceTag: \"" + tag +
               "\" marks colliders that are not ground; using \"Untagged\"");
    tag = "Untagged";
  }
  // One set of cuts serves both holders, so surface and wall pieces of the same number cover the
  // same steps.
  mesh_.PieceStarts(settings.pieceLength, pieceStarts_);
  if (GameObject* go = ColliderObject(surfaceObject_, transform(), kSurfaceObjectName, tag))
    HandToPieces(*go, surfacePieces_,
                 RoadKindBit(RoadSurfaceKind::Road) | RoadKindBit(RoadSurfaceKind::Shoulder),
                 kSurfaceObjectName, tag, false, surfaceMeshes_);
  if (GameObject* go = ColliderObject(wallObject_, transform(), kWallObjectName, wallTag))
    HandToPieces(*go, wallPieces_, RoadKindBit(RoadSurfaceKind::Wall), kWallObjectName, wallTag, true,
                 wallMeshes_);
}

// Creates an object only when the slot is empty and stores it there, so rebuilding does not pile
// up children. Tag and layer are set on each call, which is how a changed surfaceTag reaches
// existing objects.
GameObject* RoadMesh::ColliderObject(Ref<GameObject>& slot, Transform& parent, const std::string& name,
                                     const std::string& tag) {
  GameObject* go = slot.Get();
  if (go == nullptr) {
    go = gameObject().runtime().CreateGameObject(name, &parent);
    slot = go;
  }
  go->set_tag(tag);
  go->set_layer(gameObject().layer());
  return go;
}

void RoadMesh::HandToPieces(GameObject& holder, std::vector<Ref<GameObject>>& pieces, std::uint32_t kindMask,
                            const char* name, const std::string& tag, bool bySide,
                            std::vector<std::shared_ptr<const TriangleMesh>>& out) {
  out.clear();
  // The last entry marks the road's end, not a piece: four entries mean three stretches.
  const size_t stretches = pieceStarts_.empty() ? 0 : pieceStarts_.size() - 1;
  // Walls stand apart on the road's two sides: a piece each, so neither's box spans the road.
  const size_t perStretch = bySide ? 2 : 1;
  const size_t count = stretches * perStretch;
  // The list only grows, and the loop below runs past count to empty what is left over: if 5
  // stretches shrink to 3, surface pieces 3 and 4 get a null mesh.
  if (pieces.size() < count) pieces.resize(count);
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  for (size_t p = 0; p < pieces.size(); ++p) {
    const size_t stretch = p / perStretch;
    // Wall pieces alternate sides, so p = 3 is stretch 1, right side.
    const RoadSide side = !bySide ? RoadSide::Both : p % 2 == 0 ? RoadSide::Left : RoadSide::Right;
    std::string pieceName = std::string(name) + " " + std::to_string(stretch);
    if (side != RoadSide::Both) pieceName += side == RoadSide::Left ? " Left" : " Right";
    GameObject* go = ColliderObject(pieces[p], holder.transform(), pieceName, tag);
    if (go == nullptr) continue;
    vertices.clear();
    indices.clear();
    // Leftover pieces have no entry in pieceStarts_, so they must not reach the lookup below.
    if (p < count) {
      const Transform& local = go->transform();
      mesh_.Extract(kindMask, pieceStarts_[stretch], pieceStarts_[stretch + 1], side, vertices, indices,
                    remap_, [&](const Vector3& v) { return local.InverseTransformPoint(v); });
    }
    MeshCollider* collider = go->GetComponent<MeshCollider>();
    if (collider == nullptr) collider = go->AddComponent<MeshCollider>();
    // A piece past the road's end after a rebuild keeps its object and collides with nothing.
    std::shared_ptr<const TriangleMesh> triangles;
    if (!indices.empty()) {
      triangles = TriangleMesh::Create(std::move(vertices), std::move(indices),
                                       gameObject().name() + "/" + go->name());
      // Stored before the move below empties the pointer.
      out.push_back(triangles);
    }
    collider->SetSharedMesh(std::move(triangles));
  }
}

// The settings' members are listed directly, with no "settings" level between. widthFunction_ is
// not a field and has to be set from code.
void RoadMesh::Fields(engine::Fields& f) {
  f.Field("spline", spline);
  f.Field("spacing", settings.spacing);
  f.Field("width", settings.width);
  f.List("widths", settings.widths);
  f.Field("shoulderWidth", settings.shoulderWidth);
  f.Field("wallHeight", settings.wallHeight);
  f.Field("wallThickness", settings.wallThickness);
  f.Field("pieceLength", settings.pieceLength);
  f.List("wallGaps", settings.wallGaps);
  f.Field("surfaceTag", surfaceTag);
  f.Field("wallTag", wallTag);
  f.Field("colliders", colliders);
}

}  // namespace engine
