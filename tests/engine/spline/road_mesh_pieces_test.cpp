// The road's colliders in pieces along the road: every triangle in exactly one piece, neighbours
// meeting on a shared row of vertices, and bodies, wheels and rays crossing a seam just as they
// cross the same road made as one piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/physics/wheel_collider.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/road_mesh_builder.h"
#include "tests/engine/spline/spline_component_support.h"
#include "tests/engine/spline/test_roads.h"

namespace spline_test {
namespace {

using engine::RoadMesh;
using engine::RoadMeshData;
using engine::RoadMeshSettings;
using engine::RoadSide;
using engine::RoadSurfaceKind;
using engine::Spline;
using engine::SplineSample;
using engine::Vector3;

constexpr float kDt = 0.02f;

TEST(RoadMeshPieces, EveryStepLiesInOnePieceAndPiecesAreNearTheirLength) {
  const Spline road(HillyLoopPoints(), true);
  RoadMeshData mesh;
  engine::RoadMeshBuilder::Build(road, RoadMeshSettings{}, mesh);
  for (const float length : {16.0f, 48.0f, 100.0f}) {
    std::vector<int> starts;
    mesh.PieceStarts(length, starts);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts.front(), 0);
    EXPECT_EQ(starts.back(), mesh.triangleCount());
    const int pieces = static_cast<int>(starts.size()) - 1;
    EXPECT_NEAR(static_cast<float>(pieces), road.Length() / length, 1.0f) << length;
    for (int p = 0; p < pieces; ++p) {
      ASSERT_LT(starts[p], starts[p + 1]) << "piece " << p << " is empty";
      // A piece holds whole steps: it begins where its first step does, and that step follows
      // the one its neighbour ends on, so the two share the row between them.
      const int first = mesh.StepOf(starts[p]);
      const int last = mesh.StepOf(starts[p + 1] - 1);
      if (p > 0) {
        EXPECT_EQ(first, mesh.StepOf(starts[p] - 1) + 1) << "piece " << p;
      }
      const float from = mesh.rowDistances[static_cast<size_t>(first)];
      const float to = static_cast<size_t>(last + 1) < mesh.rowDistances.size()
                           ? mesh.rowDistances[static_cast<size_t>(last + 1)]
                           : road.Length();
      EXPECT_NEAR(to - from, road.Length() / static_cast<float>(pieces), 2.0f * 2.0f) << "piece " << p;
    }
  }
  // No length, or one longer than the road: the road is one piece.
  for (const float length : {0.0f, 1e6f}) {
    std::vector<int> starts;
    mesh.PieceStarts(length, starts);
    EXPECT_EQ(starts, (std::vector<int>{0, mesh.triangleCount()})) << length;
  }
}

TEST(RoadMeshPieces, WallTrianglesKnowTheirSide) {
  const Spline road(StraightPoints(40.0f), false);
  RoadMeshData mesh;
  engine::RoadMeshBuilder::Build(road, RoadMeshSettings{}, mesh);
  int left = 0, right = 0;
  for (int t = 0; t < mesh.triangleCount(); ++t) {
    const RoadSide side = mesh.SideOf(t);
    if (mesh.triangleKinds[static_cast<size_t>(t)] != RoadSurfaceKind::Wall) {
      EXPECT_EQ(side, RoadSide::Both) << t;
      continue;
    }
    ASSERT_NE(side, RoadSide::Both) << t;
    // The straight road runs along +Z with right toward -X... or +X: read it off the spline.
    const Vector3 rightDir = road.EvaluateAtDistance(20.0f).right;
    const Vector3 c = (mesh.vertices[mesh.indices[static_cast<size_t>(t) * 3]] +
                       mesh.vertices[mesh.indices[static_cast<size_t>(t) * 3 + 1]] +
                       mesh.vertices[mesh.indices[static_cast<size_t>(t) * 3 + 2]]) /
                      3.0f;
    EXPECT_EQ(glm::dot(c, rightDir) > 0.0f, side == RoadSide::Right) << t;
    (side == RoadSide::Left ? left : right) += 1;
  }
  EXPECT_EQ(left, right);
  EXPECT_EQ(left + right, mesh.CountOf(RoadSurfaceKind::Wall));
}

// A road on its own runtime and physics world, cut into pieces of `pieceLength` (0: one piece).
struct World {
  explicit World(const std::vector<engine::SplinePoint>& points, bool closed, float pieceLength)
      : runtime(MakeRuntime()), physics(std::make_unique<engine::PhysicsWorld>(*runtime)) {
    spline = MakeRoad(*runtime, "Road", points, closed);
    engine::GameObject* go = runtime->CreateGameObject("Track");
    runtime->BeginBatch();
    track = go->AddComponent<RoadMesh>();
    track->spline = spline;
    track->settings.pieceLength = pieceLength;
    runtime->EndBatch();
  }
  ~World() {
    physics.reset();
    runtime.reset();
  }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) physics->PhysicsStep(kDt);
  }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> physics;
  engine::SplineComputer* spline = nullptr;
  RoadMesh* track = nullptr;
};

