// Bad documents: each is refused with one message naming the file, the object and the field, and
// leaves nothing behind — no object, no Awake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "tests/engine/scene/scene_test_support.h"

namespace scene_test {
namespace {

// One row of the table below. The text goes through SceneLoader under the file name "bad.json",
// which is why several fragments start with that name. The name is also used as the suffix of the
// gtest case, so it must be unique in the table and made of letters and digits.
struct BadDocument {
  const char* name;
  std::string text;
  std::vector<std::string> fragments;  // each must appear in the one error
};

// gtest finds this through the argument's namespace, so it has to stay beside BadDocument.
// Failures then show the short name instead of a dump of the struct.
void PrintTo(const BadDocument& d, std::ostream* os) {
  *os << d.name;
}

// A document with one object "A" holding one SceneTestAlpha with the given members.
std::string AlphaDoc(const std::string& members, const std::string& more = "") {
  // The object has the id "a" and its component the id "alphaC"; the reference cases below point
  // at these two, so changing either changes what those cases test. Members are written without a
  // leading comma, which is added here when there are some. Further objects in "more" go straight
  // after the first one and must bring their own comma.
  return R"({"format": 1, "objects": [{"id": "a", "name": "A", "components": [{"type": "SceneTestAlpha", "id": "alphaC")" +
         std::string(members.empty() ? "" : ", ") + members + "}]}" + more + "]}";
}

// Wraps one object in "depth" parents, so the chain is depth + 1 objects long. Nested(0) is a
// single object and Nested(2) is three.
std::string Nested(int depth) {
  std::string s = R"({"name": "N"})";
  // Builds from the inside out: the text so far becomes the single child of a new object.
  for (int i = 0; i < depth; ++i) s = R"({"name": "N", "children": [)" + s + "]}";
  return R"({"format": 1, "objects": [)" + s + "]}";
}

// A local static, built on first use, so the table is ready whenever gtest asks for the parameters
// and does not depend on the order in which globals are set up.
const std::vector<BadDocument>& Cases() {
  // Rows run from the document inwards: syntax, top level, objects, components, references, paths,
  // callbacks, prefabs. Several sit just past a limit. Layer 32 is one above 0..31, and 4294967296
  // is 2 to the power 32, too large for an int. 1e300 fits a double but not a float, so it fails
  // at its field, while 1e400 doesn't fit a double either and fails as bad JSON, before there is
  // an object to name. Nested(120) is 121 levels deep against a limit of 100.
  static const std::vector<BadDocument> cases = {
      // The document itself.
      {"BadJson",
       "{\n  \"format\": 1,\n  \"objects\": [\n    {\"name\": tru}\n  ]\n}",
       {"bad.json: bad JSON at line 4, column", "syntax error"}},
      {"TruncatedJson", R"({"format": 1, "objects": [)", {"bad.json: bad JSON at line 1"}},
      {"NotAnObject", "[]", {"bad.json: expected a document"}},
      {"NumberTooLarge",
       R"({"format": 1, "objects": [{"name": "A", "layer": 1e400}]})",
       {"bad.json: bad JSON: a number is too large to read"}},
      {"DuplicateMember",
       R"({"format": 1, "objects": [{"name": "A", "name": "B"}]})",
       {"member 'name' is written twice"}},
      {"MissingFormat", R"({"objects": []})", {"field 'format': missing"}},
      {"OtherFormat", R"({"format": 2, "objects": []})", {"field 'format'", "reads format 1"}},
      {"ObjectsNotAList", R"({"format": 1, "objects": {}})", {"field 'objects': expected an array"}},
      {"UnknownTopLevel", R"({"format": 1, "objects": [], "scene": 1})", {"field 'scene': unknown member"}},
      // Objects.
      {"ObjectNotAnObject", R"({"format": 1, "objects": [3]})", {"object '#0'", "expected an object"}},
      {"UnknownObjectMember",
       R"({"format": 1, "objects": [{"name": "A", "positon": [0, 0, 0]}]})",
       {"bad.json: object 'A', field 'positon': unknown member"}},
      {"PositionOfTwo",
       R"({"format": 1, "objects": [{"name": "A", "position": [0, 0]}]})",
       {"object 'A', field 'position': expected an array of 3 numbers"}},
      {"RotationAsText",
       R"({"format": 1, "objects": [{"name": "A", "rotation": "up"}]})",
       {"object 'A', field 'rotation': expected a rotation"}},
      {"ZeroQuaternion",
       R"({"format": 1, "objects": [{"name": "A", "rotation": {"x": 0, "y": 0, "z": 0, "w": 0}}]})",
       {"field 'rotation'", "length zero"}},
      {"LayerOutOfRange",
       R"({"format": 1, "objects": [{"name": "A", "layer": 32}]})",
       {"field 'layer'", "0..31"}},
      {"ActiveAsNumber",
       R"({"format": 1, "objects": [{"name": "A", "active": 1}]})",
       {"field 'active': expected true or false"}},
      {"ChildPath",
       R"({"format": 1, "objects": [{"name": "Road", "children": [{"name": "Trigger03", "tag": 5}]}]})",
       {"object 'Road/Trigger03', field 'tag': expected a string"}},
      {"TooDeep", Nested(120), {"nest deeper than 100 levels"}},
      {"DuplicateId",
       R"({"format": 1, "objects": [{"id": "a", "name": "A"}, {"id": "a", "name": "B"}]})",
       {"object 'B', field 'id'", "id 'a' is used twice"}},
      // Components.
      {"UnknownComponentType",
       R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})",
       {"object 'A', field 'components[0]': unknown component type 'NoSuchType'"}},
      {"ComponentWithoutType",
       R"({"format": 1, "objects": [{"name": "A", "components": [{"count": 1}]}]})",
       {"field 'components[0]'", "needs its \"type\""}},
      {"EnabledAsText",
       AlphaDoc(R"("enabled": "yes")"),
       {"field 'components[0].enabled': expected true or false"}},
      {"UnknownField",
       R"({"format": 1, "objects": [{"name": "Road", "children": [{"name": "Trigger03", "components": [{"type": "SceneTestAlpha", "gravty": 9.8}]}]}]})",
       {"bad.json: object 'Road/Trigger03', component 'SceneTestAlpha', field 'gravty': unknown field"}},
      {"NumberAsText",
       AlphaDoc(R"("speed": "fast")"),
       {"object 'A', component 'SceneTestAlpha', field 'speed': expected a number, found a string"}},
      {"FloatOutOfRange", AlphaDoc(R"("speed": 1e300)"), {"field 'speed': is out of range for a float"}},
      {"IntWithFraction", AlphaDoc(R"("count": 2.5)"), {"field 'count': expected an integer"}},
      {"IntTooLarge", AlphaDoc(R"("count": 4294967296)"), {"field 'count': is out of range for an int"}},
      {"TextAsNumber", AlphaDoc(R"("label": 3)"), {"field 'label': expected a string"}},
      {"BoolAsText", AlphaDoc(R"("flag": "true")"), {"field 'flag': expected true or false"}},
      {"VectorTooLong", AlphaDoc(R"("size": [1, 2, 3])"), {"field 'size': expected an array of 2 numbers"}},
      {"EnumUnknownName",
       AlphaDoc(R"("mode": "Turbo")"),
       {"field 'mode': unknown value 'Turbo'", "Slow, Fast, Boost"}},
      {"EnumUnknownNumber", AlphaDoc(R"("mode": 7)"), {"field 'mode': 7 is not a value"}},
      {"EnumWithoutNamesByName", AlphaDoc(R"("plain": "B")"), {"field 'plain'", "has no names"}},
      {"ColourShort", AlphaDoc(R"("tint": "#fff")"), {"field 'tint': expected a colour"}},
      {"ColourNotHex", AlphaDoc(R"("tint": "#gg0000")"), {"field 'tint': expected a colour"}},
      {"CurveUnknownShorthand", AlphaDoc(R"("ease": "smooth")"), {"field 'ease': expected a curve"}},
      {"CurveKeyOfThree", AlphaDoc(R"("ease": {"keys": [[0, 0, 1]]})"), {"field 'ease': expected a curve"}},
      {"RecordAsNumber", AlphaDoc(R"("range": 3)"), {"field 'range': expected a record"}},
      {"RecordUnknownMember",
       AlphaDoc(R"("range": {"left": 0, "middle": 1})"),
       {"field 'range.middle': unknown member of this record"}},
      {"NestedRecordValue",
       AlphaDoc(R"("band": {"span": {"left": "x"}})"),
       {"field 'band.span.left': expected a number"}},
      {"ListAsObject", AlphaDoc(R"("numbers": {"a": 1})"), {"field 'numbers': expected a list"}},
      {"ListElementKind",
       AlphaDoc(R"("numbers": [1, 2, "three"])"),
       {"field 'numbers[2]': expected an integer"}},
      {"ListRecordElementMember",
       AlphaDoc(R"("spans": [{"left": 1}, {"top": 2}])"),
       {"field 'spans[1].top': unknown member"}},
      {"ListRecordElementKind", AlphaDoc(R"("spans": [1])"), {"field 'spans[0]': expected a record"}},
      // References.
      {"MissingReference",
       AlphaDoc(R"("target": {"ref": "ghost"})"),
       {"field 'target': no object or component with id 'ghost'"}},
      {"ReferenceAsText", AlphaDoc(R"("target": "a")"), {"field 'target': expected a reference"}},
      {"ComponentWhereObjectWanted",
       AlphaDoc(R"("target": {"ref": "alphaC"})"),
       {"field 'target'", "names a component"}},
      {"ComponentOfWrongType",
       AlphaDoc(R"("beta": {"ref": "alphaC"})"),
       {"field 'beta'", "not of this field's type"}},
      {"ObjectWithoutThatComponent",
       AlphaDoc(R"("beta": {"ref": "a"})"),
       {"field 'beta': object 'A' has no component of this field's type"}},
      {"NamedComponentMissing",
       AlphaDoc(R"("beta": {"ref": "a", "component": "SceneTestBeta"})"),
       {"field 'beta': object 'A' has no component 'SceneTestBeta'"}},
      {"ReferencePathMissing",
       AlphaDoc(R"("target": {"ref": "a", "path": "Nope"})"),
       {"field 'target'", "no child 'Nope'"}},
      {"ReferenceListElement",
       AlphaDoc(R"("targets": [{"ref": "a"}, {"ref": "gone"}])"),
       {"field 'targets[1]': no object or component with id 'gone'"}},
      // Resource paths.
      {"AbsoluteResourcePath",
       AlphaDoc(R"("nextLevel": "/etc/passwd")"),
       {"field 'nextLevel': resource path '/etc/passwd' is absolute"}},
      {"ClimbingResourcePath",
       AlphaDoc(R"("nextLevel": "Level/../../secret")"),
       {"field 'nextLevel'", "leaves assets/"}},
      {"DriveResourcePath", AlphaDoc(R"("nextLevel": "C:/Windows")"), {"field 'nextLevel'", "is absolute"}},
      // Callback lists.
      {"CallbackListAsObject", AlphaDoc(R"("onEvent": {})"), {"field 'onEvent': expected a callback list"}},
      {"CallbackUnknownMethod",
       AlphaDoc(R"("onEvent": [{"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "Fly"}])"),
       {"field 'onEvent[0].method': 'SceneTestAlpha' has no method 'Fly'"}},
      {"CallbackWrongArgument",
       AlphaDoc(
           R"("onEvent": [{"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetCount", "string": "4"}])"),
       {"field 'onEvent[0]'",
        "'SceneTestAlpha.SetCount' takes an int argument, the call gives a string argument"}},
      {"CallbackMissingArgument",
       AlphaDoc(
           R"("onEvent": [{"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetFlag"}])"),
       {"takes a bool argument, the call gives no argument"}},
      {"CallbackTwoArguments",
       AlphaDoc(
           R"("onEvent": [{"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "SetCount", "int": 1, "float": 2}])"),
       {"field 'onEvent[0]'", "takes one argument"}},
      {"CallbackWithoutTarget",
       AlphaDoc(R"("onEvent": [{"component": "SceneTestAlpha", "method": "Ping"}])"),
       {"field 'onEvent[0].target'", "needs a target"}},
      {"CallbackTargetLacksComponent",
       AlphaDoc(R"("onEvent": [{"target": {"ref": "a"}, "component": "SceneTestBeta", "method": "Reset"}])"),
       {"field 'onEvent[0].target': object 'A' has no component 'SceneTestBeta'"}},
      {"CallbackUnknownType",
       AlphaDoc(R"("onEvent": [{"target": {"ref": "a"}, "component": "Nope", "method": "Go"}])"),
       {"field 'onEvent[0].component': unknown component type 'Nope'"}},
      {"CallbackUnknownMember",
       AlphaDoc(
           R"("onEvent": [{"target": {"ref": "a"}, "component": "SceneTestAlpha", "method": "Ping", "delay": 1}])"),
       {"field 'onEvent[0].delay': unknown member of a call"}},
      {"CallbackGameObjectMethod",
       AlphaDoc(R"("onEvent": [{"target": {"ref": "a"}, "component": "GameObject", "method": "Destroy"}])"),
       {"GameObject has no method 'Destroy'"}},
      {"CallbackInListElement",
       AlphaDoc(
           R"("entries": [{"key": "k", "callback": [{"target": {"ref": "nobody"}, "component": "SceneTestAlpha", "method": "Ping"}]}])"),
       {"field 'entries[0].callback[0].target': no object or component with id 'nobody'"}},
      // Prefab instances (the committed test prefabs).
      {"MissingPrefab",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/Nope"}]})",
       {"object 'P', field 'prefab': prefab 'Tests/Prefabs/Nope' not found",
        "assets/Tests/Prefabs/Nope.json"}},
      {"PrefabLeavingAssets",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "../Prefabs/TestMoto"}]})",
       {"field 'prefab': resource path '../Prefabs/TestMoto' leaves assets/"}},
      {"PrefabPathNotText",
       R"({"format": 1, "objects": [{"name": "P", "prefab": 3}]})",
       {"field 'prefab': expected a resource path"}},
      {"OverrideWithoutPrefab",
       R"({"format": 1, "objects": [{"name": "P", "overrides": []}]})",
       {"field 'overrides': unknown member"}},
      {"OverridePathMissing",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/TestMoto", "overrides": [{"path": "Nope", "active": false}]}]})",
       {"object 'P', field 'overrides[0].path': prefab 'Tests/Prefabs/TestMoto' has no object 'Nope'"}},
      {"OverrideComponentMissing",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/TestMoto", "overrides": [{"component": "SceneTestBeta", "fields": {}}]}]})",
       {"field 'overrides[0].component': no component 'SceneTestBeta'"}},
      {"OverrideFieldKind",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/TestMoto", "overrides": [{"path": "Body", "component": "SceneTestBeta", "fields": {"label": 1}}]}]})",
       {"bad.json: object 'P/Body', component 'SceneTestBeta', field 'label': expected a string"}},
      {"OverrideUnknownField",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/TestMoto", "overrides": [{"path": "Body", "component": "SceneTestBeta", "fields": {"colour": 1}}]}]})",
       {"object 'P/Body', component 'SceneTestBeta', field 'colour': unknown field"}},
      {"OverrideFieldsWithoutComponent",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/TestMoto", "overrides": [{"fields": {}}]}]})",
       {"field 'overrides[0]'", "need the override's \"component\""}},
      {"OverrideRefersToPrefabIds",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/TestMoto", "overrides": [{"component": "SceneTestAlpha", "fields": {"target": {"ref": "body"}}}]}]})",
       {"field 'target': no object or component with id 'body'"}},
      {"ErrorAfterAPrefab",
       R"({"format": 1, "objects": [{"name": "P", "prefab": "Tests/Prefabs/TestMoto"}, {"name": "Q", "scale": 1}]})",
       {"object 'Q', field 'scale'"}},
  };
  return cases;
}

