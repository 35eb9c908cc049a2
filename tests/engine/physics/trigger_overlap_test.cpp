// Trigger volumes against boxes, spheres and bodies of several parts. The engine answers a trigger
// pair of boxes and spheres with its own exact overlap test; every run here is made twice, with
// that test and with Bullet's own contact passes, and both must begin, keep and end the same
// pairs at the same steps: riding through, grazing edges and corners, teleporting in and out,
// resting inside asleep.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/physics/detail/trigger_overlap.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

/// Writes every trigger callback of its object, with the step it came in.
class TriggerRecorder final : public Component {
 public:
  std::vector<std::string>* events = nullptr;
  const int* step = nullptr;
  int enters = 0, stays = 0, exits = 0;

  void OnTriggerEnter(Collider& other) override {
    ++enters;
    Note("enter", other);
  }
  void OnTriggerStay(Collider& other) override {
    ++stays;
    Note("stay", other);
  }
  void OnTriggerExit(Collider& other) override {
    ++exits;
    Note("exit", other);
  }

 private:
  void Note(const char* what, Collider& other) {
    events->push_back(std::to_string(*step) + " " + name() + " " + what + " " + other.name());
  }
};

/// What a run heard: every callback in order, and the totals of the trigger objects.
struct Heard {
  std::vector<std::string> events;
  int enters = 0, stays = 0, exits = 0;
};

/// The scene of a run: builds its objects (recorders attached through `listen`) and returns what
/// happens before each step.
using Scene =
    std::function<std::function<void(int)>(Runtime&, const std::function<void(GameObject&)>& listen)>;

Heard Race(const Scene& scene, int steps, bool enginePass) {
  detail::UseTriggerOverlapPass(enginePass);
  Heard heard;
  int step = 0;
  std::vector<TriggerRecorder*> recorders;
  {
    Runtime runtime;
    PhysicsWorld world(runtime);
    const auto listen = [&](GameObject& go) {
      auto* r = go.AddComponent<TriggerRecorder>();
      r->events = &heard.events;
      r->step = &step;
      recorders.push_back(r);
    };
    const std::function<void(int)> beforeStep = scene(runtime, listen);
    for (step = 0; step < steps; ++step) {
      beforeStep(step);
      world.PhysicsStep(kDt);
    }
    for (const TriggerRecorder* r : recorders) {
      heard.enters += r->enters;
      heard.stays += r->stays;
      heard.exits += r->exits;
    }
  }
  detail::UseTriggerOverlapPass(true);
  return heard;
}

void ExpectSameWithBothPasses(const Scene& scene, int steps, int minEnters, int minStays) {
  const Heard engine = Race(scene, steps, true);
  const Heard bullet = Race(scene, steps, false);
  ASSERT_EQ(engine.events.size(), bullet.events.size());
  for (std::size_t i = 0; i < engine.events.size(); ++i)
    ASSERT_EQ(engine.events[i], bullet.events[i]) << "event " << i;
  // The scene really goes in and out (else an empty list on both sides would pass).
  EXPECT_GE(engine.enters, minEnters);
  EXPECT_GE(engine.exits, minEnters);
  EXPECT_GE(engine.stays, minStays);
}

GameObject* Place(Runtime& runtime, const std::string& name, const Vector3& position,
                  const Quaternion& rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f)) {
  GameObject* go = runtime.CreateGameObject(name);
  go->transform().SetPositionAndRotation(position, rotation);
  return go;
}

Quaternion Turn(float yawDegrees, float pitchDegrees, float rollDegrees) {
  return Quaternion(Vector3(pitchDegrees, yawDegrees, rollDegrees) * Mathf::Deg2Rad);
}

