// The Direct3D 9 renderer loaded on the device layer's recording back end (no window system,
// no rasterisation: every device call is a line of the device's log) and the test platform
// (its clock moves only by Sleep), with the world data a small scene needs. The window is
// 64 x 64; virtual and real sizes match it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D/TestView.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/SharedInfos.h"

inline LRESULT DX90TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class DX90Test : public testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    PlatformFake::Install();
    D3D9ResetTestHooks();
    D3D9UseRecordingBackEnd(true);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DX90TestWindowProc;
    wc.lpszClassName = u"DX90TestClass";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, kSize, kSize, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    s = world.m_pSharedInfos;
    world.m_p3DMath = &math;
    SetTestView(s, &math, kSize, kSize);
    s->m_nColorDepth = 32;
    s->m_bLighting = {1, 1};
    s->m_bSpecular = {1, 1};
    math.Identity(s->m_matViewScreen);
    s->m_module3D.pDescriptor = &g_aRendererDescriptors[RENDERER_DX9];
    engine = new C3DEngineDX90(s);
    world.m_p3DEngine = engine;
    if (LoadInSetUp()) {
      ASSERT_EQ(engine->Load(window), 0);
      engine->m_pView->RefreshView();
      engine->m_pView->UpdateProjection();
    }
  }

  void TearDown() override {
    if (engine) {
      engine->Release();
      delete engine;
    }
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
    if (window) DestroyWindow(window);
    UnregisterClassW(u"DX90TestClass", nullptr);
    D3D9ResetTestHooks();
    PlatformFake::Uninstall();
  }

  // Tests of Load itself load the engine themselves.
  virtual bool LoadInSetUp() const { return true; }

  IDirect3DDevice9* Device() const { return engine->m_device.m_pDevice; }

  DWORD RenderState(D3DRENDERSTATETYPE state) const {
    DWORD value = 0xDEADBEEF;
    Device()->GetRenderState(state, &value);
    return value;
  }

  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
    DWORD value = 0xDEADBEEF;
    Device()->GetTextureStageState(stage, type, &value);
    return value;
  }

  const std::vector<std::string>& Calls() const { return D3D9RecordedCalls(Device()); }
  void ClearCalls() const { D3D9ClearRecordedCalls(Device()); }
  // The logged lines that start with `prefix`, in order.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : Calls()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  // A screen object (or another kind) holding one quad (x0, y0)-(x1, y1): two triangles of a
  // triangle list, colour argb, cull word `cull`. Update(1) has run.
  C3DObject* Quad(u32 renderFlags, u32 argb = 0xFFFFFFFF, u32 creationFlags = OBJECT_SCREEN, u32 cull = 1,
                  f32 x0 = 0.0f, f32 y0 = 0.0f, f32 x1 = 32.0f, f32 y1 = 32.0f) {
    C3DObject* quad = engine->CreateObject(creationFlags, renderFlags);
    if (!quad) return nullptr;
    quad->InitConstruct(1, 4, 6);
    quad->LockIndices();
    quad->SetVertex(0, x0, y0, 0.0f, argb, 0.0f, 0.0f);
    quad->SetVertex(1, x1, y0, 0.0f, argb, 1.0f, 0.0f);
    quad->SetVertex(2, x0, y1, 0.0f, argb, 0.0f, 1.0f);
    quad->SetVertex(3, x1, y1, 0.0f, argb, 1.0f, 1.0f);
    const u32 indexes[6] = {0, 1, 2, 2, 1, 3};
    for (u32 i = 0; i < 6; ++i) quad->SetIndex(i, indexes[i]);
    quad->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, cull, -1);
    quad->Update(1);
    return quad;
  }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngineDX90* engine = nullptr;
  HWND window = nullptr;
};