// Joins the scene fixture, with its runtime and log, to the table: each row runs as a separate
// test with a fixture of its own.
class BadDocumentTest : public SceneTest, public ::testing::WithParamInterface<BadDocument> {};

TEST_P(BadDocumentTest, IsRefusedWithOneMessageAndLeavesNothing) {
  const BadDocument& c = GetParam();
  // Something already loaded, which a failed load must not disturb.
  ASSERT_TRUE(engine::SceneLoader::BuildText(
      R"({"format": 1, "objects": [{"name": "Kept", "components": [{"type": "SceneTestBeta"}]}]})",
      "kept.json", nullptr));
  // The counts are taken after "Kept" is loaded and before the bad load, so they include what has
  // to survive. Comparing with them catches both leftovers and a clean-up that removes too much.
  const std::size_t objects = rt().ObjectCount();
  const int roots = rt().ActiveScene()->rootCount();
  // The counter is static and may hold calls from earlier tests, so the check compares it with
  // this value and not with zero.
  const int awakes = SceneTestAlpha::awakeCalls;
  // Drops whatever the good load may have logged, so that OnlyError speaks of the bad document
  // alone.
  log_.Clear();

  std::vector<engine::GameObject*> built;
  EXPECT_FALSE(engine::SceneLoader::BuildText(c.text, "bad.json", nullptr, &built));

  // OnlyError stands for the "one message" half of the rule: a loader that went on after the first
  // problem and reported a second would not pass.
  const std::string error = OnlyError();
  // Fragments are looked for separately and in no fixed order, so the wording between them may
  // change without touching the table.
  for (const std::string& f : c.fragments)
    EXPECT_NE(error.find(f), std::string::npos) << "missing '" << f << "' in: " << error;
  // The list of built objects must stay empty too, or the caller would be left with pointers to
  // objects that are gone.
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(rt().ObjectCount(), objects);
  EXPECT_EQ(rt().ActiveScene()->rootCount(), roots);
  // Values are checked and references resolved before Awake runs. A document whose error comes
  // late, such as a reference to a missing id, must not have woken the components that come before
  // it.
  EXPECT_EQ(SceneTestAlpha::awakeCalls, awakes);
  rt().Tick();  // nothing of the failed build starts or updates
  // Counted again after the frame, since a removal or start that was merely queued would show up
  // here.
  EXPECT_EQ(rt().ObjectCount(), objects);
}

