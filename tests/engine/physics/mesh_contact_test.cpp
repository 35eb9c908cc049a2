// Bodies against a road-like mesh: wide triangles spanning the whole width, banked, so their
// bounds meet a body's bounds while their plane is well below it. The engine's mesh contact pass
// turns such triangles away before the exact test; every run here is made twice, with that pass
// and with Bullet's own, and the two must agree to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/detail/mesh_contact.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr float kBank = 0.26f;  // radians (15°): the road's left edge is 3.6 m above its right
constexpr float kWidth = 14.0f;
constexpr float kPiece = 4.0f;  // metres of road per pair of triangles
constexpr int kPieces = 20;

/// A straight road along +x, banked about its centre line, two triangles per piece, each as wide
/// as the road. `drop` lowers it by that many metres per piece (a slope).
std::shared_ptr<const TriangleMesh> BankedRoad(float drop = 0.0f) {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  const float rise = 0.5f * kWidth * std::sin(kBank);
  const float across = 0.5f * kWidth * std::cos(kBank);
  for (int i = 0; i <= kPieces; ++i) {
    const float x = kPiece * static_cast<float>(i - kPieces / 2);
    const float y = -drop * static_cast<float>(i);
    vertices.emplace_back(x, y - rise, -across);
    vertices.emplace_back(x, y + rise, across);
  }
  for (int i = 0; i < kPieces; ++i) {
    const auto a = static_cast<std::uint32_t>(2 * i);
    indices.insert(indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
  return TriangleMesh::Create(std::move(vertices), std::move(indices), "banked road");
}

/// Height of the flat banked road at lateral offset z (no slope).
float RoadHeight(float z) {
  return z * std::tan(kBank);
}

enum class Shape { Sphere, Box, Capsule, Motorbike };

struct Case {
  const char* name;
  Shape shape;
  float clearance;    // metres between the body's lowest point and the road at the start
  Vector3 velocity;   // at the start
  float drop = 0.0f;  // road slope, metres per piece
  float roadScale = 1.0f;
  int steps = 150;
  float roadShift = 0.0f;  // metres along the road the road's object is moved (off the origin)
};

struct Sample {
  Vector3 position;
  Quaternion rotation;
  Vector3 velocity;
  Vector3 angularVelocity;
  int enters;
  int stays;
};

bool SameBits(const Sample& a, const Sample& b) {
  return std::memcmp(&a.position, &b.position, sizeof(Vector3)) == 0 &&
         std::memcmp(&a.rotation, &b.rotation, sizeof(Quaternion)) == 0 &&
         std::memcmp(&a.velocity, &b.velocity, sizeof(Vector3)) == 0 &&
         std::memcmp(&a.angularVelocity, &b.angularVelocity, sizeof(Vector3)) == 0 && a.enters == b.enters &&
         a.stays == b.stays;
}

struct Record {
  std::vector<Sample> samples;
  detail::MeshContactCounts counts;  // triangles met by the engine's pass during the run
};

// Restores the default pass when a run ends, whatever happened in it.
struct PassChoice {
  explicit PassChoice(bool on) { detail::UseMeshContactPass(on); }
  ~PassChoice() { detail::UseMeshContactPass(true); }
};

// Two end spheres and a middle box on child objects: one compound body, shaped like a motorbike.
void AddMotorbikeParts(Runtime& runtime, GameObject& body) {
  for (float x : {-0.7f, 0.7f}) {
    GameObject* end = runtime.CreateGameObject("End", &body.transform());
    end->transform().SetLocalPosition(Vector3(x, 0.0f, 0.0f));
    end->AddComponent<SphereCollider>()->SetRadius(0.3f);
  }
  GameObject* middle = runtime.CreateGameObject("Middle", &body.transform());
  middle->transform().SetLocalPosition(Vector3(0.0f, 0.2f, 0.0f));
  middle->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 0.5f, 0.4f));
}