// A straight road 200 m long with gentle hills, so seams fall on slopes and crests.
std::vector<engine::SplinePoint> RollingPoints() {
  std::vector<engine::SplinePoint> points;
  for (int i = 0; i <= 10; ++i) {
    const float z = 20.0f * static_cast<float>(i);
    points.push_back({Vector3(0.0f, 1.5f * std::sin(0.07f * z), z), 0.0f});
  }
  return points;
}

class RoadPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::RegisterSplineComponents(engine::ComponentRegistry::Instance());
    log = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    EXPECT_TRUE(log->Of(engine::LogLevel::Error).empty())
        << testing::PrintToString(log->Of(engine::LogLevel::Error));
    log.reset();
    engine::Log::SetConsole(true);
  }
  std::unique_ptr<engine::LogCapture> log;
};

TEST_F(RoadPiecesTest, PiecesCarryTheRoadsTagLayerAndEveryTriangle) {
  World w(HillyLoopPoints(), true, 40.0f);
  engine::GameObject* surface = w.track->surfaceObject();
  engine::GameObject* walls = w.track->wallObject();
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(walls, nullptr);
  const RoadMeshData& mesh = w.track->mesh();
  int surfaceTriangles = 0, wallTriangles = 0;
  for (const auto& m : w.track->surfaceMeshes()) surfaceTriangles += m->triangleCount();
  for (const auto& m : w.track->wallMeshes()) wallTriangles += m->triangleCount();
  EXPECT_EQ(surfaceTriangles, mesh.CountOf(RoadSurfaceKind::Road) + mesh.CountOf(RoadSurfaceKind::Shoulder));
  EXPECT_EQ(wallTriangles, mesh.CountOf(RoadSurfaceKind::Wall));
  const size_t pieces = w.track->surfaceMeshes().size();
  EXPECT_NEAR(static_cast<float>(pieces), w.spline->Length() / 40.0f, 1.0f);
  EXPECT_EQ(w.track->wallMeshes().size(), 2 * pieces) << "a wall piece on each side of each stretch";
  EXPECT_EQ(surface->transform().childCount(), static_cast<int>(pieces));
  for (int i = 0; i < surface->transform().childCount(); ++i) {
    engine::GameObject& piece = surface->transform().GetChild(i)->gameObject();
    EXPECT_EQ(piece.tag(), surface->tag());
    EXPECT_EQ(piece.layer(), w.track->gameObject().layer());
    ASSERT_NE(piece.GetComponent<engine::MeshCollider>(), nullptr);
  }
  // A rebuild keeps the piece objects and gives them new meshes.
  const auto first = w.track->surfaceMeshes().front();
  engine::GameObject* firstPiece = &surface->transform().GetChild(0)->gameObject();
  w.track->settings.width = 10.0f;
  w.track->Build();
  EXPECT_NE(w.track->surfaceMeshes().front(), first);
  EXPECT_EQ(&surface->transform().GetChild(0)->gameObject(), firstPiece);
  EXPECT_EQ(surface->transform().childCount(), static_cast<int>(pieces));
}