INSTANTIATE_TEST_SUITE_P(Documents, BadDocumentTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadDocument>& info) {
                           // gtest accepts letters, digits and underscores in this suffix and
                           // refuses duplicates. With it a row can be run by name, for example
                           // with a filter ending in "/BadJson" instead of an index that shifts
                           // when rows are added.
                           return std::string(info.param.name);
                         });

// A type whose Fields function names a member of the component record itself.
class ClashingField final : public engine::Component {
 public:
  int id = 0;
  // "id" in a component record is already the name that references use, so a field called "id"
  // would give one member two meanings.
  void Fields(engine::Fields& f) { f.Field("id", id); }
};

TEST_F(SceneTest, FieldNamedLikeARecordMemberIsRefused) {
  // Registered in the shared registry, so the type may still be there for later tests in the
  // process. It needs a name that other documents don't use.
  engine::ComponentRegistry::Instance().Register<ClashingField>("ClashingField");
  const std::size_t objects = rt().ObjectCount();
  EXPECT_FALSE(engine::SceneLoader::BuildText(
      R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "ClashingField", "id": "x"}]}]})", "clash.json",
      nullptr));
  // The value "x" is a proper record id but no int. The message has to be about the field's name,
  // not about a wrong kind of value, as it is the type that must change and not the document.
  EXPECT_NE(OnlyError().find("component 'ClashingField', field 'id': a field may not be named 'id'"), std::string::npos);
  EXPECT_EQ(rt().ObjectCount(), objects);
}

