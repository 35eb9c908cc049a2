// The value kinds of the scene format at their edges: what is accepted, what it reads as, and the
// exact form the writer gives back.
#include "engine/scene/json_values.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/scene/scene_test_types.h"

namespace scene_test {
namespace {

using engine::Json;
namespace jv = engine::json_values;

TEST(JsonValuesTest, NumbersAcceptIntegralFloatsAndInfinities) {
  int i = 0;
  // 3.0 is stored as a floating-point number, but it has no fraction and so reads as the int 3.
  EXPECT_EQ(jv::ReadInt(Json(3.0), i), "");
  EXPECT_EQ(i, 3);
  // The lowest 32-bit int is accepted. 2147483648, one above the highest, is refused and not
  // wrapped round to a negative number.
  EXPECT_EQ(jv::ReadInt(Json(-2147483648LL), i), "");
  EXPECT_EQ(i, std::numeric_limits<int>::min());
  EXPECT_NE(jv::ReadInt(Json(2147483648LL), i), "");
  EXPECT_NE(jv::ReadInt(Json(true), i), "");
  float f = 0.0f;
  // JSON has no literal for infinity, so it is written as a string. The string "nan" gets no such
  // treatment.
  EXPECT_EQ(jv::ReadFloat(Json("inf"), f), "");
  EXPECT_EQ(f, std::numeric_limits<float>::infinity());
  EXPECT_EQ(jv::ReadFloat(Json("-inf"), f), "");
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
  EXPECT_NE(jv::ReadFloat(Json("nan"), f), "");
  EXPECT_EQ(jv::ReadFloat(Json(7), f), "");
  EXPECT_EQ(f, 7.0f);
  // A refused value leaves the field as it was.
  f = 4.0f;
  // 1e39 fits a double but is above the largest float, about 3.4e38.
  EXPECT_NE(jv::ReadFloat(Json(1e39), f), "");
  EXPECT_EQ(f, 4.0f);
}

TEST(JsonValuesTest, ColoursReadHexInEitherCaseAndArrays) {
  struct Case {
    const char* json;
    engine::Color expected;
  };
  // A fourth hex pair is alpha: 0x80 is 128, giving 128 / 255. Where alpha is left out, in hex or
  // in an array, it reads as 1.
  for (const Case& c : std::vector<Case>{{R"("#FF0000")", {1, 0, 0, 1}},
                                         {R"("#00ff0080")", {0, 1, 0, 128.0f / 255.0f}},
                                         {"[0.5, 0.25, 1]", {0.5f, 0.25f, 1, 1}},
                                         {"[0, 0, 0, 0]", {0, 0, 0, 0}}}) {
    engine::Color out;
    EXPECT_EQ(jv::ReadColor(Json::parse(c.json), out), "") << c.json;
    EXPECT_EQ(out, c.expected) << c.json;
  }
  for (const char* bad :
       {R"("ff0000")", R"("#ff00")", R"("#ff0000f")", "[1, 1]", "[1, 1, 1, 1, 1]", R"(["1", 1, 1])"}) {
    engine::Color out;
    EXPECT_NE(jv::ReadColor(Json::parse(bad), out), "") << bad;
  }
}

TEST(JsonValuesTest, RotationsReadEulerDegreesOrQuaternions) {
  engine::Quaternion q;
  EXPECT_EQ(jv::ReadRotation(Json::parse("[0, 90, 0]"), q), "");
  // q and -q are the same rotation, so the absolute dot product is compared with 1 and either sign
  // passes.
  EXPECT_NEAR(std::abs(glm::dot(q, engine::EulerDegrees({0, 90, 0}))), 1.0f, 1e-6f);
  // A quaternion that is not of unit length is normalised.
  EXPECT_EQ(jv::ReadRotation(Json::parse(R"({"x": 0, "y": 2, "z": 0, "w": 0})"), q), "");
  // The constructor takes w first, so the 1 in third place is y: 2 divided by the length 2.
  EXPECT_EQ(q, engine::Quaternion(0, 0, 1, 0));
  for (const char* bad :
       {"[0, 90]", R"({"x": 0, "y": 0, "z": 0})", R"({"x": 0, "y": 0, "z": 0, "w": 1, "v": 0})", "90"})
    EXPECT_NE(jv::ReadRotation(Json::parse(bad), q), "") << bad;
}

TEST(JsonValuesTest, CurvesReadKeysWithOrWithoutTangents) {
  engine::AnimationCurve c = engine::AnimationCurve::Empty();
  EXPECT_EQ(jv::ReadCurve(Json("linear"), c), "");
  // The curve starts out empty, so this match shows that the shorthand really filled it in.
  EXPECT_EQ(c, engine::AnimationCurve());
  // A key is [time, value], with two tangents optionally after them. The key [1, 5] leaves them
  // out and gets zeros.
  EXPECT_EQ(jv::ReadCurve(Json::parse(R"({"keys": [[1, 5], [0, 2, 1, 1]]})"), c), "");
  // Keys come sorted by time.
  EXPECT_EQ(c, (engine::AnimationCurve{{0.0f, 2.0f, 1.0f, 1.0f}, {1.0f, 5.0f, 0.0f, 0.0f}}));
  // An empty key list is valid and replaces the keys read before.
  EXPECT_EQ(jv::ReadCurve(Json::parse(R"({"keys": []})"), c), "");
  EXPECT_EQ(c.Length(), 0);
  for (const char* bad :
       {R"({"keys": [["inf", 0]]})", R"({"keys": [[0]]})", R"({"key": []})", R"("ease")", "[[0, 0]]"})
    EXPECT_NE(jv::ReadCurve(Json::parse(bad), c), "") << bad;
}

TEST(JsonValuesTest, EnumsReadNamesOrTheirNumbers) {
  const engine::EnumNames names = engine::EnumInfo<TestMode>::Names();
  int v = -1;
  EXPECT_EQ(jv::ReadEnum(Json("Boost"), v, names), "");
  EXPECT_EQ(v, 2);
  EXPECT_EQ(jv::ReadEnum(Json(1), v, names), "");
  EXPECT_EQ(v, 1);
  EXPECT_NE(jv::ReadEnum(Json("boost"), v, names), "");  // names are exact
  EXPECT_NE(jv::ReadEnum(Json(3), v, names), "");
  EXPECT_EQ(jv::ReadEnum(Json(99), v, engine::EnumNames{}), "");  // without names any number goes
  EXPECT_EQ(v, 99);
  EXPECT_EQ(jv::WriteEnum(2, names), Json("Boost"));
  // 7 has no name here, so the writer falls back to the bare number.
  EXPECT_EQ(jv::WriteEnum(7, names), Json(7));
}

TEST(JsonValuesTest, WriterGivesShortestExactFloats) {
  for (float f : {0.1f, 1.0f / 3.0f, 123456.789f, 1e-30f, -0.0f, std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min()}) {
    const Json j = Json::parse(jv::WriteFloat(f).dump());
    // Starts at 1, which is not among the tested values, so a read that stored nothing would fail
    // below.
    float back = 1.0f;
    EXPECT_EQ(jv::ReadFloat(j, back), "");
    // -0.0f == 0.0f holds, so the comparison of values alone would miss a lost minus sign.
    EXPECT_EQ(std::signbit(back), std::signbit(f));
    EXPECT_EQ(back, f) << j.dump();
  }
  // Widened to a double, 0.1f would print as 0.10000000149011612. The writer has to find the
  // shorter text that still reads back as the same float.
  EXPECT_EQ(jv::WriteFloat(0.1f).dump(), "0.1");
  EXPECT_EQ(jv::WriteFloat(std::numeric_limits<float>::infinity()), Json("inf"));
}

}  // namespace
}  // namespace scene_test
