// C3DObjectIndexNULL: the headless renderer's index list: the indexes are kept on the CPU, 16
// bits wide for type 1 (a written value keeps its low 16 bits, as a 16-bit index buffer does)
// and 32 bits for type 2.
#pragma once

#include "Orvane3D/3DObjectIndex.h"

class C3DObjectIndexNULL : public C3DObjectIndex {
 public:
  using C3DObjectIndex::C3DObjectIndex;
  // Frees the index storage.
  ~C3DObjectIndexNULL() override;

  // Frees the index storage, then the base. 0.
  i32 Release() override;
  // The index storage and 2 or 4 bytes per index (null and 0 without storage).
  const void* GetIndexData(u8* bytesPerIndex) override;
  // The base, then zeroed storage for `indexes` indexes. ERR_FAILED when either allocation fails
  // (the list is then empty).
  i32 CreateEntries(u32 entries, u32 indexes) override;
  // A position at or beyond the index count is ignored (reads give 0xFFFFFFFF).
  void SetIndex(u32 position, u32 value) override;
  u32 GetIndex(u32 position) override;

 private:
  void FreeStorage();
  void* m_pIndices = nullptr;
  u32 m_nStored = 0;  // indexes the storage holds
};
