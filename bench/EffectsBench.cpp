// The screen effects' frame: one object of 50 items, ten of each effect (storm, flicker,
// oscillation, pulsing flicker, scroll), updated once per iteration as the object's update does.
// Each effect finds its item again by indices every frame and the scrolls move their quads'
// texture coordinates in the object's mesh.
#include <benchmark/benchmark.h>

#include "Managers/EffectManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"

namespace {

class BenchObject : public CObjectsBase {
 public:
  BenchObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) { m_nType = 513; }
};

// One 32-unit quad per item.
void BuildQuads(C3DObject* mesh, u32 items) {
  mesh->InitConstruct(items, 4 * items, 6 * items);
  mesh->LockIndices();
  for (u32 i = 0; i < items; ++i) {
    const f32 corners[4][2] = {{-16, -16}, {16, -16}, {16, 16}, {-16, 16}};
    for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0, ~0u, 0.0f, 0.0f);
    const u32 quad[6] = {0, 1, 2, 0, 2, 3};
    for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
    mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  }
  mesh->Update(1);
}

void BM_ScreenEffectsFrame(benchmark::State& state) {
  constexpr u32 kItems = 50;
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  s->m_dFrameFactor = 1.0;
  C3DEngineNULL engine(s);
  world.m_p3DEngine = &engine;
  engine.Load(nullptr);
  CObjectsManager objects(s);
  world.m_pObjectsManager = &objects;
  objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(void*)));
  objects.m_nObjectCount = 1;
  CObjectsBase* object = new BenchObject(s, 0);
  objects.m_ppObjects[0] = object;
  object->Load();
  BuildQuads(object->m_pMesh, kItems);
  object->m_pElements = object->AllocElements(kItems);
  object->m_nElementCount = kItems;
  for (u32 i = 0; i < kItems; ++i) {
    ElementInfo* e = object->GetElement(i);
    CObjectsBase::InitElementRecord(e);
    e->m_nEntry = i;
    e->m_pEffectRecord = static_cast<EffectRecord*>(UTILS_CALLOC(1, sizeof(EffectRecord)));
    *e->m_pEffectRecord = EffectRecord{2.0f, 40, 240, 30.0f};
    object->SetElementEffect(i, 1 + i % 5);
  }
  if (object->m_pEffects->GetEffectCount() != kItems) state.SkipWithError("effects were not made");

  for (auto _ : state) {
    object->m_pEffects->Update();
    benchmark::DoNotOptimize(object->GetElement(kItems - 2)->m_fEffectAlpha);
  }
  state.counters["effects"] = static_cast<double>(object->m_pEffects->GetEffectCount());

  objects.Release();
  world.m_pObjectsManager = nullptr;
  engine.Release();
  world.m_p3DEngine = nullptr;
}
BENCHMARK(BM_ScreenEffectsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
