/*
 * Checks how a tree of game objects places itself in the world: poses composed through parents,
 * re-parenting, sibling order, lookup by path, active state and component searches. Each test gets
 * its own runtime from the fixture, builds a small hierarchy, changes local or world values and
 * reads the result back through the same transforms. The first pose tests compare with hand-worked
 * numbers within a tolerance. The later matrix and rotation tests compare with values built
 * through glm, exactly or to the bit, and mix reads with changes so that a value left over from
 * before a change would show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Runtime;
using engine::Transform;
using engine::Vector3;

// Compares axis by axis with an absolute tolerance. The checks are non-fatal, so one call can
// report up to three wrong axes, but a failure is located in this helper and not at the call that
// made it.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Two empty component types that differ only in their C++ type, so a lookup that finds the right
// one must have told them apart by type alone.
struct Marker : engine::Component {};
struct Other : engine::Component {};

class TransformTest : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture for each test, so the scene starts without objects from
  // another test. The root sibling indices checked further down depend on that.
  Runtime rt;
};

TEST_F(TransformTest, WorldPoseComposesParentTranslationRotationAndScale) {
  GameObject* parent = rt.CreateGameObject("Parent");
  GameObject* child = rt.CreateGameObject("Child", &parent->transform());
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  // Worked through: the offset (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0), then moved
  // by the parent's (10, 0, 0) to give (12, 0, 0).
  child->transform().SetLocalPosition({0, 0, 1});
  // Yaw 90 turns +Z (forward) into +X; scale 2 doubles the offset.
  ExpectNear(child->transform().position(), {12, 0, 0});
  ExpectNear(child->transform().forward(), {1, 0, 0});
  // The same turn that takes +Z into +X takes +X into -Z. The axes come back with unit length
  // although the parent's scale is 2.
  ExpectNear(child->transform().right(), {0, 0, -1});
  ExpectNear(child->transform().up(), {0, 1, 0});
  ExpectNear(child->transform().lossyScale(), {2, 2, 2});
  // Moving the parent moves the child's cached world pose.
  parent->transform().SetLocalPosition({0, 5, 0});
  // The child itself was not touched since the last read. Its offset is still (2, 0, 0) after turn
  // and scale, so the new parent position gives (2, 5, 0).
  ExpectNear(child->transform().position(), {2, 5, 0});
}

TEST_F(TransformTest, PointsAndDirectionsTransformBothWays) {
  GameObject* go = rt.CreateGameObject("A");
  go->transform().SetPosition({1, 2, 3});
  go->transform().SetEulerAngles({0, 180, 0});
  go->transform().SetLocalScale({1, 1, 3});
  const Vector3 local{0.5f, -1.0f, 2.0f};
  // Scale comes first, then rotation, then translation: (0.5, -1, 2) becomes (0.5, -1, 6), the
  // half turn makes it (-0.5, -1, -6), and adding (1, 2, 3) gives (0.5, 1, -3).
  const Vector3 world = go->transform().TransformPoint(local);
  ExpectNear(world, {0.5f, 1.0f, -3.0f});
  ExpectNear(go->transform().InverseTransformPoint(world), local);
  // A direction takes the rotation only: neither the position nor the z scale of 3 shows in the
  // result, which keeps its length of 1.
  const Vector3 dir = go->transform().TransformDirection({0, 0, 1});
  ExpectNear(dir, {0, 0, -1});
  ExpectNear(go->transform().InverseTransformDirection(dir), {0, 0, 1});
  // A vector takes rotation and scale but no translation, so the same input comes out three times
  // as long as the direction above.
  ExpectNear(go->transform().TransformVector({0, 0, 1}), {0, 0, -3});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPoseAsAsked) {
  GameObject* parent = rt.CreateGameObject("Parent");
  parent->transform().SetPosition({5, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  GameObject* a = rt.CreateGameObject("A");
  a->transform().SetPosition({1, 1, 1});
  GameObject* b = rt.CreateGameObject("B");
  b->transform().SetPosition({1, 1, 1});

  // With true, the local pose is recomputed so that the world pose stays. The parent is turned by
  // 90 degrees, so the child needs a local turn of -90 to remain unturned in the world.
  a->transform().SetParent(&parent->transform(), true);
  ExpectNear(a->transform().position(), {1, 1, 1});
  // These values are degrees recovered from a product of two rotations, hence the wider tolerance
  // than for positions.
  ExpectNear(a->transform().eulerAngles(), {0, 0, 0}, 1e-2f);

  b->transform().SetParent(&parent->transform(), false);
  ExpectNear(b->transform().localPosition(), {1, 1, 1});
  // With false the local numbers stay and the world pose jumps: (1, 1, 1) turns into (1, 1, -1)
  // and lands at (6, 1, -1).
  ExpectNear(b->transform().position(), parent->transform().TransformPoint({1, 1, 1}));

  // Back to the root keeps the world pose too.
  b->transform().SetParent(nullptr, true);
  // Without a parent, local and world position are the same, so the local value must now hold what
  // was the world position under the parent.
  ExpectNear(b->transform().localPosition(), parent->transform().TransformPoint({1, 1, 1}));
}

// The local matrix a child keeps while only its parent moves must be rebuilt by every way of
// changing the child's own pose: the world matrix always equals one composed from scratch.
TEST_F(TransformTest, CarriedChildMatrixFollowsEveryLocalChange) {
  GameObject* parent = rt.CreateGameObject("Parent");
  GameObject* other = rt.CreateGameObject("Other");
  GameObject* child = rt.CreateGameObject("Child", &parent->transform());
  parent->transform().SetLocalPosition({3, 1, -2});
  parent->transform().SetLocalEulerAngles({10, 40, 0});
  other->transform().SetLocalPosition({-4, 2, 0});
  other->transform().SetLocalEulerAngles({0, -70, 5});
  other->transform().SetLocalScale({1, 2, 1});
  child->transform().SetLocalPosition({0, 0.5f, 1});
  Transform& t = child->transform();

  // Rebuilds the world matrix from the current local values as translation * rotation * scale
  // under the parent's matrix. The parent is asked for on each call, so after the re-parenting
  // step the comparison follows the new one.
  auto expectComposed = [&](const char* step) {
    SCOPED_TRACE(step);
    const engine::Matrix4x4 local = glm::translate(engine::Matrix4x4(1.0f), t.localPosition()) *
                                    glm::mat4_cast(t.localRotation()) *
                                    glm::scale(engine::Matrix4x4(1.0f), t.localScale());
    const engine::Matrix4x4 expected = t.parent()->localToWorldMatrix() * local;
    // This is exact equality, not a tolerance, so it also depends on the transform composing its
    // matrix with the same operations in the same order as the lambda.
    EXPECT_EQ(t.localToWorldMatrix(), expected);
    // Column 3 of a glm matrix holds the translation.
    EXPECT_EQ(t.position(), Vector3(expected[3]));
  };

  // The steps build on each other and nothing is reset between them. Parent changes alternate with
  // the child's own changes, so a local matrix kept over a parent move is soon followed by a
  // change that must replace it.
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"parent moves",
       [&] {
         parent->transform().SetPositionAndRotation({1, 2, 3}, engine::EulerDegrees({0, 15, 0}));
       }},
      {"local position",
       [&] {
         t.SetLocalPosition({1, -1, 2});
       }},
      {"parent turns",
       [&] {
         parent->transform().SetLocalEulerAngles({0, 0, 30});
       }},
      {"local rotation",
       [&] {
         t.SetLocalEulerAngles({20, 0, 0});
       }},
      {"local scale",
       [&] {
         t.SetLocalScale({2, 1, 0.5f});
       }},
      {"world position",
       [&] {
         t.SetPosition({7, 0, 1});
       }},
      {"world rotation",
       [&] {
         t.SetRotation(engine::EulerDegrees({0, 90, 0}));
       }},
      {"both at once",
       [&] {
         t.SetPositionAndRotation({0, 3, 0}, engine::EulerDegrees({5, 5, 5}));
       }},
      {"new parent, world kept", [&] { t.SetParent(&other->transform(), true); }},
      {"new parent moves",
       [&] {
         other->transform().SetLocalPosition({0, 0, 9});
       }},
  };
  // This check also reads the matrices once before the first step, so that step already starts
  // from computed values and can expose a stale one.
  expectComposed("start");
  for (const auto& s : steps) {
    s.change();
    expectComposed(s.name);
  }
}

TEST_F(TransformTest, SetParentRefusesCycles) {
  GameObject* a = rt.CreateGameObject("A");
  GameObject* b = rt.CreateGameObject("B", &a->transform());
  // b is already a child of a, so this would close a loop. The call leaves both links as they
  // were: a stays a root and b stays under a.
  a->transform().SetParent(&b->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(b->transform().parent(), &a->transform());
}

TEST_F(TransformTest, SiblingOrderAndFindByPath) {
  GameObject* root = rt.CreateGameObject("Root");
  GameObject* c0 = rt.CreateGameObject("C0", &root->transform());
  GameObject* c1 = rt.CreateGameObject("C1", &root->transform());
  GameObject* c2 = rt.CreateGameObject("C2", &root->transform());
  rt.CreateGameObject("Leaf", &c1->transform());
  EXPECT_EQ(c2->transform().GetSiblingIndex(), 2);
  // The others keep their relative order when one moves to the front: C0, C1, C2 becomes C2, C0,
  // C1.
  c2->transform().SetAsFirstSibling();
  EXPECT_EQ(root->transform().GetChild(0), &c2->transform());
  EXPECT_EQ(root->transform().GetChild(1), &c0->transform());
  // From C2, C0, C1 this gives C2, C1, C0, as the last valid index is 2. Reading past the end, by
  // contrast, is not clamped and returns null.
  c0->transform().SetSiblingIndex(99);  // clamped to the end
  EXPECT_EQ(root->transform().GetChild(2), &c0->transform());
  EXPECT_EQ(root->transform().GetChild(3), nullptr);

  c1->SetActive(false);  // finding by name sees inactive children
  // Fatal on failure, because the next line dereferences the result.
  ASSERT_NE(root->transform().Find("C1/Leaf"), nullptr);
  EXPECT_EQ(root->transform().Find("C1/Leaf")->gameObject().name(), "Leaf");
  EXPECT_EQ(root->transform().Find("C1/Missing"), nullptr);
  EXPECT_EQ(rt.Find("Root/C1/Leaf"), nullptr) << "Runtime::Find sees active objects only";
  EXPECT_NE(rt.Find("Root/C2"), nullptr);

  // Root objects have a sibling order in their scene.
  GameObject* second = rt.CreateGameObject("Second");
  // Root was created first and holds index 0. The nested objects do not count among the scene's
  // roots.
  EXPECT_EQ(second->transform().GetSiblingIndex(), 1);
  second->transform().SetAsFirstSibling();
  EXPECT_EQ(rt.ActiveScene()->rootObjects().front(), second);
}

TEST_F(TransformTest, ActiveInHierarchyFollowsParents) {
  GameObject* a = rt.CreateGameObject("A");
  GameObject* b = rt.CreateGameObject("B", &a->transform());
  GameObject* c = rt.CreateGameObject("C", &b->transform());
  // Only the parent's own flag changes. The grandchild still reports itself active, while its
  // state in the hierarchy turns false through two levels.
  a->SetActive(false);
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  c->SetActive(false);
  // Switching the top back on restores b, but c was switched off itself in the meantime and stays
  // inactive.
  a->SetActive(true);
  EXPECT_TRUE(b->activeInHierarchy());
  EXPECT_FALSE(c->activeInHierarchy());
  // Re-parenting an active object under an inactive one deactivates it.
  GameObject* d = rt.CreateGameObject("D");
  d->transform().SetParent(&c->transform());
  EXPECT_FALSE(d->activeInHierarchy());
}

TEST_F(TransformTest, ComponentLookupsOnSelfChildrenAndParents) {
  GameObject* root = rt.CreateGameObject("Root");
  GameObject* mid = rt.CreateGameObject("Mid", &root->transform());
  GameObject* leaf = rt.CreateGameObject("Leaf", &mid->transform());
  Marker* onLeaf = leaf->AddComponent<Marker>();
  Other* onRoot = root->AddComponent<Other>();
  root->set_tag("Player");
  // A layer above the range is clamped, so 40 is stored as 31.
  root->set_layer(40);
  EXPECT_TRUE(root->CompareTag("Player"));
  EXPECT_EQ(root->layer(), 31);

  EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), onLeaf);
  EXPECT_EQ(leaf->GetComponentInParent<Other>(), onRoot);
  EXPECT_EQ(onLeaf->GetComponentInParent<Marker>(), onLeaf) << "self counts";

  // Hides the leaf through its parent while its own flag stays on. Searches then skip its
  // component unless the extra argument asks for inactive objects too, whereas the component on
  // the still active root is found either way.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), onLeaf);
  std::vector<Marker*> all;
  root->GetComponentsInChildren<Marker>(all, true);
  EXPECT_EQ(all.size(), 1u);

  EXPECT_EQ(rt.FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(rt.FindObjectOfType<Marker>(true), onLeaf);
  EXPECT_EQ(rt.FindObjectOfType<Other>(), onRoot);
}

}  // namespace

namespace {

// Stricter than ==: it tells -0.0 from 0.0, and it accepts NaNs with identical bits, which ==
// would reject.
bool SameBits(const Quaternion& a, const Quaternion& b) {
  return std::memcmp(&a, &b, sizeof(Quaternion)) == 0;
}

TEST_F(TransformTest, WorldToLocalMatrixIsTheInverseOfTheWorldMatrixToTheBit) {
  struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  // Each pose is used for parent and child in turn, which makes 36 pairs. They mix signed zeros,
  // mirrored and uneven scales, very small and large offsets, and one scale with a zero axis that
  // leaves the matrix without a true inverse.
  const Pose poses[] = {
      {{0.0f, -0.0f, 0.0f}, Quaternion(1.0f, 0.0f, 0.0f, 0.0f), {1.0f, 1.0f, 1.0f}},
      {{-0.0f, -0.0f, -0.0f}, Quaternion(-0.0f, 0.0f, 1.0f, -0.0f), {1.0f, -1.0f, 1.0f}},
      {{1234.5f, -7.25f, 0.001f}, Quaternion(0.5f, -0.5f, 0.5f, -0.5f), {2.0f, 0.5f, 3.0f}},
      {{-3.0f, 1e-6f, 88.0f}, Quaternion(0.1f, 0.2f, -0.3f, 0.9273618f), {1.0f, 1.0f, 1.0f}},
      {{1e-7f, 250.0f, -1e4f}, Quaternion(0.9999999f, 1e-7f, -3e-8f, 2e-7f), {0.25f, 4.0f, -2.0f}},
      {{5.0f, 5.0f, 5.0f}, Quaternion(0.7071068f, 0.0f, 0.7071068f, -0.0f), {0.0f, 1.0f, 1.0f}},
  };
  GameObject* parent = rt.CreateGameObject("Parent");
  GameObject* child = rt.CreateGameObject("Child", &parent->transform());
  for (const Pose& p : poses) {
    for (const Pose& c : poses) {
      Transform& pt = parent->transform();
      Transform& ct = child->transform();
      pt.SetLocalPosition(p.position);
      pt.SetLocalRotation(p.rotation);
      pt.SetLocalScale(p.scale);
      ct.SetLocalPosition(c.position);
      ct.SetLocalRotation(c.rotation);
      ct.SetLocalScale(c.scale);
      // Both by hand and through a point: the cached inverse is glm's, bit for bit (a flat scale
      // gives glm's infinities and NaNs, compared as bits too).
      const engine::Matrix4x4 expected = glm::inverse(ct.localToWorldMatrix());
      EXPECT_EQ(std::memcmp(&ct.worldToLocalMatrix(), &expected, sizeof(expected)), 0)
          << "parent at " << p.position.x << " " << p.position.y << " " << p.position.z << ", child at "
          << c.position.x << " " << c.position.y << " " << c.position.z;
      const Vector3 point(3.5f, -0.0f, -12.25f);
      const Vector3 local = ct.InverseTransformPoint(point);
      // The conversion drops w without dividing by it, and the transform's own result has to match
      // that to the bit.
      const Vector3 byGlm = Vector3(expected * engine::Vector4(point, 1.0f));
      EXPECT_EQ(std::memcmp(&local, &byGlm, sizeof(local)), 0);
    }
  }
}

TEST_F(TransformTest, ChildWorldRotationIsTheParentsTimesItsOwnToTheBit) {
  // Signed zeros, tiny and large components and plain turns: the world rotation is the product
  // and normalisation of the two, exactly, whatever arithmetic makes it.
  const Quaternion turns[] = {
      Quaternion(1.0f, 0.0f, 0.0f, 0.0f),        Quaternion(-0.0f, 1.0f, -0.0f, 0.0f),
      Quaternion(0.0f, -0.0f, -0.0f, -1.0f),     Quaternion(0.7071068f, 0.0f, 0.7071068f, -0.0f),
      Quaternion(0.5f, -0.5f, 0.5f, -0.5f),      Quaternion(0.9999999f, 1e-7f, -3e-8f, 2e-7f),
      Quaternion(0.1f, 0.2f, -0.3f, 0.9273618f), Quaternion(-0.8f, 0.36f, 0.48f, 0.0f),
      Quaternion(3.0f, -4.0f, 12.0f, 84.0f),
  };
  GameObject* parent = rt.CreateGameObject("Parent");
  GameObject* child = rt.CreateGameObject("Child", &parent->transform());
  for (const Quaternion& p : turns) {
    for (const Quaternion& c : turns) {
      parent->transform().SetLocalRotation(p);
      child->transform().SetLocalRotation(c);
      // Built from the stored local rotations and not from p and c, so the check holds whatever
      // the setter does to an input such as (3, -4, 12, 84), whose length is 85.
      const Quaternion expected =
          glm::normalize(parent->transform().localRotation() * child->transform().localRotation());
      EXPECT_TRUE(SameBits(child->transform().rotation(), expected))
          << "parent " << p.w << " " << p.x << " " << p.y << " " << p.z << ", child " << c.w << " " << c.x
          << " " << c.y << " " << c.z;
      // Placing the child in world space takes the parent's turn back off, as exactly.
      child->transform().SetPositionAndRotation(Vector3(0.0f), c);
      // Since parent * local must give the wanted world rotation c, the local one is the parent's
      // inverse times c. The order of the factors matters, as quaternion products do not commute.
      const Quaternion local = glm::normalize(glm::inverse(parent->transform().rotation()) * c);
      EXPECT_TRUE(SameBits(child->transform().localRotation(), local))
          << "parent " << p.w << " " << p.x << " " << p.y << " " << p.z << ", placed " << c.w << " " << c.x
          << " " << c.y << " " << c.z;
    }
  }
}

TEST_F(TransformTest, ACapturedPoseGivesThePoseOfItsMomentToTheBitAfterTheTreeMoved) {
  // Three levels, a scaled and turned root: the captured part is clean (read since it moved),
  // dirty under a clean parent, dirty under a dirty chain, with a new local pose, or a root.
  GameObject* carrier = rt.CreateGameObject("Carrier");
  GameObject* figure = rt.CreateGameObject("Figure", &carrier->transform());
  GameObject* part = rt.CreateGameObject("Part", &figure->transform());
  figure->transform().SetLocalPosition({0.0f, 0.3f, -0.2f});
  figure->transform().SetLocalRotation(Quaternion(0.98f, -0.17f, 0.0f, 0.05f));
  carrier->transform().SetLocalScale({1.0f, 1.5f, 0.75f});
  part->transform().SetLocalPosition({0.26f, 1.42f, -0.11f});
  struct Case {
    const char* name;
    std::function<void()> before;  // what happens between the move and the capture
    Transform* captured;
  };
  Transform& p = part->transform();
  const Case cases[] = {
      {"clean", [&] { (void)p.position(); }, &p},
      {"dirty, parent clean", [&] { (void)figure->transform().position(); }, &p},
      {"dirty chain", [] {}, &p},
      {"new local pose", [&] { p.SetLocalRotation(Quaternion(0.9f, 0.1f, -0.4f, 0.2f)); }, &p},
      {"new local position, parent read",
       [&] {
         p.SetLocalPosition({-0.3f, 0.9f, 0.17f});
         (void)figure->transform().rotation();
       },
       &p},
      {"root, dirty", [] {}, &carrier->transform()},
      {"root, clean", [&] { (void)carrier->transform().rotation(); }, &carrier->transform()},
  };
  for (const Case& c : cases) {
    for (int step = 0; step < 4; ++step) {
      const float a = 0.37f * static_cast<float>(step + 1);
      carrier->transform().SetPositionAndRotation(
          Vector3(12.5f * a, -0.1f * a, 301.7f + a),
          glm::normalize(Quaternion(std::cos(a), 0.1f * a, std::sin(a), -0.03f)));
      // Has to run after the move and before the capture, because the reads or changes it makes
      // decide which transforms are up to date when the pose is captured.
      c.before();
      Transform::PoseSource source;
      c.captured->CapturePose(source);
      // The tree moves on before the pose is asked for.
      const Vector3 kept = p.localPosition();
      carrier->transform().SetPositionAndRotation(Vector3(-4.0f, 2.0f, a),
                                                  Quaternion(0.6f, 0.8f, 0.0f, 0.0f));
      // Changes the part as well as the carrier, so a pose worked out from the live tree instead
      // of from the captured source would come out different.
      p.SetLocalPosition(kept + Vector3(0.01f, 0.0f, 0.0f));
      // What the captured transform says for that moment, made the ordinary way on a copy of the
      // tree as it was.
      Vector3 position;
      Quaternion rotation;
      Transform::PoseFrom(source, position, rotation);
      // Repeats the expression of the first move exactly, so the carrier gets the same floats
      // again. With the part's local position restored below, the tree stands as it did at the
      // capture.
      carrier->transform().SetPositionAndRotation(
          Vector3(12.5f * a, -0.1f * a, 301.7f + a),
          glm::normalize(Quaternion(std::cos(a), 0.1f * a, std::sin(a), -0.03f)));
      p.SetLocalPosition(kept);
      const Vector3 expectedPosition = c.captured->position();
      const Quaternion expectedRotation = c.captured->rotation();
      EXPECT_EQ(std::memcmp(&position, &expectedPosition, sizeof(Vector3)), 0) << c.name << " step " << step;
      EXPECT_TRUE(SameBits(rotation, expectedRotation)) << c.name << " step " << step;
    }
  }
}

}  // namespace
