// The particle system's frame: 2,000 live particles (stars and explosion sparkles, none ending
// while the benchmark runs) updated and drawn through the shared atlas on the headless engine,
// the pulses under the scene and every other kind above it, as the world draws them.
#include <benchmark/benchmark.h>

#include "Managers/Particules.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "World/SeekwellWorld.h"

namespace {

void BM_ParticulesFrame(benchmark::State& state) {
  constexpr u32 kParticles = 2000;
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  s->m_dFrameFactor = 1.0;
  C3DEngineNULL engine(s);
  world.m_p3DEngine = &engine;
  engine.Load(nullptr);
  CParticules particles(s);
  // The atlas without textures: the cost measured is the walk, the animation and the draws.
  particles.SetEnabledKinds(0);
  if (particles.LoadTextures(kParticuleAtlas, 0) < 0) state.SkipWithError("no atlas");
  particles.SetEnabledKinds(PARTICULES_WORLD_KINDS);
  for (u32 i = 0; i < kParticles; ++i) {
    const vec3 at = {static_cast<f32>(i % 100) * 10.0f, static_cast<f32>(i / 100) * 10.0f, 0.0f};
    const vec3 velocity = {0.0f, 0.0f, 0.0f};
    if (i % 2)
      particles.CreateStar(&at, 1, 4 + i % 16, i % 4, 1e6f, 0xFFFFFFFF, nullptr);
    else
      particles.CreateExplosion(&at, 1, 4 + i % 12, 0, &velocity, 0.0f, 1e6f, 0xFFFFFFFF, nullptr, 1);
  }
  if (particles.ParticleCount() != kParticles) state.SkipWithError("particles were not made");

  DeviceBlockNULL* device = DeviceNULL(s);
  for (auto _ : state) {
    // The headless device records every draw; a frame's record is kept, not the run's.
    if (device) device->drawLog.clear();
    particles.Update();
    particles.DrawKinds(PARTICULES_PULSE);
    particles.DrawKinds(~PARTICULES_PULSE);
    benchmark::DoNotOptimize(particles.ParticleCount());
  }
  state.counters["particles"] = static_cast<double>(particles.ParticleCount());

  particles.Release();
  engine.Release();
  world.m_p3DEngine = nullptr;
}
BENCHMARK(BM_ParticulesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
