// The drive model's content: the seven motorbike prefabs are complete, set up alike and visibly
// different; the test road's data agrees with its own road.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/spline/road_mesh.h"
#include "tests/game/race/moto/drive_test_support.h"

namespace RaceGame::Moto::test {
namespace {

using engine::Vector3;

// Runs the whole check once for every row of kMotos, so a motorbike added to the table is covered
// without a new test.
class MotoPrefabTest : public DriveTest, public ::testing::WithParamInterface<MotoRow> {};

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// the rows' names have to keep to that.
std::string RowName(const ::testing::TestParamInfo<MotoRow>& info) {
  return info.param.name;
}

TEST_P(MotoPrefabTest, HasABodyTwoWheelsFrontThenRearAndADriveModelThatStarts) {
  LoadFlatGround("Untagged");
  DriveRider* rider = Spawn(GetParam(), 50.0f);
  ASSERT_NE(rider, nullptr);
  const MotoDriveControl& drive = rider->drive();
  // The streamed message is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_TRUE(drive.IsReady());
  EXPECT_EQ(rider->Root().gameObject().name(), GetParam().name);
  EXPECT_FALSE(rider->Body().useGravity()) << "the drive model simulates gravity";
  // An ASSERT, because the next lines index both wheels and would read past the end of a shorter
  // list.
  ASSERT_EQ(drive.m_WheelColliders.size(), 2u);
  EXPECT_GT(drive.m_WheelColliders[0]->transform().localPosition().z, 0.0f) << "[0] is the front wheel";
  EXPECT_LT(drive.m_WheelColliders[1]->transform().localPosition().z, 0.0f) << "[1] is the rear wheel";
  EXPECT_EQ(drive.m_WheelColliders[0]->attachedRigidbody(), &rider->Body());
  ASSERT_EQ(drive.m_WheelMeshes.size(), 2u);
  EXPECT_TRUE(drive.m_WheelMeshes[0] && drive.m_WheelMeshes[1]);
  ASSERT_TRUE(drive.motoBody);
  EXPECT_TRUE(drive.motoBody->gameObject().CompareTag("BodyColor"));
  EXPECT_NE(drive.motoBody->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(drive.m_WayPoint->gameObject().name(), GetParam().name) << "its follower is on its root";
  EXPECT_EQ(rider->Body().centerOfMass(), drive.m_CentreOfMassOffset) << "given at Init";
  // The parts are looked up by name under the root, so renaming one in a prefab fails here.
  for (const char* name : {"Collider_Front", "Collider_Back", "Collider_Mid"}) {
    engine::Transform* part = rider->Root().Find(name);
    ASSERT_NE(part, nullptr) << name;
    EXPECT_EQ(part->gameObject().layer(), 16) << name;
    EXPECT_NE(part->GetComponent<engine::Collider>(), nullptr) << name;
  }
  // Held with the throttle off (as on the start grid): on its wheels, level, both on counted
  // ground once the placement has settled.
  RunSteps(150);
  EXPECT_EQ(drive.GroundStatus, 3);
  EXPECT_LT(rider->TiltDegrees(), 1.0f);
  EXPECT_NEAR(rider->HeightAboveRoad(), 0.0f, 0.1f) << "its origin is where the wheels touch";
}

INSTANTIATE_TEST_SUITE_P(Motos, MotoPrefabTest, ::testing::ValuesIn(kMotos), RowName);

TEST_F(DriveTest, TheSevenMotorbikesLookDifferent) {
  // Sets drop duplicates, so a size of seven at the end means that no two motorbikes share the
  // value. A new row in kMotos has to raise the three counts as well.
  std::set<std::string> colours;
  std::set<float> wheelBases, lengths;
  for (const MotoRow& row : kMotos) {
    engine::GameObject* go =
        engine::Resources::Instantiate(engine::Resources::LoadPrefab(std::string("Tests/Moto/") + row.name));
    ASSERT_NE(go, nullptr) << row.name;
    const auto* drive = go->GetComponent<MotoDriveControl>();
    const engine::Color c = drive->motoBody->GetComponent<engine::MeshRenderer>()->material().color;
    // The colour is joined into text to give the set something it can order. std::to_string keeps
    // six decimals, so colours that differ by less count as the same.
    colours.insert(std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b));
    // Front z minus rear z is the distance between the axles. Floats are compared exactly here, so
    // even a tiny difference makes two motorbikes distinct.
    wheelBases.insert(drive->m_WheelColliders[0]->transform().localPosition().z -
                      drive->m_WheelColliders[1]->transform().localPosition().z);
    lengths.insert(drive->motoBody->localScale().z);
  }
  EXPECT_EQ(colours.size(), 7u);
  EXPECT_EQ(wheelBases.size(), 7u);
  EXPECT_EQ(lengths.size(), 7u);
}

TEST_F(DriveTest, TheTestRoadsDataAgreesWithItsRoad) {
  LoadRoad();
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  const engine::Spline& s = road->spline();
  const float L = s.Length();
  auto* mesh = runtime->FindObjectOfType<engine::RoadMesh>();
  ASSERT_NE(mesh, nullptr);
  ASSERT_FALSE(mesh->surfaceMeshes().empty()) << "the road has a surface to ride on";

  // Widths: distances are the fractions on this road; the road is never narrower than allowed.
  ASSERT_NE(width, nullptr);
  ASSERT_FALSE(width->data.empty());
  for (const Road::RoadWidthNode& n : width->data) {
    EXPECT_EQ(n.spline.Get(), road);
    // A node stores each end twice, as a fraction and as a distance. Both must describe the same
    // spot, so editing the road's length means updating the distances too.
    EXPECT_NEAR(n.from_dis, n.from * L, 0.01f);
    EXPECT_NEAR(n.to_dis, n.to * L, 0.01f);
  }
  // Probes one unit to either side of the edges, so the test does not depend on which width
  // applies exactly at an edge.
  EXPECT_FLOAT_EQ(width->GetWidth(road_layout::kNarrowFrom - 1.0f), 12.0f);
  EXPECT_FLOAT_EQ(width->GetWidth(road_layout::kNarrowFrom + 1.0f), 10.0f);
  EXPECT_FLOAT_EQ(width->GetWidth(road_layout::kNarrowTo + 1.0f), 12.0f);
  // ASSERT stops at the first bad spot instead of repeating the failure along the rest of the
  // road. The surface must be at least as wide as the data allows, or a rider within the limits
  // could have no road below.
  for (float d = 0.0f; d < L; d += 1.0f)
    ASSERT_GE(mesh->settings.WidthAt(d), width->GetWidth(d)) << "at " << d;

  // The jump's stretch: as a fresh update of it would have it, covering the lip and the landing.
  ASSERT_NE(replace, nullptr);
  ASSERT_EQ(replace->data.size(), 1u);
  const Road::RoadSplineReplaceDataNode& authored = replace->data[0];
  // Recalculating a copy keeps the authored values for comparison. If the road's shape changes and
  // the stored stretch is not updated, the two drift apart and the checks below fail.
  Road::RoadSplineReplaceDataNode fresh = authored;
  fresh.UpdateParams(false);
  EXPECT_NEAR(authored.from_dis, fresh.from_dis, 0.01f);
  EXPECT_NEAR(authored.to_dis, fresh.to_dis, 0.01f);
  EXPECT_LT(glm::distance(authored.GetNormal(authored.from_dis), fresh.GetNormal(fresh.from_dis)), 1e-4f);
  EXPECT_LT(glm::distance(authored.GetForward(authored.from_dis), fresh.GetForward(fresh.from_dis)), 1e-4f);
  EXPECT_LT(authored.from_dis, road_layout::kLip);
  EXPECT_GT(authored.to_dis, road_layout::kLandingTo);

  // Reset points: ascending, on the road where their fraction says.
  ASSERT_NE(resets, nullptr);
  ASSERT_GE(resets->points.size(), 5u);
  for (std::size_t i = 0; i < resets->points.size(); ++i) {
    const Road::ResetPoint& p = resets->points[i];
    // Strictly ascending: two points at the same fraction fail as well.
    if (i > 0) {
      EXPECT_GT(p.percent, resets->points[i - 1].percent);
    }
    const engine::SplineSample at = s.Evaluate(p.percent);
    EXPECT_LT(glm::distance(p.position, at.position), 0.01f) << "point " << i;
    // A quaternion and its negative are the same rotation, so a dot product of -1 is as good a
    // match as 1.
    EXPECT_NEAR(std::fabs(glm::dot(p.rotation, at.rotation)), 1.0f, 1e-4f) << "point " << i;
  }

  // The layout the scenarios rely on.
  float crest = -1e9f, lip = -1e9f, lipAt = 0.0f;
  for (float d = road_layout::kCrestFrom; d < road_layout::kCrestTo; d += 1.0f)
    crest = std::max(crest, s.PositionAtDistance(d).y);
  for (float d = road_layout::kKickerFrom; d < road_layout::kLandingTo; d += 0.5f) {
    const float y = s.PositionAtDistance(d).y;
    // Strictly greater keeps the first of several equal heights, so a flat top reports its near
    // end. Samples are 0.5 apart, well inside the tolerance of 2 used for the lip's place.
    if (y > lip) {
      lip = y;
      lipAt = d;
    }
  }
  EXPECT_NEAR(crest, 5.0f, 0.05f);
  EXPECT_NEAR(lip, 3.0f, 0.05f);
  EXPECT_NEAR(lipAt, road_layout::kLip, 2.0f);
  EXPECT_NEAR(s.PositionAtDistance(road_layout::kLandingTo).y, -8.0f, 0.05f);
}

}  // namespace
}  // namespace RaceGame::Moto::test
