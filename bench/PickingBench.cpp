// Ray picking (C3DObject::IntersectRay) over a 10,000-triangle mesh on the headless renderer:
// a ray that misses tests every triangle, one that hits the last triangle finds it after all the
// others, and a ray whose triangle is remembered from the previous pick tests one.
#include <benchmark/benchmark.h>

#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

constexpr u32 kColumns = 100, kRows = 50;  // quads: 2 x 100 x 50 = 10,000 triangles

// A flat grid in the z = 0 plane, one unit per quad, as one triangle-list entry.
class PickingScene {
 public:
  PickingScene() {
    CSharedInfos* s = m_world.m_pSharedInfos;
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    m_engine->Load(nullptr);
    m_object = m_engine->CreateObject(OBJECT_LIT, 0);
    const u32 vertices = (kColumns + 1) * (kRows + 1), indexes = kColumns * kRows * 6;
    m_object->InitConstruct(1, vertices, indexes);
    m_object->LockIndices();
    for (u32 y = 0; y <= kRows; ++y) {
      for (u32 x = 0; x <= kColumns; ++x) m_object->SetVertex(y * (kColumns + 1) + x, f32(x), f32(y), 0, ~0u, 0, 0);
    }
    u32 i = 0;
    for (u32 y = 0; y < kRows; ++y) {
      for (u32 x = 0; x < kColumns; ++x) {
        const u32 a = y * (kColumns + 1) + x, b = a + 1, c = a + kColumns + 1, d = c + 1;
        for (u32 v : {a, b, d, a, d, c}) m_object->SetIndex(i++, v);
      }
    }
    m_object->SetEntry(0, 0, vertices, 0, indexes, indexes / 3, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    m_object->Update(1);
  }
  ~PickingScene() {
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = nullptr;
  }
  C3DObject* Object() { return m_object; }

 private:
  CWorld m_world;
  C3DMath m_math;
  C3DEngineNULL* m_engine = nullptr;
  C3DObject* m_object = nullptr;
};

void Pick(benchmark::State& state, vec3 from, vec3 to, bool remember) {
  PickingScene scene;
  u32 triangle[3] = {0xFFFFFFFF, 0, 0};
  for (auto _ : state) {
    if (!remember) triangle[0] = 0xFFFFFFFF;
    benchmark::DoNotOptimize(scene.Object()->IntersectRay(&from, &to, triangle));
  }
  state.SetItemsProcessed(state.iterations() * (remember ? 1 : 10000));
}

void BM_PickMiss(benchmark::State& state) { Pick(state, {-5, -5, -1}, {-5, -5, 1}, false); }
void BM_PickLastTriangle(benchmark::State& state) { Pick(state, {99.25f, 49.75f, -1}, {99.25f, 49.75f, 1}, false); }
void BM_PickRememberedTriangle(benchmark::State& state) {
  Pick(state, {99.25f, 49.75f, -1}, {99.25f, 49.75f, 1}, true);
}

BENCHMARK(BM_PickMiss);
BENCHMARK(BM_PickLastTriangle);
BENCHMARK(BM_PickRememberedTriangle);

}  // namespace

BENCHMARK_MAIN();
