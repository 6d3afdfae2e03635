// The surround manager's preparation and frame over an audio engine double that only counts
// (no device): PrepareAllSounds for 200 sounds on a first run and at a level change that keeps
// half of them, and Update with 32 ambient sounds cycling through their fades.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"
#include "Managers/SurroundManager.h"

namespace {

class BenchObject : public CObjectsBase {
 public:
  BenchObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) { m_nType = 513; }
};

// A sound that is loaded once asked and plays at once, counting what it is asked.
class CountingAudio : public CAudioObject {
 public:
  i32 Play() override {
    m_bPlaying = true;
    return 0;
  }
  i32 Stop() override {
    m_bPlaying = false;
    return 0;
  }
  i32 SetVolume(f32 volume) override {
    m_fVolume = volume;
    return 0;
  }
  bool IsPlaying() override { return m_bPlaying; }
  bool IsLoaded() override { return m_bLoaded; }
  i32 LoadAudioFromFile(const wchar*, bool) override {
    m_bLoaded = true;
    return 0;
  }
  bool m_bPlaying = false;
  bool m_bLoaded = false;
  f32 m_fVolume = 1.0f;
};

class CountingEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override {
    ++m_nCreated;
    return new CountingAudio;
  }
  i32 DestroyAudioObject(CAudioObject* object) override {
    delete object;
    return 0;
  }
  u64 m_nCreated = 0;
};

// A world of `objects` objects, all shown, an audio engine double and a prepared manager.
struct SoundWorld {
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  CObjectsManager objects{s};
  CountingEngine engine{s};
  CSurroundManager sounds{s};

  explicit SoundWorld(u32 count) {
    s->m_dFrameFactor = 1.0;
    UtilsRandomSeed(s, 1);
    world.m_pObjectsManager = &objects;
    world.m_pAudioEngine = &engine;
    world.m_pSurroundManager = &sounds;
    objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(count, sizeof(void*)));
    objects.m_nObjectCount = count;
    for (u32 i = 0; i < count; ++i) {
      CObjectsBase* object = new BenchObject(s, i);
      object->m_bShown = 1;
      object->m_bScriptActive = 1;
      objects.m_ppObjects[i] = object;
      objects.m_listFocus.AddTail(object, false);
    }
    sounds.PrepareForRun();
  }
  ~SoundWorld() {
    sounds.Release();
    world.m_pSurroundManager = nullptr;
    world.m_pAudioEngine = nullptr;
    objects.Release();
    world.m_pObjectsManager = nullptr;
  }
  // Ten sounds for each object of [first, last).
  void Declare(u32 first, u32 last) {
    for (u32 o = first; o < last; ++o) {
      for (u32 k = 0; k < 10; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "sounds/object%u_%u.wav", o, k);
        sounds.AddObjectSound(o, name);
      }
    }
  }
};

void BM_PrepareFirstRun(benchmark::State& state) {
  SoundWorld w(20);
  for (auto _ : state) {
    state.PauseTiming();
    w.sounds.Release();
    w.sounds.PrepareForRun();
    w.Declare(0, 20);
    state.ResumeTiming();
    benchmark::DoNotOptimize(w.sounds.PrepareAllSounds());
  }
  state.counters["sounds"] = static_cast<double>(w.sounds.m_nSoundCount);
}
BENCHMARK(BM_PrepareFirstRun)->Unit(benchmark::kMicrosecond);

// Two levels of 20 objects sharing 10: each change drops the 100 sounds of the objects left,
// declares the 100 of the objects entered again and requests the 200 of the level (not timed),
// then prepares: 100 sounds destroyed, 100 made and loaded, 100 kept.
void BM_PrepareLevelChangeKeepingHalf(benchmark::State& state) {
  SoundWorld w(30);
  w.Declare(0, 20);
  w.sounds.PrepareAllSounds();
  bool onFirst = true;
  for (auto _ : state) {
    const u32 leaving = onFirst ? 0 : 20, entering = onFirst ? 20 : 0;
    const u32 first = onFirst ? 10 : 0;
    state.PauseTiming();
    for (u32 o = leaving; o < leaving + 10; ++o) w.sounds.ReleaseObjectSounds(o);
    w.Declare(entering, entering + 10);
    w.sounds.ClearRequests();
    for (u32 o = first; o < first + 20; ++o) w.sounds.RequestObjectSounds(o);
    state.ResumeTiming();
    benchmark::DoNotOptimize(w.sounds.PrepareAllSounds());
    onFirst = !onFirst;
  }
  state.counters["sounds"] = static_cast<double>(w.sounds.m_nSoundCount);
  state.counters["created/change"] =
      benchmark::Counter(static_cast<double>(w.engine.m_nCreated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrepareLevelChangeKeepingHalf)->Unit(benchmark::kMicrosecond);

// 32 ambient sounds on 4 shown objects, in the four modes, looping or restarting at short
// random intervals, so that every frame moves some of them through their states.
void BM_UpdateAmbients(benchmark::State& state) {
  SoundWorld w(4);
  const char* options[] = {"fade_play,loop,min_time,max_time", "fade_play,min_time,max_time",
                           "force_play,min_time,max_time", "fade_stop"};
  for (u32 i = 0; i < 32; ++i) {
    const u32 object = i % 4;
    char name[64];
    std::snprintf(name, sizeof name, "sounds/ambient%u.wav", i);
    w.sounds.AddObjectSound(object, name);
    w.sounds.SetSurroundSound(object, name, options[i / 4 % 4], 1, 0.1f, 0.5f);
  }
  w.sounds.PrepareAllSounds();
  for (auto _ : state) w.sounds.Update();
  state.counters["ambients"] = 32;
}
BENCHMARK(BM_UpdateAmbients);

}  // namespace

BENCHMARK_MAIN();
