// Fuzz target: the tutorial manager's profile state (chunk 210000) from any bytes, on a headless
// world of a room with three items, a panel and the tutorial bubble (two positions). Whatever
// loads must save and load back to the same bytes; then the bubble is timed, drawn, closed,
// refreshed and its steps pushed and popped as the input says, and the shown step must always
// name an object, item and position of the world.
#include <cstdint>
#include <vector>

#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "Interfaces/ObjectsInterfaceTuto.h"
#include "Managers/TutoManager.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kObjects = 3;
constexpr u32 kBubble = 2;
constexpr u32 kItems = 3;

struct World : fuzz::GameWorld {
  C3DMath math;
  CTutoManager tuto{shared};

  World() : GameWorld(kObjects) {
    world.m_p3DMath = shared->m_p3DMath = &math;
    world.m_pTutoManager = &tuto;
    for (u32 o = 0; o < kObjects; ++o) {
      CObjectsBase* object = o == kBubble ? static_cast<CObjectsBase*>(new CObjectsInterfaceTuto(shared, o, 0))
                                          : new CObjectsBase(shared, o, 0);
      object->m_nType = o == 0 ? 513 : (o == kBubble ? TUTO_BUBBLE_TYPE : 259);
      Place(object, o == kBubble ? TUTO_PIECE_COUNT : kItems);
      object->m_bShown = object->m_bScriptActive = 1;
      if (o != kBubble) objects.m_listFocus.AddTail(object, false);
    }
    auto* bubble = static_cast<CObjectsInterfaceTuto*>(objects.m_ppObjects[kBubble]);
    for (u32 i = 0; i < TUTO_PIECE_COUNT; ++i) bubble->m_anPieces[i] = static_cast<i32>(i);
    if (bubble->AddConstructPosition(nullptr) != 0 || bubble->AddConstructPosition("top") != 1) __builtin_trap();
    objects.m_nTutoObject = kBubble;
    if (tuto.Load() != 0) __builtin_trap();
  }
  ~World() {
    tuto.Release();
    world.m_pTutoManager = nullptr;
    objects.m_listFocus.RemoveAll();
    Detach();
    world.m_p3DMath = shared->m_p3DMath = nullptr;
  }
};

// A step of the room on its second item, fading in, with a waiting script.
std::vector<u8> Seed() {
  World w;
  auto* step = static_cast<TutoStep*>(UTILS_CALLOC(1, sizeof(TutoStep)));
  *step = TutoStep{0, 0, 1, 1, 0, TUTO_SKIPPABLE, 15.0f, TUTO_ARROW_ITEM | TUTO_EXIT_CLICK_ITEM, nullptr, nullptr, 0};
  step->m_szTextName = UtilsStrDupA("welcome", 0);
  w.objects.m_ppObjects[0]->GetElement(1)->m_nState = ITEM_CLICKABLE;
  w.objects.m_ppObjects[0]->m_listTutoSteps.AddTail(step, false);
  // No font here: the step is taken in hand as Refresh would, without its text laid out.
  w.tuto.m_Step = *step;
  w.tuto.m_Step.m_szTextName = UtilsStrDupA("welcome", 0);
  w.tuto.m_nState = TUTO_FADING_IN;
  w.tuto.m_fValue = 0.5f;
  CommandHandle handle{};
  if (w.commands.AddCommand(0, 3, 0, 7, 7, 0, &handle) == 0) w.tuto.AddCommand(&handle);
  return FuzzChunk::SavedState(TUTO_MANAGER_CHUNK, w.tuto).Data();
}

void CheckState(World& w) {
  const TutoStep& step = w.tuto.GetShownStep();
  if (w.tuto.m_nState > TUTO_NONE || w.tuto.m_bDisabled > 1) __builtin_trap();
  if (step.m_nTargetObject == OBJECT_NONE || w.tuto.m_nState == TUTO_NONE) return;
  if (step.m_nTargetObject >= kObjects || step.m_nPusher >= kObjects) __builtin_trap();
  if (step.m_nTargetItem < -1 || (step.m_nTargetItem >= 0 && static_cast<u32>(step.m_nTargetItem) >= kItems + TUTO_PIECE_COUNT))
    __builtin_trap();
  if (step.m_nPosition >= 2) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  World w;
  if (!fuzz::LoadsAndRoundTrips(w, &World::tuto, TUTO_MANAGER_CHUNK, data, size)) return 0;
  CheckState(w);

  // The game at work on the restored tutorial, steered by the input.
  CObjectsBase* room = w.objects.m_ppObjects[0];
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
    const u8 arg = data[i + 1];
    switch (data[i] % 7) {
      case 0:
        w.shared->m_dFrameFactor = (arg & 7) * 0.5;
        for (u32 o = 0; o < kObjects; ++o) w.tuto.UpdateBubble(o);
        w.tuto.Update();
        break;
      case 1: w.tuto.DrawBubble(arg % kObjects); break;
      case 2: w.tuto.CloseCurrent(); break;
      case 3: w.tuto.Refresh(); break;
      case 4: room->GetElement(arg % kItems)->m_nState = arg & 0x3F; break;
      case 5: w.tuto.PopTuto(arg % kObjects, arg & 1 ? "*" : "welcome"); break;
      default: w.tuto.CloseStep(arg & 1); break;
    }
    CheckState(w);
  }
  FuzzChunk last = FuzzChunk::SavedState(TUTO_MANAGER_CHUNK, w.tuto);
  World again;
  if (again.tuto.LoadState(last.chunk) != 0) __builtin_trap();
  return 0;
}
