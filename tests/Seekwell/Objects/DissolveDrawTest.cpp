// An item under a transition fade is drawn through the transition shader over the headless
// renderer: the shader gets the fade's progress and the item's rectangle on the screen; an
// item whose rectangle is empty is not drawn at all.
#include <gtest/gtest.h>

#include "Managers/FadeManager.h"
#include "Managers/ShaderEffect.h"
#include "Managers/ShaderManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/3DShaderNULL.h"
#include "Seekwell/ManagerWorld.h"

namespace {

class DissolveDraw : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(1);
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    ex->m_fDefaultAppWidth = 1024.0f;
    ex->m_fDefaultAppHeight = 768.0f;
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    ASSERT_EQ(m_engine->Load(nullptr), 0);
    m_object = new ManagedTestObject(s, 0);
    ASSERT_EQ(m_object->Load(), 0);
    PlaceObject(m_object, 1);
    MakeQuad();
    m_world.m_pFadeManager = &m_fades;
    ASSERT_EQ(m_fades.Load(), 0);
    // The transition effect with a headless shader, as a renderer that compiled it would have.
    m_shaders.m_pTransitionShader = new CShaderTransition(s, SHADER_EFFECT_TRANSITION, &m_shaders);
    m_shaders.m_pTransitionShader->m_pShader = m_engine->CreateShader(1, 0);
    m_shaders.m_pTransitionShader->m_fBorderWidth = 0.4f;
    m_world.m_pShaderManager = &m_shaders;
  }
  void TearDown() override {
    m_fades.Release();
    m_shaders.Release();
    m_world.m_pShaderManager = nullptr;
    m_world.m_pFadeManager = nullptr;
    DetachWorld();
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = s->m_p3DMath = nullptr;
  }
  // Item 0: one quad in entry 0, visible, at the screen point (256, 192).
  void MakeQuad() {
    C3DObject* mesh = m_object->m_pMesh;
    ASSERT_EQ(mesh->InitConstruct(1, 4, 6), 0);
    mesh->LockIndices();
    const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (u32 v = 0; v < 4; ++v) mesh->SetVertex(v, corners[v][0], corners[v][1], 0.0f, ~0u, 0, 0);
    const u32 quad[6] = {0, 1, 2, 0, 2, 3};
    for (u32 k = 0; k < 6; ++k) mesh->SetIndex(k, quad[k]);
    mesh->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    mesh->Update(1);
    ElementInfo* e = m_object->GetElement(0);
    e->m_nEntry = 0;
    e->m_fAlpha = 1.0f;
    m_math.Identity(e->m_mFinal);
    e->m_mFinal[12] = 256.0f;
    e->m_mFinal[13] = 192.0f;
  }
  C3DShaderNULL* Shader() { return static_cast<C3DShaderNULL*>(m_shaders.m_pTransitionShader->GetShader()); }
  std::array<f32, 4> Uniform(const char* name) { return Shader()->m_uniforms[name]; }
  size_t DrawItem() {
    m_engine->Device()->drawLog.clear();
    EXPECT_EQ(m_object->DrawElement(0), 0);
    return m_engine->Device()->drawLog.size();
  }

  C3DMath m_math;
  C3DEngineNULL* m_engine = nullptr;
  ManagedTestObject* m_object = nullptr;
  CFadeManager m_fades{m_world.m_pSharedInfos};
  CShaderManager m_shaders{m_world.m_pSharedInfos};
};

TEST_F(DissolveDraw, TheShaderTakesTheProgressAndTheItemsScreenRectangle) {
  ElementInfo* e = m_object->GetElement(0);
  const f32 design[4] = {-128.0f, -96.0f, 128.0f, 96.0f};
  for (u32 i = 0; i < 4; ++i) e->m_rcDesign[i] = design[i];
  // Without a transition fade the item is drawn plainly.
  EXPECT_EQ(DrawItem(), 1u);
  EXPECT_EQ(Shader()->m_nApplied, 0u);

  e->m_nFadeHandle = m_fades.AddFade(FADE_TRANSITION, 10.0f, 0, 0);
  ASSERT_NE(e->m_nFadeHandle, 0u);
  struct Case {
    f32 zoom;
    std::array<f32, 2> minPos, posScale;
  };
  // Zoom 1: (0.125, 0.125) to (0.375, 0.375); zoom 2: (0, 0) to (0.5, 0.5).
  const Case cases[] = {{1.0f, {0.125f, 0.625f}, {4.0f, 4.0f}}, {2.0f, {0.0f, 0.5f}, {2.0f, 2.0f}}};
  u32 applied = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    m_objects.m_fZoom = c.zoom;
    EXPECT_EQ(DrawItem(), 1u);
    EXPECT_EQ(Shader()->m_nApplied, ++applied);
    EXPECT_FALSE(Shader()->m_bCurrent);
    EXPECT_FLOAT_EQ(Uniform("u_min_pos")[0], c.minPos[0]);
    EXPECT_FLOAT_EQ(Uniform("u_min_pos")[1], c.minPos[1]);
    EXPECT_FLOAT_EQ(Uniform("u_pos_scale")[0], c.posScale[0]);
    EXPECT_FLOAT_EQ(Uniform("u_pos_scale")[1], c.posScale[1]);
    // The first step of a 10 s fade (twice the seconds, 30 units a second) ran at its start.
    EXPECT_FLOAT_EQ(Uniform("u_trans_ratio")[0], 1.0f - 1.0f / 600.0f);
  }
}

TEST_F(DissolveDraw, AnItemWithAnEmptyRectangleIsNotDrawn) {
  ElementInfo* e = m_object->GetElement(0);
  e->m_nFadeHandle = m_fades.AddFade(FADE_TRANSITION, 10.0f, 0, 0);
  ASSERT_NE(e->m_nFadeHandle, 0u);
  EXPECT_EQ(DrawItem(), 0u);
  EXPECT_EQ(Shader()->m_nApplied, 0u);
  EXPECT_EQ(m_object->GetElement(0)->m_nDrawState, 3u);
}

}  // namespace
