#include "Orvane3D_DX90/3DStencilShadow_DX90.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "DX90Fixture.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

class DX90Shadow : public DX90Test {
 protected:
  void TearDown() override {
    if (shadow) {
      shadow->Release();
      delete shadow;
    }
    DX90Test::TearDown();
  }

  // A shadow with one caster whose lists (room for 30 vertices each) hold `sides` and `caps`
  // vertices of a triangle fan in front of the camera.
  C3DStencilShadowDX90* Shadow(u32 sides, u32 caps) {
    shadow = new C3DStencilShadowDX90(s);
    EXPECT_EQ(shadow->Init(1, 0xFF808080), 0);
    ShadowCasterRecord& r = shadow->m_pCasters[0];
    r.nCapacity = 30;
    for (f32** list : {&r.pSideList, &r.pCapList}) *list = static_cast<f32*>(UTILS_CALLOC(30 * 3, sizeof(f32)));
    r.nSideCount = sides;
    r.nCapCount = caps;
    return shadow;
  }

  // The quad's four vertices: x, y, z, rhw and the colour's bits.
  std::vector<f32> Quad() const {
    std::vector<f32> values(20);
    void* data = nullptr;
    if (shadow->m_pQuad->Lock(0, 0, &data, D3DLOCK_READONLY) < 0) return {};
    std::memcpy(values.data(), data, 80);
    shadow->m_pQuad->Unlock();
    return values;
  }

  // The index of the first logged line starting with `prefix` at or after `from`, or -1.
  int Find(const std::string& prefix, int from = 0) const {
    const std::vector<std::string>& calls = Calls();
    for (size_t i = static_cast<size_t>(from); i < calls.size(); ++i) {
      if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }

  C3DStencilShadowDX90* shadow = nullptr;
};

std::string State(D3DRENDERSTATETYPE state, DWORD value) {
  return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}

TEST_F(DX90Shadow, ACasterWithoutSidesDrawsNothing) {
  Shadow(0, 3);  // caps alone are no volume
  ClearCalls();
  shadow->Draw(0);
  shadow->Draw(1);  // no such caster
  EXPECT_TRUE(Calls().empty());
}

TEST_F(DX90Shadow, SidesAndCapsCountBothWaysFromAClearedStencil) {
  Shadow(7, 3);
  ClearCalls();
  shadow->Draw(0);
  // A list of 7 vertices holds 2 whole triangles.
  const std::vector<std::string> volume = CallsStartingWith("DrawPrimitiveUP");
  ASSERT_EQ(volume.size(), 4u);
  EXPECT_EQ(volume[0], "DrawPrimitiveUP 4 2 12");
  EXPECT_EQ(volume[1], "DrawPrimitiveUP 4 1 12");
  EXPECT_EQ(volume[2], volume[0]);
  EXPECT_EQ(volume[3], volume[1]);

  const int clear = Find("Clear");
  const int up = Find(State(D3DRS_STENCILPASS, D3DSTENCILOP_INCR));
  const int firstDraw = Find("DrawPrimitiveUP");
  const int down = Find(State(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT));
  const int thirdDraw = Find("DrawPrimitiveUP", Find("DrawPrimitiveUP", firstDraw + 1) + 1);
  const int quad = Find("DrawPrimitive ");
  ASSERT_GE(clear, 0);
  EXPECT_NE(Calls()[clear].find(" 0x4 "), std::string::npos) << Calls()[clear];  // the stencil only
  EXPECT_LT(clear, up);
  EXPECT_LT(up, firstDraw);
  EXPECT_LT(firstDraw, down);
  EXPECT_LT(down, thirdDraw);
  EXPECT_LT(thirdDraw, quad);
  EXPECT_EQ(Calls()[quad], "DrawPrimitive 5 0 2");

  // The frame was multiplied by the shadow colour; the states are back for the scene.
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFF808080u);
  EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), 0u);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 0xFu);
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
}

TEST_F(DX90Shadow, TheWireViewDrawsTheWholeVolumeOnTop) {
  Shadow(6, 3);
  shadow->m_bShowConstruct = 1;
  ClearCalls();
  shadow->Draw(0);
  EXPECT_EQ(CallsStartingWith("DrawPrimitiveUP").size(), 6u);
  const int wire = Find(State(D3DRS_FILLMODE, D3DFILL_WIREFRAME));
  ASSERT_GT(wire, Find("DrawPrimitive "));
  EXPECT_GT(Find(State(D3DRS_FILLMODE, D3DFILL_SOLID), wire), Find("DrawPrimitiveUP", wire));
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
}

TEST_F(DX90Shadow, TheQuadCoversTheBackBufferWhateverTheVirtualSize) {
  s->m_nVirtualWidth = 1024;
  s->m_nVirtualHeight = 768;
  Shadow(3, 0);
  const std::vector<f32> at64 = {0, 64, 0, 1, 0, 0, 0, 0, 1, 0, 64, 64, 0, 1, 0, 64, 0, 0, 1, 0};
  std::vector<f32> quad = Quad();
  ASSERT_EQ(quad.size(), 20u);
  for (int v = 0; v < 4; ++v) {
    u32 color = 0;
    std::memcpy(&color, &quad[v * 5 + 4], 4);
    EXPECT_EQ(color, 0xFF000000u);
    quad[v * 5 + 4] = 0;
  }
  EXPECT_EQ(quad, at64);

  // A new back buffer: the next draw covers it.
  engine->m_device.m_presentParameters.BackBufferWidth = 128;
  engine->m_device.m_presentParameters.BackBufferHeight = 96;
  shadow->Draw(0);
  quad = Quad();
  ASSERT_EQ(quad.size(), 20u);
  EXPECT_EQ(quad[10], 128.0f);
  EXPECT_EQ(quad[1], 96.0f);
  EXPECT_EQ(shadow->m_nQuadWidth, 128u);

  EXPECT_EQ(shadow->Release(), 0);
  EXPECT_EQ(shadow->m_pQuad, nullptr);
  ClearCalls();
  shadow->Draw(0);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
