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

#include "BenchScreen.h"
#include "Managers/ShaderEffect.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

using namespace bench_screen;

constexpr u32 kItems = 100;
constexpr u16 kSide = 64;
// The render flags of the game's item meshes.
constexpr u32 kItemRender = 0x20C29;

struct Scene : BenchScreenWorld {
  ~Scene() {
    if (effect) effect->Release();
    effect.reset();
    CloseResPacker(&s->m_packer);
  }
  // The renderer on the window, the items and (for a dissolve) the transition effect; the
  // reason when something cannot be made.
  std::string Build(i64 renderer, HWND window, bool dissolve) {
    if (!LoadEngine(MakeEngine(renderer, s), window)) return "the renderer could not be loaded";
    C3DTexture* texture = PatternTexture(kSide);
    if (!texture) return "no texture";
    for (u32 q = 0; q < kItems; ++q) {
      f32 x, y;
      items[q] = ScatteredQuad(q, kSide, kItemRender, texture, &x, &y);
      if (!items[q]) return "no item";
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

  C3DObject* items[kItems] = {};
  f32 corners[kItems][4] = {};
  std::unique_ptr<CShaderTransition> effect;
};

void BM_FadingItems(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  BenchWindow window(u"SeekwellDissolveBench");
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
