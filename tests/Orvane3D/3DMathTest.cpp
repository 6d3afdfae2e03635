/*
 * Checks the vector, matrix and geometry routines against values worked out by hand. A matrix is
 * 16 floats row by row, with the translation in elements 12 to 14, and points are row vectors, so
 * a transform multiplied in front acts on the point first. Tolerance is 0 where the float
 * arithmetic is expected to be exact and small where rounding enters. Several tests pass the
 * output as an input too, since callers may do so.
 */
#include "Orvane3D/3DMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "OrvaneUtils/ResultCodes.h"

TEST(Math, InverseOfATranslationNegatesIt) {
  C3DMath math(nullptr);
  f32 m[16];
  math.Identity(m);
  m[12] = 1.0f;
  m[13] = 2.0f;
  m[14] = 3.0f;
  f32 invDet = 0.0f;
  f32 out[16];
  math.Inverse(out, &invDet, m);
  EXPECT_EQ(invDet, 1.0f);
  EXPECT_EQ(out[12], -1.0f);
  EXPECT_EQ(out[13], -2.0f);
  EXPECT_EQ(out[14], -3.0f);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[5], 1.0f);
  EXPECT_EQ(out[10], 1.0f);
}

TEST(Math, InverseOfAScaleHasTheReciprocalDeterminant) {
  C3DMath math(nullptr);
  f32 m[16];
  math.Identity(m);
  // The determinant is 2 x 2 x 2 = 8, so its reciprocal is 0.125.
  m[0] = m[5] = m[10] = 2.0f;
  f32 invDet = 0.0f;
  // Writing over the input works only if no element is needed after it has been overwritten.
  math.Inverse(m, &invDet, m);  // in place
  EXPECT_EQ(invDet, 0.125f);
  EXPECT_EQ(m[0], 0.5f);
  EXPECT_EQ(m[15], 1.0f);
}

