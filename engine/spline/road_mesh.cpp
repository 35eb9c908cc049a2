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
  if (!problem.empty()) Log::Error(Where() + problem);
  SplineComputer* computer = Computer();
  if (computer == nullptr) {
    Log::Error(Where() + "spline: no SplineComputer to follow");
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
  if (GameObject* go = ColliderObject(surfaceObject_, kSurfaceObjectName, tag))
    surfaceMesh_ = HandToCollider(
        *go, RoadKindBit(RoadSurfaceKind::Road) | RoadKindBit(RoadSurfaceKind::Shoulder), kSurfaceObjectName);
  if (GameObject* go = ColliderObject(wallObject_, kWallObjectName, wallTag))
    wallMesh_ = HandToCollider(*go, RoadKindBit(RoadSurfaceKind::Wall), kWallObjectName);
}

GameObject* RoadMesh::ColliderObject(Ref<GameObject>& slot, const char* name, const std::string& tag) {
  GameObject* go = slot.Get();
  if (go == nullptr) {
    go = gameObject().runtime().CreateGameObject(name, &transform());
    slot = go;
  }
  go->set_tag(tag);
  go->set_layer(gameObject().layer());
  return go;
}

std::shared_ptr<const TriangleMesh> RoadMesh::HandToCollider(GameObject& go, std::uint32_t kindMask,
                                                             const char* name) {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  const Transform& local = go.transform();
  mesh_.Extract(kindMask, vertices, indices,
                [&](const Vector3& v) { return local.InverseTransformPoint(v); });
  MeshCollider* collider = go.GetComponent<MeshCollider>();
  if (collider == nullptr) collider = go.AddComponent<MeshCollider>();
  std::shared_ptr<const TriangleMesh> triangles;
  if (!indices.empty())
    triangles =
        TriangleMesh::Create(std::move(vertices), std::move(indices), gameObject().name() + "/" + name);
  collider->SetSharedMesh(triangles);
  return triangles;
}

void RoadMesh::Fields(engine::Fields& f) {
  f.Field("spline", spline);
  f.Field("spacing", settings.spacing);
  f.Field("width", settings.width);
  f.List("widths", settings.widths);
  f.Field("shoulderWidth", settings.shoulderWidth);
  f.Field("wallHeight", settings.wallHeight);
  f.Field("wallThickness", settings.wallThickness);
  f.List("wallGaps", settings.wallGaps);
  f.Field("surfaceTag", surfaceTag);
  f.Field("wallTag", wallTag);
  f.Field("colliders", colliders);
}

}  // namespace engine
