#include "Orvane3D/3DStencilShadow.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

using StencilShadowTest = HeadlessEngineTest;

TEST_F(StencilShadowTest, InitMakesOpenRecordsAndReadsTheSwitch) {
  const char text[] = "[STENCIL_SHADOW]\nSHOW_CONSTRUCT=1\n";
  CUtilsParametersStatic parameters(reinterpret_cast<const u8*>(text), sizeof(text) - 1, 0);
  s->m_pParametersWorld = &parameters;
  C3DStencilShadow* shadow = engine->CreateStencilShadow(2, 0x80000000);
  s->m_pParametersWorld = nullptr;
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->m_bShowConstruct, 1);
  EXPECT_TRUE(math.IsIdentity(shadow->m_matShadow));
  const ShadowCasterRecord& r = shadow->m_pCasters[1];
  EXPECT_EQ(r.pObject, nullptr);
  EXPECT_EQ(r.afClampMax[2], FLT_MAX);
  EXPECT_EQ(r.afClampMin[0], -FLT_MAX);
  EXPECT_EQ(r.nCapacity, 0u);
}

TEST_F(StencilShadowTest, SetCasterSizesTheListsByTheObject) {
  C3DStencilShadow* shadow = engine->CreateStencilShadow(1, 0);
  C3DObject* object = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(object->InitConstruct(1, 3, 3), 0);
  const f32 max[3] = {1, 2, 3}, min[3] = {-1, 0, -3};
  EXPECT_EQ(shadow->SetCaster(0, object, object->m_pMatrix, max, min), 0);
  const ShadowCasterRecord& r = shadow->m_pCasters[0];
  EXPECT_EQ(r.nCapacity, 600u);
  EXPECT_NE(r.pSideList, nullptr);
  EXPECT_EQ(r.afClampMin[1], 0.0f);
  EXPECT_EQ(shadow->SetCaster(0, object, object->m_pMatrix, max, min), 0);  // the old lists are freed
  EXPECT_EQ(shadow->SetCaster(1, object, object->m_pMatrix, max, min), ERR_FAILED);
  EXPECT_EQ(shadow->Release(), 0);
  EXPECT_EQ(r.pSideList, nullptr);
  EXPECT_EQ(r.pCapList, nullptr);
  EXPECT_EQ(r.nCapacity, 600u);  // the counts stay
  shadow->m_pCasters[0].nSideCount = 6;
  shadow->Draw(0);
  EXPECT_EQ(Device().nShadowSideVertices, 6u);
}

}  // namespace
