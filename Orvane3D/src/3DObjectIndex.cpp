/*
 * Keeps a table of entries describing ranges of an index list, together with the number of indices
 * that list holds. CreateEntries sizes the table, SetEntry fills it, and readers go through
 * GetEntry, which is the one bounds check that the other entry methods rely on. The index values
 * themselves are written through SetIndex, so nothing here stores them.
 */
#include "Orvane3D/3DObjectIndex.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

C3DObjectIndex::~C3DObjectIndex() { UTILS_FREE(m_pEntries); }

i32 C3DObjectIndex::Release() {
  // The counts go to 0 with the pointer, since GetEntry tests only m_nEntryCount before it forms
  // an address.
  UTILS_FREE(m_pEntries);
  m_pEntries = nullptr;
  m_nEntryCount = 0;
  m_nIndexCount = 0;
  return ERR_OK;
}

const void* C3DObjectIndex::GetIndexData(u8* bytesPerIndex) {
  if (bytesPerIndex) *bytesPerIndex = 0;
  return nullptr;
}

i32 C3DObjectIndex::CreateEntries(u32 entries, u32 indexes) {
  UTILS_FREE(m_pEntries);
  m_pEntries = nullptr;
  m_nEntryCount = 0;
  // The index count is kept even when no entries are asked for, but is put back to 0 if the
  // allocation fails.
  m_nIndexCount = indexes;
  if (entries == 0) return ERR_OK;
  m_pEntries = static_cast<C3DObjectIndexEntry*>(UTILS_CALLOC(entries, sizeof(C3DObjectIndexEntry)));
  if (!m_pEntries) {
    m_nIndexCount = 0;
    return ERR_FAILED;
  }
  m_nEntryCount = entries;
  // SetEntry never touches nLink, so this start value stays until something else writes it.
  for (u32 i = 0; i < entries; ++i) m_pEntries[i].nLink = 0xFFFFFFFF;
  return ERR_OK;
}

C3DObjectIndexEntry* C3DObjectIndex::GetEntry(u32 i) { return i < m_nEntryCount ? &m_pEntries[i] : nullptr; }

void C3DObjectIndex::GetEntryFields(u32 i, u32* baseVertex, u32* vertexCount, u32* startIndex, u32* indexCount,
                                    u32* primitiveCount, u32* primitiveKind, u32* cullMode, u32* sourceEntry,
                                    u32* link) {
  const C3DObjectIndexEntry* e = GetEntry(i);
  // A bad entry number leaves the outputs untouched, so callers must preset them.
  if (!e) return;
  if (baseVertex) *baseVertex = e->nBaseVertex;
  if (vertexCount) *vertexCount = e->nVertexCount;
  if (startIndex) *startIndex = e->nStartIndex;
  if (indexCount) *indexCount = e->nIndexCount;
  if (primitiveCount) *primitiveCount = e->nPrimitiveCount;
  if (primitiveKind) *primitiveKind = e->nPrimitiveKind;
  if (cullMode) *cullMode = e->nCullMode;
  if (sourceEntry) *sourceEntry = e->nSourceEntry;
  if (link) *link = e->nLink;
}

void C3DObjectIndex::ResetIndices() {
  for (u32 i = 0; i < m_nIndexCount; ++i) SetIndex(i, i);
}

void C3DObjectIndex::SetIndexSequence(u32 start, u32 count) {
  // The values restart at 0 whatever the start: start 6 and count 3 give indices 6, 7, 8 the
  // values 0, 1, 2.
  for (u32 i = 0; i < count; ++i) SetIndex(start + i, i);
}

void C3DObjectIndex::SetEntry(u32 i, u32 baseVertex, u32 vertexCount, u32 startIndex, u32 indexCount,
                              u32 primitiveCount, u32 primitiveKind, u32 cullMode, i32 source) {
  C3DObjectIndexEntry* e = GetEntry(i);
  if (!e) return;
  // A source of -1 names the entry itself: entry 2 then gets nSourceEntry 2.
  e->nSourceEntry = source == -1 ? i : static_cast<u32>(source);
  e->nBaseVertex = baseVertex;
  e->nVertexCount = vertexCount;
  e->nStartIndex = startIndex;
  e->nIndexCount = indexCount;
  e->nPrimitiveCount = primitiveCount;
  e->nPrimitiveKind = primitiveKind;
  e->nCullMode = cullMode;
}
