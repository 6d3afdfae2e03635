/*
 * Keeps a mesh's indexes in client memory, as 16-bit or 32-bit values behind one untyped pointer,
 * and draws ranges of them with glDrawElements. It also holds the display list numbers that
 * C3DObject_GL compiles for the entries, where 0 means that an entry has no list. CreateEntries
 * sizes both blocks and has to come before SetIndex, since positions at or beyond m_nStored are
 * turned away.
 */
#include "Orvane3D_GL/3DObjectIndex_GL.h"

#include "GL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

C3DObjectIndex_GL::C3DObjectIndex_GL(CSharedInfos* sharedInfos, u8 bytesPerIndex)
    : C3DObjectIndex(sharedInfos), m_nBytesPerIndex(bytesPerIndex) {}

// Memory alone is freed here; display lists are deleted by Release, which needs the context
// current.
C3DObjectIndex_GL::~C3DObjectIndex_GL() {
  UTILS_FREE(m_pIndices);
  UTILS_FREE(m_pListIds);
}

C3DObjectIndex16_GL::C3DObjectIndex16_GL(CSharedInfos* sharedInfos) : C3DObjectIndex_GL(sharedInfos, 2) {
  m_nType = INDEX_TYPE_16;
}

C3DObjectIndex32_GL::C3DObjectIndex32_GL(CSharedInfos* sharedInfos) : C3DObjectIndex_GL(sharedInfos, 4) {
  m_nType = INDEX_TYPE_32;
}

void C3DObjectIndex_GL::FreeIds() {
  // The lists go first, because this call also writes zeros into the id block freed next.
  DeleteDisplayLists();
  UTILS_FREE(m_pListIds);
  m_pListIds = nullptr;
}

i32 C3DObjectIndex_GL::Release() {
  FreeIds();
  C3DObjectIndex::Release();
  UTILS_FREE(m_pIndices);
  m_pIndices = nullptr;
  m_nStored = 0;
  return ERR_OK;
}

const void* C3DObjectIndex_GL::GetIndexData(u8* bytesPerIndex) {
  if (bytesPerIndex) *bytesPerIndex = m_pIndices ? m_nBytesPerIndex : 0;
  return m_pIndices;
}

i32 C3DObjectIndex_GL::CreateEntries(u32 entries, u32 indexes) {
  // Runs while m_nEntryCount is still the count that the old id block was sized for.
  FreeIds();
  if (entries) {
    m_pListIds = static_cast<u32*>(UTILS_CALLOC(entries, sizeof(u32)));
    if (!m_pListIds) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_FAILED;
    }
  }
  if (C3DObjectIndex::CreateEntries(entries, indexes) < 0) {
    FreeIds();
    return ERR_FAILED;
  }
  UTILS_FREE(m_pIndices);
  m_pIndices = nullptr;
  m_nStored = 0;
  // A list without indexes is valid: m_nStored stays 0, and reads answer 0xFFFFFFFF.
  if (indexes == 0) return ERR_OK;
  m_pIndices = UTILS_CALLOC(indexes, m_nBytesPerIndex);
  if (!m_pIndices) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  m_nStored = indexes;
  return ERR_OK;
}

// A 16-bit list keeps the low 16 bits of the value, so 65537 would be stored as 1.
void C3DObjectIndex_GL::SetIndex(u32 position, u32 value) {
  if (position >= m_nStored) return;
  if (m_nBytesPerIndex == 2) {
    static_cast<u16*>(m_pIndices)[position] = static_cast<u16>(value);
  } else {
    static_cast<u32*>(m_pIndices)[position] = value;
  }
}

u32 C3DObjectIndex_GL::GetIndex(u32 position) {
  if (position >= m_nStored) return 0xFFFFFFFF;
  return m_nBytesPerIndex == 2 ? static_cast<const u16*>(m_pIndices)[position]
                               : static_cast<const u32*>(m_pIndices)[position];
}

// ---- Drawing ---------------------------------------------------------------------------------

u64 C3DObjectIndex_GL::DrawnIndexCount(const C3DObjectIndexEntry& record) {
  // Four triangles take 6 indexes as a strip and 12 as a list. The count is 64 bits wide because
  // three times a large 32-bit count would wrap.
  const u64 c = record.nPrimitiveCount;
  switch (record.nPrimitiveKind) {
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN: return c + 2;
    case PRIMITIVE_TRIANGLE_LIST: return 3 * c;
    case PRIMITIVE_LINE_LIST: return 2 * c;
    case PRIMITIVE_LINE_STRIP: return c + 1;
    case PRIMITIVE_POINT_LIST: return c;
    default: return 0;
  }
}

bool C3DObjectIndex_GL::IndexesBelow(const C3DObjectIndexEntry& record, u32 vertexLimit) const {
  const u64 n = DrawnIndexCount(record);
  // The start is checked before the subtraction, which therefore cannot go below zero: with 12
  // stored and a start of 6, up to 6 indexes pass.
  if (n == 0 || record.nStartIndex > m_nStored || n > m_nStored - record.nStartIndex) return false;
  for (u32 k = 0; k < n; ++k) {
    const u32 position = record.nStartIndex + k;
    const u32 index = m_nBytesPerIndex == 2 ? static_cast<const u16*>(m_pIndices)[position]
                                            : static_cast<const u32*>(m_pIndices)[position];
    if (index >= vertexLimit) return false;
  }
  return true;
}

void C3DObjectIndex_GL::Draw(const C3DObjectIndexEntry& record) {
  const u64 n = DrawnIndexCount(record);
  // An unknown primitive kind counts 0 and leaves here, before it could index the primitive table.
  if (n == 0 || record.nStartIndex > m_nStored || n > m_nStored - record.nStartIndex) return;
  // This is a memory address, not an offset, so no element array buffer may be bound when it is
  // used.
  const u8* first = static_cast<const u8*>(m_pIndices) + static_cast<size_t>(record.nStartIndex) * m_nBytesPerIndex;
  glDrawElements(GLPrimitiveTable[record.nPrimitiveKind], static_cast<GLsizei>(n),
                 m_nBytesPerIndex == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, first);
}

// ---- Display lists ---------------------------------------------------------------------------

u32 C3DObjectIndex_GL::ListId(u32 entry) const {
  return m_pListIds && entry < m_nEntryCount ? m_pListIds[entry] : 0;
}

void C3DObjectIndex_GL::SetListId(u32 entry, u32 id) {
  if (m_pListIds && entry < m_nEntryCount) m_pListIds[entry] = id;
}

void C3DObjectIndex_GL::SetDisplayLists(u32 first, u32 count) {
  DeleteDisplayLists();
  m_nListFirst = first;
  m_nListCount = count;
}

// The numbers form one consecutive block, so the first and the count are enough to delete them.
// OpenGL does not use 0 as a list name, so it can mean none. Zeroed ids send later draws back to
// the arrays.
void C3DObjectIndex_GL::DeleteDisplayLists() {
  if (m_nListFirst) glDeleteLists(m_nListFirst, static_cast<GLsizei>(m_nListCount));
  m_nListFirst = m_nListCount = 0;
  if (m_pListIds) {
    for (u32 e = 0; e < m_nEntryCount; ++e) m_pListIds[e] = 0;
  }
}
