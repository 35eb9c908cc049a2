// Ground rays cast again and again through a cache of the resting colliders near them (and of the
// road pieces with no triangle near them) find the hit Bullet's own world query finds, to the
// bit, on the pieces of a real road with boxes on it:
// while the cache holds, when the resting colliders move, leave, come back or are destroyed, for
// rays that end exactly on the road, and where two colliders lie at the same distance.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/physics/detail/ray_leaf_cache.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/spline_components.h"
#include "engine/spline/spline_computer.h"
#include "physics_test_support.h"
#include "tests/engine/spline/test_roads.h"

namespace engine::physics_test {
namespace {

using detail::RayLeafCache;

constexpr Vector3 kDown{0.0f, -1.0f, 0.0f};
constexpr std::uint32_t kAll = 0xffffffffu;

bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool SameBits(const Vector3& a, const Vector3& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

class RayLeafCacheTest : public PhysicsTest {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    RegisterSplineComponents(ComponentRegistry::Instance());
    GameObject* go = runtime.CreateGameObject("Road");
    runtime.BeginBatch();
    auto* spline = go->AddComponent<SplineComputer>();
    for (const SplinePoint& p : spline_test::HillyLoopPoints())
      spline->points.push_back({p.position, p.roll});
    spline->closed = true;
    road = go->AddComponent<RoadMesh>();
    road->spline = spline;
    road->settings.pieceLength = 40.0f;
    runtime.EndBatch();
    Log::SetConsole(true);
    int i = 0;
    for (const auto& m : road->surfaceMeshes()) Piece(m, i++);
    for (const auto& m : road->wallMeshes()) Piece(m, i++);
    ASSERT_GT(i, 20);
  }

  void Piece(const std::shared_ptr<const TriangleMesh>& mesh, int i) {
    GameObject* go = Object("Piece " + std::to_string(i));
    go->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
  }

  // A point on the road's centre line, `along` (0..1) of the way round.
  Vector3 RoadPoint(float along) const { return road->spline->spline().Evaluate(along).position; }

  // Steps until the broadphase has settled its resting tree (nothing left to re-sort), so the
  // caches are used; at most `limit` steps.
  void Settle(int limit = 400) {
    for (int i = 0; i < limit; ++i) Step();
  }

  // One ray straight down through a cache, through the engine's plain query and through Bullet's
  // own: all the same, to the bit. Returns whether it hit.
  bool Expect(RayLeafCache& cache, const Vector3& from, float length, const std::string& what) {
    return ExpectAlong(cache, from, kDown, length, what);
  }

  // Expect for any unit direction.
  bool ExpectAlong(RayLeafCache& cache, const Vector3& from, const Vector3& direction, float length,
                   const std::string& what) {
    RaycastHit cached, bullet;
    const bool c = detail::CastRayNear(world, cache, from, direction, length, kAll, false, nullptr, cached);
    const bool b = detail::CastRayByBullet(world, from, direction, length, kAll, false, nullptr, bullet);
    EXPECT_EQ(c, b) << what;
    if (c != b || !c) return c;
    EXPECT_EQ(cached.collider, bullet.collider) << what;
    EXPECT_TRUE(SameBits(cached.distance, bullet.distance))
        << what << ": " << cached.distance << " against " << bullet.distance;
    EXPECT_TRUE(SameBits(cached.point, bullet.point)) << what;
    EXPECT_TRUE(SameBits(cached.normal, bullet.normal)) << what;
    return c;
  }

  static bool Listed(const RayLeafCache& cache) { return cache.broadphase != nullptr && cache.count >= 0; }

  RoadMesh* road = nullptr;
};

TEST_F(RayLeafCacheTest, WheelsRidingTheRoadFindBulletsHitsThroughTheirCaches) {
  // Boxes on the road, two of them in the very same place (a tie the first reported must win).
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 12; ++i) {
    const Vector3 at = RoadPoint(0.02f + 0.04f * static_cast<float>(i)) + Vector3(0.0f, 0.3f, 0.0f);
    for (int twin = 0; twin < (i % 3 == 0 ? 2 : 1); ++twin) {
      GameObject* box = Object("Box " + std::to_string(i) + "/" + std::to_string(twin), at);
      box->AddComponent<BoxCollider>()->SetSize(Vector3(1.5f, 0.6f, 1.5f));
      boxes.push_back(box);
    }
  }
  Ball("Moving", RoadPoint(0.1f) + Vector3(0.0f, 3.0f, 0.0f));
  Settle();

