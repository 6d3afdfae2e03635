// Frames of 100 items (64 x 64 textured screen quads at 1024 x 768) fading out: plainly, by
// their alpha, or dissolving through the transition shader of the sample (its source, noise
// and control pictures from the sample's packer), each item with its own uniforms as the
// game's item drawing sets them. Through the OpenGL renderer and through the Direct3D 9
// renderer on its device layer; both need an X display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_DissolveBench
// Arguments: the renderer (0 OpenGL, 1 Direct3D 9), then 0 plain fade, 1 dissolve. The ratio
// of the two "fps" counters of a renderer is the cost of the dissolve.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Managers/ShaderEffect.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

constexpr u16 kWidth = 1024, kHeight = 768;
constexpr u32 kItems = 100;
constexpr u16 kSide = 64;
// The render flags of the game's item meshes.
constexpr u32 kItemRender = 0x20C29;

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct BenchWindow {
  BenchWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    handle = CreateWindowExW(0, kClass, u"dissolve bench", 0x06CA0000, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
    if (handle) ShowWindow(handle, SW_SHOW);
  }
  ~BenchWindow() {
    if (handle) DestroyWindow(handle);
    UnregisterClassW(kClass, nullptr);
  }
  static constexpr const char16_t* kClass = u"SeekwellDissolveBench";
  HWND handle = nullptr;
};

struct Scene {
  Scene() {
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
  ~Scene() {
    if (effect) effect->Release();
    effect.reset();
    if (engine) {
      engine->Release();
      delete engine;
    }
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
    CloseResPacker(&s->m_packer);
  }
  // The renderer on the window, the items and (for a dissolve) the transition effect; the
  // reason when something cannot be made.
  std::string Build(i64 renderer, HWND window, bool dissolve) {
    s->m_module3D.pDescriptor = &g_aRendererDescriptors[renderer ? RENDERER_DX9 : RENDERER_GL];
    engine = renderer ? static_cast<C3DEngine*>(new C3DEngineDX90(s)) : new C3DEngine_GL(s);
    world.m_p3DEngine = engine;
    if (engine->Load(window) < 0) return "the renderer could not be loaded";
    engine->m_pView->RefreshView();
    engine->m_pView->UpdateProjection();
    engine->m_pView->SetViewport(0, 0, kWidth, kHeight);
    std::unique_ptr<u8[]> pixels(new u8[kSide * kSide * 4]);
    for (u32 i = 0; i < kSide * kSide * 4; ++i) pixels[i] = static_cast<u8>(i * 7);
    C3DTexture* texture = engine->CreateTexture(0x8, 0x40);
    if (!texture || texture->CreateTexture(kSide, kSide, 32, pixels.get(), nullptr) < 0) return "no texture";
    for (u32 q = 0; q < kItems; ++q) {
      C3DObject* quad = engine->CreateObject(OBJECT_SCREEN, kItemRender);
      if (!quad || quad->InitConstruct(1, 4, 6) < 0) return "no item";
      const f32 x = static_cast<f32>((q * 97) % (kWidth - kSide)), y = static_cast<f32>((q * 53) % (kHeight - kSide));
      quad->LockIndices();
      quad->SetVertex(0, x, y, 0, 0xFFFFFFFF, 0, 0);
      quad->SetVertex(1, x + kSide, y, 0, 0xFFFFFFFF, 1, 0);
      quad->SetVertex(2, x, y + kSide, 0, 0xFFFFFFFF, 0, 1);
      quad->SetVertex(3, x + kSide, y + kSide, 0, 0xFFFFFFFF, 1, 1);
      const u32 indexes[6] = {0, 1, 2, 2, 1, 3};
      for (u32 i = 0; i < 6; ++i) quad->SetIndex(i, indexes[i]);
      quad->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
      quad->Update(1);
      quad->SetTexture(texture, 0);
      items[q] = quad;
      corners[q][0] = x / kWidth;
      corners[q][1] = y / kHeight;
      corners[q][2] = (x + kSide) / kWidth;
      corners[q][3] = (y + kSide) / kHeight;
    }
    if (!dissolve) return "";
    const std::string pak = std::string(SEEKWELL_SAMPLE_DATA) + "/Seekwell_full_Win32.HD.pak";
    if (OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(pak).c_str(), 0) < 0) return "no sample packer (build it)";
    s->m_pfnOpenPacked = OpenResPackerEntry;
    effect = std::make_unique<CShaderTransition>(s, SHADER_EFFECT_TRANSITION);
    if (effect->Load() < 0 || !effect->GetShader()) return "the transition shader could not be loaded";
    return "";
  }
  // One frame with every item at the same point of its fade.
  void Frame(f32 ratio) {
    engine->BeginScene();
    for (u32 q = 0; q < kItems; ++q) {
      C3DObject* item = items[q];
      if (effect) {
        item->SetColor(0xFFFFFFFF);
        if (effect->SetUniforms(ratio, &corners[q][0], &corners[q][2])) {
          item->Render();
          effect->Apply();
        }
      } else {
        item->SetColor((static_cast<u32>((1.0f - ratio) * 255.0f) << 24) | 0xFFFFFF);
        item->Render();
      }
    }
    engine->EndScene();
  }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngine* engine = nullptr;
  C3DObject* items[kItems] = {};
  f32 corners[kItems][4] = {};
  std::unique_ptr<CShaderTransition> effect;
};

void BM_FadingItems(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  BenchWindow window;
  Scene scene;
  const std::string why = window.handle ? scene.Build(state.range(0), window.handle, state.range(1) != 0) : "no window";
  if (!why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  u32 frame = 0;
  for (auto _ : state) scene.Frame(static_cast<f32>(frame++ % 60) / 60.0f);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FadingItems)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