// The counterpart of the TooDeep row. Nested adds one object to its argument, so kMaxDepth - 1
// gives a chain of exactly kMaxDepth objects, the deepest that may load.
TEST_F(SceneTest, DepthAtTheLimitLoads) {
  EXPECT_TRUE(
      engine::SceneLoader::BuildText(Nested(engine::SceneLoader::kMaxDepth - 1), "deep.json", nullptr));
}

// Documents that need files of their own.
class PrefabFileTest : public SceneTest {
 protected:
  // A member and not a local, so the temporary files are in place before the test body starts and
  // last until it ends, and no test sees another's files.
  TempAssets assets_;
};

// Covers a loop through two files and a file that includes itself. Without the check, expanding
// either would go on without end, as each instance brings in a further one.
TEST_F(PrefabFileTest, PrefabIncludingItselfIsRefused) {
  assets_.Write("Loop/A.json",
                R"({"format": 1, "objects": [{"name": "A", "children": [{"prefab": "Loop/B"}]}]})");
  assets_.Write("Loop/B.json",
                R"({"format": 1, "objects": [{"name": "B", "children": [{"prefab": "Loop/A"}]}]})");
  assets_.Write("Loop/Self.json",
                R"({"format": 1, "objects": [{"name": "S", "children": [{"prefab": "Loop/Self"}]}]})");
  const std::size_t objects = rt().ObjectCount();

  EXPECT_EQ(engine::Resources::Instantiate(engine::Resources::LoadPrefab("Loop/A")), nullptr);
  // The chain in brackets runs from the prefab asked for to the point where it comes round again,
  // so the message shows which files to look at.
  EXPECT_NE(OnlyError().find("prefab 'Loop/A' includes itself (Loop/A -> Loop/B -> Loop/A)"),
            std::string::npos);
  log_.Clear();
  // Here the loop is reached from a scene document and not through Instantiate; both ways in must
  // refuse it.
  EXPECT_FALSE(engine::SceneLoader::BuildText(R"({"format": 1, "objects": [{"prefab": "Loop/Self"}]})",
                                              "s.json", nullptr));
  EXPECT_NE(OnlyError().find("prefab 'Loop/Self' includes itself"), std::string::npos);
  // Taken against the count from before both attempts, so it covers the two failures together.
  EXPECT_EQ(rt().ObjectCount(), objects);
}

