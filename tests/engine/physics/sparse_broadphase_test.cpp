// The engine's broadphase answers a moving body's walk of the resting tree from a list of the
// resting colliders near it. Each run here is made twice, with those lists and with Bullet's own
// broadphase step, and after every step the pair arrays must hold the same pairs in the same
// order, the broadphase's counters must agree, and every body's pose and velocities must agree to
// the bit: fast bodies crossing hundreds of static boxes over a mesh road, boxes that settle, fall
// asleep (their boxes join the resting tree) and are thrown again, and static boxes moved, added
// and destroyed along the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/detail/sparse_broadphase_probe.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// A small deterministic generator, the same on every platform.
constexpr int kSteps = 1000;

struct Lcg {
  std::uint32_t state;
  float Unit() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

struct RaceRecord {
  std::vector<float> bodies;  // every body after every step, raw floats (and 1 for asleep)
  std::vector<int> pairs;     // every step's pair array as unique ids, -1 after each step
  std::vector<int> counters;  // every step's new pairs, clean-up index, steps, re-sort, leaf counts
  std::uint64_t listedWalks = 0;
  std::uint64_t restingChanges = 0;
  int slept = 0;  // throws of a box that was asleep
  int moved = 0, added = 0, destroyed = 0;
};

GameObject* StaticBox(Runtime& runtime, const Vector3& at, const Vector3& size) {
  GameObject* go = runtime.CreateGameObject("Post");
  go->transform().SetPosition(at);
  go->AddComponent<BoxCollider>()->SetSize(size);
  return go;
}

Rigidbody* Body(Runtime& runtime, const Vector3& at, const Vector3& size) {
  GameObject* go = runtime.CreateGameObject("Body");
  go->transform().SetPosition(at);
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  go->AddComponent<BoxCollider>()->SetSize(size);
  return rb;
}

RaceRecord Race(bool lists) {
  detail::UseBroadphaseLists(lists);
  RaceRecord run;
  {
    Runtime runtime;
    PhysicsWorld world(runtime);
    GameObject* road = runtime.CreateGameObject("Road");
    road->AddComponent<MeshCollider>()->SetSharedMesh(FlatGrid(400.0f, 40, "road"));

    Lcg lcg{20261223u};
    std::vector<GameObject*> posts;
    for (int i = 0; i < 500; ++i) {
      const float x = -150.0f + 300.0f * lcg.Unit();
      const float z = -10.0f + 20.0f * lcg.Unit();
      const bool wide = i % 7 == 0;
      posts.push_back(StaticBox(runtime, Vector3(x, wide ? 1.6f : 1.0f, z),
                                wide ? Vector3(5.0f, 0.8f, 3.0f) : Vector3(0.6f, 2.0f, 0.6f)));
    }

    std::vector<Rigidbody*> bodies;
    // Riders skim the posts' tops (their boxes meet, their shapes never touch), so they keep
    // their speed and leave their fattened boxes every step or two.
    for (int i = 0; i < 6; ++i) {
      Rigidbody* rb =
          Body(runtime,
               Vector3(-170.0f + 2.0f * static_cast<float>(i), 2.55f, -8.0f + 3.2f * static_cast<float>(i)),
               Vector3(1.8f, 1.0f, 0.6f));
      rb->SetUseGravity(false);
      rb->SetVelocity(
          Vector3(16.0f + 1.0f * static_cast<float>(i), 0.0f, 0.3f * static_cast<float>(i % 3) - 0.3f));
      bodies.push_back(rb);
    }
    std::vector<Rigidbody*> droppers;
    for (int i = 0; i < 2; ++i) {
      droppers.push_back(
          Body(runtime, Vector3(-120.0f + 60.0f * static_cast<float>(i), 0.6f, 13.0f), Vector3(1.0f)));
      bodies.push_back(droppers.back());
    }

    detail::BroadphaseReading reading;
    for (int step = 0; step < kSteps; ++step) {
      // A box that fell asleep is thrown across the road a while later.
      for (std::size_t d = 0; d < droppers.size(); ++d) {
        if ((step + 150 * static_cast<int>(d)) % 450 != 440) continue;
        if (droppers[d]->IsSleeping()) ++run.slept;
        droppers[d]->WakeUp();
        droppers[d]->SetVelocity(Vector3(2.0f, 3.0f, d % 2 == 0 ? -4.0f : 4.0f));
      }
      // Static boxes under a rider (their pair in the array) moved away or destroyed while the
      // resting tree is settled, so a list holding them is in use; and boxes added now and then.
      if (step > 100 && reading.resortLeft == 0 && run.moved + run.destroyed < 8) {
        for (std::size_t k = 0; k < posts.size(); ++k) {
          const Vector3 p = posts[k]->transform().position();
          bool under = false;
          for (int r = 0; r < 6; ++r) {
            const Vector3 q = bodies[static_cast<std::size_t>(r)]->position();
            under = under || (std::fabs(p.x - q.x) < 1.0f && std::fabs(p.z - q.z) < 0.5f);
          }
          if (!under) continue;
          if ((run.moved + run.destroyed) % 2 == 0) {
            posts[k]->transform().SetPosition(p + Vector3(0.0f, 0.0f, 3.0f));
            ++run.moved;
          } else {
            runtime.DestroyImmediate(posts[k]);
            posts.erase(posts.begin() + static_cast<std::ptrdiff_t>(k));
            ++run.destroyed;
          }
          break;
        }
      }
      if (step % 300 == 250) {
        posts.push_back(StaticBox(runtime, Vector3(-150.0f + 0.4f * static_cast<float>(step), 1.0f, -2.0f),
                                  Vector3(0.6f, 2.0f, 0.6f)));
        ++run.added;
      }

      world.PhysicsStep(kDt);

      for (const Rigidbody* rb : bodies) RecordBody(run.bodies, *rb, true);
      detail::ReadBroadphase(world, reading);
      run.pairs.insert(run.pairs.end(), reading.pairs.begin(), reading.pairs.end());
      run.pairs.push_back(-1);
      for (int c : {reading.newPairs, reading.cleanupIndex, reading.steps, reading.resortLeft,
                    reading.movingLeaves, reading.restingLeaves})
        run.counters.push_back(c);
    }
    run.listedWalks = reading.listedWalks;
    run.restingChanges = reading.restingChanges;
  }
  detail::UseBroadphaseLists(true);
  return run;
}

TEST(SparseBroadphaseTest, AddsThePairsOfBulletsOwnStepInItsOrder) {
  const RaceRecord bullet = Race(false);
  const RaceRecord listed = Race(true);

  // The run goes through what it is meant to: many pairs, sleepers thrown, statics changed.
  ASSERT_GT(bullet.pairs.size(), static_cast<std::size_t>(kSteps) * 8u);
  EXPECT_GE(bullet.slept, 3);
  EXPECT_EQ(bullet.added, 3);
  EXPECT_GE(bullet.moved, 2);
  EXPECT_GE(bullet.destroyed, 2);
  EXPECT_EQ(bullet.listedWalks, 0u);

  ASSERT_EQ(listed.pairs.size(), bullet.pairs.size());
  EXPECT_EQ(listed.pairs, bullet.pairs);
  EXPECT_EQ(listed.counters, bullet.counters);
  ASSERT_TRUE(SameBits(listed.bodies, bullet.bodies, 8 * 14));

  // Most walks were answered from the lists, while the resting tree changed many times.
  EXPECT_GT(listed.listedWalks, 1000u);
  EXPECT_GT(listed.restingChanges, 100u);
}

}  // namespace
}  // namespace engine::physics_test
