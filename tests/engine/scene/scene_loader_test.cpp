// Loading the committed showcase scene value by value, prefab instances with overrides, scene
// callbacks invoked by name, and what a build does when it is finished: every component awakes
// with its fields and references in place.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/scene_test_support.h"

namespace scene_test {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Components are compared on their own to an absolute tolerance of 1e-5, because positions that
// pass through parent transforms pick up float rounding. The checks are EXPECT, so one bad vector
// reports each wrong axis. Failures show the helper's own line and not the caller's.
void ExpectVec(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The dot product of two unit quaternions is the cosine of half the angle between them, so the
// tolerance lets rotations up to about half a degree apart pass (1 - cos(0.26°) is about 1e-5).
// Both arguments must have unit length, or a scaled quaternion of the right direction would fail.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

// Loads one scene for each test and keeps plain pointers into it. The scene belongs to the
// fixture's runtime, so none of these pointers may be kept beyond the test.
class AllKindsTest : public SceneTest {
 protected:
  void SetUp() override {
    scene_ = engine::SceneManager::LoadScene("Tests/AllKinds", engine::LoadSceneMode::Additive);
    // The last captured log line is added to the failure text, since a null scene alone doesn't
    // tell why the load failed. The empty check comes first because back() on an empty list is
    // undefined. A fatal failure here makes GoogleTest skip the test body, so the bodies can use
    // the pointers without checking them.
    ASSERT_NE(scene_, nullptr) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
    ASSERT_EQ(scene_->rootCount(), 1);
    showcase_ = scene_->rootObjects()[0];
    alpha_ = showcase_->GetComponent<SceneTestAlpha>();
    ASSERT_NE(alpha_, nullptr);
    lamp_ = &showcase_->transform().Find("Lamp")->gameObject();
    moto_ = &showcase_->transform().Find("Moto")->gameObject();
  }

  engine::Scene* scene_ = nullptr;
  GameObject* showcase_ = nullptr;
  GameObject* lamp_ = nullptr;
  GameObject* moto_ = nullptr;
  SceneTestAlpha* alpha_ = nullptr;
};

TEST_F(AllKindsTest, ObjectMembersAreRead) {
  // The log capture is a fixture member, so it was already listening while SetUp loaded the scene.
  // A load that returned a scene but logged an error on the way is caught here.
  EXPECT_TRUE(log_.Of(engine::LogLevel::Error).empty());
  EXPECT_EQ(showcase_->name(), "Showcase");
  EXPECT_EQ(showcase_->tag(), "Finish");
  EXPECT_EQ(showcase_->layer(), 3);
  ExpectVec(showcase_->transform().localPosition(), {1, 2, 3});
  ExpectSameRotation(showcase_->transform().localRotation(), engine::EulerDegrees({0, 90, 0}));
  ExpectVec(showcase_->transform().localScale(), {2, 2, 2});
  EXPECT_FALSE(lamp_->activeSelf());
  // Fatal on purpose, because the next two lines index the children and dereference the result.
  // Those lines also fix the sibling order.
  ASSERT_EQ(showcase_->transform().childCount(), 2);
  EXPECT_EQ(showcase_->transform().GetChild(0)->gameObject().name(), "Lamp");
  EXPECT_EQ(showcase_->transform().GetChild(1)->gameObject().name(), "Moto");
}

TEST_F(AllKindsTest, PlainValuesAreRead) {
  const SceneTestAlpha& a = *alpha_;
  EXPECT_TRUE(a.flag);
  EXPECT_EQ(a.count, 7);
  EXPECT_EQ(a.speed, 2.5f);
  // Compared as a double. A number that went through float on the way would arrive as about
  // 0.1000000015 and fail.
  EXPECT_EQ(a.precise, 0.1);
  EXPECT_EQ(a.label, "Road 01");
  EXPECT_EQ(a.size, engine::Vector2(3, 4));
  EXPECT_EQ(a.offset, Vector3(1, -2, 0.5f));
  EXPECT_EQ(a.bounds, engine::Vector4(0, 1, 2, 3));
  ExpectSameRotation(a.turn, engine::EulerDegrees({10, 20, 30}));
  // The scalar part comes first, so this is 90 degrees about y: cos 45° and sin 45° are both
  // 0.7071068. The rounded literals are normalized because the comparison expects unit length.
  ExpectSameRotation(a.turnQ, glm::normalize(Quaternion(0.7071068f, 0, 0.7071068f, 0)));
  // Exact comparison pins the scaling of the channel: 128 / 255 is about 0.50196, so a result of
  // 0.5 or 128 / 256 would fail.
  EXPECT_EQ(a.tint, engine::Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
  EXPECT_EQ(a.glow, engine::Color(0.0f, 1.0f, 0.0f, 128.0f / 255.0f));
  EXPECT_EQ(a.shade, engine::Color(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_EQ(a.mode, TestMode::Fast);
  EXPECT_EQ(a.fallbackMode, TestMode::Boost);
  // B has the value 5 but is second in the enumeration, so reading the number as a position would
  // not give this result. The field starts as A, so a skipped field would show too.
  EXPECT_EQ(a.plain, Plain::B);
  EXPECT_EQ(a.nextLevel.path, "Level/Moto/Moto01");
}

TEST_F(AllKindsTest, RecordsCurvesAndListsAreRead) {
  const SceneTestAlpha& a = *alpha_;
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma inside them would otherwise split the macro's arguments.
  EXPECT_EQ(a.range, (Span{-1.5f, 4.0f}));
  // Band defines no comparison, so its two members are checked one by one.
  EXPECT_EQ(a.band.span, (Span{1.0f, 2.0f}));
  EXPECT_EQ(a.band.label, "inner");
  EXPECT_EQ(a.ease, (engine::AnimationCurve{{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 2.0f, 0.0f}}));
  ASSERT_EQ(a.step.Length(), 2);
  // The held key has to arrive with a true infinity as its outgoing tangent, not just a large
  // number. Evaluating between the keys then returns the held 1 and nothing blended towards the
  // next key's 3.
  EXPECT_EQ(a.step.Keys()[0].outTangent, std::numeric_limits<float>::infinity());
  EXPECT_EQ(a.step.Evaluate(0.5f), 1.0f);  // a step holds until the next key
  EXPECT_EQ(a.step.Keys()[1], engine::Keyframe(1, 3, 0, 0));
  EXPECT_EQ(a.fade, engine::AnimationCurve());
  EXPECT_EQ(a.numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.names, (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(a.modes, (std::vector<TestMode>{TestMode::Slow, TestMode::Boost}));
  // A member a list element does not write keeps the record's default.
  EXPECT_EQ(a.spans, (std::vector<Span>{{0.0f, 1.0f}, {5.0f, 1.0f}}));
  // Stops the test before the indexing below if the list is short. The two entries cover a
  // callback list with one call and one with none.
  ASSERT_EQ(a.entries.size(), 2u);
  EXPECT_EQ(a.entries[0].key, "GameStart");
  EXPECT_EQ(a.entries[0].callback.entries.size(), 1u);
  EXPECT_EQ(a.entries[1].key, "GameWin");
  EXPECT_FALSE(a.entries[1].callback.HasAny());
}

TEST_F(AllKindsTest, ReferencesPointIntoTheDocument) {
  const SceneTestAlpha& a = *alpha_;
  auto* lampBeta = lamp_->GetComponent<SceneTestBeta>();
  // References are compared by address, so an equal-looking copy of the lamp or its component
  // would not pass.
  EXPECT_EQ(a.target.Get(), lamp_);
  EXPECT_EQ(a.beta.Get(), lampBeta);
  EXPECT_EQ(a.betaById.Get(), lampBeta);
  EXPECT_EQ(a.anchor.Get(), moto_->transform().Find("Body"));
  ASSERT_EQ(a.targets.size(), 3u);
  EXPECT_EQ(a.targets[0].Get(), lamp_);
  // A null element keeps its place in the list. If it were dropped, the size would be 2 and the
  // wheel would move from index 2 to index 1.
  EXPECT_EQ(a.targets[1].Get(), nullptr);
  EXPECT_EQ(a.targets[2].Get(), &moto_->transform().Find("Body/Wheel")->gameObject());
  // This closes a loop: the alpha refers to the lamp's beta and that beta refers back to the
  // alpha. Whichever is built first points at something that doesn't exist yet, so references
  // can't all be resolved while objects are being created in order.
  EXPECT_EQ(lampBeta->owner.Get(), alpha_);
}

TEST_F(AllKindsTest, AwakeSeesFieldsReferencesAndPose) {
  EXPECT_TRUE(alpha_->awoken);
  // The recorded value starts at -1 and the field itself at 0, so 7 can only mean that the
  // document's value was in place when Awake ran.
  EXPECT_EQ(alpha_->countAtAwake, 7);
  EXPECT_TRUE(alpha_->targetAtAwake);  // the target is built after this component
  EXPECT_TRUE(alpha_->betaAtAwake);
  ExpectVec(alpha_->positionAtAwake, {1, 2, 3});
  // The lamp is inactive: its component waits for activation to awake.
  auto* lampBeta = lamp_->GetComponent<SceneTestBeta>();
  EXPECT_FALSE(lampBeta->awoken);
  EXPECT_FALSE(lampBeta->enabled());
}

TEST_F(AllKindsTest, PrefabInstanceTakesItsOverridesAndAdditions) {
  EXPECT_EQ(moto_->name(), "Moto");
  ExpectVec(moto_->transform().localPosition(), {0, 0, 10});
  // The prefab's own references stay inside the instance.
  auto* motoAlpha = moto_->GetComponent<SceneTestAlpha>();
  ASSERT_NE(motoAlpha, nullptr);
  // The scene's own alpha has 7 here, so 3 shows that the instance carries a component and values
  // of its own.
  EXPECT_EQ(motoAlpha->count, 3);
  GameObject* body = &moto_->transform().Find("Body")->gameObject();
  EXPECT_EQ(motoAlpha->target.Get(), body);
  ExpectVec(body->transform().localPosition(), {0, 1, 0});
  // The override replaced the named fields only, with references into the scene.
  auto* bodyBeta = body->GetComponent<SceneTestBeta>();
  EXPECT_EQ(bodyBeta->label, "painted");
  // The owner lies outside the prefab, so a reference written in an override is looked up in the
  // scene, while the prefab's own target above stays within the instance.
  EXPECT_EQ(bodyBeta->owner.Get(), alpha_);
  EXPECT_EQ(bodyBeta->scale, 1.0f);
  // The nested prefab, switched off by an object override.
  GameObject* wheel = &moto_->transform().Find("Body/Wheel")->gameObject();
  EXPECT_FALSE(wheel->activeSelf());
  ExpectVec(wheel->transform().localScale(), {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(wheel->GetComponent<SceneTestBeta>()->label, "wheel");
  // The field's default is 1, so 2 must come from data. Switching the object off left the
  // component values alone.
  EXPECT_EQ(wheel->GetComponent<SceneTestBeta>()->scale, 2.0f);
  // Added component and child.
  std::vector<SceneTestBeta*> betas;
  moto_->GetComponents(betas);
  // GetComponents returns the components on this object only. The betas on Body and Wheel are not
  // counted, which leaves just the added one.
  ASSERT_EQ(betas.size(), 1u);
  EXPECT_EQ(betas[0]->label, "added");
  // Body is the other child, so the added Flag comes after the prefab's own children.
  ASSERT_EQ(moto_->transform().childCount(), 2);
  EXPECT_EQ(moto_->transform().GetChild(1)->gameObject().name(), "Flag");
}

TEST_F(AllKindsTest, CallbackListCallsEachArgumentKindByName) {
  alpha_->onEvent.Invoke();
  // Each component keeps its own call list, so the order is checked within a component but not
  // between the alpha and the beta.
  EXPECT_EQ(alpha_->calls, (std::vector<std::string>{"Ping()", "SetCount(42)", "SetFlag(false)"}));
  EXPECT_EQ(alpha_->count, 42);
  auto* lampBeta = lamp_->GetComponent<SceneTestBeta>();
  // std::to_string prints a float with six decimals, so an argument of 1.5 is recorded as
  // 1.500000.
  EXPECT_EQ(lampBeta->calls, (std::vector<std::string>{"Scale(1.500000)", "Rename(Lamp B)", "Follow(Moto)"}));
  EXPECT_TRUE(lamp_->activeSelf());  // GameObject.SetActive(true)
  EXPECT_TRUE(log_.Of(engine::LogLevel::Error).empty());
  alpha_->entries[0].callback.Invoke();
  // Only the last element is checked, because the list already holds the three calls made by
  // onEvent.
  EXPECT_EQ(alpha_->calls.back(), "Ping()");
}

// Twelve entries cover the six registered methods of each type, with the argument key (int, float,
// string, bool, object) matching the method's parameter. The calls sit in B's start list and some
// target B itself. Two cases to note: "float": 3 is written without a fraction and still arrives
// as a float, and a null object is passed on to the method.
TEST_F(SceneTest, EveryMethodOfBothTypesIsReachedFromSceneData) {
  const char* doc = R"({"format": 1, "objects": [
    {"id": "a", "name": "A", "components": [{"type": "SceneTestAlpha"}]},
    {"id": "b", "name": "B", "components": [{"type": "SceneTestBeta", "onStart": [
      {"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "Ping"},
      {"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetCount", "int": -3},
      {"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetSpeed", "float": 0.25},
      {"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetLabel", "string": "x"},
      {"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetFlag", "bool": true},
      {"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetTarget", "object": {"ref": "b"}},
      {"target": {"ref": "b"}, "component": "SceneTestBeta", "method": "Reset"},
      {"target": {"ref": "b"}, "component": "SceneTestBeta", "method": "Add", "int": 9},
      {"target": {"ref": "b"}, "component": "SceneTestBeta", "method": "Scale", "float": 3},
      {"target": {"ref": "b"}, "component": "SceneTestBeta", "method": "Rename", "string": "y"},
      {"target": {"ref": "b"}, "component": "SceneTestBeta", "method": "Toggle", "bool": true},
      {"target": {"ref": "b"}, "component": "SceneTestBeta", "method": "Follow", "object": null}
    ]}]}]})";
  std::vector<GameObject*> roots;
  // The roots come back in document order, which is why index 0 is A and index 1 is B below.
  ASSERT_TRUE(engine::SceneLoader::BuildText(doc, "calls.json", nullptr, &roots));
  auto* a = roots[0]->GetComponent<SceneTestAlpha>();
  auto* b = roots[1]->GetComponent<SceneTestBeta>();
  EXPECT_TRUE(a->calls.empty());  // nothing runs before the first frame
  rt().Tick();                    // Start invokes the list
  EXPECT_EQ(a->calls, (std::vector<std::string>{"Ping()", "SetCount(-3)", "SetSpeed(0.250000)", "SetLabel(x)",
                                                "SetFlag(true)", "SetTarget(B)"}));
  EXPECT_EQ(b->calls, (std::vector<std::string>{"Reset()", "Add(9)", "Scale(3.000000)", "Rename(y)",
                                                "Toggle(true)", "Follow(null)"}));
  EXPECT_TRUE(log_.Of(engine::LogLevel::Error).empty());
}

TEST_F(SceneTest, InstantiatePlacesTheRootBeforeAwake) {
  GameObject* parent = rt().CreateGameObject("Parent");
  // The offset makes local and world positions differ. The pose asked for is a world pose: (1, 2,
  // 3) under this parent means a local x of -99, and taking it as local would put the object at x
  // = 101.
  parent->transform().SetLocalPosition({100, 0, 0});
  engine::PrefabHandle prefab = engine::Resources::LoadPrefab("Tests/Prefabs/TestMoto");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->name(), "TestMoto");
  GameObject* moto = engine::Resources::Instantiate(prefab, &parent->transform(), Vector3(1, 2, 3),
                                                    engine::EulerDegrees({0, 45, 0}));
  ASSERT_NE(moto, nullptr);
  EXPECT_EQ(moto->transform().parent(), &parent->transform());
  ExpectVec(moto->transform().position(), {1, 2, 3});
  ExpectSameRotation(moto->transform().rotation(), engine::EulerDegrees({0, 45, 0}));
  auto* alpha = moto->GetComponent<SceneTestAlpha>();
  // Awake recorded the world position, so both the parent and the pose were set before it ran.
  // Placing the object after the build would leave another position here.
  ExpectVec(alpha->positionAtAwake, {1, 2, 3});
  EXPECT_TRUE(alpha->targetAtAwake);
  // Without a pose the prefab root keeps its local pose under the parent; instances share nothing.
  GameObject* second = engine::Resources::Instantiate(prefab, &parent->transform());
  ASSERT_NE(second, nullptr);
  ExpectVec(second->transform().localPosition(), {0, 0, 0});
  // Each instance's target is an object of its own copy. Equal pointers would mean that the second
  // instance was wired to the first.
  EXPECT_NE(second->GetComponent<SceneTestAlpha>()->target.Get(), alpha->target.Get());
  // The fixture's constructor clears the cache, so the count starts from nothing. Instantiating
  // twice did not add entries.
  EXPECT_EQ(engine::Resources::CachedPrefabCount(), 2u);  // the moto and its wheel, parsed once
}

TEST_F(SceneTest, InstanceWithoutANameTakesThePrefabRootName) {
  const char* doc = R"({"format": 1, "objects": [{"prefab": "Tests/Prefabs/TestWheel"}]})";
  std::vector<GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(doc, "wheel.json", nullptr, &roots));
  EXPECT_EQ(roots[0]->name(), "TestWheel");
}

}  // namespace
}  // namespace scene_test