  constexpr int kWheels = 4;
  RayLeafCache caches[kWheels];
  int hits = 0, listedRays = 0, rays = 0, quietLeaves = 0;
  const int kSteps = 1500;
  for (int step = 0; step < kSteps; ++step) {
    // Mid-run the resting colliders change: a box moves off, one is destroyed, one comes back.
    if (step == 300) boxes[1]->transform().SetPosition(RoadPoint(0.5f) + Vector3(0.2f, 0.25f, 0.1f));
    if (step == 600) runtime.DestroyImmediate(boxes[4]);
    if (step == 900) {
      GameObject* box = Object("Late box", RoadPoint(0.3f) + Vector3(0.0f, 0.2f, 0.0f));
      box->AddComponent<BoxCollider>()->SetSize(Vector3(2.0f, 0.5f, 2.0f));
    }
    Step();
    for (int w = 0; w < kWheels; ++w) {
      const float along = std::fmod(0.0007f * static_cast<float>(step) + 0.25f * static_cast<float>(w), 1.0f);
      const Vector3 top = RoadPoint(along) + Vector3(0.9f * static_cast<float>(w - 2), 1.2f, 0.0f);
      const std::string what = "step " + std::to_string(step) + " wheel " + std::to_string(w);
      if (Expect(caches[w], top, 2.0f, what)) ++hits;
      listedRays += Listed(caches[w]) ? 1 : 0;
      for (int i = 0; i < caches[w].count; ++i)
        quietLeaves += caches[w].checked[i] && caches[w].quiet[i] ? 1 : 0;
      ++rays;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(hits, rays * 9 / 10);
  // Most rays were answered from a list, so the comparison is of the cached path.
  EXPECT_GT(listedRays, rays * 8 / 10);
  // Pieces near the rays but with no triangle near them were left out (wall pieces on bends).
  EXPECT_GT(quietLeaves, 0);
}

TEST_F(RayLeafCacheTest, RaysEndingExactlyOnTheRoadOrJustShortOfItAgree) {
  Settle();
  RayLeafCache cache;
  int endsOn = 0;
  for (int i = 0; i < 400; ++i) {
    const Vector3 top = RoadPoint(static_cast<float>(i) / 400.0f) + Vector3(0.37f, 1.0f, -0.21f);
    RaycastHit full;
    if (!detail::CastRayByBullet(world, top, kDown, 5.0f, kAll, false, nullptr, full)) continue;
    const std::string what = "ray " + std::to_string(i);
    // The ray's end on the hit point itself, and a hair before and after it.
    const float d = full.distance;
    for (float length : {d, std::nextafter(d, 0.0f), std::nextafter(d, 10.0f)})
      Expect(cache, top, length, what);
    ++endsOn;
    if (HasFailure()) return;
  }
  EXPECT_GT(endsOn, 300);
}

TEST_F(RayLeafCacheTest, SlantedRaysAndRaysOnTheWorldsAxesAgree) {
  // The road pieces stand at the origin, where a ray's coordinates serve as the pieces' own: rays
  // whose origin lies on x = 0 or z = 0 (either zero) and whose direction has zero parts are where
  // that could show, so they are cast there, slanted and straight, ending on the hit and a hair
  // either side of it.
  Settle();
  std::vector<Vector3> onAxes;
  const int kSamples = 4000;
  Vector3 last = RoadPoint(0.0f);
  for (int i = 1; i <= kSamples; ++i) {
    const Vector3 p = RoadPoint(static_cast<float>(i % kSamples) / static_cast<float>(kSamples));
    if ((last.x < 0.0f) != (p.x < 0.0f)) {
      onAxes.push_back(Vector3(0.0f, p.y + 1.0f, p.z));
      onAxes.push_back(Vector3(-0.0f, p.y + 1.0f, p.z));
    }
    if ((last.z < 0.0f) != (p.z < 0.0f)) {
      onAxes.push_back(Vector3(p.x, p.y + 1.0f, 0.0f));
      onAxes.push_back(Vector3(p.x, p.y + 1.0f, -0.0f));
    }
    last = p;
  }
  ASSERT_GE(onAxes.size(), 8u);
  const Vector3 directions[] = {
      kDown, Vector3(-0.0f, -1.0f, -0.0f), glm::normalize(Vector3(0.3f, -1.0f, 0.0f)),
      glm::normalize(Vector3(0.0f, -1.0f, -0.25f)), glm::normalize(Vector3(-0.2f, -1.0f, 0.1f))};
  RayLeafCache cache;
  int hits = 0;
  for (std::size_t i = 0; i < onAxes.size(); ++i) {
    for (std::size_t d = 0; d < std::size(directions); ++d) {
      const std::string what = "origin " + std::to_string(i) + " direction " + std::to_string(d);
      RaycastHit full;
      if (!detail::CastRayByBullet(world, onAxes[i], directions[d], 5.0f, kAll, false, nullptr, full))
        continue;
      ++hits;
      const float at = full.distance;
      for (float length : {at, std::nextafter(at, 0.0f), std::nextafter(at, 10.0f), 5.0f})
        ExpectAlong(cache, onAxes[i], directions[d], length, what);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(hits, static_cast<int>(onAxes.size() * std::size(directions)) * 3 / 4);
}

TEST_F(RayLeafCacheTest, AListIsNotUsedOnceTheRestingCollidersChange) {
  GameObject* box = Object("Box", RoadPoint(0.4f) + Vector3(0.0f, 0.3f, 0.0f));
  box->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 0.6f, 1.0f));
  Settle();
  RayLeafCache cache;
  const Vector3 top = RoadPoint(0.4f) + Vector3(0.0f, 2.0f, 0.0f);
  ASSERT_TRUE(Expect(cache, top, 3.0f, "before"));
  ASSERT_TRUE(Listed(cache));
  RaycastHit hit;
  ASSERT_TRUE(detail::CastRayNear(world, cache, top, kDown, 3.0f, kAll, false, nullptr, hit));
  EXPECT_EQ(hit.collider, box->GetComponent<BoxCollider>());

  // Gone from under the ray: the list named it, yet the ray finds the road beneath.
  runtime.DestroyImmediate(box);
  ASSERT_TRUE(Expect(cache, top, 3.0f, "destroyed"));
  ASSERT_TRUE(detail::CastRayNear(world, cache, top, kDown, 3.0f, kAll, false, nullptr, hit));
  EXPECT_NE(dynamic_cast<MeshCollider*>(hit.collider), nullptr);

  // A new box right under the ray, resting once the broadphase has moved it to its resting tree.
  GameObject* late = Object("Late", RoadPoint(0.4f) + Vector3(0.0f, 0.3f, 0.0f));
  late->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 0.6f, 1.0f));
  for (int i = 0; i < 300; ++i) {
    Step();
    ASSERT_TRUE(Expect(cache, top, 3.0f, "late box, step " + std::to_string(i)));
    ASSERT_TRUE(detail::CastRayNear(world, cache, top, kDown, 3.0f, kAll, false, nullptr, hit));
    ASSERT_EQ(hit.collider, late->GetComponent<BoxCollider>()) << i;
  }
  EXPECT_TRUE(Listed(cache));
}

TEST_F(RayLeafCacheTest, AnUnlistableCrowdFallsBackToTheWalk) {
  // More resting colliders near the ray than a list holds.
  const Vector3 at = RoadPoint(0.6f);
  for (int i = 0; i < RayLeafCache::kCapacity + 8; ++i) {
    GameObject* box =
        Object("Crowd " + std::to_string(i),
               at + Vector3(0.1f * static_cast<float>(i % 6), 0.4f + 0.05f * static_cast<float>(i), 0.0f));
    box->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f, 0.04f, 0.5f));
  }
  Settle();
  RayLeafCache cache;
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(
        Expect(cache, at + Vector3(0.02f * static_cast<float>(i), 4.0f, 0.0f), 5.0f, std::to_string(i)));
  EXPECT_EQ(cache.count, -1);
}

}  // namespace
}  // namespace engine::physics_test