/// A trigger box, turned so that its faces line up with nothing.
GameObject* TriggerBox(Runtime& runtime, const std::function<void(GameObject&)>& listen,
                       const std::string& name, const Vector3& at, const Vector3& size) {
  GameObject* go = Place(runtime, name, at, Turn(30.0f, 5.0f, 10.0f));
  BoxCollider* box = go->AddComponent<BoxCollider>();
  box->SetSize(size);
  box->SetIsTrigger(true);
  listen(*go);
  return go;
}

enum class Mover { Box, Sphere, Parts };

/// A body without gravity made of one box, one sphere, or a box between two spheres on child
/// objects (a motorbike's parts).
Rigidbody* MakeMover(Runtime& runtime, Mover kind, const std::string& name, const Vector3& at) {
  GameObject* go = Place(runtime, name, at);
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  switch (kind) {
    case Mover::Box:
      go->AddComponent<BoxCollider>()->SetSize(Vector3(0.6f, 0.4f, 1.0f));
      break;
    case Mover::Sphere:
      go->AddComponent<SphereCollider>()->SetRadius(0.3f);
      break;
    case Mover::Parts: {
      GameObject* mid = runtime.CreateGameObject(name + "Mid", &go->transform());
      mid->AddComponent<BoxCollider>()->SetSize(Vector3(0.36f, 0.42f, 1.0f));
      for (float z : {-0.6f, 0.6f}) {
        GameObject* end = runtime.CreateGameObject(name + (z < 0.0f ? "Back" : "Front"), &go->transform());
        end->transform().SetLocalPosition(Vector3(0.0f, -0.1f, z));
        end->AddComponent<SphereCollider>()->SetRadius(0.21f);
      }
      break;
    }
  }
  return rb;
}

// A small deterministic random source (the tests must repeat).
struct Lcg {
  std::uint32_t state;
  float Next() {  // [0, 1)
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

class TriggerOverlapTest : public ::testing::TestWithParam<Mover> {};

TEST_P(TriggerOverlapTest, RidingThroughOnManyLinesEntersAndExitsAtTheSameSteps) {
  const Mover kind = GetParam();
  // Eight bodies on parallel lines across a turned volume: the middle ones pass through, the outer
  // ones graze its edges and corners or miss it.
  const Scene scene = [kind](Runtime& runtime, const std::function<void(GameObject&)>& listen) {
    TriggerBox(runtime, listen, "Gate", Vector3(0.0f, 1.0f, 8.0f), Vector3(4.0f, 3.0f, 2.5f));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 8; ++i) {
      const float x = -3.3f + 0.95f * static_cast<float>(i);
      const float y = 1.0f + 0.45f * static_cast<float>(i % 4) - 0.7f;
      Rigidbody* rb = MakeMover(runtime, kind, "Rider" + std::to_string(i), Vector3(x, y, 0.0f));
      rb->SetAngularVelocity(Vector3(0.3f * static_cast<float>(i), 1.0f, 0.2f));
      bodies.push_back(rb);
    }
    return [bodies](int step) {
      if (step == 0)
        for (Rigidbody* rb : bodies) rb->SetVelocity(Vector3(0.0f, 0.0f, 11.0f));
    };
  };
  ExpectSameWithBothPasses(scene, 120, 4, 20);
}

TEST_P(TriggerOverlapTest, TeleportingInAndOutEveryStepGivesTheSameAnswers) {
  const Mover kind = GetParam();
  // The body jumps each step to a random pose around the volume, half the time close to its
  // surface: enters, stays and exits follow the jumps.
  const Scene scene = [kind](Runtime& runtime, const std::function<void(GameObject&)>& listen) {
    TriggerBox(runtime, listen, "Zone", Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 1.5f, 3.0f));
    Rigidbody* rb = MakeMover(runtime, kind, "Jumper", Vector3(0.0f, 5.0f, 0.0f));
    auto random = std::make_shared<Lcg>(Lcg{12345u + static_cast<std::uint32_t>(kind)});
    return [rb, random](int) {
      Lcg& r = *random;
      const float reach = r.Next() < 0.5f ? 1.6f : 2.6f;
      const Vector3 p(r.Range(-reach, reach), r.Range(-reach, reach), r.Range(-reach, reach));
      const Quaternion q = Turn(r.Range(0.0f, 360.0f), r.Range(-90.0f, 90.0f), r.Range(0.0f, 360.0f));
      rb->transform().SetPositionAndRotation(p, q);
      rb->SetVelocity(Vector3(0.0f));
      rb->SetAngularVelocity(Vector3(0.0f));
    };
  };
  ExpectSameWithBothPasses(scene, 600, 40, 40);
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerOverlapTest,
                         ::testing::Values(Mover::Box, Mover::Sphere, Mover::Parts),
                         [](const ::testing::TestParamInfo<Mover>& info) {
                           switch (info.param) {
                             case Mover::Box:
                               return std::string("Box");
                             case Mover::Sphere:
                               return std::string("Sphere");
                             case Mover::Parts:
                               return std::string("Parts");
                           }
                           return std::string("Unknown");
                         });

