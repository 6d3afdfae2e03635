// What the renderer benchmarks share: a shown 1024 x 768 window, a world data block of that
// size with its math object and the engine it owns, the engine of a benchmark argument, and
// textured screen quads scattered over the screen.
#pragma once

#include <memory>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/SharedInfos.h"

namespace bench_screen {

constexpr u16 kWidth = 1024, kHeight = 768;

inline LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A shown window of the benchmark's size, and its class.
struct BenchWindow {
  explicit BenchWindow(const char16_t* name) : className(name) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    handle = CreateWindowExW(0, className, u"bench", 0x06CA0000, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                             nullptr);
    if (handle) ShowWindow(handle, SW_SHOW);
  }
  ~BenchWindow() {
    if (handle) DestroyWindow(handle);
    UnregisterClassW(className, nullptr);
  }
  const char16_t* className;
  HWND handle = nullptr;
};

// The renderer of a benchmark argument (0 OpenGL, 1 Direct3D 9), with its descriptor set.
inline C3DEngine* MakeEngine(i64 renderer, CSharedInfos* s) {
  s->m_module3D.pDescriptor = &g_aRendererDescriptors[renderer ? RENDERER_DX9 : RENDERER_GL];
  if (renderer) return new C3DEngineDX90(s);
  return new C3DEngine_GL(s);
}

// A world data block with its math object, sized 1024 x 768; it owns the engine it loads.
struct BenchScreenWorld {
  BenchScreenWorld() {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = s->m_nRealWidth = kWidth;
    s->m_nVirtualHeight = s->m_nRealHeight = kHeight;
    s->m_fFactorX = s->m_fFactorY = 1.0f;
    s->m_nOrientation = 1;
    s->m_fViewNear = 1.0f;
    s->m_fViewFar = 20000.0f;
    s->m_fViewNearScreen = -1000.0f;
    s->m_fViewFarScreen = 1000.0f;
    s->m_fViewFieldDeg = 45.0f;
    s->m_bAlphaBlend = {1, 1};
    s->m_bDepthWrite = {1, 1};
    s->m_nColorClear = 0xFF202020;
    math.Identity(s->m_matCamera);
    math.Identity(s->m_matViewScreen);
  }
  ~BenchScreenWorld() {
    if (engine) {
      engine->Release();
      delete engine;
    }
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
  // Takes the engine and loads it on the window, its view over the whole screen. False when it
  // cannot be loaded.
  bool LoadEngine(C3DEngine* made, HWND window) {
    engine = made;
    world.m_p3DEngine = engine;
    if (engine->Load(window) < 0) return false;
    engine->m_pView->RefreshView();
    engine->m_pView->UpdateProjection();
    engine->m_pView->SetViewport(0, 0, kWidth, kHeight);
    return true;
  }
  // A side x side texture of a byte pattern, or null.
  C3DTexture* PatternTexture(u16 side) {
    std::unique_ptr<u8[]> pixels(new u8[side * side * 4]);
    for (u32 i = 0; i < static_cast<u32>(side * side * 4); ++i) pixels[i] = static_cast<u8>(i * 7);
    C3DTexture* texture = engine->CreateTexture(0x8, 0x40);
    if (!texture || texture->CreateTexture(side, side, 32, pixels.get(), nullptr) < 0) return nullptr;
    return texture;
  }
  // Screen quad q of a scattering: side x side at a place of its own, textured; its top left
  // corner in *x, *y. Null when it cannot be made.
  C3DObject* ScatteredQuad(u32 q, u16 side, u32 renderFlags, C3DTexture* texture, f32* x, f32* y) {
    C3DObject* quad = engine->CreateObject(OBJECT_SCREEN, renderFlags);
    if (!quad || quad->InitConstruct(1, 4, 6) < 0) return nullptr;
    *x = static_cast<f32>((q * 97) % (kWidth - side)), *y = static_cast<f32>((q * 53) % (kHeight - side));
    const f32 left = *x, top = *y, s = side;
    quad->LockIndices();
    quad->SetVertex(0, left, top, 0, 0xFFFFFFFF, 0, 0);
    quad->SetVertex(1, left + s, top, 0, 0xFFFFFFFF, 1, 0);
    quad->SetVertex(2, left, top + s, 0, 0xFFFFFFFF, 0, 1);
    quad->SetVertex(3, left + s, top + s, 0, 0xFFFFFFFF, 1, 1);
    const u32 indexes[6] = {0, 1, 2, 2, 1, 3};
    for (u32 i = 0; i < 6; ++i) quad->SetIndex(i, indexes[i]);
    quad->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    quad->Update(1);
    quad->SetTexture(texture, 0);
    return quad;
  }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngine* engine = nullptr;
};

}  // namespace bench_screen