TEST_F(RoadPiecesTest, RaysFindTheSameRoadOnAndBesideEverySeam) {
  World whole(HillyLoopPoints(), true, 0.0f);
  World cut(HillyLoopPoints(), true, 24.0f);
  ASSERT_EQ(whole.track->surfaceMeshes().size(), 1u);
  ASSERT_GT(cut.track->surfaceMeshes().size(), 50u);
  const RoadMeshData& mesh = cut.track->mesh();
  std::vector<int> starts;
  mesh.PieceStarts(24.0f, starts);
  int probes = 0;
  for (size_t p = 1; p + 1 < starts.size(); ++p) {
    const float seam = mesh.rowDistances[static_cast<size_t>(mesh.StepOf(starts[p]))];
    for (const float along : {-0.05f, -0.001f, 0.0f, 0.001f, 0.05f}) {
      const SplineSample s = whole.spline->spline().EvaluateAtDistance(seam + along);
      for (const float across : {-7.4f, -3.0f, 0.0f, 2.5f, 5.99f, 7.0f, 7.7f}) {
        const Vector3 above = s.position + s.right * across + s.up * 3.0f;
        engine::RaycastHit a, b;
        const bool hitWhole = whole.physics->Raycast(above, -s.up, a, 10.0f);
        const bool hitCut = cut.physics->Raycast(above, -s.up, b, 10.0f);
        ASSERT_TRUE(hitWhole) << "seam at " << seam << " m, " << along << " along, " << across << " across";
        ASSERT_TRUE(hitCut) << "seam at " << seam << " m, " << along << " along, " << across << " across";
        EXPECT_NEAR(a.distance, b.distance, 1e-4f) << seam << " " << along << " " << across;
        // Right on the seam the ray meets the edge of two triangles and either may report it.
        if (along != 0.0f) {
          EXPECT_GT(glm::dot(a.normal, b.normal), 0.99999f) << seam << " " << along << " " << across;
        }
        EXPECT_EQ(b.collider->gameObject().tag(), a.collider->gameObject().tag());
        ++probes;
      }
    }
  }
  EXPECT_GT(probes, 1000);
}

// A box sliding down the rolling road (no wheels): contacts run across many seams.
struct Slide {
  std::vector<Vector3> positions;
  std::vector<Vector3> velocities;
};

Slide SlideABox(float pieceLength) {
  World w(RollingPoints(), false, pieceLength);
  const SplineSample s = w.spline->spline().EvaluateAtDistance(10.0f);
  engine::GameObject* go = w.runtime->CreateGameObject("Box");
  go->transform().SetPosition(s.position + s.up * 0.32f);
  go->transform().SetRotation(engine::LookRotation(s.forward, s.up));
  auto* rb = go->AddComponent<engine::Rigidbody>();
  rb->SetMass(2.0f);
  go->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.8f, 0.6f, 1.6f));
  rb->SetVelocity(s.forward * 14.0f);
  Slide slide;
  for (int i = 0; i < 200; ++i) {
    w.Step();
    slide.positions.push_back(rb->position());
    slide.velocities.push_back(rb->velocity());
  }
  return slide;
}

