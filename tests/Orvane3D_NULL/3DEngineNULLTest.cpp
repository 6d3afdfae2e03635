/*
 * Tests a renderer whose work can be read back from a device block instead of a screen: its
 * registration, its way from Load through Release to a second Load, and the states and counters it
 * records. The fixture hands over an engine that is already loaded, and Device() gives access to
 * the block that the engine itself uses.
 */
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/RegisterModule3DNULL.h"

#include <gtest/gtest.h>

#include "Orvane3D/HeadlessEngine.h"
#include "Orvane3D/3DView.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

using EngineNULLTest = HeadlessEngineTest;

TEST_F(EngineNULLTest, IsRegisteredAsRendererTwelve) {
  // A world of its own, so that registering and selecting a renderer leaves the fixture's world
  // alone.
  CWorld other;
  ASSERT_EQ(RegisterModule3DNULL(&other), 0);
  CSharedInfos* o = other.m_pSharedInfos;
  ASSERT_EQ(ValidPlatform(12, 0, 0, 0, o), 0);
  EXPECT_EQ(o->m_module3D.pDescriptor, &g_rendererDescriptorNULL);
  EXPECT_EQ(std::u16string(g_rendererDescriptorNULL.szShortName), u"NULL");
  CModuleObject* module = o->m_module3D.pfnCreate(o);
  ASSERT_NE(dynamic_cast<C3DEngineNULL*>(module), nullptr);
  // The module goes back through the destroy function that was published beside the create
  // function.
  o->m_module3D.pfnDestroy(module);
}

TEST_F(EngineNULLTest, LoadPublishesTheDeviceAndTheView) {
  EXPECT_EQ(s->m_p3DDevice, engine->Device());
  EXPECT_NE(engine->m_pView, nullptr);
  EXPECT_EQ(s->m_nMaxTextureWidth, 4096u);
  EXPECT_EQ(engine->Load(nullptr), 0);  // again: nothing new
  EXPECT_EQ(engine->Release(), 0);
  EXPECT_EQ(engine->BeginScene(), ERR_FAILED);  // not loaded
  EXPECT_EQ(engine->IsShaderSupported(), ERR_FAILED);
  EXPECT_EQ(engine->Load(nullptr), 0);
}

TEST_F(EngineNULLTest, RecordsTheStatesAndFramesAskedFor) {
  engine->SetSrcBlend(5);
  engine->SetDestBlend(10);
  engine->SetDepthFunc(6);
  engine->SetAlphaFunc(4, 1);
  engine->SetColorWriteMask(0, 1, 1, 0);
  EXPECT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(engine->Clear(), 0);
  EXPECT_EQ(engine->ClearBuffers(1, 1, 0), 0);
  EXPECT_EQ(engine->EndScene(), 0);
  EXPECT_EQ(engine->FogingInit(), 0);
  EXPECT_EQ(engine->PointSpriteInit(), 0);
  EXPECT_EQ(engine->LightInit(2), ERR_FAILED);
  const DeviceBlockNULL& d = Device();
  EXPECT_EQ(d.nSrcBlend, 5u);
  EXPECT_EQ(d.nDestBlend, 10u);
  EXPECT_EQ(d.nDepthFunc, 6u);
  EXPECT_EQ(d.nAlphaFunc, 4u);
  EXPECT_EQ(d.nAlphaReference, 1);
  EXPECT_EQ(d.abColorWriteMask[0], 0);
  // One call each of BeginScene, Clear, ClearBuffers and EndScene adds up to 4.
  EXPECT_EQ(d.nBeginScenes + d.nClears + d.nClearBuffers + d.nEndScenes, 4u);
  EXPECT_EQ(d.nFogInits, 1u);
  // Writes into the engine's own block, so the next query must follow the changed flag.
  Device().bShaderSupported = false;
  EXPECT_EQ(engine->IsShaderSupported(), ERR_FAILED);
  EXPECT_EQ(engine->IsStencilShadowSupported(), 0);
}

}  // namespace
