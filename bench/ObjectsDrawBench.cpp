// One frame of a game object with 1,000 items through the headless renderer: the object's
// Update and Draw (matrix, colour and alpha of every item, then its draw), with still items and
// with every item animated by a looping position modifier. The reference draws the same 1,000
// entries straight through the mesh with a ready matrix, which is what the object's work is
// added to. The goal is under 1 ms of CPU time per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchObjectWorld.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifierValue.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kItems = 1000;

class Scene {
 public:
  explicit Scene(bool animated) : m_bench(kItems, 16.0f, false) {
    CSharedInfos* s = m_bench.Shared();
    CObjectsBase* object = m_bench.Object();
    if (animated) {
      object->m_pModifiers = static_cast<ItemModifiers*>(UTILS_CALLOC(kItems, sizeof(ItemModifiers)));
      object->m_nModifierCount = kItems;
    }
    for (u32 i = 0; i < kItems; ++i) {
      ElementInfo* e = m_bench.InitItem(i, static_cast<f32>(i % 40) * 25.0f, static_cast<f32>(i / 40) * 30.0f);
      e->m_nKind = (i % 3 == 0) ? 3 : 0;  // a third anchored at the top
      if (animated) {
        auto* move = new C3DObjectModifierPosition(s);
        ModifierKeyVector keys[2] = {{0, 15.0f, {0, 0, 0}}, {0, 15.0f, {10, 5, 0}}};
        move->Init(object->m_pMesh, i, keys, 2, 0, 1.0f);
        move->Start(MODIFIER_MODE_LOOP, true);
        object->m_pModifiers[i].m_apKinds[MODIFIER_POSITION] = move;
      }
    }
    object->Resize();
    object->m_nRunState = 2;
  }

  void Frame() {
    C3DEngineNULL* engine = m_bench.Engine();
    engine->BeginScene();
    m_bench.Object()->Update();
    m_bench.Object()->Draw();
    engine->EndScene();
  }
  // The same entries drawn straight through the mesh, each with its final matrix.
  void ReferenceFrame() {
    C3DEngineNULL* engine = m_bench.Engine();
    engine->BeginScene();
    C3DObject* mesh = m_bench.Object()->m_pMesh;
    for (u32 i = 0; i < kItems; ++i) {
      ElementInfo* e = m_bench.Object()->GetElement(i);
      mesh->SetColor(0xFFFFFFFF);
      mesh->SetMatrixPointer(e->m_mFinal);
      mesh->RenderEntry(i);
    }
    mesh->ResetMatrixPointer();
    engine->EndScene();
  }
  size_t Drawn() { return m_bench.Engine()->Device()->drawLog.size(); }

 private:
  BenchObjectWorld m_bench;
};

void BM_ObjectFrame(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  for (auto _ : state) scene.Frame();
  state.counters["items drawn"] = static_cast<double>(scene.Drawn());
}
BENCHMARK(BM_ObjectFrame)->Arg(0)->Arg(1)->ArgName("animated")->Unit(benchmark::kMicrosecond);

void BM_ReferenceMeshDraw(benchmark::State& state) {
  Scene scene(false);
  scene.Frame();
  for (auto _ : state) scene.ReferenceFrame();
  state.counters["items drawn"] = static_cast<double>(scene.Drawn());
}
BENCHMARK(BM_ReferenceMeshDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