TEST_F(RoadPiecesTest, ABoxSlidesAcrossSeamsAsOnOnePiece) {
  const Slide whole = SlideABox(0.0f);
  const Slide cut = SlideABox(6.0f);
  ASSERT_EQ(whole.positions.size(), cut.positions.size());
  // It slid a long way, over a crest and a dip and across several seams, and stayed on the road.
  EXPECT_GT(cut.positions.back().z - cut.positions.front().z, 25.0f);
  float worstJolt = 0.0f, worstJoltWhole = 0.0f, worstSpeed = 0.0f, worstLift = 0.0f;
  for (size_t i = 1; i < cut.positions.size(); ++i) {
    worstJolt = std::max(worstJolt, glm::length(cut.velocities[i] - cut.velocities[i - 1]));
    worstJoltWhole = std::max(worstJoltWhole, glm::length(whole.velocities[i] - whole.velocities[i - 1]));
    worstSpeed = std::max(worstSpeed, std::fabs(cut.velocities[i].z - whole.velocities[i].z));
    worstLift = std::max(worstLift, cut.velocities[i].y - whole.velocities[i].y);
  }
  // A box on a triangle mesh jostles a little anyway; a seam that caught it would take a metre a
  // second or more off its speed in one step, one that threw it would lift it as much.
  EXPECT_LT(worstJolt, worstJoltWhole + 0.05f);
  EXPECT_LT(worstSpeed, 0.25f);
  EXPECT_LT(worstLift, 0.5f);
  EXPECT_NEAR(cut.positions.back().z, whole.positions.back().z, 0.2f);
  EXPECT_NEAR(cut.positions.back().y, whole.positions.back().y, 0.05f);
}

// A cart on four wheel colliders rolling along the rolling road: the rays meet every seam.
std::vector<float> RollACart(float pieceLength) {
  World w(RollingPoints(), false, pieceLength);
  const SplineSample s = w.spline->spline().EvaluateAtDistance(10.0f);
  engine::GameObject* go = w.runtime->CreateGameObject("Cart");
  go->transform().SetPosition(s.position + s.up * 0.75f);
  go->transform().SetRotation(engine::LookRotation(s.forward, s.up));
  auto* rb = go->AddComponent<engine::Rigidbody>();
  rb->SetMass(100.0f);
  go->AddComponent<engine::BoxCollider>()->SetSize(Vector3(1.2f, 0.4f, 2.0f));
  std::vector<engine::WheelCollider*> wheels;
  for (const Vector3& at : {Vector3(-0.6f, -0.2f, 0.8f), Vector3(0.6f, -0.2f, 0.8f),
                            Vector3(-0.6f, -0.2f, -0.8f), Vector3(0.6f, -0.2f, -0.8f)}) {
    engine::GameObject* wgo = w.runtime->CreateGameObject("Wheel", &go->transform());
    wgo->transform().SetLocalPosition(at);
    auto* wheel = wgo->AddComponent<engine::WheelCollider>();
    wheel->SetRadius(0.3f);
    wheel->SetSuspensionDistance(0.3f);
    wheel->SetSuspensionSpring(engine::JointSpring{5000.0f, 1500.0f, 0.0f});
    wheels.push_back(wheel);
  }
  rb->SetVelocity(s.forward * 12.0f);
  std::vector<float> compressions;
  for (int i = 0; i < 250; ++i) {
    w.Step();
    for (const engine::WheelCollider* wheel : wheels) {
      compressions.push_back(wheel->isGrounded() ? wheel->compression() : -1.0f);
    }
  }
  compressions.push_back(rb->position().z);
  return compressions;
}

TEST_F(RoadPiecesTest, AWheelRollsAcrossSeamsAsOnOnePiece) {
  const std::vector<float> whole = RollACart(0.0f);
  const std::vector<float> cut = RollACart(6.0f);
  ASSERT_EQ(whole.size(), cut.size());
  EXPECT_GT(whole.back(), 40.0f) << "the cart rolled across many seams";
  int grounded = 0;
  for (size_t i = 0; i + 1 < whole.size(); ++i) {
    ASSERT_NEAR(cut[i], whole[i], 1e-3f) << "wheel reading " << i << ": a seam moved the ground";
    grounded += cut[i] >= 0.0f ? 1 : 0;
  }
  EXPECT_EQ(grounded, static_cast<int>(whole.size()) - 1) << "every wheel stayed on the ground";
  EXPECT_NEAR(cut.back(), whole.back(), 1e-3f);
}

}  // namespace
}  // namespace spline_test
