// Fuzz target: the fade manager's profile state (chunk 130000) from any bytes, ease records and
// command list included, on a headless world of one object with four items. Whatever loads
// must save and load back to the same bytes, and running it for a few frames, stopping one
// item's fade and removing them all must stay inside the slots and the items.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Managers/CommandList.h"
#include "Managers/CommandManager.h"
#include "Managers/FadeManager.h"
#include "FuzzChunk.h"
#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kItems = 4;

class FuzzObject : public CObjectsBase {
 public:
  FuzzObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) { m_nType = 513; }
};

struct World : fuzz::GameWorld {
  CFadeManager fades{shared};

  World() : GameWorld(1) {
    world.m_pFadeManager = &fades;
    CObjectsBase* object = new FuzzObject(shared, 0);
    Place(object, kItems);
    for (u32 i = 0; i < kItems; ++i) {
      object->GetElement(i)->m_nDrawIndex = i;
      object->GetElement(i)->m_fWidth = 90.0f;
      object->GetElement(i)->m_fHeight = 60.0f;
      object->GetElement(i)->m_fGridStep = 0.25f;
      object->GetElement(i)->m_nFadeSpec = i & 1 ? 0x1F0 : 0x100;
    }
    if (fades.Load() != 0) __builtin_trap();
  }
  ~World() {
    fades.Release();
    Detach();
    world.m_pFadeManager = nullptr;
  }
};

// Every kind of fade, one of them removed, and a waiting script.
std::vector<u8> Seed() {
  World w;
  w.fades.AddFade(0x2, 1.0f, 0, 0);
  w.fades.AddFade(0x82, 1.0f, 0, 1);
  w.fades.AddFade(0x4, 0.5f, 0, 2);
  w.fades.AddFade(0xB0, 1.0f, 0, 3);
  w.fades.Remove(3);
  CommandHandle handle{};
  if (w.commands.AddCommand(0, 3, 0, 7, 7, 0, &handle) == 0) w.fades.AddCommand(&handle);
  return FuzzChunk::SavedState(FADE_MANAGER_CHUNK, w.fades).Data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  World w;
  if (!fuzz::LoadsAndRoundTrips(w, &World::fades, FADE_MANAGER_CHUNK, data, size)) return 0;
  u32 running = 0;
  for (u32 i = 0; i < w.fades.m_nSlots; ++i) running += w.fades.m_ppFades[i] ? 1 : 0;
  if (running != w.fades.m_nActive) __builtin_trap();
  for (u32 frame = 0; frame < 8; ++frame) w.fades.Update();
  CObjectsBase* object = w.objects.m_ppObjects[0];
  object->GetElement(1)->m_nFadeHandle = 1;
  object->StopElementFade(1);
  w.fades.AddFade(0x100, 1.0f, 0, 3);
  w.fades.RemoveAll();
  if (w.fades.m_nActive != 0) __builtin_trap();
  return 0;
}
