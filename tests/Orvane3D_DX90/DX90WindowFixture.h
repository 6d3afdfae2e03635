// The OpenGL tests' window and world data (GlFixture.h) handed to a Direct3D 9 renderer: the
// OpenGL engine the fixture loads is given back before the Direct3D 9 engine opens the same
// window. Without an X display, or where the device layer cannot draw into a window, the tests
// skip.
#pragma once

#include <cstdlib>
#include <vector>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_GL/GlFixture.h"
#include "PresentedFrame.h"

// A screen quad (x0, y0)-(x1, y1) of colour argb at depth z, clockwise on the screen, texture
// coordinates (0, 0) at the top left; with a lit kind, normals towards the camera. Update(1) has
// run.
inline C3DObject* Quad(C3DEngine* engine, f32 x0, f32 y0, f32 x1, f32 y1, u32 argb, u32 renderFlags, f32 z = 0.0f,
                u32 creationFlags = OBJECT_SCREEN) {
  C3DObject* quad = engine->CreateObject(creationFlags, renderFlags);
  if (!quad || quad->InitConstruct(1, 4, 6) < 0) return nullptr;
  quad->LockIndices();
  quad->SetVertex(0, x0, y0, z, argb, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
  quad->SetVertex(1, x1, y0, z, argb, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
  quad->SetVertex(2, x0, y1, z, argb, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f);
  quad->SetVertex(3, x1, y1, z, argb, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f);
  const u32 indexes[6] = {0, 1, 2, 2, 1, 3};
  for (u32 i = 0; i < 6; ++i) quad->SetIndex(i, indexes[i]);
  quad->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  quad->Update(1);
  return quad;
}

inline C3DTexture* MakeTexture(C3DEngine* engine, u16 width, u16 height, u8 bits, const u8* pixels,
                               u32 options = 0x9) {
  C3DTexture* texture = engine->CreateTexture(0x8, options);
  if (texture && texture->CreateTexture(width, height, bits, pixels, nullptr) < 0) {
    engine->ReleaseTexture(texture, 1);
    return nullptr;
  }
  return texture;
}

class DX90WindowTest : public GlTest {
 protected:
  // A window of width x height pixels (kSize x kSize unless a derived fixture asks).
  explicit DX90WindowTest(int width = kSize, int height = kSize)
      : GlTest(width, height), m_nWidth(width), m_nHeight(height) {}

  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // What the world's Load sets: the screen objects' view, and lighting on.
    math.Identity(s->m_matViewScreen);
    s->m_bLighting = {1, 1};
    DrawGlBefore();
    // The window goes to the Direct3D 9 renderer.
    GlTest::engine->Release();
    delete GlTest::engine;
    GlTest::engine = nullptr;
    D3D9ResetTestHooks();
    dx = new C3DEngineDX90(s);
    world.m_p3DEngine = dx;
    s->m_module3D.pDescriptor = &g_aRendererDescriptors[RENDERER_DX9];
    if (dx->Load(window) < 0) GTEST_SKIP() << "the device layer cannot draw into a window here";
    dx->m_pView->RefreshView();
    dx->m_pView->UpdateProjection();
    dx->m_pView->SetViewport(0, 0, m_nWidth, m_nHeight);
  }

  void TearDown() override {
    if (dx) {
      dx->Release();
      delete dx;
      dx = nullptr;
    }
    world.m_p3DEngine = nullptr;
    GlTest::TearDown();
  }

  // What a test draws with the OpenGL renderer before the window changes hands.
  virtual void DrawGlBefore() {}

  // The last presented frame as a top-down RGB picture.
  DrawnImage Presented() const { return PresentedFrame(dx->m_device.m_pDevice); }

  static Rgb At(const DrawnImage& picture, u32 x, u32 y) {
    if (x >= picture.width || y >= picture.height) return 0xFFFFFFFFu;
    const u8* p = picture.At(x, y);
    return (static_cast<u32>(p[0]) << 16) | (p[1] << 8) | p[2];
  }

  // Whether each channel of two colours differs by at most `tolerance`.
  static bool Near(Rgb a, Rgb b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
  }

  C3DEngineDX90* dx = nullptr;
  int m_nWidth, m_nHeight;
};
