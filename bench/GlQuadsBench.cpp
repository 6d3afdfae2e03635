// Frames of 500 textured screen quads at 1024 x 768: through the OpenGL renderer (needs an X
// display: run under xvfb-run) and through the headless renderer, whose time is the engine's
// own share of a frame, outside any driver.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_GlQuadsBench
// The argument: 0 quads compiled into display lists, 1 quads with a direct colour (client
// arrays every frame, as the game's screen objects draw).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

constexpr u16 kWidth = 1024, kHeight = 768;
constexpr u32 kQuads = 500;
constexpr u16 kTextureSize = 64;

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A world data block with its math object, sized 1024 x 768.
struct BenchWorld {
  BenchWorld() {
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
  }
  ~BenchWorld() {
    if (engine) {
      engine->Release();
      delete engine;
    }
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
  // Loads the engine on the window and builds the scene: one texture, kQuads quad objects
  // scattered over the screen. False when the engine cannot be loaded.
  bool Build(C3DEngine* made, HWND window, bool directColor) {
    engine = made;
    world.m_p3DEngine = engine;
    if (engine->Load(window) < 0) return false;
    engine->m_pView->RefreshView();
    engine->m_pView->UpdateProjection();
    engine->m_pView->SetViewport(0, 0, kWidth, kHeight);
    std::unique_ptr<u8[]> pixels(new u8[kTextureSize * kTextureSize * 4]);
    for (u32 i = 0; i < kTextureSize * kTextureSize * 4; ++i) pixels[i] = static_cast<u8>(i * 7);
    C3DTexture* texture = engine->CreateTexture(0x8, 0x40);
    if (!texture || texture->CreateTexture(kTextureSize, kTextureSize, 32, pixels.get(), nullptr) < 0) return false;
    const u32 renderFlags = 0x800 | 0x8 | (directColor ? 0x20000 : 0);
    for (u32 q = 0; q < kQuads; ++q) {
      C3DObject* quad = engine->CreateObject(OBJECT_SCREEN, renderFlags);
      if (!quad || quad->InitConstruct(1, 4, 6) < 0) return false;
      const f32 x = static_cast<f32>((q * 97) % (kWidth - 64)), y = static_cast<f32>((q * 53) % (kHeight - 64));
      quad->LockIndices();
      quad->SetVertex(0, x, y, 0, 0xFFFFFFFF, 0, 0);
      quad->SetVertex(1, x + 64, y, 0, 0xFFFFFFFF, 1, 0);
      quad->SetVertex(2, x, y + 64, 0, 0xFFFFFFFF, 0, 1);
      quad->SetVertex(3, x + 64, y + 64, 0, 0xFFFFFFFF, 1, 1);
      const u32 indexes[6] = {0, 1, 2, 2, 1, 3};
      for (u32 i = 0; i < 6; ++i) quad->SetIndex(i, indexes[i]);
      quad->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
      quad->Update(1);
      quad->SetTexture(texture, 0);
      quads[q] = quad;
    }
    return true;
  }
  void Frame() {
    engine->BeginScene();
    for (C3DObject* quad : quads) {
      quad->SetColor(0xC0FFFFFF);
      quad->Render();
    }
    engine->EndScene();
  }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngine* engine = nullptr;
  C3DObject* quads[kQuads] = {};
};

void BM_GlQuads(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = u"SeekwellGlBench";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, u"GL bench", 0x06CA0000, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  {
    BenchWorld scene;
    scene.s->m_module3D.pDescriptor = &g_aRendererDescriptors[4];
    if (!window || !scene.Build(new C3DEngine_GL(scene.s), window, state.range(0) != 0)) {
      state.SkipWithError("the OpenGL renderer could not be loaded");
    } else {
      for (auto _ : state) scene.Frame();
      state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
  }
  if (window) DestroyWindow(window);
  UnregisterClassW(wc.lpszClassName, nullptr);
}
BENCHMARK(BM_GlQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessQuads(benchmark::State& state) {
  BenchWorld scene;
  if (!scene.Build(new C3DEngineNULL(scene.s), nullptr, state.range(0) != 0)) {
    state.SkipWithError("the headless renderer could not be loaded");
    return;
  }
  for (auto _ : state) scene.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
