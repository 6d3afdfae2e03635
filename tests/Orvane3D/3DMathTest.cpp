#include "Orvane3D/3DMath.h"

#include <gtest/gtest.h>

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
  m[0] = m[5] = m[10] = 2.0f;
  f32 invDet = 0.0f;
  math.Inverse(m, &invDet, m);  // in place
  EXPECT_EQ(invDet, 0.125f);
  EXPECT_EQ(m[0], 0.5f);
  EXPECT_EQ(m[15], 1.0f);
}
