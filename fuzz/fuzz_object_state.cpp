// Fuzz target: any bytes as the chunk of one game object in a profile, loaded into an object of
// three items: its record, waiter lists, messages, effects and tutorial steps, then the item
// records. Whatever loads must save, load into a
// fresh object and save again to the same bytes.
#include <vector>

#include "Managers/EffectManager.h"
#include "FuzzObjects.h"
#include "FuzzSeed.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

namespace {


struct Room {
  fuzz::Object object;
  explicit Room(CSharedInfos* shared) : object(shared) {
    object.Load();
    const char* names[3] = {"a", "b", "c"};
    object.m_pElements = object.AllocElements(3);
    object.m_nElementCount = 3;
    for (u32 i = 0; i < 3; ++i) {
      object.InitElement(i);
      ElementInfo* e = object.GetElement(i);
      e->m_nEntry = i;
      e->m_szName = UtilsStrDupA(names[i], 0);
    }
    object.BuildElementNameIndex();
    object.AllocWaiterArrays();
  }
  ~Room() { object.Release(); }
};

std::vector<u8> Seed(CSharedInfos* shared) {
  Room room(shared);
  CObjectsBase& o = room.object;
  o.PostObjectMessage(UtilsStrDupA("hello", 0), 1, 2);
  auto* step = static_cast<TutoStep*>(UTILS_CALLOC(1, sizeof(TutoStep)));
  step->m_szTextName = UtilsStrDupA("step", 0);
  o.m_listTutoSteps.AddTail(step, false);
  o.SetElementEffect(1, EFFECT_KIND_PULSE);
  CommandHandle handle{3, 1, 7, 4, 0};
  o.AddItemClickedWaiter(2, &handle);
  ElementInfo* e = o.GetElement(0);
  e->m_pGroup = static_cast<u32*>(UTILS_ALLOC(4));
  e->m_pGroup[0] = 2;
  e->m_nGroupCount = 1;
  e->m_nFadeSpec = ITEM_FADE_Y_ONLY;
  e->m_vDragOffset[1] = 3.0f;
  return fuzz::SaveObjectChunk(&o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ObjectsHeadless* headless = [] {
    auto* h = new fuzz::ObjectsHeadless();
    fuzz::WriteSeed(Seed(h->s));
    return h;
  }();
  if (size > 1 << 20) return 0;
  Room first(headless->s);
  if (fuzz::LoadObjectChunk(&first.object, data, size) != 0) return 0;
  const std::vector<u8> saved = fuzz::SaveObjectChunk(&first.object);
  Room second(headless->s);
  if (fuzz::LoadObjectChunk(&second.object, saved.data(), saved.size()) != 0) __builtin_trap();
  if (fuzz::SaveObjectChunk(&second.object) != saved) __builtin_trap();
  return 0;
}
