// A transform's local matrix is made without glm's 4x4 products, and must be theirs to the bit:
// signed zeros, tiny and huge values, negative and zero scales, and anything not finite.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// The reference result. The product groups as (T * R) * S, and since each float step rounds,
// another grouping could differ in the last bits.
Matrix4x4 ByProducts(const Vector3& p, const Quaternion& q, const Vector3& s) {
  return glm::translate(Matrix4x4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1.0f), s);
}

// Bit for bit, NaNs included; the first differing entry, or an empty string.
std::string FirstDifference(const Matrix4x4& got, const Matrix4x4& want) {
  // Compares bit patterns because == would accept 0.0 for -0.0 and reject a NaN against itself.
  // The outer index is the column, as glm stores matrices by columns.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::bit_cast<std::uint32_t>(got[c][r]) != std::bit_cast<std::uint32_t>(want[c][r]))
        return "entry [" + std::to_string(c) + "][" + std::to_string(r) + "]: " + std::to_string(got[c][r]) +
               " vs " + std::to_string(want[c][r]);
  return {};
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTiny = 1e-30f;      // squares underflow to zero
constexpr float kDenormal = 1e-45f;  // the smallest
constexpr float kHuge = 3e38f;       // products overflow

TEST(TransformLocalMatrixTest, IsTheProductOfTranslateRotationAndScaleToTheBitOnAGridOfHardValues) {
  // Each of the four quaternion parts takes these six values, giving 6^4 = 1296 quaternions. Most
  // are not of unit length and one kind is all zeros, so the match cannot lean on normalised
  // input.
  const std::vector<float> parts{0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.3f};
  const std::vector<Vector3> positions{
      {0.0f, 0.0f, 0.0f},    {-0.0f, -0.0f, -0.0f}, {1.5f, -2.0f, 0.0f},   {-0.0f, 3.0f, -4.0f},
      {-1.0f, -1.0f, -1.0f}, {kTiny, -kTiny, 0.0f}, {kHuge, -kHuge, 1.0f}, {kDenormal, -0.0f, -kDenormal}};
  // Zero, negative and extreme factors: they bring out the sign of zero, underflow and overflow in
  // the products with the rotation.
  const std::vector<Vector3> scales{
      {1.0f, 1.0f, 1.0f},     {-1.0f, 1.0f, -1.0f},          {0.0f, 2.0f, -0.0f},
      {-0.0f, -0.0f, -0.0f},  {2.5f, 0.5f, -3.0f},           {kTiny, -kTiny, kTiny},
      {kHuge, -kHuge, kHuge}, {kDenormal, 1.0f, -kDenormal}, {1e20f, 1e-20f, -7.0f}};
  int checked = 0;
  for (float w : parts)
    for (float x : parts)
      for (float y : parts)
        for (float z : parts) {
          const Quaternion q(w, x, y, z);
          for (const Vector3& p : positions)
            for (const Vector3& s : scales) {
              const std::string d = FirstDifference(Transform::LocalMatrix(p, q, s), ByProducts(p, q, s));
              ASSERT_TRUE(d.empty()) << d << " for q (" << w << ", " << x << ", " << y << ", " << z << ") p ("
                                     << p.x << ", " << p.y << ", " << p.z << ") s (" << s.x << ", " << s.y
                                     << ", " << s.z << ")";
              ++checked;
            }
        }
  // Confirms that the loops covered the whole grid, 1296 * 72 = 93312 cases, if entries are added
  // or removed above.
  EXPECT_EQ(checked, 1296 * 8 * 9);
}

TEST(TransformLocalMatrixTest, IsTheProductToTheBitForTurnsScalesAndValuesNotFinite) {
  // Turned quaternions (normalised and not), random-looking parts, and values not finite.
  std::uint32_t seed = 12345u;
  // A linear congruential generator on unsigned arithmetic, where overflow wraps by definition.
  // The fixed seed makes the drawn sequence the same on each run.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits convert to float exactly, giving a number in [0, 1) that is stretched to
    // [-2, 2).
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 4.0f - 2.0f;
  };
  const std::vector<float> odd{kInf, -kInf, kNaN, kHuge, -kHuge, kTiny, 0.0f, -0.0f};
  for (int i = 0; i < 20000; ++i) {
    Quaternion q(next(), next(), next(), next());
    // Even cases are normalised, odd ones keep their raw length. This comes before the odd values
    // are put in, since normalising afterwards would spread an infinity or NaN over the other
    // parts.
    if (i % 2 == 0) q = glm::normalize(q);
    Vector3 p(next() * 100.0f, next(), next() * 0.001f);
    Vector3 s(next(), next(), next());
    if (i % 7 == 0) s = Vector3(1.0f);
    // The case number picks both the slot and the value: i = 22 puts odd[2], a NaN, into q[2]. The
    // periods 11, 13 and 17 share no factor, so cases also coincide: i = 143 alters both q and p.
    if (i % 11 == 0) q[i % 4] = odd[static_cast<std::size_t>(i / 11) % odd.size()];
    if (i % 13 == 0) p[i % 3] = odd[static_cast<std::size_t>(i / 13) % odd.size()];
    if (i % 17 == 0) s[i % 3] = odd[static_cast<std::size_t>(i / 17) % odd.size()];
    const std::string d = FirstDifference(Transform::LocalMatrix(p, q, s), ByProducts(p, q, s));
    // The case number is enough to find the failing input again, as the whole sequence follows
    // from the seed.
    ASSERT_TRUE(d.empty()) << d << " at case " << i;
  }
}

TEST(TransformLocalMatrixTest, ATransformsWorldMatrixIsTheProductOfItsParentsAndItsLocalOnes) {
  engine::Runtime rt;
  engine::GameObject* parent = rt.CreateGameObject("parent");
  engine::GameObject* child = rt.CreateGameObject("child", &parent->transform());
  Transform& p = parent->transform();
  Transform& c = child->transform();
  p.SetLocalPosition(Vector3(-0.0f, 2.0f, 1e-30f));
  // A half turn about y, with negative zeros in the unused parts.
  p.SetLocalRotation(Quaternion(0.0f, -0.0f, 1.0f, -0.0f));
  // The zero factor flattens the parent, so its matrix has no inverse; the world matrix has to
  // come from products alone.
  p.SetLocalScale(Vector3(-1.0f, 0.0f, 2.0f));
  c.SetLocalPosition(Vector3(1.0f, -0.0f, -3.0f));
  // A unit quaternion, as 0.8^2 + 0.6^2 = 1. The child's scale is left as created.
  c.SetLocalRotation(Quaternion(0.8f, -0.0f, 0.6f, 0.0f));
  // The parts are read back through the getters, so the reference is built from what the transform
  // holds and not from the literals above.
  const Matrix4x4 parentLocal = ByProducts(p.localPosition(), p.localRotation(), p.localScale());
  const Matrix4x4 childLocal = ByProducts(c.localPosition(), c.localRotation(), c.localScale());
  EXPECT_EQ(FirstDifference(p.localToWorldMatrix(), parentLocal), "");
  // The parent stands on the left, so the child's matrix applies to a point first. The bits must
  // match here too, which ties the world matrix to this one product of two local matrices.
  EXPECT_EQ(FirstDifference(c.localToWorldMatrix(), parentLocal * childLocal), "");
}

}  // namespace