Record Simulate(const Case& c, bool enginePass) {
  PassChoice choice(enginePass);
  Runtime runtime;
  PhysicsWorld world(runtime);

  GameObject* road = runtime.CreateGameObject("Road");
  road->transform().SetLocalScale(Vector3(c.roadScale));
  road->transform().SetPosition(Vector3(c.roadShift, 0.0f, 0.0f));
  road->AddComponent<MeshCollider>()->SetSharedMesh(BankedRoad(c.drop));

  // Lowest point below the body's origin, for the starting height.
  float below = 0.5f;
  GameObject* body = runtime.CreateGameObject("Body");
  Rigidbody* rb = body->AddComponent<Rigidbody>();
  rb->SetMass(c.shape == Shape::Motorbike ? 150.0f : 2.0f);
  switch (c.shape) {
    case Shape::Sphere:
      body->AddComponent<SphereCollider>()->SetRadius(0.5f);
      break;
    case Shape::Box:
      body->AddComponent<BoxCollider>()->SetSize(Vector3(1.6f, 0.6f, 0.8f));
      below = 0.3f;
      break;
    case Shape::Capsule: {
      // Lying across the road: a shape the filter bounds through its support points.
      CapsuleCollider* capsule = body->AddComponent<CapsuleCollider>();
      capsule->SetRadius(0.3f);
      capsule->SetHeight(1.6f);
      capsule->SetDirection(2);
      below = 0.3f;
      break;
    }
    case Shape::Motorbike:
      AddMotorbikeParts(runtime, *body);
      below = 0.3f;
      break;
  }
  // Lean the body with the road so it meets the surface square, offset across the road.
  const float z = 2.0f;
  const float up = std::cos(kBank);  // the surface normal's height part
  body->transform().SetPosition(
      Vector3(-10.0f, c.roadScale * RoadHeight(z) + (below + c.clearance) / up, c.roadScale * z));
  body->transform().SetRotation(glm::angleAxis(kBank, Vector3(1.0f, 0.0f, 0.0f)));
  rb->SetVelocity(c.velocity);
  auto* log = body->AddComponent<ContactLog>();

  Record run;
  const detail::MeshContactCounts before = detail::MeshContactTriangleCounts();
  for (int i = 0; i < c.steps; ++i) {
    world.PhysicsStep(kDt);
    run.samples.push_back({rb->position(), rb->rotation(), rb->velocity(), rb->angularVelocity(),
                           log->collisionEnter, log->collisionStay});
  }
  const detail::MeshContactCounts after = detail::MeshContactTriangleCounts();
  run.counts.tested = after.tested - before.tested;
  run.counts.skipped = after.skipped - before.skipped;
  run.counts.idle = after.idle - before.idle;
  return run;
}

class MeshContactPassTest : public ::testing::TestWithParam<Case> {};

TEST_P(MeshContactPassTest, MovesExactlyAsWithBulletsOwnPass) {
  const Case& c = GetParam();
  const Record bullet = Simulate(c, false);
  const Record ours = Simulate(c, true);
  EXPECT_EQ(bullet.counts.tested + bullet.counts.skipped, 0u) << "Bullet's own pass ran the engine's";
  ASSERT_EQ(bullet.samples.size(), ours.samples.size());
  for (std::size_t i = 0; i < ours.samples.size(); ++i)
    ASSERT_TRUE(SameBits(bullet.samples[i], ours.samples[i])) << "step " << i;
  // The runs met the road, through the engine's pass.
  const Sample& last = ours.samples.back();
  EXPECT_GE(last.enters, 1);
  EXPECT_GT(last.stays, 10);
  EXPECT_GT(ours.counts.tested, 0u);
  EXPECT_TRUE(Finite(last.position));
}

