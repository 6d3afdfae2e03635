/*
 * Keeps a stream in one memory block described by a used size, a capacity and a cursor. A block
 * the stream owns grows by reallocation, and the cursor is rebuilt from its offset each time
 * because the block may move. A block it does not own keeps its capacity, and Close leaves it
 * unfreed.
 */
#include <algorithm>
#include <cstring>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {
// An owned block starts small and doubles as it grows: a profile holds thousands of small chunks,
// each with its own block, and a large one is written in few reallocations.
constexpr u64 kGrowthMin = 256;
}  // namespace

// A given block counts as full content, so writes begin by overwriting it; without a block the
// size is ignored.
CUtilsStreamStatic::CUtilsStreamStatic(u8 flags, u8* block, u32 size, CUtilsStreamCompare* comparer)
    : CUtilsStream(flags),
      m_nSize(block ? size : 0),
      m_nCapacity(block ? size : 0),
      m_pBlock(block),
      m_pCursor(block),
      m_pComparer(comparer) {}

CUtilsStreamStatic::~CUtilsStreamStatic() { Close(); }

i32 CUtilsStreamStatic::Open() {
  return (m_nFlags & UTILS_STREAM_NO_BLOCK) || m_pBlock ? ERR_OK : ERR_FAILED;
}

i32 CUtilsStreamStatic::Close() {
  if (IsOwned()) UTILS_FREE(m_pBlock);
  m_pBlock = m_pCursor = nullptr;
  m_nSize = m_nCapacity = 0;
  m_bEOF = false;
  return ERR_OK;
}

bool CUtilsStreamStatic::Reserve(u32 capacity) {
  if (capacity <= m_nCapacity) return true;
  if (!IsOwned()) return false;
  const u64 offset = static_cast<u64>(m_pCursor - m_pBlock);
  u8* grown = static_cast<u8*>(UTILS_REALLOC(m_pBlock, capacity));
  if (!grown) return false;
  m_pBlock = grown;
  m_pCursor = grown + offset;
  m_nCapacity = capacity;
  return true;
}

bool CUtilsStreamStatic::Write(const void* buffer, u32 itemSize, u32 count) {
  if (!(m_nFlags & UTILS_STREAM_WRITE) || !buffer) return false;
  const u64 bytes = static_cast<u64>(itemSize) * count;
  // Leaves before the pointer work below, since block and cursor may both still be null.
  if (bytes == 0) return true;
  const u64 offset = static_cast<u64>(m_pCursor - m_pBlock);
  const u64 end = offset + bytes;
  if (end > m_nCapacity) {
    if (!IsOwned()) return false;
    if (end > 0xFFFFFFFFu) return false;
    // With capacity 256, writing 10 bytes at offset 250 needs 260 and doubles to 512; a first
    // 10-byte write gets 256.
    const u64 capacity = std::min<u64>(std::max<u64>(end, std::max<u64>(2ull * m_nCapacity, kGrowthMin)), 0xFFFFFFFFu);
    u8* grown = static_cast<u8*>(UTILS_REALLOC(m_pBlock, static_cast<u32>(capacity)));
    if (!grown) return false;
    m_pBlock = grown;
    m_pCursor = grown + offset;
    m_nCapacity = static_cast<u32>(capacity);
  }
  std::memcpy(m_pCursor, buffer, bytes);
  // Overwriting inside the content keeps its size: 4 bytes at offset 10 of 100 end at 14, and 100
  // stays.
  m_nSize = static_cast<u32>(std::max<u64>(m_nSize, end));
  if (m_pComparer) m_pComparer->Compare(static_cast<u32>(bytes), m_pCursor);
  m_pCursor += bytes;
  return true;
}

bool CUtilsStreamStatic::Seek(i32 offset, u32 origin) {
  i64 base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_pCursor - m_pBlock; break;
    case 2: base = m_nSize; break;
    default: return false;
  }
  const i64 target = base + offset;
  // The end itself is allowed, as the place to append; a cursor beyond it would let a write leave
  // a gap of unset bytes.
  if (target < 0 || target > m_nSize) return false;
  m_pCursor = m_pBlock + target;
  m_bEOF = false;
  return true;
}

u32 CUtilsStreamStatic::Tell() { return static_cast<u32>(m_pCursor - m_pBlock); }

bool CUtilsStreamStatic::Rewind() {
  m_pCursor = m_pBlock;
  m_bEOF = false;
  return true;
}

bool CUtilsStreamStatic::IsEOF() { return m_bEOF; }