namespace {

constexpr f32 kPi = 3.1415927f;

// Wrapping the array lets a matrix be copied by plain assignment, which the in-place tests use to
// keep the original.
struct Mat {
  f32 m[16];
};

// Made without C3DMath, so that expected values do not depend on the code under test.
Mat MakeIdentity() {
  Mat r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

// A tolerance of 0 asks for equal values, though 0.0 and -0.0 still pass as the same.
void ExpectMatrixNear(const f32* actual, const f32* expected, f32 tolerance = 1e-6f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

void ExpectVecNear(const vec3& actual, const vec3& expected, f32 tolerance = 1e-6f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class MathTest : public ::testing::Test {
 protected:
  C3DMath math;
};

}  // namespace

TEST_F(MathTest, ZeroVectorsStayUnchangedWhenNormalised) {
  vec2 v2 = {0.0f, 0.0f};
  // The length is 0 here, so dividing by it would give not-a-number.
  math.Vec2Normalize(&v2, &v2);
  EXPECT_EQ(v2.x, 0.0f);
  EXPECT_EQ(v2.y, 0.0f);
  vec3 v3 = {0.0f, 0.0f, 0.0f};
  math.Vec3Normalize(&v3, &v3);
  ExpectVecNear(v3, {0.0f, 0.0f, 0.0f}, 0.0f);

  vec3 v = {3.0f, 0.0f, 4.0f};
  EXPECT_EQ(math.Vec3Length(&v), 5.0f);
  math.Vec3Normalize(&v, &v);
  ExpectVecNear(v, {0.6f, 0.0f, 0.8f});
}

TEST_F(MathTest, CrossProductIsLeftOperandFirstAndMayAliasItsOutput) {
  vec3 x = {1.0f, 0.0f, 0.0f};
  const vec3 y = {0.0f, 1.0f, 0.0f};
  vec3 out;
  math.Vec3Cross(&out, &x, &y);
  ExpectVecNear(out, {0.0f, 0.0f, 1.0f}, 0.0f);
  // The result overwrites the first operand. Storing x early would spoil z, which is x.x * y.y -
  // x.y * y.x: with x.x already 0 it would be 0 instead of 1.
  math.Vec3Cross2(&x, &x, &y);  // out is a
  ExpectVecNear(x, {0.0f, 0.0f, 1.0f}, 0.0f);
  EXPECT_EQ(math.Vec3Dot(&x, &y), 0.0f);
}

TEST_F(MathTest, TranslationIsMultipliedInFront) {
  Mat m = MakeIdentity();
  math.Translate(m.m, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(m.m[12], 1.0f);
  EXPECT_EQ(m.m[13], 2.0f);
  EXPECT_EQ(m.m[14], 3.0f);

  // Rotated first: the new translation goes through the rotation.
  Mat r = MakeIdentity();
  // After a quarter turn row 0 is (0, 1, 0) and row 1 is (-1, 0, 0), so 1 x row 0 + 2 x row 1 + 3
  // x row 2 gives (-2, 1, 3).
  math.RotateZ(r.m, kPi / 2);
  math.Translate(r.m, 1.0f, 2.0f, 3.0f);
  vec3 t;
  math.GetTranslation(&t, r.m);
  ExpectVecNear(t, {-2.0f, 1.0f, 3.0f});

  // A scale in front leaves an existing translation alone.
  math.Scale(m.m, 2.0f);
  EXPECT_EQ(m.m[12], 1.0f);
  EXPECT_EQ(m.m[0], 2.0f);
}

TEST_F(MathTest, SingleAxisRotationsHaveTheLeftHandedElements) {
  const f32 a = 0.5f;
  const f32 s = std::sin(a), c = std::cos(a);
  struct Case {
    f32* (C3DMath::*rotate)(f32*, f32);
    f32* (C3DMath::*rotateMul)(f32*, f32);
    // Y lists 8 before 2 because its positive sine sits below the diagonal, whereas X and Z have
    // theirs above it.
    int elements[4];  // the cos, sin, -sin, cos positions
  };
  const Case cases[] = {
      {&C3DMath::RotateX, &C3DMath::RotateXMul, {5, 6, 9, 10}},
      {&C3DMath::RotateY, &C3DMath::RotateYMul, {0, 8, 2, 10}},
      {&C3DMath::RotateZ, &C3DMath::RotateZMul, {0, 1, 4, 5}},
  };
  for (const Case& k : cases) {
    Mat expected = MakeIdentity();
    expected.m[k.elements[0]] = c;
    expected.m[k.elements[1]] = s;
    expected.m[k.elements[2]] = -s;
    expected.m[k.elements[3]] = c;
    Mat m = MakeIdentity();
    (math.*k.rotate)(m.m, a);
    // Starting from identity brings in no rounding, so the two forms of each rotation must match
    // exactly.
    ExpectMatrixNear(m.m, expected.m, 0.0f);
    Mat full = MakeIdentity();
    (math.*k.rotateMul)(full.m, a);
    ExpectMatrixNear(full.m, expected.m, 0.0f);
  }

  Mat z = MakeIdentity();
  math.RotateZ(z.m, a);
  vec3 p;
  // The point (1, 0, 0) picks out row 0, so a positive angle about z turns the x axis towards y.
  math.Vec3TransformCoord(&p, 1.0f, 0.0f, 0.0f, z.m);
  ExpectVecNear(p, {c, s, 0.0f}, 0.0f);
}

TEST_F(MathTest, RotateEqualsRotateMulAndTheProductOfTheThreeAxes) {
  const vec3 angles = {0.3f, -1.1f, 2.0f};
  // A base that moves and turns makes the order of the factors matter; with identity here a
  // product on the wrong side would pass.
  Mat base = MakeIdentity();
  math.Translate(base.m, 4.0f, 5.0f, 6.0f);
  math.RotateY(base.m, 0.7f);

  Mat rotated = base;
  math.Rotate(rotated.m, &angles);
  Mat viaMul = base;
  math.RotateMul(viaMul.m, &angles);
  Mat rx = MakeIdentity(), ry = MakeIdentity(), rz = MakeIdentity();
  math.RotateX(rx.m, angles.x);
  math.RotateY(ry.m, angles.y);
  math.RotateZ(rz.m, angles.z);
  Mat product;
  // A point meets z first, then y, then x and last the base: Rz x Ry x Rx x base.
  math.Multiply(product.m, rz.m, ry.m);
  math.Multiply(product.m, product.m, rx.m);
  math.Multiply(product.m, product.m, base.m);
  ExpectMatrixNear(rotated.m, viaMul.m);
  ExpectMatrixNear(rotated.m, product.m);

  Mat unchanged = base;
  const vec3 zero = {0.0f, 0.0f, 0.0f};
  // Zero angles must leave the elements exactly as they were, with no rounding from a needless
  // product.
  math.Rotate(unchanged.m, &zero);
  EXPECT_TRUE(math.Equal(unchanged.m, base.m));
}

TEST_F(MathTest, MultiplyAcceptsItsOutputAsEitherInput) {
  Mat a = MakeIdentity(), b = MakeIdentity();
  for (int i = 0; i < 16; ++i) {
    // Whole numbers and halves this small have exact products and sums in a float, so the results
    // can be compared exactly. Column 0 of b is 8, 6, 4, 2.
    a.m[i] = static_cast<f32>(i + 1);
    b.m[i] = static_cast<f32>(16 - i) * 0.5f;
  }
  Mat expected;
  math.Multiply(expected.m, a.m, b.m);
  EXPECT_EQ(expected.m[0], 1 * 8.0f + 2 * 6.0f + 3 * 4.0f + 4 * 2.0f);  // row 0 x column 0
  // The two aliasing cases fail differently: the left one needs a row of the input kept, the right
  // one a column.
  Mat left = a, right = b;
  math.Multiply(left.m, left.m, b.m);
  math.Multiply(right.m, a.m, right.m);
  EXPECT_TRUE(math.Equal(left.m, expected.m));
  EXPECT_TRUE(math.Equal(right.m, expected.m));

  Mat t = a;
  math.Transpose(t.m, t.m);
  EXPECT_EQ(t.m[1], a.m[4]);
  EXPECT_EQ(t.m[14], a.m[11]);
}

TEST_F(MathTest, InverseUndoesAnAffineMatrix) {
  Mat m = MakeIdentity();
  math.Scale(m.m, 2.0f, 0.5f, 4.0f);
  math.RotateY(m.m, 0.4f);
  math.Translate(m.m, 1.0f, -2.0f, 3.0f);
  Mat inverse;
  f32 invDet = 0.0f;
  math.Inverse(inverse.m, &invDet, m.m);
  // The scale gives a determinant of 2 x 0.5 x 4 = 4; turning and moving do not change it.
  EXPECT_FLOAT_EQ(invDet, 0.25f);
  Mat product;
  math.Multiply(product.m, m.m, inverse.m);
  ExpectMatrixNear(product.m, MakeIdentity().m);
}

TEST_F(MathTest, IdentityAndEqualityCompareExactly) {
  Mat m = MakeIdentity();
  EXPECT_TRUE(math.IsIdentity(m.m));
  // A bytewise comparison would reject the negative zero, so elements have to be compared as
  // numbers.
  m.m[1] = -0.0f;
  EXPECT_TRUE(math.IsIdentity(m.m));
  Mat other = MakeIdentity();
  EXPECT_TRUE(math.Equal(m.m, other.m));  // 0.0 equals -0.0
  m.m[14] = 1e-30f;
  EXPECT_FALSE(math.IsIdentity(m.m));
  EXPECT_FALSE(math.Equal(m.m, other.m));
  Mat almost = MakeIdentity();
  // The next float above 1: the smallest upward step must already count as different.
  almost.m[5] = std::nextafter(1.0f, 2.0f);
  EXPECT_FALSE(math.IsIdentity(almost.m));
}

TEST_F(MathTest, ProjectAndUnprojectWithIdentityMatrices) {
  const Mat id = MakeIdentity();
  struct Case {
    u32 width, height;
    vec3 point;
    vec3 expected;
  };
  // From -1..1 to pixels: x = (0 + 1) x 320 = 320, y = (1 - 0) x 240 = 240, depth = (0 + 1) / 2 =
  // 0.5. Halving 641 as an integer also gives 320.
  const Case cases[] = {
      {640, 480, {0.0f, 0.0f, 0.0f}, {320.0f, 240.0f, 0.5f}},
      {641, 480, {0.0f, 0.0f, 0.0f}, {320.0f, 240.0f, 0.5f}},  // an odd size loses a pixel
      {640, 480, {1.0f, 1.0f, 1.0f}, {640.0f, 0.0f, 1.0f}},    // y grows downwards
  };
  for (const Case& k : cases) {
    vec3 out;
    math.Project(&out, k.width, k.height, id.m, id.m, &k.point, nullptr);
    ExpectVecNear(out, k.expected, 0.0f);
  }
  Mat world = MakeIdentity();
  math.Translate(world.m, -1.0f, 0.0f, 0.0f);
  const vec3 origin = {0.0f, 0.0f, 0.0f};
  vec3 out;
  // The world matrix is optional; here it moves the origin to x = -1, which is the left edge.
  math.Project(&out, 640, 480, id.m, id.m, &origin, world.m);
  EXPECT_EQ(out.x, 0.0f);

  Mat zeroW = MakeIdentity();
  // This makes w zero for the origin, and Project answers with a depth of -1 and does not divide.
  zeroW.m[15] = 0.0f;
  math.Project(&out, 640, 480, id.m, zeroW.m, &origin, nullptr);
  ExpectVecNear(out, {0.0f, 0.0f, -1.0f}, 0.0f);

  math.Unproject(&out, 640, 480, id.m, &origin);
  // Pixel 0 maps to 0 / 640 x 2 - 1 = -1, and depth 0 to -1 likewise.
  ExpectVecNear(out, {-1.0f, -1.0f, -1.0f}, 0.0f);
  const vec3 corner = {640.0f, 480.0f, 1.0f};
  math.Unproject(&out, 640, 480, id.m, &corner);
  // Project sends y = 1 to pixel row 0, but Unproject sends row 0 to -1, so a round trip needs y
  // turned over by the caller.
  ExpectVecNear(out, {1.0f, 1.0f, 1.0f}, 0.0f);  // y not flipped
  math.Unproject(&out, 640, 480, zeroW.m, &corner);
  ExpectVecNear(out, {0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST_F(MathTest, OrthoPutsItsDepthOffsetInElementEleven) {
  Mat out;
  // The bottom is 480 and the top 0, which makes element 5 negative: 2 / (0 - 480).
  math.Ortho(out.m, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
  Mat expected{};
  expected.m[0] = 2.0f / 640.0f;
  expected.m[5] = -2.0f / 480.0f;
  expected.m[10] = 1.0f;
  expected.m[15] = 1.0f;
  ExpectMatrixNear(out.m, expected.m, 0.0f);
  // Needed on its own, as the comparison above cannot tell -0.0 from 0.0.
  EXPECT_TRUE(std::signbit(out.m[11]));  // -0.0
}

TEST_F(MathTest, PerspectiveOfBothHandedness) {
  const f32 zNear = 1.0f, zFar = 101.0f;
  Mat lh, rh;
  math.PerspectiveFov(lh.m, kPi / 2, 1.0f, zNear, zFar);
  math.PerspectiveFovRH(rh.m, kPi / 2, 1.0f, zNear, zFar);
  EXPECT_FLOAT_EQ(lh.m[0], 1.0f);
  EXPECT_FLOAT_EQ(lh.m[5], 1.0f);
  // With depths 1 and 101 this is (far + near) / (far - near). At z = 1 it gives (1.02 - 2.02) / 1
  // = -1, and at z = 101 (103.02 - 2.02) / 101 = 1.
  EXPECT_EQ(lh.m[10], 102.0f / 100.0f);
  EXPECT_EQ(lh.m[11], 1.0f);
  EXPECT_EQ(lh.m[14], -2.0f * 101.0f / 100.0f);
  EXPECT_EQ(lh.m[15], 0.0f);
  // The right-handed form looks down negative z, so w takes the opposite sign of z and element 10
  // turns with it.
  EXPECT_EQ(rh.m[11], -1.0f);
  EXPECT_EQ(rh.m[10], -lh.m[10]);
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(lh.m[i], 0.0f) << i;

  // A point on the near plane lands at depth -1, one on the far plane at +1.
  vec4 c;
  math.Vec4Transform(&c, 0.0f, 0.0f, zNear, 1.0f, lh.m);
  EXPECT_FLOAT_EQ(c.z / c.w, -1.0f);
  math.Vec4Transform(&c, 0.0f, 0.0f, zFar, 1.0f, lh.m);
  EXPECT_FLOAT_EQ(c.z / c.w, 1.0f);
}

TEST_F(MathTest, BiasMatrices) {
  Mat bias, screen;
  math.MakeBiasMatrices(bias.m, screen.m, 800, 600);
  EXPECT_EQ(bias.m[0], 0.49382713f);
  EXPECT_EQ(bias.m[5], 0.42735043f);
  EXPECT_EQ(bias.m[13], 0.94658118f);
  EXPECT_EQ(bias.m[12], -0.009876533f);
  vec3 p;
  // The screen matrix takes 0..1 to pixels with y turned over: 0.25 x 800 = 200 and (1 - 0.25) x
  // 600 = 450.
  math.Vec3TransformCoord(&p, 0.25f, 0.25f, 0.0f, screen.m);
  ExpectVecNear(p, {200.0f, 450.0f, 0.0f}, 0.0f);
}

TEST_F(MathTest, RayTriangleDistanceSignAndMisses) {
  const vec3 p0 = {-1.0f, -1.0f, 0.0f}, p1 = {1.0f, -1.0f, 0.0f}, p2 = {0.0f, 1.0f, 0.0f};
  struct Case {
    vec3 origin, direction;
    f32 expected;
  };
  // A result of 0 stands for a miss, and the sign tells front from behind. In the first row the
  // direction has length 2, yet the answer is 1, because the distance is not counted in lengths of
  // the direction.
  const Case cases[] = {
      {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 2.0f}, 1.0f},   // distance along the normalised ray
      {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, -1.0f},   // behind the origin
      {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, 1.0f},   // from the other side
      {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, 0.0f},   // parallel
      {{5.0f, 5.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},   // beside the triangle
      {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},   // no direction
  };
  for (const Case& k : cases) {
    // The two weights are optional outputs and may be null.
    EXPECT_EQ(math.IntersectRayTriangle(&k.origin, &k.direction, &p0, &p1, &p2, nullptr, nullptr),
              k.expected);
  }
  const vec3 origin = {1.0f, -1.0f, -3.0f}, direction = {0.0f, 0.0f, 1.0f};
  f32 u = -1.0f, v = -1.0f;
  // The ray passes exactly through p1, so corners count as hits, and u is the weight of that
  // corner.
  EXPECT_EQ(math.IntersectRayTriangle(&origin, &direction, &p0, &p1, &p2, &u, &v), 3.0f);
  EXPECT_EQ(u, 1.0f);  // at p1
  EXPECT_EQ(v, 0.0f);
}

TEST_F(MathTest, PointSegmentDistance) {
  const vec3 a = {0.0f, 0.0f, 0.0f}, b = {2.0f, 0.0f, 0.0f};
  struct Case {
    vec3 p;
    f32 expected;
  };
  const Case cases[] = {
      {{0.0f, 1.0f, 0.0f}, 1.0f},   // beside the segment
      {{-1.0f, 0.0f, 0.0f}, 1.0f},  // before a
      {{3.0f, 0.0f, 0.0f}, 1.0f},   // past b
      {{1.0f, 2.0f, 0.0f}, 2.0f},
  };
  for (const Case& k : cases) EXPECT_EQ(math.PointSegmentDistance(&k.p, &a, &b), k.expected);
  const vec3 p = {3.0f, 4.0f, 0.0f};
  // Both ends coincide, so there is no direction to project on and the result is the distance to
  // the point: 3, 4, 5.
  EXPECT_EQ(math.PointSegmentDistance(&p, &a, &a), 5.0f);  // zero-length segment
}

TEST_F(MathTest, PointOnASlantedSegmentIsAtDistanceZero) {
  // Rounding takes dA2 - t*t just below zero here; the distance must not become not-a-number.
  const vec3 a = {0.0f, 0.0f, 0.0f}, b = {1.0f, 1.0f, 0.0f}, p = {0.1f, 0.1f, 0.0f};
  // Not-a-number equals nothing, so this one comparison would catch it too.
  EXPECT_EQ(math.PointSegmentDistance(&p, &a, &b), 0.0f);
}

TEST_F(MathTest, PointSideModesGiveOppositeAnswers) {
  const vec3 a = {0.0f, 0.0f, 0.0f}, b = {1.0f, 0.0f, 0.0f};
  // Above the line, below it, and on its extension past b. The z of 7 in the second point plays no
  // part in the answer.
  const vec3 points[] = {{0.5f, 1.0f, 0.0f}, {0.5f, -1.0f, 7.0f}, {2.0f, 0.0f, 0.0f}};
  const i32 mode1[] = {ERR_OK, ERR_FAILED, ERR_FAILED};  // s = 0 counts as not positive
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(math.TestPointSide(&points[i], &a, &b, nullptr, 0), ERR_OK);
    EXPECT_EQ(math.TestPointSide(&points[i], &a, &b, nullptr, 1), mode1[i]) << i;
    // The answers are two-valued, so unequal means opposite: a point on the line fails mode 1 and
    // passes mode 2, while mode 0 accepts any of the three.
    EXPECT_NE(math.TestPointSide(&points[i], &a, &b, nullptr, 2), mode1[i]) << i;
  }
}

TEST_F(MathTest, CircleTriangleOverlap) {
  // Triangle (0,0) (4,0) (0,4), wound so that the centre-inside test holds.
  struct Case {
    f32 cx, cy, r;
    bool expected;
  };
  // The distances behind the radii: the centre (2, -0.5) is 0.5 from the bottom edge, between 0.4
  // and 0.6, and (3, 3) is 2 / sqrt(2), about 1.41, from the long edge, between 0.7 and 1.5.
  const Case cases[] = {
      {5.0f, 0.0f, 1.0f, true},     // touches a vertex at exactly r
      {5.0f, 0.0f, 0.999f, false},
      {1.0f, 1.0f, 0.1f, true},     // centre inside
      {2.0f, -0.5f, 0.6f, true},    // crosses an edge between its vertices
      {2.0f, -0.5f, 0.4f, false},
      {3.0f, 3.0f, 0.7f, false},    // near the long edge, not reaching it
      {3.0f, 3.0f, 1.5f, true},
  };
  for (const Case& k : cases) {
    // The corners go in as (0,0), (0,4), (4,0); the order sets the winding that the centre-inside
    // test relies on.
    EXPECT_EQ(math.CircleTriangleOverlap(k.cx, k.cy, k.r, 0.0f, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f),
              k.expected)
        << k.cx << "," << k.cy << " r " << k.r;
  }
}

TEST_F(MathTest, SphereVisibilityAgainstAPerspectiveFrustum) {
  const Mat view = MakeIdentity();
  Mat proj;
  // A right angle with aspect 1 puts the side planes at x = z and x = -z. The centre (12, 0, 10)
  // is then 2 / sqrt(2), about 1.41, outside, more than its radius of 1.
  math.PerspectiveFov(proj.m, kPi / 2, 1.0f, 1.0f, 100.0f);
  struct Case {
    vec3 centre;
    f32 radius;
    bool expected;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 10.0f}, 1.0f, true},     // in front
      {{0.0f, 0.0f, -50.0f}, 1.0f, false},   // far behind the viewer
      {{10.0f, 0.0f, 10.0f}, 1.0f, true},    // straddling the right plane (x = z)
      {{12.0f, 0.0f, 10.0f}, 1.0f, false},   // wholly right of it
      {{0.0f, 0.0f, 200.0f}, 5.0f, false},   // beyond the far plane
  };
  for (const Case& k : cases) {
    EXPECT_EQ(math.IsSphereVisible(view.m, proj.m, &k.centre, k.radius), k.expected)
        << k.centre.x << "," << k.centre.z;
  }
}

TEST_F(MathTest, ClampRaisesToMinThenLowersToMax) {
  vec3 v = {-5.0f, 0.5f, 5.0f};
  // With the limits crossed the maximum wins, because it is applied last: 5 stays 5 against the
  // minimum 2 and then drops to 1.
  const vec3 max = {1.0f, 1.0f, 1.0f}, min = {0.0f, 0.0f, 2.0f};  // z: min above max
  vec3 out;
  // The maximum is passed before the minimum, in this form and in the in-place one below.
  math.Vec3Clamp(&out, &v, &max, &min);
  ExpectVecNear(out, {0.0f, 0.5f, 1.0f}, 0.0f);
  math.Vec3Clamp(&v, &max, &min);
  ExpectVecNear(v, out, 0.0f);
}

TEST_F(MathTest, NormalizeAxesAndScale) {
  Mat m = MakeIdentity();
  math.RotateZ(m.m, 0.3f);
  math.Scale(m.m, 2.0f, 3.0f, 4.0f);
  math.Translate(m.m, 7.0f, 8.0f, 9.0f);
  vec3 scale;
  // The scale is read as the lengths of the three rows, so the rotation behind it does not disturb
  // it.
  math.GetScale(&scale, m.m);
  ExpectVecNear(scale, {2.0f, 3.0f, 4.0f}, 1e-6f);
  math.NormalizeAxes(m.m);
  math.GetScale(&scale, m.m);
  ExpectVecNear(scale, {1.0f, 1.0f, 1.0f}, 1e-6f);
  // The translation was put in front, so it was scaled and turned when added, and normalising the
  // axes afterwards leaves it as it was.
  EXPECT_FLOAT_EQ(m.m[12], 7.0f * 2.0f * std::cos(0.3f) - 8.0f * 3.0f * std::sin(0.3f));

  Mat degenerate = MakeIdentity();
  math.Scale(degenerate.m, 2.0f, 0.0f, 2.0f);
  degenerate.m[12] = 5.0f;
  // Row 1 has no length to divide by, so it becomes the unit axis (0, 1, 0).
  math.NormalizeAxes(degenerate.m);
  Mat expected = MakeIdentity();
  expected.m[12] = 5.0f;
  ExpectMatrixNear(degenerate.m, expected.m, 0.0f);
}

TEST_F(MathTest, LookAtTurnsTheZAxisToTheTarget) {
  Mat m = MakeIdentity();
  math.SetTranslation(m.m, 1.0f, 2.0f, 3.0f);
  const vec3 target = {4.0f, 2.0f, 3.0f};
  // The z row becomes the direction to the target, (3, 0, 0) normalised, and the x row is up
  // crossed with it: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
  math.LookAt(m.m, &target);
  vec3 row;
  ExpectVecNear(*math.GetRow0(&row, m.m), {0.0f, 0.0f, -1.0f}, 0.0f);
  ExpectVecNear(*math.GetRow1(&row, m.m), {0.0f, 1.0f, 0.0f}, 0.0f);
  ExpectVecNear(*math.GetRow2(&row, m.m), {1.0f, 0.0f, 0.0f}, 0.0f);
  EXPECT_EQ(m.m[13], 2.0f);
  EXPECT_EQ(m.m[15], 1.0f);

  // Straight up is parallel to the up vector, so the cross product has no length and rows 0 and 1
  // come out zero; the matrix is then no rotation.
  const vec3 above = {1.0f, 10.0f, 3.0f};
  math.LookAtPoint(m.m, &above);
  ExpectVecNear(*math.GetRow0(&row, m.m), {0.0f, 0.0f, 0.0f}, 0.0f);
  ExpectVecNear(*math.GetRow1(&row, m.m), {0.0f, 0.0f, 0.0f}, 0.0f);
  ExpectVecNear(*math.GetRow2(&row, m.m), {0.0f, 1.0f, 0.0f}, 0.0f);
}

TEST_F(MathTest, MultiplyKeepTranslation) {
  Mat m = MakeIdentity();
  math.SetTranslation(m.m, 1.0f, 2.0f, 3.0f);
  Mat b = MakeIdentity();
  math.Scale(b.m, 2.0f);
  math.SetTranslation(b.m, 10.0f, 10.0f, 10.0f);
  // A full product would give x = 1 x 2 + 10 = 12. The kept value is 1, so the old translation is
  // neither scaled nor moved.
  math.MultiplyKeepTranslation(m.m, b.m);
  EXPECT_EQ(m.m[0], 2.0f);
  EXPECT_EQ(m.m[12], 1.0f);
  EXPECT_EQ(m.m[14], 3.0f);
}

TEST_F(MathTest, DecomposeRotationRecoversTheAngles) {
  // Built as Rz x Rx x Ry (RotateY, then RotateX and RotateZ in front); exact when x or z is 0.
  const vec3 cases[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.4f, 0.9f}, {-0.6f, 1.2f, 0.0f},
                        {0.0f, 2.5f, -0.3f}, {0.2f, -2.5f, 0.0f}};
  for (const vec3& angles : cases) {
    Mat m = MakeIdentity();
    math.RotateY(m.m, angles.y);
    math.RotateX(m.m, angles.x);
    math.RotateZ(m.m, angles.z);
    // Added to show that a translation does not influence the recovered angles.
    math.Translate(m.m, 5.0f, 6.0f, 7.0f);
    vec3 out;
    // This order, z then x then y, differs from that of Rotate, so angles given to Rotate need not
    // come back from here when both x and y turn.
    math.GetRotation(&out, m.m);
    ExpectVecNear(out, angles, 2e-6f);
    EXPECT_FLOAT_EQ(math.GetYaw(m.m), out.y);
  }
}

TEST_F(MathTest, TransformVariantsAgree) {
  Mat m = MakeIdentity();
  math.RotateX(m.m, 0.8f);
  math.Translate(m.m, 1.0f, 2.0f, 3.0f);
  const vec3 v = {0.5f, -1.5f, 2.5f};
  vec3 coord;
  math.Vec3TransformCoord(&coord, &v, m.m);
  EXPECT_EQ(math.Vec3TransformZ(&v, m.m), coord.z);
  // A w of 1 makes the four-part transform take in the translation, so it must agree with the
  // coordinate form to the last bit.
  const vec4 v4 = {v.x, v.y, v.z, 1.0f};
  vec4 out;
  math.Vec4Transform(&out, &v4, m.m);
  EXPECT_EQ(out.x, coord.x);
  EXPECT_EQ(out.y, coord.y);
  EXPECT_EQ(out.w, 1.0f);
  C3DVector3 s;
  s.Set(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(s.z, 3.0f);
}