// Two levels of nesting: top.json places Parts/Holder, which places Parts/Bad, where "scale" has
// text instead of a number. The one message must lead from the wrong field out to the document
// being loaded.
TEST_F(PrefabFileTest, ErrorInsideAPrefabNamesThePrefabFileAndTheInstance) {
  assets_.Write(
      "Parts/Bad.json",
      R"({"format": 1, "objects": [{"name": "Bad", "children": [{"name": "Inner", "components": [{"type": "SceneTestBeta", "scale": "big"}]}]}]})");
  assets_.Write(
      "Parts/Holder.json",
      R"({"format": 1, "objects": [{"name": "Holder", "children": [{"prefab": "Parts/Bad", "name": "Slot"}]}]})");
  const std::size_t objects = rt().ObjectCount();
  EXPECT_FALSE(engine::SceneLoader::BuildText(
      R"({"format": 1, "objects": [{"name": "Top", "children": [{"prefab": "Parts/Holder"}]}]})", "top.json",
      nullptr));
  const std::string e = OnlyError();
  // Inside the prefab file the object goes by its own names, "Bad/Inner", although the instance is
  // called "Slot". That is the path a reader will find in Bad.json.
  EXPECT_NE(e.find("assets/Parts/Bad.json: object 'Bad/Inner', component 'SceneTestBeta', field 'scale': "
                   "expected a number"),
            std::string::npos)
      << e;
  // The instance is named as the file that places it knows it: Holder.json gives it the name
  // "Slot".
  EXPECT_NE(e.find("instance 'Holder/Slot' in assets/Parts/Holder.json"), std::string::npos) << e;
  // top.json gives its instance no name, so the path uses "Holder", the name of the prefab's root
  // object.
  EXPECT_NE(e.find("instance 'Top/Holder' in top.json"), std::string::npos) << e;
  EXPECT_EQ(rt().ObjectCount(), objects);
}

