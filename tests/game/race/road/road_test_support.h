#pragma once
// Set-up of the road data tests: a fresh runtime per test, the spline and road components
// registered, roads built as a scene builds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/race/road/road_components.h"
#include "tests/engine/spline/spline_component_support.h"
#include "tests/engine/spline/test_roads.h"

namespace RaceGame::Road::test {

using spline_test::CirclePoints;
using spline_test::MakeRoad;
using spline_test::StraightPoints;

/// Points of a loop of about `length` metres (a 24-point circle round the origin).
inline std::vector<engine::SplinePoint> LoopPoints(float length) {
  return CirclePoints(length / (2.0f * spline_test::kPi), 24);
}

/// A component of type T on a new object, `configure` run before it wakes.
template <class T, class F>
T* AddConfigured(engine::Runtime& runtime, const std::string& name, F configure) {
  engine::GameObject* go = runtime.CreateGameObject(name);
  runtime.BeginBatch();
  T* c = go->AddComponent<T>();
  configure(*c);
  runtime.EndBatch();
  return c;
}

class RoadTest : public spline_test::SplineComponentTest {
 protected:
  void SetUp() override {
    SplineComponentTest::SetUp();
    RegisterRoadComponents(engine::ComponentRegistry::Instance());
  }
};

}  // namespace RaceGame::Road::test
