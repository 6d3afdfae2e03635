// Fuzz target: the drag and drop manager's profile state (chunk 150000) from any bytes, rules,
// targets, function texts and command list included, on a headless world of two objects with
// three items each whose every item is under the pointer. Whatever loads must save and load back
// to the same bytes; then each item is dropped, slides back and is declared again, which must
// stay inside the rules, the targets and the items.
#include <cstdint>
#include <vector>

#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "Managers/DragDropManager.h"
#include "FuzzChunk.h"
#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kObjects = 2;
constexpr u32 kItems = 3;
const char* const kNames[kItems] = {"a", "b", "c"};

// Every item is hit; drop functions do nothing.
class FuzzObject : public CObjectsBase {
 public:
  FuzzObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) { m_nType = 513; }
  i32 HitTestElement(f32, f32, u32, vec3*, f32, i32, f32*, f32*) override { return 0; }
  i32 CallScriptFunction(const char*, u32, u8, ScriptWord*, u32) override { return 0; }
};

struct World : fuzz::GameWorld {
  CDragDropManager drops{shared};

  World() : GameWorld(kObjects) {
    world.m_pDragDropManager = &drops;
    for (u32 o = 0; o < kObjects; ++o) {
      CObjectsBase* object = new FuzzObject(shared, o);
      object->m_szName = UtilsStrDupA(o ? "shelf" : "room", 0);
      object->m_bModelLoaded = object->m_bScriptActive = object->m_bShown = 1;
      object->m_bHidden = 0;
      Place(object, kItems);
      if (object->AllocWaiterArrays() != 0) __builtin_trap();
      for (u32 i = 0; i < kItems; ++i) {
        object->GetElement(i)->m_szName = UtilsStrDupA(kNames[i], 0);
        object->GetElement(i)->m_nState = ITEM_CLICKABLE;
        object->GetElement(i)->m_nFadeSpec = i & 1 ? 0x2 : 0;
        object->GetElement(i)->m_nDragProxy = static_cast<i32>((i + 1) % kItems);
      }
    }
    if (objects.BuildNameIndex() != 0 || drops.Load() != 0) __builtin_trap();
  }
  ~World() {
    drops.Release();
    Detach();
    world.m_pDragDropManager = nullptr;
  }
};

// Rules of every kind, one of them freed, functions in both objects, and a waiting script.
std::vector<u8> Seed() {
  World w;
  const DropTargetItem targets[] = {{0, 1}, {1, 2}, {0, 1}};
  w.drops.SetItemDroppable(0, "a", targets, 2, "consume_src_on_and,consume_dst", "@shelf@opened", "refused");
  w.drops.SetItemDroppable(1, "b", targets + 1, 2, "consume_src", "", "@room@back");
  w.drops.SetItemDroppable(1, "a", targets, 1, "none", "used", "");
  w.drops.RemoveRule(3);
  CommandHandle handle{};
  if (w.commands.AddCommand(0, 3, 0, 7, 7, 0, &handle) == 0) w.drops.AddCommand(&handle);
  return FuzzChunk::SavedState(DRAG_DROP_MANAGER_CHUNK, w.drops).Data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  World w;
  if (!fuzz::LoadsAndRoundTrips(w, &World::drops, DRAG_DROP_MANAGER_CHUNK, data, size)) return 0;
  // Each item dropped with the rule it names (or any record), then declared again.
  for (u32 o = 0; o < kObjects; ++o) {
    for (u32 i = 0; i < kItems; ++i) {
      ElementInfo* item = w.objects.m_ppObjects[o]->GetElement(i);
      item->m_vDragOffset[0] = 4.0f;
      const u32 rule = w.drops.FindRule(o, i) ? w.drops.FindRule(o, i) : (o * kItems + i) % (w.drops.m_nRuleCount + 2);
      DropMatch match{};
      if (w.drops.TestDrop(1.0f, 1.0f, rule, o, i, &match) == 0) w.drops.ApplyDrop(o, i, &match);
      for (u32 frame = 0; frame < 3; ++frame) w.drops.Update();
      const DropTargetItem target{1 - o, (i + 1) % kItems};
      w.drops.SetItemDroppable(o, kNames[i], &target, 1, "consume_src", "@room@x", "@shelf@");
    }
  }
  w.drops.CancelDrag();
  for (u32 r = 1; r <= w.drops.m_nRuleCount; ++r) w.drops.RemoveRule(r);
  return 0;
}