TEST(TriggerOverlapSphereTest, ASphericalVolumeMeetsBoxesAndSpheresAtTheSameSteps) {
  const Scene scene = [](Runtime& runtime, const std::function<void(GameObject&)>& listen) {
    GameObject* zone = Place(runtime, "Bubble", Vector3(0.0f, 1.0f, 6.0f));
    SphereCollider* ball = zone->AddComponent<SphereCollider>();
    ball->SetRadius(1.7f);
    ball->SetIsTrigger(true);
    listen(*zone);
    std::vector<Rigidbody*> bodies;
    const Mover kinds[] = {Mover::Box, Mover::Sphere, Mover::Parts};
    for (int i = 0; i < 6; ++i) {
      const float x = -2.2f + 0.9f * static_cast<float>(i);
      bodies.push_back(MakeMover(runtime, kinds[i % 3], "Rider" + std::to_string(i), Vector3(x, 1.2f, 0.0f)));
    }
    return [bodies](int step) {
      if (step == 0)
        for (Rigidbody* rb : bodies) {
          rb->SetVelocity(Vector3(0.0f, 0.0f, 9.0f));
          rb->SetAngularVelocity(Vector3(0.0f, 2.0f, 0.5f));
        }
    };
  };
  ExpectSameWithBothPasses(scene, 90, 4, 20);
}

TEST(TriggerOverlapRestTest, ABoxAsleepInsideAVolumeKeepsStayingWithEitherPass) {
  // A crate dropped into a volume on the ground falls asleep there: its pair is not looked at while
  // it sleeps and stays begun, on both passes, until it is lifted out.
  Rigidbody* crate = nullptr;
  const Scene scene = [&crate](Runtime& runtime, const std::function<void(GameObject&)>& listen) {
    GameObject* ground = Place(runtime, "Ground", Vector3(0.0f, -0.5f, 0.0f));
    ground->AddComponent<BoxCollider>()->SetSize(Vector3(20.0f, 1.0f, 20.0f));
    TriggerBox(runtime, listen, "Pit", Vector3(0.0f, 0.5f, 0.0f), Vector3(3.0f, 2.0f, 3.0f));
    GameObject* go = Place(runtime, "Crate", Vector3(0.2f, 1.5f, 0.1f));
    crate = go->AddComponent<Rigidbody>();
    go->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f));
    return [&crate](int step) {
      if (step == 400) crate->SetPosition(Vector3(8.0f, 0.3f, 8.0f));
    };
  };
  const Heard engine = Race(scene, 450, true);
  const Heard bullet = Race(scene, 450, false);
  EXPECT_EQ(engine.events, bullet.events);
  EXPECT_EQ(engine.enters, 1);
  EXPECT_EQ(engine.exits, 1);
  EXPECT_GT(engine.stays, 350);  // asleep for most of it, and still inside
}

}  // namespace
}  // namespace engine::physics_test
