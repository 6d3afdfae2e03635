// One frame of a game object with 1,000 items through the headless renderer: the object's
// Update and Draw (matrix, colour and alpha of every item, then its draw), with still items and
// with every item animated by a looping position modifier. The reference draws the same 1,000
// entries straight through the mesh with a ready matrix, which is what the object's work is
// added to. The goal is under 1 ms of CPU time per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifierValue.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SharedInfosEx.h"

namespace {

constexpr u32 kItems = 1000;

class Scene {
 public:
  explicit Scene(bool animated) {
    CSharedInfos* s = m_world.m_pSharedInfos;
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    m_engine->Load(nullptr);
    m_ex = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
    SetSharedInfosExDefaults(m_ex);
    s->m_pSharedInfosEx = m_ex;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    s->m_dFrameFactor = 1.0;
    m_math.Identity(m_ex->m_mSceneView);
    m_math.Identity(m_ex->m_mScreenView);
    m_math.Identity(m_ex->m_mUiScale);

    m_object = std::make_unique<CObjectsBase>(s, 0, 0);
    m_object->m_nType = 513;
    m_object->Load();
    C3DObject* mesh = m_object->m_pMesh;
    mesh->InitConstruct(kItems, 4 * kItems, 6 * kItems);
    mesh->LockIndices();
    for (u32 i = 0; i < kItems; ++i) {
      const f32 corners[4][2] = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
      for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0, ~0u, 0, 0);
      const u32 quad[6] = {0, 1, 2, 0, 2, 3};
      for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
      mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    }
    mesh->Update(1);
    m_object->m_pElements = m_object->AllocElements(kItems);
    m_object->m_nElementCount = kItems;
    if (animated) {
      m_object->m_pModifiers = static_cast<ItemModifiers*>(UTILS_CALLOC(kItems, sizeof(ItemModifiers)));
      m_object->m_nModifierCount = kItems;
    }
    for (u32 i = 0; i < kItems; ++i) {
      m_object->InitElement(i);
      ElementInfo* e = m_object->GetElement(i);
      e->m_nEntry = e->m_nDrawIndex = i;
      e->m_nColor = 0xFFFFFFFF;
      e->m_nParent = e->m_nId = e->m_nTextBox = e->m_nCollisionRef = e->m_nHitRect = -1;
      e->m_nHighlightRef = e->m_nObstructionRef = e->m_nDragArea = -1;
      e->m_nKind = (i % 3 == 0) ? 3 : 0;  // a third anchored at the top
      e->m_pPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(1, sizeof(ConstructPosition)));
      e->m_nPositionCount = 1;
      e->m_pPositions[0] = {static_cast<f32>(i % 40) * 25.0f, static_cast<f32>(i / 40) * 30.0f, 0.0f, nullptr};
      e->m_fWidth = e->m_fHeight = 16.0f;
      if (animated) {
        auto* move = new C3DObjectModifierPosition(s);
        ModifierKeyVector keys[2] = {{0, 15.0f, {0, 0, 0}}, {0, 15.0f, {10, 5, 0}}};
        move->Init(mesh, i, keys, 2, 0, 1.0f);
        move->Start(MODIFIER_MODE_LOOP, true);
        m_object->m_pModifiers[i].m_apKinds[MODIFIER_POSITION] = move;
      }
    }
    m_object->Resize();
    m_object->m_nRunState = 2;
  }
  ~Scene() {
    m_object->Release();
    m_object.reset();
    m_world.m_pSharedInfos->m_pSharedInfosEx = nullptr;
    UTILS_FREE(m_ex);
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = nullptr;
  }

  void Frame() {
    m_engine->BeginScene();
    m_object->Update();
    m_object->Draw();
    m_engine->EndScene();
  }
  // The same entries drawn straight through the mesh, each with its final matrix.
  void ReferenceFrame() {
    m_engine->BeginScene();
    C3DObject* mesh = m_object->m_pMesh;
    for (u32 i = 0; i < kItems; ++i) {
      ElementInfo* e = m_object->GetElement(i);
      mesh->SetColor(0xFFFFFFFF);
      mesh->SetMatrixPointer(e->m_mFinal);
      mesh->RenderEntry(i);
    }
    mesh->ResetMatrixPointer();
    m_engine->EndScene();
  }
  size_t Drawn() { return m_engine->Device()->drawLog.size(); }

 private:
  CWorld m_world;
  C3DMath m_math;
  C3DEngineNULL* m_engine = nullptr;
  CSharedInfosEx* m_ex = nullptr;
  std::unique_ptr<CObjectsBase> m_object;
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
