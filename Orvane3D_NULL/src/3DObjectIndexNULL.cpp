/*
 * Keeps an index list in one zeroed CPU array whose element width follows m_nType. CreateEntries
 * allocates it, and m_nStored bounds each access, staying 0 whenever there is no array.
 */
#include "Orvane3D_NULL/3DObjectIndexNULL.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

C3DObjectIndexNULL::~C3DObjectIndexNULL() { FreeStorage(); }

void C3DObjectIndexNULL::FreeStorage() {
  UTILS_FREE(m_pIndices);
  m_pIndices = nullptr;
  m_nStored = 0;
}

i32 C3DObjectIndexNULL::Release() {
  FreeStorage();
  return C3DObjectIndex::Release();
}

const void* C3DObjectIndexNULL::GetIndexData(u8* bytesPerIndex) {
  if (bytesPerIndex) *bytesPerIndex = m_pIndices ? (m_nType == INDEX_TYPE_16 ? 2 : 4) : 0;
  return m_pIndices;
}

i32 C3DObjectIndexNULL::CreateEntries(u32 entries, u32 indexes) {
  FreeStorage();
  if (C3DObjectIndex::CreateEntries(entries, indexes) < 0) return ERR_FAILED;
  if (indexes == 0) return ERR_OK;
  // Reads and writes choose their width from m_nType again, so the type must not change while this
  // storage lives.
  m_pIndices = UTILS_CALLOC(indexes, m_nType == INDEX_TYPE_16 ? sizeof(u16) : sizeof(u32));
  if (!m_pIndices) {
    C3DObjectIndex::Release();
    return ERR_FAILED;
  }
  m_nStored = indexes;
  return ERR_OK;
}

void C3DObjectIndexNULL::SetIndex(u32 position, u32 value) {
  if (position >= m_nStored) return;
  if (m_nType == INDEX_TYPE_16) {
    // The cast drops the high half: 0x12345 is stored as 0x2345.
    static_cast<u16*>(m_pIndices)[position] = static_cast<u16>(value);
  } else {
    static_cast<u32*>(m_pIndices)[position] = value;
  }
}

u32 C3DObjectIndexNULL::GetIndex(u32 position) {
  // In a 32-bit list this value can also be a stored index, so it does not prove that the position
  // was out of range.
  if (position >= m_nStored) return 0xFFFFFFFF;
  return m_nType == INDEX_TYPE_16 ? static_cast<u16*>(m_pIndices)[position] : static_cast<u32*>(m_pIndices)[position];
}
