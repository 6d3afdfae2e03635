// The tutorial: choosing the step to show among 50 steps pushed by 20 objects (all but one
// waiting for an item that is not usable yet, the ready one in the object looked at last), and
// one frame of the bubble (its pieces, arrow and texts) drawn over its target, through the
// headless renderer with DejaVu Sans at the tutorial's size.
#include <benchmark/benchmark.h>

#include "Interfaces/ObjectsInterfaceTuto.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/Bytes.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "BenchFontWorld.h"

namespace {

constexpr u32 kObjects = 20;
constexpr u32 kSteps = 50;
constexpr u32 kItems = 3;

class Texts : public CExtraTextManager {
 public:
  explicit Texts(CSharedInfos* s) : CExtraTextManager(s) { m_nExtraTextBase = 0; }
  i32 FindText(const char* name) override { return name ? 0 : -1; }
};

struct TutoBenchWorld : BenchFontWorld {
  CStringsManager strings{s};
  Texts texts{s};
  CObjectsManager objects{s};
  CTutoManager tuto{s};
  CObjectsInterfaceTuto* bubble = nullptr;

  TutoBenchWorld() {
    world.m_pStringsManager = &strings;
    strings.m_pStrings = new CStringsRaw(s);
    strings.m_pStrings->Append(u"The drawer of the table sticks a little: click it to pull it open.", -1);
    world.m_pExtraTextManager = &texts;
    world.m_pObjectsManager = &objects;
    world.m_pTutoManager = &tuto;
    CSharedInfosEx* ex = s->m_pSharedInfosEx;
    ex->m_fTextScale = 1.0f;
    ex->m_fonts.tutoSize = {24.0f, 24.0f};
    for (f32* m : {ex->m_mSceneView, ex->m_mScreenView, ex->m_mUiScale}) math.Identity(m);

    objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(kObjects + 1, sizeof(void*)));
    objects.m_nObjectCount = kObjects + 1;
    for (u32 o = 0; o < kObjects; ++o) {
      auto* object = new CObjectsBase(s, o, 0);
      object->m_nType = o < kObjects / 2 ? 513 : 259;
      Place(object, kItems, 40.0f);
      object->m_bShown = object->m_bScriptActive = 1;
      objects.m_listFocus.AddTail(object, false);
    }
    bubble = new CObjectsInterfaceTuto(s, kObjects, 0);
    Place(bubble, TUTO_PIECE_COUNT, 60.0f);
    for (u32 i = 0; i < TUTO_PIECE_COUNT; ++i) bubble->m_anPieces[i] = static_cast<i32>(i);
    bubble->AddConstructPosition(nullptr);
    bubble->GetElement(TUTO_PIECE_CENTER)->m_rcDesign[0] = -180.0f;
    bubble->GetElement(TUTO_PIECE_CENTER)->m_rcDesign[1] = -50.0f;
    bubble->GetElement(TUTO_PIECE_CENTER)->m_rcDesign[2] = 180.0f;
    bubble->GetElement(TUTO_PIECE_CENTER)->m_rcDesign[3] = 50.0f;
    objects.m_nTutoObject = kObjects;
    tuto.Load();
  }
  ~TutoBenchWorld() {
    tuto.Release();
    world.m_pTutoManager = nullptr;
    world.m_pExtraTextManager = nullptr;
    world.m_pStringsManager = nullptr;
    objects.m_listFocus.RemoveAll();
    objects.Release();
    world.m_pObjectsManager = nullptr;
  }

  // The object at its place with items, each a quad of its own entry at (100 i, 100).
  void Place(CObjectsBase* object, u32 items, f32 size) {
    objects.m_ppObjects[object->m_nIndex] = object;
    object->Load();
    C3DObject* mesh = object->m_pMesh;
    mesh->InitConstruct(items, 4 * items, 6 * items);
    mesh->LockIndices();
    const f32 h = size / 2.0f;
    for (u32 i = 0; i < items; ++i) {
      const f32 corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
      for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0, ~0u, 0, 0);
      const u32 quad[6] = {0, 1, 2, 0, 2, 3};
      for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
      mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    }
    mesh->Update(1);
    object->m_pElements = object->AllocElements(items);
    object->m_nElementCount = items;
    for (u32 i = 0; i < items; ++i) {
      object->InitElement(i);
      ElementInfo* e = object->GetElement(i);
      e->m_nEntry = e->m_nDrawIndex = i;
      e->m_nColor = 0xFFFFFFFF;
      e->m_nParent = e->m_nId = e->m_nTextBox = e->m_nCollisionRef = e->m_nHitRect = -1;
      e->m_nHighlightRef = e->m_nObstructionRef = e->m_nDragArea = e->m_nFileWord = -1;
      e->m_pPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(1, sizeof(ConstructPosition)));
      e->m_nPositionCount = 1;
      e->m_pPositions[0] = {100.0f * static_cast<f32>(i + 1), 100.0f, 0.0f, nullptr};
      e->m_fWidth = e->m_fHeight = size;
    }
  }

  // 50 steps over the 20 objects: in object 0 (looked at last) a step on its first item, which
  // is clickable; every other step waits for an item that is not.
  void PushSteps() {
    objects.m_ppObjects[0]->GetElement(0)->m_nState = ITEM_CLICKABLE;
    for (u32 n = 0; n < kSteps; ++n) {
      const u32 o = n % kObjects;
      tuto.PushTuto(o, "", "step", "skippable", 0.0f, nullptr, nullptr, nullptr, 0);
      // The step's item and options, set in the record: the bench's items have no names.
      auto* step = static_cast<TutoStep*>(objects.m_ppObjects[o]->m_listTutoSteps.GetLast());
      step->m_nTargetItem = o == 0 && n == 0 ? 0 : static_cast<i32>(1 + n % (kItems - 1));
      step->m_nItemFlags = TUTO_ARROW_ITEM | TUTO_EXIT_CLICK_ITEM | TUTO_FORCE_CONSUME_ITEM;
    }
    tuto.CloseStep(0);
  }
};

void BM_TutoRefresh50StepsOver20Objects(benchmark::State& state) {
  TutoBenchWorld w;
  if (!w.fontLoaded) state.SkipWithError("DejaVu Sans did not load");
  w.PushSteps();
  for (auto _ : state) {
    w.tuto.CloseStep(0);
    benchmark::DoNotOptimize(w.tuto.Refresh());
  }
  state.counters["steps"] = kSteps;
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_TutoRefresh50StepsOver20Objects)->Unit(benchmark::kMicrosecond);

// One frame of the bubble shown over its target: timing, pieces, arrow and texts.
void BM_TutoBubbleFrame(benchmark::State& state) {
  TutoBenchWorld w;
  if (!w.fontLoaded) state.SkipWithError("DejaVu Sans did not load");
  w.PushSteps();
  w.tuto.Refresh();
  for (u32 i = 0; i < 40; ++i) w.tuto.UpdateBubble(0);
  if (w.tuto.m_nState != TUTO_SHOWN) state.SkipWithError("the bubble is not shown");
  for (auto _ : state) {
    w.tuto.UpdateBubble(0);
    w.objects.m_ppObjects[0]->ResetDrawStates(false);
    w.tuto.DrawBubble(0);
  }
}
BENCHMARK(BM_TutoBubbleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
