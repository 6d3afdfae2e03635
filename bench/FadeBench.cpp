// The fade manager's frame: 2,000 running fades (fade-outs, fade-ins and transitions) on 20
// objects of 100 items each, updated once per iteration. Each ease finds its item again by
// indices every frame, which is the cost measured here.
#include <benchmark/benchmark.h>

#include "Managers/FadeManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"

namespace {

class BenchObject : public CObjectsBase {
 public:
  BenchObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) { m_nType = 513; }
};

void BM_FadeManagerFrame(benchmark::State& state) {
  constexpr u32 kObjects = 20, kItems = 100;
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  s->m_dFrameFactor = 1.0;
  C3DEngineNULL engine(s);
  world.m_p3DEngine = &engine;
  engine.Load(nullptr);
  CObjectsManager objects(s);
  world.m_pObjectsManager = &objects;
  objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(kObjects, sizeof(void*)));
  objects.m_nObjectCount = kObjects;
  for (u32 o = 0; o < kObjects; ++o) {
    CObjectsBase* object = new BenchObject(s, o);
    objects.m_ppObjects[o] = object;
    object->m_pElements = object->AllocElements(kItems);
    object->m_nElementCount = kItems;
    for (u32 i = 0; i < kItems; ++i) {
      CObjectsBase::InitElementRecord(object->GetElement(i));
      object->GetElement(i)->m_fAlpha = 1.0f;
    }
  }
  CFadeManager fades(s);
  fades.Load();
  world.m_pFadeManager = &fades;
  // Long fades, so that none ends while the benchmark runs.
  constexpr u32 kFlags[] = {0x2, 0x4, 0x200};
  for (u32 o = 0; o < kObjects; ++o) {
    for (u32 i = 0; i < kItems; ++i) fades.AddFade(kFlags[(o + i) % 3], 1e6f, o, i);
  }
  if (fades.m_nActive != kObjects * kItems) state.SkipWithError("fades were not made");

  for (auto _ : state) {
    fades.Update();
    benchmark::DoNotOptimize(fades.m_nActive);
  }
  state.counters["fades"] = static_cast<double>(fades.m_nActive);

  fades.Release();
  world.m_pFadeManager = nullptr;
  objects.Release();
  world.m_pObjectsManager = nullptr;
  engine.Release();
  world.m_p3DEngine = nullptr;
}
BENCHMARK(BM_FadeManagerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
