// Writing live objects back to the scene format: what is written reads back to equal fields, and
// writing what was read gives the same document again.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/scene/field_collector.h"
#include "engine/scene/json_field_reader.h"
#include "engine/scene/json_field_writer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_writer.h"
#include "tests/engine/scene/scene_test_support.h"

namespace scene_test {
namespace {

using engine::GameObject;
using engine::Json;

// Every field of two alphas, compared one by one; references by the names of what they name.
void ExpectSameAlpha(const SceneTestAlpha& a, const SceneTestAlpha& b) {
  // The checks are exact, floats included, because a value that was written and read back must be
  // the same value and not merely close. They are EXPECTs, so one differing field does not hide
  // the others.
  EXPECT_EQ(a.flag, b.flag);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.speed, b.speed);
  EXPECT_EQ(a.precise, b.precise);
  EXPECT_EQ(a.label, b.label);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.offset, b.offset);
  EXPECT_EQ(a.bounds, b.bounds);
  EXPECT_EQ(a.turn, b.turn);
  EXPECT_EQ(a.turnQ, b.turnQ);
  EXPECT_EQ(a.tint, b.tint);
  EXPECT_EQ(a.glow, b.glow);
  EXPECT_EQ(a.shade, b.shade);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.fallbackMode, b.fallbackMode);
  EXPECT_EQ(a.plain, b.plain);
  EXPECT_EQ(a.range, b.range);
  EXPECT_EQ(a.band.span, b.band.span);
  EXPECT_EQ(a.band.label, b.band.label);
  EXPECT_EQ(a.ease, b.ease);
  EXPECT_EQ(a.step, b.step);
  EXPECT_EQ(a.fade, b.fade);
  EXPECT_EQ(a.nextLevel, b.nextLevel);
  EXPECT_EQ(a.numbers, b.numbers);
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.modes, b.modes);
  EXPECT_EQ(a.spans, b.spans);
  // The two alphas may live in different scenes, where equal references point at different
  // objects, so pointers cannot be compared. An unset reference becomes "null", and set against
  // unset therefore shows up as a difference in names.
  auto name = [](const engine::Ref<GameObject>& r) { return r ? r->name() : std::string("null"); };
  EXPECT_EQ(name(a.target), name(b.target));
  EXPECT_EQ(a.beta ? a.beta->label : "", b.beta ? b.beta->label : "");
  EXPECT_EQ(a.anchor ? a.anchor->gameObject().name() : "", b.anchor ? b.anchor->gameObject().name() : "");
  // The loop below indexes both lists by a's size, so a difference in size has to end the helper
  // here. ASSERT returns from this function alone; the calling test goes on.
  ASSERT_EQ(a.targets.size(), b.targets.size());
  for (std::size_t i = 0; i < a.targets.size(); ++i) EXPECT_EQ(name(a.targets[i]), name(b.targets[i]));
  ASSERT_EQ(a.onEvent.entries.size(), b.onEvent.entries.size());
  for (std::size_t i = 0; i < a.onEvent.entries.size(); ++i) {
    const auto& x = a.onEvent.entries[i];
    const auto& y = b.onEvent.entries[i];
    EXPECT_EQ(name(x.target), name(y.target));
    EXPECT_EQ(x.component, y.component);
    EXPECT_EQ(x.method, y.method);
    EXPECT_EQ(x.argument.kind, y.argument.kind);
    EXPECT_EQ(x.argument.intValue, y.argument.intValue);
    EXPECT_EQ(x.argument.floatValue, y.argument.floatValue);
    EXPECT_EQ(x.argument.stringValue, y.argument.stringValue);
    EXPECT_EQ(x.argument.boolValue, y.argument.boolValue);
    EXPECT_EQ(name(x.argument.objectValue), name(y.argument.objectValue));
  }
}

// Goes from scene to Json to text to a second scene and back to text. The field comparison catches
// values that are lost or changed, and the text comparison catches anything the writer puts out
// differently the second time.
TEST_F(SceneTest, WrittenSceneLoadsBackToEqualFieldsAndWritesTheSame) {
  engine::Scene* original =
      engine::SceneManager::LoadScene("Tests/AllKinds", engine::LoadSceneMode::Additive);
  ASSERT_NE(original, nullptr);
  const Json first = engine::SceneWriter::WriteScene(*original);
  // This text serves twice: the copy is built from it, and the second write has to match it
  // character for character.
  const std::string text = engine::SceneWriter::ToText(first);

  engine::Scene* copy = rt().CreateScene("Copy");
  // The streamed message is evaluated only when the build fails, so back() is not called on the
  // log's lines after a success.
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "copy.json", copy)) << log_.Lines().back().text;
  const Json second = engine::SceneWriter::WriteScene(*copy);
  EXPECT_EQ(engine::SceneWriter::ToText(second), text);

  // The first root of each scene is taken as the same object, so the pairing relies on the copy
  // keeping the order of the roots.
  GameObject* a = original->rootObjects()[0];
  GameObject* b = copy->rootObjects()[0];
  ExpectSameAlpha(*a->GetComponent<SceneTestAlpha>(), *b->GetComponent<SceneTestAlpha>());
  // Object members and the expanded prefab instance came through too.
  EXPECT_EQ(b->tag(), "Finish");
  EXPECT_EQ(b->layer(), 3);
  EXPECT_EQ(b->transform().localRotation(), a->transform().localRotation());
  GameObject* wheel = &b->transform().Find("Moto/Body/Wheel")->gameObject();
  EXPECT_FALSE(wheel->activeSelf());
  EXPECT_EQ(wheel->GetComponent<SceneTestBeta>()->scale, 2.0f);
  auto* bodyBeta = b->transform().Find("Moto/Body")->gameObject().GetComponent<SceneTestBeta>();
  // Compared by pointer on purpose: the owner has to be the copy's own alpha. A reference still
  // leading to the original scene would have the same names and pass a comparison by name.
  EXPECT_EQ(bodyBeta->owner.Get(), b->GetComponent<SceneTestAlpha>());
  EXPECT_FALSE(b->transform().Find("Lamp")->gameObject().GetComponent<SceneTestBeta>()->enabled());
}

