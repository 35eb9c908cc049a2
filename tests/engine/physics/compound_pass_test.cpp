// A body of several parts against a single convex shape (a trigger volume, a crate, a box for
// ground) takes the engine's compound pass, Bullet's own with each part's pose and bounds worked
// out once. Every run here is made twice, with that pass and with Bullet's, and the two must agree
// to the last bit: poses, velocities, sleep, and every collision and trigger callback.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/physics/detail/mesh_contact.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// Restores the default pass when a run ends, whatever happened in it.
struct PassChoice {
  explicit PassChoice(bool on) { detail::UseMeshContactPass(on); }
  ~PassChoice() { detail::UseMeshContactPass(true); }
};

GameObject* AddVolume(Runtime& runtime, const Vector3& at, bool sphere) {
  GameObject* go = runtime.CreateGameObject(sphere ? "Ball volume" : "Box volume");
  go->transform().SetPosition(at);
  go->transform().SetRotation(glm::angleAxis(0.4f, glm::normalize(Vector3(0.2f, 1.0f, 0.1f))));
  Collider* volume = nullptr;
  if (sphere) {
    auto* ball = go->AddComponent<SphereCollider>();
    ball->SetRadius(1.5f);
    volume = ball;
  } else {
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(Vector3(3.0f, 2.0f, 4.0f));
    volume = box;
  }
  volume->SetIsTrigger(true);
  return go;
}

struct PassRecord {
  std::vector<float> bodies;  // every body after every step (13 floats and asleep)
  std::vector<int> events;    // every log's counts after every step
  int collisionEnters = 0;    // all bodies' counts at the end, summed
  int triggerEnters = 0;
  int triggerExits = 0;
};

// Motorbikes ride over a box for ground through a turned box volume and a ball volume, into a
// row of crates and past a resting ball; one lands from a jump on top of a crate.
PassRecord RaceThroughVolumes(bool enginePass) {
  PassChoice choice(enginePass);
  PassRecord run;
  Runtime runtime;
  PhysicsWorld world(runtime);
  AddGround(runtime, 120.0f);
  AddVolume(runtime, Vector3(-8.0f, 0.8f, 0.0f), false);
  AddVolume(runtime, Vector3(-2.0f, 0.5f, 3.0f), true);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 3; ++i)
    bodies.push_back(AddSphereBoxBike(
        runtime, Vector3(-20.0f, 0.4f + 0.6f * static_cast<float>(i), -3.0f + 3.0f * i),
        Vector3(10.0f + static_cast<float>(i), 0.0f, 0.4f - 0.4f * i), Vector3(0.0f, 0.2f, 0.1f)));
  for (int i = 0; i < 5; ++i)
    bodies.push_back(AddCrate(runtime, Vector3(4.0f, 0.5f, -4.0f + 2.0f * static_cast<float>(i)),
                              glm::angleAxis(0.3f * static_cast<float>(i), Vector3(0.0f, 1.0f, 0.0f))));
  GameObject* ball = runtime.CreateGameObject("Ball");
  ball->transform().SetPosition(Vector3(8.0f, 0.5f, 1.0f));
  Rigidbody* ballBody = ball->AddComponent<Rigidbody>();
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  bodies.push_back(ballBody);
  std::vector<ContactLog*> logs;
  for (Rigidbody* rb : bodies) logs.push_back(rb->gameObject().AddComponent<ContactLog>());

  for (int step = 0; step < 250; ++step) {
    world.PhysicsStep(kDt);
    for (Rigidbody* rb : bodies) RecordBody(run.bodies, *rb, true);
    for (const ContactLog* log : logs)
      for (int n : {log->collisionEnter, log->collisionStay, log->collisionExit, log->triggerEnter,
                    log->triggerStay, log->triggerExit})
        run.events.push_back(n);
  }
  for (const ContactLog* log : logs) {
    run.collisionEnters += log->collisionEnter;
    run.triggerEnters += log->triggerEnter;
    run.triggerExits += log->triggerExit;
  }
  return run;
}

TEST(CompoundPassTest, MotorbikesThroughVolumesAndIntoCratesMoveExactlyAsWithBulletsOwnPass) {
  const PassRecord bullet = RaceThroughVolumes(false);
  const PassRecord ours = RaceThroughVolumes(true);
  EXPECT_TRUE(SameBits(bullet.bodies, ours.bodies, 9 * 14));
  EXPECT_EQ(bullet.events, ours.events);
  // The run did what it is meant to: the bikes went into and out of the volumes and struck things.
  EXPECT_GT(ours.triggerEnters, 1);
  EXPECT_GT(ours.triggerExits, 1);
  EXPECT_GT(ours.collisionEnters, 3);
  const std::size_t last = ours.bodies.size() - 9 * 14;
  for (int bike = 0; bike < 3; ++bike)
    EXPECT_GT(ours.bodies[last + 14 * bike], -12.0f) << "bike " << bike << " rode on";
}

}  // namespace
}  // namespace engine::physics_test
