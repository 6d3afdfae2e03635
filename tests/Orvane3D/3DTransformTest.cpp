/*
 * Checks how a transform applies its operations to the matrix its pointer selects. A transform
 * starts on its own identity matrix, can be pointed at a foreign one and can be sent back.
 * Setting, moving, scaling and rotating act on the matrix in force and leave the other untouched.
 * The matrix work needs the math object, which is reached through the shared infos.
 */
#include "Orvane3D/3DTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

class TransformTest : public ::testing::Test {
 protected:
  // Must be set before a transform is built, because the constructor already needs an identity
  // matrix.
  void SetUp() override { infos.m_p3DMath = &math; }

  C3DMath math;
  CSharedInfos infos{};
};

}  // namespace

TEST_F(TransformTest, StartsOnItsOwnIdentityMatrix) {
  C3DTransform t(&infos);
  EXPECT_EQ(t.m_pMatrix, t.m_matOwn);
  EXPECT_TRUE(math.IsIdentity(t.m_matOwn));
}

TEST_F(TransformTest, ARedirectedPointerChangesTheForeignMatrixOnly) {
  C3DTransform t(&infos);
  f32 foreign[16];
  math.Identity(foreign);
  // The rotation puts sin(0.5) into element 1, so an operation that rewrote the whole matrix would
  // be noticed.
  math.RotateZ(foreign, 0.5f);
  t.SetMatrixPointer(foreign);
  t.SetPosition(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(foreign[12], 1.0f);
  EXPECT_EQ(foreign[13], 2.0f);
  EXPECT_EQ(foreign[14], 3.0f);
  EXPECT_EQ(foreign[1], std::sin(0.5f));  // only the translation row changed
  EXPECT_TRUE(math.IsIdentity(t.m_matOwn));

  EXPECT_EQ(t.ResetMatrixPointer(), t.m_matOwn);
  t.Translate(4.0f, 0.0f, 0.0f);
  EXPECT_EQ(t.m_matOwn[12], 4.0f);
  EXPECT_EQ(foreign[12], 1.0f);
}

TEST_F(TransformTest, OperationsMultiplyInFrontOfThePlacement) {
  C3DTransform t(&infos);
  t.Translate(1.0f, 0.0f, 0.0f);
  t.Translate(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(t.m_matOwn[12], 2.0f);

  // Scaling in front leaves the placement's translation alone; the three forms agree.
  t.Scale(2.0f);
  t.ScaleVector(1.0f, 3.0f, 1.0f);
  t.ScaleXYZ(1.0f, 1.0f, 5.0f);
  // The scales multiply up: x is 2, y is 2 * 3 = 6 and z is 2 * 5 = 10.
  EXPECT_EQ(t.m_matOwn[0], 2.0f);
  EXPECT_EQ(t.m_matOwn[5], 6.0f);
  EXPECT_EQ(t.m_matOwn[10], 10.0f);
  EXPECT_EQ(t.m_matOwn[12], 2.0f);

  // A translation after a rotation goes through the rotation.
  t.Identity();
  t.RotateZ(3.1415927f / 2);
  // After a quarter turn about z the step along x comes out along y.
  t.Translate(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(t.m_matOwn[12], 0.0f, 1e-6f);
  EXPECT_NEAR(t.m_matOwn[13], 1.0f, 1e-6f);
}

TEST_F(TransformTest, SetMatrixCopiesIntoTheMatrixInForce) {
  C3DTransform t(&infos);
  f32 values[16];
  for (int i = 0; i < 16; ++i) values[i] = static_cast<f32>(i);
  // Zeroed, so that the 15 read back from the last element can come only from the copy.
  f32 foreign[16] = {};
  t.SetMatrixPointer(foreign);
  t.SetMatrix(values);
  values[0] = 99.0f;  // copied, not kept
  EXPECT_EQ(foreign[0], 0.0f);
  EXPECT_EQ(foreign[15], 15.0f);
  EXPECT_TRUE(math.IsIdentity(t.m_matOwn));
}
