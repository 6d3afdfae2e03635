// Ray picking (C3DObject::IntersectRay) over a 10,000-triangle mesh on the headless renderer:
// a ray that misses tests every triangle, one that hits the last triangle finds it after all the
// others, and a ray whose triangle is remembered from the previous pick tests one.
//
// Item picking of a game object of 1,000 items, half of them picked by a hit rectangle and half
// by a ray against their entry of the collision mesh: PickElement and OnClick for one pointer
// event each, at points spread over the whole screen (most of them between the items, where
// every item is tested). The goal is under 50 us of CPU time per pointer event.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchObjectWorld.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SharedInfosEx.h"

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

constexpr u32 kItems = 1000, kItemColumns = 40;
constexpr f32 kItemSize = 16.0f, kCellWidth = 25.6f, kCellHeight = 30.0f;

// A level object whose items sit on a 40 x 25 grid over the 1024 x 768 screen, each a 16 x 16
// quad in both meshes; the odd ones pick by a hit rectangle of the same size.
class ItemScene {
 public:
  ItemScene() : m_bench(kItems, kItemSize, true) {
    CObjectsBase* object = m_bench.Object();
    object->m_pRects = static_cast<HitRect*>(UTILS_CALLOC(kItems / 2, sizeof(HitRect)));
    object->m_nRectCount = kItems / 2;
    for (u32 i = 0; i < kItems; ++i) {
      const f32 x = (static_cast<f32>(i % kItemColumns) + 0.5f) * kCellWidth;
      const f32 y = (static_cast<f32>(i / kItemColumns) + 0.5f) * kCellHeight;
      ElementInfo* e = m_bench.InitItem(i, x, y);
      e->m_bEnabled = 1;
      e->m_nState = ITEM_CLICKABLE;
      if (i % 2) {
        HitRect& r = object->m_pRects[i / 2];
        r = {0, x - kItemSize / 2, y - kItemSize / 2, x + kItemSize / 2, y + kItemSize / 2, nullptr};
        e->m_nHitRect = static_cast<i32>(i / 2);
      }
    }
    object->Resize();
    m_bench.Engine()->BeginScene();
    object->Draw();
    m_bench.Engine()->EndScene();

    // Pointer events over the whole screen, a little off the grid so that most fall between
    // items and a part on them.
    for (u32 row = 0; row < 24; ++row) {
      for (u32 column = 0; column < 32; ++column) {
        m_points.push_back({static_cast<f32>(column) * 32.0f + 7.3f, static_cast<f32>(row) * 32.0f + 11.9f, 0});
      }
    }
  }

  CObjectsBase* Object() { return m_bench.Object(); }
  CSharedInfos* Shared() { return m_bench.Shared(); }
  const std::vector<vec3>& Points() const { return m_points; }

 private:
  BenchObjectWorld m_bench;
  std::vector<vec3> m_points;
};

void BM_PickElement(benchmark::State& state) {
  ItemScene scene;
  size_t at = 0, hits = 0, events = 0;
  for (auto _ : state) {
    const vec3& p = scene.Points()[at];
    at = (at + 1) % scene.Points().size();
    PickRecord pick{0, 0, -1, 0, 0, 0};
    hits += scene.Object()->PickElement(p.x, p.y, &pick, 0.0f, -1, nullptr, nullptr) == 0;
    ++events;
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(events);
}
BENCHMARK(BM_PickElement)->Unit(benchmark::kMicrosecond);

void BM_OnClick(benchmark::State& state) {
  ItemScene scene;
  CSharedInfos* s = scene.Shared();
  size_t at = 0;
  for (auto _ : state) {
    const vec3& p = scene.Points()[at];
    at = (at + 1) % scene.Points().size();
    s->m_fMouseDownX = s->m_fMouseX = p.x;
    s->m_fMouseDownY = s->m_fMouseY = p.y;
    benchmark::DoNotOptimize(scene.Object()->OnClick(p.x, p.y, 0));
  }
}
BENCHMARK(BM_OnClick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
