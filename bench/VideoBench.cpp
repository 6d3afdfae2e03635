// The video player's hot path: one 1024x768 Theora frame per step (decode, conversion to RGB,
// upload into a headless texture), in frames per second, and the conversion alone. The clip is
// moving footage with noise, so the decoder does the work real footage costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DVideoOgg.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/SharedInfos.h"
#include "SeekData/VideoWriter.h"

namespace {

// The frame benchmark encodes a clip once in memory, has a headless engine open it as a video and
// calls Update once per iteration, reloading the clip when it ends. The conversion benchmark needs
// no engine or clip: it passes planes filled by hand straight to YUVToRGB.
constexpr u32 kWidth = 1024, kHeight = 768, kFrames = 60;

// Built on the first call, which Restart makes before the timed loop, so encoding is not measured;
// the bytes then stay valid until the program exits.
const Bytes& Clip() {
  static const Bytes clip = [] {
    VideoDesc d;
    d.width = kWidth;
    d.height = kHeight;
    d.frames = kFrames;
    d.moving = true;
    return BuildOggVideo(d);
  }();
  return clip;
}

struct Player {
  CWorld world;
  C3DMath math;
  C3DEngineNULL* engine;
  C3DVideoOgg* video = nullptr;

  Player() {
    CSharedInfos* s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_dFrameFactor = 1.0;  // one 30 fps frame per step
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
  }
  // The video goes back to its engine before the engine is released and deleted. Members are
  // destroyed in reverse order, math before world, so the world's pointers are cleared first and
  // its destructor finds none that dangle.
  ~Player() {
    if (video) engine->ReleaseVideo(video);
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
  // Serves both the first load and the return to the first frame: the old video is released, so
  // the player holds one at a time.
  bool Restart() {
    if (video) engine->ReleaseVideo(video);
    video = static_cast<C3DVideoOgg*>(engine->CreateVideo(4, 0));
    const Bytes& clip = Clip();
    return video->MakeVideoFromAddress(clip.data(), static_cast<u32>(clip.size()), nullptr) == 0;
  }
};

void BM_VideoOggFrame1024x768(benchmark::State& state) {
  Player player;
  if (!player.Restart()) {
    state.SkipWithError("the clip does not load");
    return;
  }
  for (auto _ : state) {
    player.video->Update();
    if (player.video->IsFinished()) {
      // Reloading the 60-frame clip is kept out of the frame time.
      state.PauseTiming();
      player.Restart();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoOggFrame1024x768)->Unit(benchmark::kMillisecond);

void BM_YUVToRGB1024x768(benchmark::State& state) {
  std::vector<u8> y(kWidth * kHeight, 120), u(kWidth * kHeight / 4, 90), v(kWidth * kHeight / 4, 200);
  std::vector<u8> rgb(kWidth * kHeight * 3);
  // Luma runs from 16 to 234 and repeats every 219 pixels, so neighbouring pixels differ while
  // both chroma planes, a quarter of its size, stay flat.
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<u8>(16 + i % 219);
  const VideoPlanes yuv = {kWidth, kHeight, kWidth, kWidth / 2, kHeight / 2, kWidth / 2, y.data(), u.data(), v.data()};
  for (auto _ : state) {
    C3DVideoOgg::YUVToRGB(yuv, 0, 0, kWidth, kHeight, rgb.data());
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YUVToRGB1024x768)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