INSTANTIATE_TEST_SUITE_P(
    BankedRoad, MeshContactPassTest,
    ::testing::Values(
        Case{"SphereResting", Shape::Sphere, 0.0f, Vector3(0.0f)},
        Case{"SphereRollingAlong", Shape::Sphere, 0.0f, Vector3(8.0f, 0.0f, 0.0f)},
        Case{"SphereDropped", Shape::Sphere, 1.5f, Vector3(2.0f, 0.0f, 0.0f)},
        Case{"BoxResting", Shape::Box, 0.0f, Vector3(0.0f)},
        Case{"BoxSlidingDownhill", Shape::Box, 0.0f, Vector3(6.0f, 0.0f, 0.0f), 0.4f},
        Case{"BoxDropped", Shape::Box, 1.5f, Vector3(1.0f, 0.0f, 0.0f)},
        Case{"CapsuleRollingDown", Shape::Capsule, 0.0f, Vector3(5.0f, 0.0f, 0.0f), 0.3f},
        Case{"CapsuleDropped", Shape::Capsule, 1.2f, Vector3(2.0f, 0.0f, 1.0f)},
        Case{"MotorbikeDropped", Shape::Motorbike, 1.0f, Vector3(10.0f, 0.0f, 0.0f)},
        Case{"MotorbikeDownhill", Shape::Motorbike, 0.0f, Vector3(12.0f, 0.0f, 0.5f), 0.3f},
        Case{"SphereOnScaledRoad", Shape::Sphere, 1.0f, Vector3(4.0f, 0.0f, 0.0f), 0.0f, 2.0f},
        Case{"SphereOnShiftedRoad", Shape::Sphere, 1.0f, Vector3(4.0f, 0.0f, 0.0f), 0.0f, 1.0f, 150, 3.0f},
        Case{"MotorbikeOnShiftedRoad", Shape::Motorbike, 0.5f, Vector3(8.0f, 0.0f, 0.0f), 0.2f, 1.0f, 150,
             -2.0f},
        Case{"MotorbikeOnScaledRoad", Shape::Motorbike, 0.5f, Vector3(8.0f, 0.0f, 0.0f), 0.2f, 1.5f}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A body held still above the road, gravity off: near the surface its triangles go to the exact
// test; half a metre up (its bounds still meet the banked triangles' bounds) they are turned away.
class HoveringBodyTest : public PhysicsTest {
 protected:
  detail::MeshContactCounts Hover(float clearance) {
    GameObject* road = Object("Road");
    road->AddComponent<MeshCollider>()->SetSharedMesh(BankedRoad());
    Rigidbody* ball =
        Ball("Ball", Vector3(0.0f, RoadHeight(1.0f) + (0.5f + clearance) / std::cos(kBank), 1.0f));
    ball->SetUseGravity(false);
    log = ball->gameObject().AddComponent<ContactLog>();
    const detail::MeshContactCounts before = detail::MeshContactTriangleCounts();
    Step(5);
    const detail::MeshContactCounts after = detail::MeshContactTriangleCounts();
    height = ball->position().y;
    return {after.tested - before.tested, after.skipped - before.skipped};
  }
  ContactLog* log = nullptr;
  float height = 0.0f;
};

TEST_F(HoveringBodyTest, WithinReachTrianglesGoToTheExactTest) {
  const detail::MeshContactCounts counts = Hover(0.005f);
  EXPECT_GT(counts.tested, 0u);
}

TEST_F(HoveringBodyTest, BeyondReachTrianglesAreTurnedAway) {
  const float start = RoadHeight(1.0f) + 1.0f / std::cos(kBank);
  const detail::MeshContactCounts counts = Hover(0.5f);
  EXPECT_EQ(counts.tested, 0u);
  EXPECT_GT(counts.skipped, 0u);
  EXPECT_EQ(log->collisionEnter, 0);
  EXPECT_FLOAT_EQ(height, start);  // nothing touched it
}

// A ball dropped onto the road stretched to twice its height comes to rest on the stretched
// surface (twice as steep), not where the unstretched one would hold it.
TEST_F(PhysicsTest, ABallRestsOnAStretchedMesh) {
  GameObject* road = Object("Road");
  road->transform().SetLocalScale(Vector3(1.0f, 2.0f, 1.0f));
  road->AddComponent<MeshCollider>()->SetSharedMesh(BankedRoad());
  const float z = 3.0f;
  const float slope = 2.0f * std::tan(kBank);
  Rigidbody* ball = Ball("Ball", Vector3(0.0f, slope * z + 2.0f, z));
  ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                       RigidbodyConstraints::FreezeRotation);
  Step(200);
  // Straight down onto a plane of that slope, the centre stops 0.5 m from it along its normal.
  EXPECT_NEAR(ball->position().y, slope * z + 0.5f * std::sqrt(1.0f + slope * slope), 0.03f);
}

// A bend's piece of road: a leg along +x and a leg along +z, flat at y = 0. Its bounds hold the
// square inside the bend, which the road never covers.
std::shared_ptr<const TriangleMesh> Bend() {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  const auto quad = [&](float x0, float z0, float x1, float z1) {
    const auto a = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {Vector3(x0, 0.0f, z0), Vector3(x0, 0.0f, z1), Vector3(x1, 0.0f, z0),
                                     Vector3(x1, 0.0f, z1)});
    indices.insert(indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  };
  for (int i = 0; i < 8; ++i)
    quad(5.0f * static_cast<float>(i), 0.0f, 5.0f * static_cast<float>(i + 1), 10.0f);
  for (int i = 2; i < 8; ++i)
    quad(30.0f, 5.0f * static_cast<float>(i), 40.0f, 5.0f * static_cast<float>(i + 1));
  return TriangleMesh::Create(std::move(vertices), std::move(indices), "bend");
}

// Steps the world, recording every body after each step and what the passes met meanwhile.
Record Run(PhysicsWorld& world, const std::vector<Rigidbody*>& bodies, int steps) {
  Record run;
  const detail::MeshContactCounts before = detail::MeshContactTriangleCounts();
  for (int i = 0; i < steps; ++i) {
    world.PhysicsStep(kDt);
    for (Rigidbody* rb : bodies)
      run.samples.push_back({rb->position(), rb->rotation(), rb->velocity(), rb->angularVelocity(), 0, 0});
  }
  const detail::MeshContactCounts after = detail::MeshContactTriangleCounts();
  run.counts.tested = after.tested - before.tested;
  run.counts.skipped = after.skipped - before.skipped;
  run.counts.idle = after.idle - before.idle;
  run.counts.quiet = after.quiet - before.quiet;
  return run;
}

void ExpectSameBits(const Record& bullet, const Record& ours) {
  ASSERT_EQ(bullet.samples.size(), ours.samples.size());
  for (std::size_t i = 0; i < ours.samples.size(); ++i)
    ASSERT_TRUE(SameBits(bullet.samples[i], ours.samples[i])) << "sample " << i;
}

// One ball rolling along the first leg; one dropped into the square inside the bend, which the
// mesh's bounds hold but no triangle reaches; one dropped onto the second leg's inner edge and one
// onto the first leg, each from a little above, so they start far from the triangles below and
// meet them a few steps on.
Record RunBend(bool enginePass) {
  PassChoice choice(enginePass);
  Runtime runtime;
  PhysicsWorld world(runtime);
  runtime.CreateGameObject("Road")->AddComponent<MeshCollider>()->SetSharedMesh(Bend());
  std::vector<Rigidbody*> balls;
  for (const Vector3& at : {Vector3(4.0f, 0.5f, 5.0f), Vector3(12.0f, 0.6f, 25.0f),
                            Vector3(29.8f, 0.9f, 20.0f), Vector3(20.0f, 1.2f, 4.0f)}) {
    GameObject* ball = runtime.CreateGameObject("Ball");
    ball->transform().SetPosition(at);
    Rigidbody* rb = ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    balls.push_back(rb);
  }
  balls[0]->SetVelocity(Vector3(6.0f, 0.0f, 0.0f));
  return Run(world, balls, 60);
}

// The pass leaves a pair alone while no triangle is near the shape and it keeps no contact point:
// Bullet's pass would change nothing there, and the balls move just as they do with it.
TEST(MeshContactIdleTest, ABodyWithinTheMeshsBoundsButNearNoTriangleIsLeftAlone) {
  const Record bullet = RunBend(false);
  const Record ours = RunBend(true);
  ExpectSameBits(bullet, ours);
  EXPECT_EQ(bullet.counts.idle, 0u);
  EXPECT_GT(ours.counts.idle, 3u) << "the dropped ball, passing through the mesh's bounds";
  EXPECT_GT(ours.counts.tested, 0u) << "the rolling ball";
  // The rolling ball stayed on the road; the one dropped inside the bend fell through; the one
  // dropped onto the first leg rests on it.
  const std::size_t last = ours.samples.size() - 4;
  EXPECT_NEAR(ours.samples[last].position.y, 0.5f, 0.05f);
  EXPECT_LT(ours.samples[last + 1].position.y, -1.0f);
  EXPECT_NEAR(ours.samples[last + 3].position.y, 0.5f, 0.05f);
}

// The bend with a wall along the outside of its first leg, 4 m above and below it, so its bounds
// are 8 m tall: one motorbike-shaped body falls through the square inside the bend (within the
// bounds, near no triangle: the whole pass is left at once while it falls), another lands on the
// first leg, still within the bounds.
Record RunBendWithWall(bool enginePass) {
  PassChoice choice(enginePass);
  Runtime runtime;
  PhysicsWorld world(runtime);
  std::shared_ptr<const TriangleMesh> bend = Bend();
  std::vector<Vector3> vertices = bend->vertices();
  std::vector<std::uint32_t> indices = bend->indices();
  const auto a = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {Vector3(0.0f, -4.0f, 0.0f), Vector3(0.0f, 4.0f, 0.0f),
                                   Vector3(40.0f, -4.0f, 0.0f), Vector3(40.0f, 4.0f, 0.0f)});
  indices.insert(indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  runtime.CreateGameObject("Road")->AddComponent<MeshCollider>()->SetSharedMesh(
      TriangleMesh::Create(std::move(vertices), std::move(indices), "bend with wall"));
  std::vector<Rigidbody*> bikes;
  for (const Vector3& at : {Vector3(12.0f, 3.0f, 25.0f), Vector3(20.0f, 2.0f, 5.0f)}) {
    GameObject* body = runtime.CreateGameObject("Bike");
    body->transform().SetPosition(at);
    Rigidbody* rb = body->AddComponent<Rigidbody>();
    rb->SetMass(150.0f);
    AddMotorbikeParts(runtime, *body);
    bikes.push_back(rb);
  }
  bikes[1]->SetVelocity(Vector3(3.0f, 0.0f, 0.0f));
  return Run(world, bikes, 80);
}

TEST(MeshContactIdleTest, AMotorbikeWithinTheMeshsBoundsButNearNoTriangleIsLeftAloneWhole) {
  const Record bullet = RunBendWithWall(false);
  const Record ours = RunBendWithWall(true);
  ExpectSameBits(bullet, ours);
  EXPECT_EQ(bullet.counts.quiet, 0u);
  EXPECT_GT(ours.counts.quiet, 10u) << "both bodies start inside the bounds, away from the triangles";
  EXPECT_GT(ours.counts.tested, 0u) << "the landing one";
  const std::size_t last = ours.samples.size() - 2;
  EXPECT_LT(ours.samples[last].position.y, -1.0f);              // fell through the bend's square
  EXPECT_NEAR(ours.samples[last + 1].position.y, 0.3f, 0.05f);  // rests on its end spheres
}

// A road made of pieces one after the other along +x, each 10 m long and 10 m wide, flat at y = 0,
// with a wall along its left side 4 m above and below it (so each piece's bounds are 8 m tall).
void AddRoadPieces(Runtime& runtime, int pieces) {
  for (int p = 0; p < pieces; ++p) {
    const float x0 = 10.0f * static_cast<float>(p);
    const float x1 = x0 + 10.0f;
    std::vector<Vector3> vertices = {Vector3(x0, 0.0f, -5.0f),  Vector3(x0, 0.0f, 5.0f),
                                     Vector3(x1, 0.0f, -5.0f),  Vector3(x1, 0.0f, 5.0f),
                                     Vector3(x0, -4.0f, -5.0f), Vector3(x0, 4.0f, -5.0f),
                                     Vector3(x1, -4.0f, -5.0f), Vector3(x1, 4.0f, -5.0f)};
    std::vector<std::uint32_t> indices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    GameObject* piece = runtime.CreateGameObject("Piece");
    piece->AddComponent<MeshCollider>()->SetSharedMesh(
        TriangleMesh::Create(std::move(vertices), std::move(indices), "piece"));
  }
}

Rigidbody* AddBike(Runtime& runtime, const Vector3& at, const Vector3& velocity) {
  GameObject* body = runtime.CreateGameObject("Bike");
  body->transform().SetPosition(at);
  Rigidbody* rb = body->AddComponent<Rigidbody>();
  rb->SetMass(150.0f);
  AddMotorbikeParts(runtime, *body);
  rb->SetVelocity(velocity);
  return rb;
}

// A motorbike-shaped body flying level 2 m above the pieces, gravity off, across two joins: over
// each join it lies partly outside both pieces' bounds, near no triangle of either.
Record RunFlightOverJoins(bool enginePass, int steps) {
  PassChoice choice(enginePass);
  Runtime runtime;
  PhysicsWorld world(runtime);
  AddRoadPieces(runtime, 4);
  Rigidbody* bike = AddBike(runtime, Vector3(4.0f, 2.0f, 0.0f), Vector3(12.0f, 0.0f, 0.0f));
  bike->SetUseGravity(false);
  return Run(world, {bike}, steps);
}

TEST(MeshContactIdleTest, AMotorbikeOverAJoinOfTwoPiecesIsLeftAloneWhole) {
  constexpr int kSteps = 80;
  const Record bullet = RunFlightOverJoins(false, kSteps);
  const Record ours = RunFlightOverJoins(true, kSteps);
  ExpectSameBits(bullet, ours);
  EXPECT_EQ(bullet.counts.quiet, 0u);
  // Every step one piece's pass at least, and over a join both, is left whole.
  EXPECT_GT(ours.counts.quiet, static_cast<std::uint64_t>(kSteps));
  EXPECT_EQ(ours.counts.tested + ours.counts.skipped, 0u) << "no part's own pass looked at a triangle";
  const Sample& last = ours.samples.back();
  EXPECT_GT(last.position.x, 20.0f);  // it crossed both joins
  EXPECT_FLOAT_EQ(last.position.y, 2.0f);
}

// Motorbike-shaped bodies landing on the pieces and riding over the joins, one at each: their
// parts meet the triangles, join and leave the pieces' passes, and some lie outside a piece's
// bounds while others touch it. On the third the middle part is on a layer the road ignores.
Record RunRideOverJoins(bool enginePass) {
  PassChoice choice(enginePass);
  Runtime runtime;
  PhysicsWorld world(runtime);
  world.IgnoreLayerCollision(0, 9);
  AddRoadPieces(runtime, 4);
  std::vector<Rigidbody*> bikes = {AddBike(runtime, Vector3(7.0f, 0.9f, 0.0f), Vector3(6.0f, 0.0f, 0.0f)),
                                   AddBike(runtime, Vector3(17.0f, 1.5f, 2.0f), Vector3(8.0f, 0.0f, -1.0f)),
                                   AddBike(runtime, Vector3(27.0f, 0.6f, -2.0f), Vector3(5.0f, -1.0f, 0.0f))};
  Transform& third = bikes[2]->gameObject().transform();
  for (int i = 0; i < third.childCount(); ++i)
    if (third.GetChild(i)->gameObject().GetComponent<BoxCollider>() != nullptr)
      third.GetChild(i)->gameObject().set_layer(9);
  return Run(world, bikes, 90);
}

TEST(MeshContactIdleTest, MotorbikesRidingOverJoinsMoveExactlyAsWithBulletsOwnPass) {
  const Record bullet = RunRideOverJoins(false);
  const Record ours = RunRideOverJoins(true);
  ExpectSameBits(bullet, ours);
  EXPECT_GT(ours.counts.tested, 0u) << "they landed";
  EXPECT_GT(ours.counts.quiet, 0u) << "while they fell";
  // All three rest on their end spheres past the join they started before.
  const std::size_t last = ours.samples.size() - 3;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(ours.samples[last + i].position.y, 0.3f, 0.05f) << "bike " << i;
    EXPECT_GT(ours.samples[last + i].position.x, 10.0f * static_cast<float>(i + 1)) << "bike " << i;
  }
}

}  // namespace
}  // namespace engine::physics_test
