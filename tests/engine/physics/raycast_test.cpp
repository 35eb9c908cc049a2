/*
 * Casts rays through the static physics interface at boxes, a sphere and triangle meshes, and
 * checks whether they hit, what they hit and where. Each test sets up its own small scene, and
 * most rays fall from y 10, so an expected distance is 10 minus the height of the surface below.
 * No test advances the simulation: a query has to see objects as they were just created, moved,
 * relabelled, switched off or destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr Vector3 kDown{0.0f, -1.0f, 0.0f};

// The sphere's top is at 3 + 0.5 = 3.5, giving a distance of 6.5. The direction is deliberately
// three long: the distance must come out in world units and not in multiples of the direction.
TEST_F(PhysicsTest, ARayReportsTheClosestHit) {
  GameObject* low = Object("Low", Vector3(0.0f, 0.0f, 0.0f));
  low->AddComponent<BoxCollider>()->SetSize(Vector3(2.0f));
  GameObject* high = Object("High", Vector3(0.0f, 3.0f, 0.0f));
  SphereCollider* sphere = high->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), kDown * 3.0f, hit));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform(), &high->transform());
  // Beside the sphere the box is the first thing below.
  ASSERT_TRUE(Physics::Raycast(Vector3(0.8f, 10.0f, 0.0f), kDown, hit));
  // At x 0.8 the ray passes the sphere, whose radius is 0.5, but still meets the box, which
  // reaches to 1. The box's top is at 1, hence 9.
  EXPECT_EQ(hit.collider, low->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

struct LengthCase {
  float maxDistance;
  bool hits;
};

// The surface is 9.5 away, so 9.6 just reaches it and 9.4 falls just short. Zero and negative
// lengths are valid input that hits nothing.
TEST_F(PhysicsTest, ARayOnlyReachesItsLength) {
  Object("Box")->AddComponent<BoxCollider>();  // top at 0.5
  for (const LengthCase& c : std::vector<LengthCase>{
           {Physics::kInfinity, true}, {9.6f, true}, {9.4f, false}, {0.0f, false}, {-3.0f, false}}) {
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), kDown, hit, c.maxDistance), c.hits)
        << c.maxDistance;
  }
}

TEST_F(PhysicsTest, ARaySeesOnlyTheLayersOfItsMask) {
  GameObject* box = Object("Box");
  box->AddComponent<BoxCollider>();
  box->set_layer(5);
  const Vector3 from(0.0f, 10.0f, 0.0f);
  // The mask holds one bit per layer, so layer 5 is seen through bit 5 and missed through bit 4.
  EXPECT_TRUE(Physics::Raycast(from, kDown, Physics::kInfinity, 1 << 5));
  EXPECT_FALSE(Physics::Raycast(from, kDown, Physics::kInfinity, 1 << 4));
  EXPECT_TRUE(Physics::Raycast(from, kDown, Physics::kInfinity, layers::kAllLayers));
  box->set_layer(layers::kIgnoreRaycast);
  // Called without a mask: the default one leaves this layer out.
  EXPECT_FALSE(Physics::Raycast(from, kDown));
}

TEST_F(PhysicsTest, TriggersAreHitUnlessTheQueryIgnoresThem) {
  Object("Zone")->AddComponent<BoxCollider>()->SetIsTrigger(true);
  const Vector3 from(0.0f, 10.0f, 0.0f);
  EXPECT_TRUE(Physics::Raycast(from, kDown));
  EXPECT_FALSE(Physics::Raycast(from, kDown, Physics::kInfinity, layers::kDefaultRaycastLayers,
                                QueryTriggerInteraction::Ignore));
  // The global setting decides only for queries that do not choose for themselves, so the explicit
  // choice below still finds the zone.
  Physics::SetQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::Raycast(from, kDown));
  EXPECT_TRUE(Physics::Raycast(from, kDown, Physics::kInfinity, layers::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Collide));
}

TEST_F(PhysicsTest, ARayFindsTheBodyOfAChildShapeAndSeesItMove) {
  GameObject* root = Object("Cart", Vector3(0.0f, 0.0f, 0.0f));
  Rigidbody* rb = root->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* deck = Object("Deck", Vector3(5.0f, 0.0f, 0.0f), &root->transform());
  BoxCollider* box = deck->AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(5.0f, 10.0f, 0.0f), kDown, hit));
  EXPECT_EQ(hit.collider, box);
  // The child has no body of its own, so its collider reports the one on its parent.
  EXPECT_EQ(hit.rigidbody, rb);
  // Moved by code between steps: the query already sees the new place.
  root->transform().SetPosition(Vector3(0.0f, 2.0f, 0.0f));
  ASSERT_TRUE(Physics::Raycast(Vector3(5.0f, 10.0f, 0.0f), kDown, hit));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
}

// A 10 by 10 grid with two triangles per cell gives the 200 triangles. Its side of 20 is centred
// on the object, so it reaches 10 each way.
TEST_F(PhysicsTest, ARayHitsATriangleMeshWhereverItsObjectIs) {
  auto mesh = FlatGrid(20.0f, 10);
  ASSERT_EQ(mesh->triangleCount(), 200);
  GameObject* road = Object("Road", Vector3(0.0f, 1.0f, 0.0f));
  MeshCollider* collider = road->AddComponent<MeshCollider>();
  collider->SetSharedMesh(mesh);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(3.3f, 10.0f, -4.7f), kDown, hit));
  EXPECT_EQ(hit.collider, collider);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  // Tilted 90 degrees about z and moved: the same mesh is now a wall.
  road->transform().SetPositionAndRotation(Vector3(30.0f, 0.0f, 0.0f),
                                           EulerDegrees(Vector3(0.0f, 0.0f, 90.0f)));
  EXPECT_FALSE(Physics::Raycast(Vector3(3.3f, 10.0f, -4.7f), kDown));
  ASSERT_TRUE(Physics::Raycast(Vector3(0.0f, 2.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), hit));
  EXPECT_NEAR(hit.distance, 30.0f, 1e-3f);
  // Only the size of the component is checked, since a flat mesh can be met from either side.
  EXPECT_NEAR(std::abs(hit.normal.x), 1.0f, 1e-4f);
  // Scaled, it reaches further.
  road->transform().SetPositionAndRotation(Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(Physics::Raycast(Vector3(15.0f, 10.0f, 0.0f), kDown));
  road->transform().SetLocalScale(Vector3(2.0f, 1.0f, 2.0f));
  // Doubling the scale moves the edge from 10 to 20, so x 15 is now over the mesh.
  EXPECT_TRUE(Physics::Raycast(Vector3(15.0f, 10.0f, 0.0f), kDown));
}

// `problem` is a piece of text the logged error must contain.
struct BadMeshCase {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  const char* problem;
};

// The three cases are an index count that does not divide by 3, an index of 3 where only vertices
// 0 to 2 exist, and a vertex that is not a number. Each yields an empty mesh rather than a null
// one, so it can still be given to a collider.
TEST_F(PhysicsTest, ABadMeshIsRefusedWithItsNameAndCollidesWithNothing) {
  const Vector3 nan(std::nanf(""), 0.0f, 0.0f);
  const std::vector<Vector3> tri{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  for (const BadMeshCase& c :
       std::vector<BadMeshCase>{{tri, {0, 1}, "multiple of 3"},
                                {tri, {0, 1, 3}, "index 2"},
                                {{{0, 0, 0}, {0, 0, 1}, nan}, {0, 1, 2}, "vertex 2"}}) {
    LogCapture capture;
    Log::SetConsole(false);
    auto mesh = TriangleMesh::Create(c.vertices, c.indices, "Level/Road07");
    Log::SetConsole(true);
    EXPECT_TRUE(mesh->empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Level/Road07")) << c.problem;
    EXPECT_TRUE(capture.Contains(LogLevel::Error, c.problem)) << c.problem;
    GameObject* go = Object("Bad");
    go->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    // The point (0.2, 0.2) lies inside the triangle the vertices would have formed, so a mesh
    // accepted by mistake would be hit.
    EXPECT_FALSE(Physics::Raycast(Vector3(0.2f, 5.0f, 0.2f), kDown));
    runtime.DestroyImmediate(go);
  }
}

// None of these rays can be given a usable origin and unit direction: zero length, a coordinate
// that is not a number, and an infinite length.
TEST_F(PhysicsTest, ADegenerateRayHitsNothing) {
  Object("Box")->AddComponent<BoxCollider>();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, std::nanf(""), 0.0f), kDown, hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -Physics::kInfinity, 0.0f), hit));
}

TEST_F(PhysicsTest, DisabledCollidersAreNotHit) {
  BoxCollider* box = Object("Box")->AddComponent<BoxCollider>();
  EXPECT_TRUE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), kDown));
  box->set_enabled(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), kDown));
  // Enabled again first, so that the last miss is due to the inactive object alone.
  box->set_enabled(true);
  box->gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), kDown));
}

}  // namespace
}  // namespace engine::physics_test