TEST_F(PrefabFileTest, PrefabFilesThatAreNotPrefabsAreRefused) {
  // Well-formed, with nothing wrong in either object. It is refused for having two roots, where an
  // instance needs a single object to stand for it.
  assets_.Write("Two.json", R"({"format": 1, "objects": [{"name": "A"}, {"name": "B"}]})");
  assets_.Write("Broken.json", "{\"format\": 1,\n \"objects\": [}");
  EXPECT_FALSE(
      engine::SceneLoader::BuildText(R"({"format": 1, "objects": [{"prefab": "Two"}]})", "t.json", nullptr));
  EXPECT_NE(OnlyError().find(
                "assets/Two.json: field 'objects': a prefab has exactly one root object, this one has 2"),
            std::string::npos);
  log_.Clear();
  EXPECT_FALSE(engine::SceneLoader::BuildText(R"({"format": 1, "objects": [{"prefab": "Broken"}]})", "t.json",
                                              nullptr));
  EXPECT_NE(OnlyError().find("assets/Broken.json: bad JSON at line 2"), std::string::npos);
}

TEST_F(PrefabFileTest, FailedInstantiateLeavesTheParentsTreeAlone) {
  // The text "x" for the int field "count" makes the build fail after the prefab has been found
  // and read as JSON.
  assets_.Write(
      "Bad.json",
      R"({"format": 1, "objects": [{"name": "Bad", "components": [{"type": "SceneTestAlpha", "count": "x"}]}]})");
  engine::GameObject* parent = rt().CreateGameObject("Parent");
  // The parent already has a child, so the test can tell a clean-up that removes the failed
  // instance from one that empties the parent.
  engine::GameObject* child = rt().CreateGameObject("Child", &parent->transform());
  const std::size_t objects = rt().ObjectCount();
  // Instantiating under a parent ties the new object to a tree that the loader did not build. On
  // failure it must undo its own part and leave the rest as it was.
  EXPECT_EQ(engine::Resources::Instantiate(engine::Resources::LoadPrefab("Bad"), &parent->transform()),
            nullptr);
  EXPECT_EQ(rt().ObjectCount(), objects);
  // An ASSERT, because GetChild(0) below needs the child to be there.
  ASSERT_EQ(parent->transform().childCount(), 1);
  EXPECT_EQ(parent->transform().GetChild(0), &child->transform());
  // Destruction can be queued, so an unchanged object count does not yet show that the parent will
  // survive the frame. This asks for the mark itself.
  EXPECT_FALSE(parent->IsDestroyQueued());
}

