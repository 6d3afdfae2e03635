// CSoundsManager: a table of sound entries that are stopped when the manager is released.
// Nothing fills the table yet; the manager exists only when the world has an audio engine.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

class CAudioObject;
struct CSharedInfos;

struct SoundEntry {
  CAudioObject* pAudio;
  u32 nFlags;
};

class CSoundsManager : public CRootObject {
 public:
  explicit CSoundsManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  ~CSoundsManager() override;

  // Nothing to load: 0.
  virtual i32 Load() { return 0; }
  // Stops the sound of each entry (empty entries skipped) and frees the table. 0.
  virtual i32 Release();

  CSharedInfos* m_pSharedInfos;
  SoundEntry* m_pEntries = nullptr;  // UTILS_ALLOC, m_nCount entries
  void* m_pExtra1 = nullptr;
  void* m_pExtra2 = nullptr;
  u32 m_nReserved = 0;
  u32 m_nCount = 0;
  f32 m_fVolume = 1.0f;
};
