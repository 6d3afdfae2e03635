// CAudioEngine: the audio module (MODULE_AUDIO). The world creates it through the module
// registry, loads it on the game window and releases it at shutdown; when Load fails the world
// drops it and runs silent, so every user checks the world's m_pAudioEngine first. The engine
// owns every sound object it made, in m_plistAudioObjects (use counted, optionally shared).
// Back ends open their device in Load and make their sound class in CreateAudioObject.
#pragma once

#include "Orvane3D/FIFOListRef.h"
#include "OrvaneUtils/RegisterModules.h"

class CAudioObject;

class CAudioEngine : public CModuleObject {
 public:
  explicit CAudioEngine(CSharedInfos* sharedInfos) : CModuleObject(sharedInfos) {}

  // The base opens nothing: 0.
  i32 Load(HWND__* window) override;
  // Releases and deletes every sound still listed (the leak line is issued with the log
  // switch off). Back ends then drop their device. 0.
  i32 Release() override;
  // A new sound object holding no sound yet (a make or load operation must follow), listed at
  // the tail (shared when creationFlags has AUDIO_SHARED). creationFlags: AUDIO_SHARED,
  // AUDIO_3D; playFlags: AUDIO_PLAY_LOOP. Null when it cannot be made.
  virtual CAudioObject* CreateAudioObject(u32 creationFlags, u32 playFlags) = 0;
  // Drops one use of the object. ERR_FAILED for null. 0 while other users remain, and 0 for an
  // object the list does not hold: the object stays. Otherwise it leaves the list, is released
  // and deleted, and the result is that of its Release.
  virtual i32 DestroyAudioObject(CAudioObject* object);

  CFIFOListRef m_plistAudioObjects;
};