// A component that loads a bad document from its Update, in the middle of the frame's walk.
class LoadsInUpdate final : public engine::Component {
 public:
  // Starts as true, so a false afterwards shows both that Update ran and that the load failed.
  bool result = true;
  void Update() override {
    // "count" is an int field and true is no integer, so the document is refused. There is no
    // guard here, so the load is tried again in each Update.
    result = engine::SceneLoader::BuildText(
        R"({"format": 1, "objects": [{"name": "X", "components": [{"type": "SceneTestAlpha", "count": true}]}]})",
        "walk.json", nullptr);
  }
};

// The load fails while the runtime is going through its objects, when taking one out at once could
// upset the walk. What counts is therefore the state after the Tick, not straight after BuildText.
TEST_F(SceneTest, FailedLoadDuringAFrameIsGoneByTheFramesEnd) {
  auto* loader = rt().CreateGameObject("Loader")->AddComponent<LoadsInUpdate>();
  rt().Tick();  // starts the loader
  // Counted between the two frames, so the difference checked below is the work of the second Tick
  // alone.
  const std::size_t objects = rt().ObjectCount();
  const int awakes = SceneTestAlpha::awakeCalls;
  rt().Tick();
  EXPECT_FALSE(loader->result);
  EXPECT_EQ(rt().ObjectCount(), objects);
  EXPECT_EQ(SceneTestAlpha::awakeCalls, awakes);
  // The lookup by name must miss it too: an object left out of the count but still found by name
  // would not be gone.
  EXPECT_EQ(rt().Find("X"), nullptr);
}

}  // namespace
}  // namespace scene_test