// Runs Fields against a bare writer and then a bare reader, without the scene writer or loader.
// The values are ones that text easily damages: 0.1f and a third have no exact binary form, the
// label holds accents and quotes, and one curve key is infinite.
TEST_F(SceneTest, ComponentFieldsRoundTripThroughTheReader) {
  GameObject* go = rt().CreateGameObject("Holder");
  auto* a = go->AddComponent<SceneTestAlpha>();
  a->count = -12;
  a->speed = 0.1f;
  a->precise = 1.0 / 3.0;
  a->label = "été \"quoted\"";
  a->turn = engine::EulerDegrees({33, -71, 12});
  a->tint = engine::Color(0.1f, 0.2f, 0.3f, 0.4f);
  a->mode = TestMode::Boost;
  a->plain = Plain::B;
  a->ease = engine::AnimationCurve{{0.0f, 1.0f, 0.5f, -0.5f},
                                   {2.0f, -1.0f, 0.0f, std::numeric_limits<float>::infinity()}};
  a->fade = engine::AnimationCurve::Empty();
  a->spans = {{1.0f, 2.0f}, {-3.0f, 1e-7f}};
  a->modes = {TestMode::Fast};
  a->target = go;  // written as a reference by the namer below

  Json written = Json::object();
  // The namer ignores its arguments and gives the same name for whatever it is asked about. That
  // is enough here because target is the one reference the test sets.
  engine::JsonFieldWriter writer(written, [](engine::ObjectId, bool) { return Json{{"ref", "holder"}}; });
  a->Fields(writer);

  // The reading side of the namer above: "holder" leads back to the object, and other ids, like
  // every component id, resolve to null.
  struct OneObject final : engine::ReferenceResolver {
    GameObject* go;
    GameObject* FindObject(std::string_view id) const override { return id == "holder" ? go : nullptr; }
    engine::Component* FindComponent(std::string_view) const override { return nullptr; }
  } refs;
  refs.go = go;
  // A fresh alpha starts from its defaults, so the values set on the first one can reach it only
  // through the reader.
  auto* b = go->AddComponent<SceneTestAlpha>();
  engine::JsonFieldReader reader(written, "test", &refs);
  b->Fields(reader);
  reader.Finish();
  ExpectSameAlpha(*a, *b);
  EXPECT_EQ(written["fade"], Json::parse(R"({"keys": []})"));
  // The second key's fourth number is the infinity set above. JSON has no number for it, so it is
  // written as a string.
  EXPECT_EQ(written["ease"]["keys"][1][3], "inf");
  EXPECT_EQ(written["speed"].dump(), "0.1");  // shortest form, not 0.10000000149011612
}

// The outside object is alive and the reference to it is valid, but Write is given the inside
// object alone. A name for the target would lead nowhere in the document, so null is expected.
TEST_F(SceneTest, ReferencesOutsideTheWrittenSetAreNull) {
  GameObject* inside = rt().CreateGameObject("Inside");
  GameObject* outside = rt().CreateGameObject("Outside");
  inside->AddComponent<SceneTestAlpha>()->target = outside;
  const Json doc = engine::SceneWriter::Write({inside});
  EXPECT_TRUE(doc["objects"][0]["components"][0]["target"].is_null());
  EXPECT_FALSE(doc["objects"][0].contains("id"));  // nothing refers to it
}

// Naming the object and the type would not tell the two betas apart, and a lookup by type could
// settle on the first. The labels show which one the reference came back to.
TEST_F(SceneTest, SecondComponentOfATypeIsReferencedByItsOwnId) {
  GameObject* go = rt().CreateGameObject("Two");
  go->AddComponent<SceneTestBeta>()->label = "first";
  auto* second = go->AddComponent<SceneTestBeta>();
  second->label = "second";
  go->AddComponent<SceneTestAlpha>()->beta = second;
  const std::string text = engine::SceneWriter::ToText(engine::SceneWriter::Write({go}));
  std::vector<GameObject*> roots;
  // No scene is passed, so the test reaches the built objects through the roots list.
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "two.json", nullptr, &roots));
  EXPECT_EQ(roots[0]->GetComponent<SceneTestAlpha>()->beta->label, "second");
}

// The collector goes through the same Fields method as the writer and reader, here on an alpha
// that belongs to no game object.
TEST_F(SceneTest, CollectorListsFieldsAndKinds) {
  SceneTestAlpha a;
  engine::FieldCollector c;
  a.Fields(c);
  // A name that was not collected gives "absent", so a missing field fails with a readable
  // message.
  auto kind = [&](const std::string& name) {
    for (const auto& f : c.fields())
      if (f.name == name) return f.kind;
    return std::string("absent");
  };
  EXPECT_EQ(kind("speed"), "float");
  EXPECT_EQ(kind("turn"), "rotation");
  EXPECT_EQ(kind("mode"), "enum");
  EXPECT_EQ(kind("band"), "record");
  // A record is listed under its own name and its members under dotted paths, so band and
  // band.span.left are separate entries.
  EXPECT_EQ(kind("band.span.left"), "float");
  EXPECT_EQ(kind("spans"), "list");
  EXPECT_EQ(kind("beta"), "component");
  EXPECT_EQ(kind("onEvent"), "callbacks");
  EXPECT_EQ(kind("nextLevel"), "resource");
}

}  // namespace
}  // namespace scene_test
