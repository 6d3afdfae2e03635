// Fuzz target: the surround manager's profile state (chunk 180000) from any bytes, on a headless
// world of three objects (the first two shown) and a silent audio engine. Whatever loads must
// save and load back to the same bytes; preparing, a few frames of the ambient sounds, playing
// every position of every object and releasing must stay inside the tables.
#include <cstdint>
#include <vector>

#include "FuzzChunk.h"
#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "Orvane3D/Random.h"
#include "World/SeekwellWorld.h"
#include "Managers/SurroundManager.h"

namespace {

constexpr u32 kObjects = 3;

class FuzzObject : public CObjectsBase {
 public:
  FuzzObject(CSharedInfos* s, u32 index) : CObjectsBase(s, index, 0) { m_nType = 513; }
};

// Sound objects that hold nothing and answer every call with success.
class SilentEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return new CAudioObject(m_pSharedInfos); }
  i32 DestroyAudioObject(CAudioObject* object) override {
    delete object;
    return 0;
  }
};

struct World : fuzz::GameWorld {
  SilentEngine engine{shared};
  CSurroundManager sounds{shared};

  World() : GameWorld(kObjects) {
    world.m_pSurroundManager = &sounds;
    for (u32 i = 0; i < kObjects; ++i) {
      CObjectsBase* object = new FuzzObject(shared, i);
      Place(object, 1);
      if (i < 2) {
        object->m_bShown = 1;
        object->m_bScriptActive = 1;
        objects.m_listFocus.AddTail(object, false);
      }
    }
    objects.m_pCurrentLevel = objects.m_ppObjects[0];
    UtilsRandomSeed(shared, 1);
  }
  ~World() {
    sounds.Release();
    world.m_pAudioEngine = nullptr;
    world.m_pSurroundManager = nullptr;
    Detach();
  }
};

// Declared sounds, an item click sound and ambient sounds in every mode.
std::vector<u8> Seed() {
  World w;
  if (w.sounds.PrepareForRun() != 0) __builtin_trap();
  w.sounds.AddObjectSound(0, "sounds/clock.wav");
  w.sounds.SetItemsClickSound(0, "sounds/drawer.wav");
  w.sounds.SetSurroundSound(0, "sounds/clock.wav", "fade_play,loop,min_time,max_time", 1, 1.0f, 3.0f);
  w.sounds.SetSurroundSound(0, "sounds/drawer.wav", "force_stop", 0, 0.0f, 0.0f);
  w.sounds.AddObjectSound(2, "sounds/wind.wav");
  w.sounds.SetSurroundSound(2, "sounds/wind.wav", "fade_stop", 0, 0.0f, 0.0f);
  return FuzzChunk::SavedState(SURROUND_MANAGER_CHUNK, w.sounds).Data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  World w;
  if (!fuzz::LoadsAndRoundTrips(w, &World::sounds, SURROUND_MANAGER_CHUNK, data, size)) return 0;
  if (w.sounds.m_nObjectCount != kObjects) __builtin_trap();
  w.world.m_pAudioEngine = &w.engine;
  for (u32 i = 0; i < kObjects; ++i) w.sounds.RequestObjectSounds(i);
  if (w.sounds.PrepareAllSounds() != 0) __builtin_trap();
  for (u32 frame = 0; frame < 8; ++frame) w.sounds.Update();
  for (u32 i = 0; i < kObjects; ++i) {
    const ObjectSounds* record = w.sounds.m_apObjectSounds[i];
    for (u32 position = 0; record && position <= record->soundCount + 1; ++position)
      w.sounds.PlayItemClickSound(i, position);
    w.sounds.ReleaseObjectSounds(i);
  }
  w.sounds.ClearRequests();
  if (w.sounds.PrepareAllSounds() != 0) __builtin_trap();
  w.sounds.Update();
  return 0;
}
