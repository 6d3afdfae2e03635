#include "OrvaneUtils/UtilsStreamChunk.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// A u32 of a run's link, as UtilsReadU32 reads it back.
void PutU32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// A header found at file position `at`, inside a top-level chunk at topPosition, with `room`
// bytes up to the end of its parent (or of the file), is only believed when it says exactly
// that and its data fits in its own extent.
bool HeaderFits(const UtilsChunkHeader& h, u32 at, u32 topPosition, u32 room) {
  return h.filePosition == at && h.topPosition == topPosition && h.totalSize >= UTILS_CHUNK_HEADER_SIZE &&
         h.totalSize <= room && h.dataLength <= h.totalSize - UTILS_CHUNK_HEADER_SIZE;
}

// Places for chunks: the first block holds 64 and each next one twice as
// many as the one before, up to 4096.
constexpr u32 kBlockChunksMin = 64;
constexpr u32 kBlockChunksMax = 4096;

// The buffer of the chunks being built starts at 64 KB and doubles as it grows.
constexpr u64 kBufferMin = 0x10000;

// A further run of a chunk's data in the tree's buffer follows its link: its length, then the
// offset of the next run's link (CUtilsStreamChunk::kNoRun after the last).
constexpr u32 kRunLinkSize = 8;

// Writes a chunk's string records through the chunk: the stream owns the record's format.
class ChunkSink final : public CUtilsStream {
 public:
  explicit ChunkSink(CUtilsStreamChunk* chunk) : CUtilsStream(UTILS_STREAM_WRITE), m_pChunk(chunk) {}
  i32 Open() override { return ERR_OK; }
  i32 Close() override { return ERR_OK; }
  bool Write(const void* buffer, u32 itemSize, u32 count) override { return m_pChunk->Write(buffer, itemSize, count); }

 private:
  CUtilsStreamChunk* m_pChunk;
};

}  // namespace

struct CUtilsStreamChunkTree::LoadedBlock {
  LoadedBlock* next;
  // The bytes follow.
  u8* Bytes() { return reinterpret_cast<u8*>(this + 1); }
};

struct CUtilsStreamChunkTree::ChunkBlock {
  ChunkBlock* next;
  u32 capacity;
  // The places follow the block's header.
  CUtilsStreamChunk* Place(u32 index) {
    constexpr size_t kHeader = (sizeof(ChunkBlock) + alignof(CUtilsStreamChunk) - 1) / alignof(CUtilsStreamChunk) *
                               alignof(CUtilsStreamChunk);
    return reinterpret_cast<CUtilsStreamChunk*>(reinterpret_cast<u8*>(this) + kHeader + index * sizeof(CUtilsStreamChunk));
  }
  static size_t BytesFor(u32 capacity) {
    return (sizeof(ChunkBlock) + alignof(CUtilsStreamChunk) - 1) / alignof(CUtilsStreamChunk) *
               alignof(CUtilsStreamChunk) +
           static_cast<size_t>(capacity) * sizeof(CUtilsStreamChunk);
  }
};

// ---- CUtilsStreamCompare ----------------------------------------------------------------

CUtilsStreamCompare::CUtilsStreamCompare(u32 size, u8* data) : m_pData(data), m_nSize(data ? size : 0) {}

CUtilsStreamCompare::~CUtilsStreamCompare() { UTILS_FREE(m_pData); }

bool CUtilsStreamCompare::Compare(u32 count, const u8* bytes) {
  if (static_cast<u64>(m_nPosition) + count > m_nSize || (count && !bytes)) return false;
  const bool equal = count == 0 || std::memcmp(m_pData + m_nPosition, bytes, count) == 0;
  m_nPosition += count;
  return equal;
}

bool CUtilsStreamCompare::SkipChunkHeader() {
  if (static_cast<u64>(m_nPosition) + UTILS_CHUNK_HEADER_SIZE > m_nSize) return false;
  const u32 id = UtilsReadU32(m_pData + m_nPosition + 8);
  if (id < m_nMinId || id > m_nMaxId) return false;
  m_nPosition += UTILS_CHUNK_HEADER_SIZE;
  return true;
}

void CUtilsStreamCompare::SetValidIdRange(u32 minimum, u32 maximum) {
  m_nMinId = minimum;
  m_nMaxId = maximum;
}

// ---- Places of chunks ------------------------------------------------------------------

// Inlined into the loaders: a profile holds thousands of chunks.
inline CUtilsStreamChunk* CUtilsStreamChunkTree::NewChunk(u32 id, CUtilsStreamChunk* parent) {
  if (m_nBlockFree == 0) [[unlikely]] {
    const u32 capacity = m_pBlocks ? std::min(2 * m_pBlocks->capacity, kBlockChunksMax) : kBlockChunksMin;
    auto* block = static_cast<ChunkBlock*>(UTILS_ALLOC(static_cast<u32>(ChunkBlock::BytesFor(capacity))));
    if (!block) return nullptr;
    block->next = m_pBlocks;
    block->capacity = capacity;
    m_pBlocks = block;
    m_nBlockFree = capacity;
    m_pNextPlace = block->Place(0);
  }
  CUtilsStreamChunk* chunk = new (m_pNextPlace) CUtilsStreamChunk(this, id, parent);
  ++m_pNextPlace;
  --m_nBlockFree;
  return chunk;
}

// ---- CUtilsStreamChunk ------------------------------------------------------------------

void CUtilsStreamChunk::DropRuns() {
  CUtilsStreamChunkTree* tree = m_pTree;
  if (tree->m_pTail == this && m_nMoreLast == kNoRun && m_nRunAt != kNoRun) {
    // Its only run ends the buffer: the run starts again where it was, and the buffer stays
    // in file order.
    tree->m_nBufferSize = m_nRunAt;
  } else {
    if (tree->m_pTail == this) tree->m_pTail = nullptr;
    if (m_nRunAt != kNoRun || m_nDataLength) tree->m_bInPlace = false;
    m_nRunAt = kNoRun;
  }
  m_nRunLength = 0;
  m_nMoreFirst = m_nMoreLast = kNoRun;
  m_nDataLength = 0;
  m_pCursor = m_pEnd = nullptr;
}

i32 CUtilsStreamChunk::Open(u8 flags, CUtilsStreamCompare* comparer) {
  DropRuns();
  m_bWritable = (flags & UTILS_STREAM_WRITE) != 0;
  m_pComparer = comparer;
  if (comparer) comparer->SkipChunkHeader();
  return ERR_OK;
}

void CUtilsStreamChunk::AddChild(CUtilsStreamChunk* child) {
  if (m_pLastChild) {
    m_pLastChild->m_pNext = child;
  } else {
    m_pFirstChild = child;
  }
  m_pLastChild = child;
  ++m_nChildCount;
}

i32 CUtilsStreamChunk::Close() {
  // The children keep their places in the tree's blocks until the tree is closed.
  m_pFirstChild = m_pLastChild = m_pChildWalk = nullptr;
  m_pChildBytes = m_pChildBytesEnd = nullptr;
  m_nChildCount = 0;
  DropRuns();
  m_pTree->m_bInPlace = false;
  m_bWritable = false;
  m_pComparer = nullptr;
  m_nFilePosition = m_nTopPosition = 0;
  return ERR_OK;
}

bool CUtilsStreamChunk::WriteRun(const void* buffer, u32 itemSize, u32 count) {
  if (!m_bWritable || !buffer) return false;
  const u64 bytes = static_cast<u64>(itemSize) * count;
  if (bytes == 0) return true;
  if (bytes > 0xFFFFFFFFu - m_nDataLength) return false;
  const u32 n = static_cast<u32>(bytes);
  CUtilsStreamChunkTree* tree = m_pTree;
  if (tree->m_pTail == this) {
    // The chunk's last run ends the buffer: it grows in place.
    if (tree->Append(buffer, n) == kNoRun) return false;
    if (m_nMoreLast == kNoRun) {
      m_nRunLength += n;
    } else {
      u8* link = tree->m_pBuffer + m_nMoreLast;
      PutU32(link, UtilsReadU32(link) + n);
    }
  } else if (m_nRunAt == kNoRun) {
    // Reopened: a first run at the end of the buffer.
    const u32 at = tree->Append(buffer, n);
    if (at == kNoRun) return false;
    m_nRunAt = at;
    m_nRunLength = n;
    tree->m_pTail = this;
  } else {
    // Another chunk was made or written since: a further run, linked from the last one.
    u8 link[kRunLinkSize];
    PutU32(link, n);
    PutU32(link + 4, kNoRun);
    const u32 at = tree->Append(link, kRunLinkSize);
    if (at == kNoRun) return false;
    if (tree->Append(buffer, n) == kNoRun) {
      tree->m_nBufferSize = at;
      return false;
    }
    if (m_nMoreLast == kNoRun) {
      m_nMoreFirst = at;
    } else {
      PutU32(tree->m_pBuffer + m_nMoreLast + 4, at);
    }
    m_nMoreLast = at;
    tree->m_pTail = this;
    tree->m_bInPlace = false;
  }
  m_nDataLength += n;
  if (m_pComparer) m_pComparer->Compare(n, static_cast<const u8*>(buffer));
  return true;
}

bool CUtilsStreamChunk::Seek(i32, u32) { return false; }

// String records are read by a memory stream over the bytes left, which then gives back the
// position it reached, success or not.
bool CUtilsStreamChunk::ReadStringW(wchar** out, bool inverted) {
  CUtilsStreamStatic left(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, const_cast<u8*>(m_pCursor),
                          static_cast<u32>(m_pEnd - m_pCursor), nullptr);
  const bool ok = left.ReadStringW(out, inverted);
  m_pCursor += left.Tell();
  return ok;
}

bool CUtilsStreamChunk::ReadStringA(char** out, bool inverted) {
  CUtilsStreamStatic left(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, const_cast<u8*>(m_pCursor),
                          static_cast<u32>(m_pEnd - m_pCursor), nullptr);
  const bool ok = left.ReadStringA(out, inverted);
  m_pCursor += left.Tell();
  return ok;
}

bool CUtilsStreamChunk::WriteStringW(const wchar* s, bool inverted) {
  ChunkSink sink(this);
  return sink.WriteStringW(s, inverted);
}

bool CUtilsStreamChunk::WriteStringA(const char* s, bool inverted) {
  ChunkSink sink(this);
  return sink.WriteStringA(s, inverted);
}

u64 CUtilsStreamChunk::ComputeSize() {
  MakeChildren();
  u64 total = UTILS_CHUNK_HEADER_SIZE + static_cast<u64>(m_nDataLength);
  for (CUtilsStreamChunk* child = m_pFirstChild; child; child = child->m_pNext) total += child->ComputeSize();
  m_nComputedSize = total;
  return total;
}

u32 CUtilsStreamChunk::GetTotalSize() {
  const u64 total = ComputeSize();
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(total);
}

// Sizes are worked out here rather than kept up to date on every write, so a header always
// matches the bytes that follow it, whatever was written, emptied or added since. One pass
// works out the sizes of the chunk and of every chunk inside it; none is larger than the chunk.
bool CUtilsStreamChunk::WriteTo(CUtilsStream* out, u32 topPosition) {
  if (!out || ComputeSize() > 0xFFFFFFFFu) return false;
  return WriteComputed(out, topPosition);
}

bool CUtilsStreamChunk::WriteComputed(CUtilsStream* out, u32 topPosition) {
  m_nTopPosition = topPosition;
  m_nFilePosition = out->Tell();
  const u32 header[5] = {m_nFilePosition, m_nTopPosition, m_nId, static_cast<u32>(m_nComputedSize), m_nDataLength};
  if (!out->Write(header, 4, 5)) return false;
  if (m_pEnd) {
    if (m_nDataLength && !out->Write(m_pEnd - m_nDataLength, 1, m_nDataLength)) return false;
  } else if (m_nDataLength) {
    const u8* buffer = m_pTree->m_pBuffer;
    if (m_nRunLength && !out->Write(buffer + m_nRunAt, 1, m_nRunLength)) return false;
    for (u32 at = m_nMoreFirst; at != kNoRun; at = UtilsReadU32(buffer + at + 4)) {
      if (!out->Write(buffer + at + kRunLinkSize, 1, UtilsReadU32(buffer + at))) return false;
    }
  }
  for (CUtilsStreamChunk* child = m_pFirstChild; child; child = child->m_pNext) {
    if (!child->WriteComputed(out, topPosition)) return false;
  }
  return true;
}

void CUtilsStreamChunk::PatchInPlace(u32 origin, u32 topPosition) {
  const u32 headerAt = m_nRunAt - UTILS_CHUNK_HEADER_SIZE;
  m_nFilePosition = origin + headerAt;
  m_nTopPosition = topPosition;
  // As WriteComputed writes it.
  const u32 header[5] = {m_nFilePosition, m_nTopPosition, m_nId, static_cast<u32>(m_nComputedSize), m_nDataLength};
  std::memcpy(m_pTree->m_pBuffer + headerAt, header, sizeof(header));
  for (CUtilsStreamChunk* child = m_pFirstChild; child; child = child->m_pNext) child->PatchInPlace(origin, topPosition);
}

CUtilsStreamChunk* CUtilsStreamChunk::FindChild(u32 id) {
  MakeChildren();
  for (CUtilsStreamChunk* child = m_pFirstChild; child; child = child->m_pNext) {
    if (child->m_nId == id) return child;
    if (CUtilsStreamChunk* found = child->FindChild(id)) return found;
  }
  return nullptr;
}

// Each header is checked as it is reached (or was when the file was read), and the bytes stay
// unchanged while the tree holds them: the children are made as they lie. A damaged header
// ends them.
void CUtilsStreamChunk::MakeLoadedChildren() {
  const u8* at = m_pChildBytes;
  const u8* const end = m_pChildBytesEnd;
  m_pChildBytes = m_pChildBytesEnd = nullptr;
  UtilsChunkHeader h;
  for (const u8* last = nullptr; at != end && m_pTree->Reach(at, end, m_nDepth + 1, last, &h);) {
    CUtilsStreamChunk* child = m_pTree->NewChunk(h.id, this);
    if (!child) {
      // Out of memory: the children not made stay as bytes, for a later walk.
      m_pChildBytes = at;
      m_pChildBytesEnd = end;
      return;
    }
    child->SetLoaded(at, m_nDepth + 1);
    AddChild(child);
    last = at;
    at += h.totalSize;
  }
}

// ---- CUtilsStreamChunkTree --------------------------------------------------------------

CUtilsStreamChunkTree::CUtilsStreamChunkTree(CUtilsStream* stream, CUtilsStreamCompare* comparer)
    : m_pStream(stream), m_pComparer(comparer) {}

CUtilsStreamChunkTree::~CUtilsStreamChunkTree() { Close(); }

i32 CUtilsStreamChunkTree::Open() { return ERR_OK; }

i32 CUtilsStreamChunkTree::Close() {
  // Chunks own nothing: their places, their loaded bytes and the buffer go at once.
  Clear();
  UTILS_FREE(m_pBlocks);
  m_pBlocks = nullptr;
  m_nBlockFree = 0;
  m_pNextPlace = nullptr;
  UTILS_FREE(m_pBuffer);
  m_pBuffer = nullptr;
  m_nBufferCapacity = 0;
  return ERR_OK;
}

void CUtilsStreamChunkTree::Clear() {
  m_pFirst = m_pLast = nullptr;
  m_nCount = 0;
  // The newest block of places is the largest: it alone is kept, all of it free again.
  if (m_pBlocks) {
    for (ChunkBlock* block = m_pBlocks->next; block;) {
      ChunkBlock* next = block->next;
      UTILS_FREE(block);
      block = next;
    }
    m_pBlocks->next = nullptr;
    m_nBlockFree = m_pBlocks->capacity;
    m_pNextPlace = m_pBlocks->Place(0);
  }
  while (m_pLoaded) {
    LoadedBlock* next = m_pLoaded->next;
    UTILS_FREE(m_pLoaded);
    m_pLoaded = next;
  }
  m_nBufferSize = 0;
  m_pTail = m_pLastCreated = nullptr;
  m_bInPlace = true;
  m_nNextPosition = 0;
  m_bReadAny = false;
  m_bLastReadFailed = false;
  m_pCheckTop = nullptr;
  m_nCheckOrigin = m_nCheckBase = 0;
  m_nChecked = m_nCheckEnd = 0;
  m_bDamaged = false;
}

// Depth first without recursion: a profile holds thousands of small chunks, and a call per
// chunk that has children costs about as much as checking it. Without a comparer (a load) the
// loop has no call in it at all.
template <bool kCompare>
bool CUtilsStreamChunkTree::CheckChildrenOf(const u8* loaded, u32 begin, u32 end, u32 topPosition, u32 depth) {
  if (begin < end && depth >= UTILS_CHUNK_MAX_DEPTH) return false;
  // Every position inside the chunk then fits in 32 bits once topPosition is added.
  if (end > 0xFFFFFFFFu - topPosition) return false;
  CUtilsStreamCompare* const comparer = m_pComparer;
  // Where the chunks whose children are being checked around the current one end.
  u32 outer[UTILS_CHUNK_MAX_DEPTH];
  u32 outerCount = 0;
  for (u32 at = begin;;) {
    if (at >= end) {
      // The parent's children fill it: on with the chunk after it.
      if (outerCount == 0) return true;
      end = outer[--outerCount];
      --depth;
      continue;
    }
    if (end - at < UTILS_CHUNK_HEADER_SIZE) return false;
    const UtilsChunkHeader h = UtilsReadChunkHeader(loaded + at);
    if (!HeaderFits(h, topPosition + at, topPosition, end - at)) return false;
    if constexpr (kCompare) comparer->SkipChunkHeader();
    const u32 childrenBegin = at + UTILS_CHUNK_HEADER_SIZE + h.dataLength;
    at += h.totalSize;
    if (childrenBegin < at) {
      // Its children come next, one level deeper.
      if (depth + 1 >= UTILS_CHUNK_MAX_DEPTH) return false;
      outer[outerCount++] = end;
      end = at;
      ++depth;
      at = childrenBegin;
    }
  }
}

bool CUtilsStreamChunkTree::CheckChildren(const u8* loaded, u32 begin, u32 end, u32 topPosition, u32 depth) {
  return m_pComparer ? CheckChildrenOf<true>(loaded, begin, end, topPosition, depth)
                     : CheckChildrenOf<false>(loaded, begin, end, topPosition, depth);
}

void CUtilsStreamChunkTree::AddTop(CUtilsStreamChunk* chunk) {
  if (m_pLast) {
    m_pLast->m_pNext = chunk;
  } else {
    m_pFirst = chunk;
  }
  m_pLast = chunk;
  ++m_nCount;
}

bool CUtilsStreamChunkTree::Grow(u64 end) {
  if (end > 0xFFFFFFFFu) return false;
  const u64 capacity =
      std::min<u64>(std::max<u64>(end, std::max<u64>(2ull * m_nBufferCapacity, kBufferMin)), 0xFFFFFFFFu);
  u8* grown = static_cast<u8*>(UTILS_REALLOC(m_pBuffer, static_cast<u32>(capacity)));
  if (!grown) return false;
  m_pBuffer = grown;
  m_nBufferCapacity = static_cast<u32>(capacity);
  return true;
}

u32 CUtilsStreamChunkTree::Append(const void* bytes, u32 count) {
  const u64 end = static_cast<u64>(m_nBufferSize) + count;
  if (end > m_nBufferCapacity && !Grow(end)) return CUtilsStreamChunk::kNoRun;
  const u32 at = m_nBufferSize;
  std::memcpy(m_pBuffer + at, bytes, count);
  m_nBufferSize = static_cast<u32>(end);
  return at;
}

bool CUtilsStreamChunkTree::OnLastPath(const CUtilsStreamChunk* parent) const {
  if (!parent) return true;
  for (const CUtilsStreamChunk* c = m_pLastCreated; c; c = c->m_pParent) {
    if (c == parent) return true;
  }
  return false;
}

CUtilsStreamChunk* CUtilsStreamChunkTree::CreateChunk(u32 id, CUtilsStreamChunk* parent) {
  // Room for the header, filled in when the tree is written in place.
  const u64 end = static_cast<u64>(m_nBufferSize) + UTILS_CHUNK_HEADER_SIZE;
  if (end > m_nBufferCapacity && !Grow(end)) return nullptr;
  CUtilsStreamChunk* chunk = NewChunk(id, parent);
  if (!chunk) return nullptr;
  std::memset(m_pBuffer + m_nBufferSize, 0, UTILS_CHUNK_HEADER_SIZE);
  m_nBufferSize = static_cast<u32>(end);
  if (!OnLastPath(parent)) m_bInPlace = false;
  chunk->m_nRunAt = m_nBufferSize;
  chunk->m_bWritable = true;
  chunk->m_pComparer = m_pComparer;
  if (m_pComparer) m_pComparer->SkipChunkHeader();
  m_pTail = chunk;
  m_pLastCreated = chunk;
  if (parent) {
    // A child added to a chunk read from a file comes after the ones it was read with.
    if (parent->m_pChildBytes) [[unlikely]] parent->MakeLoadedChildren();
    parent->AddChild(chunk);
  } else {
    AddTop(chunk);
  }
  return chunk;
}

bool CUtilsStreamChunkTree::PatchInPlace(u32 origin) {
  if (!m_bInPlace || !m_pFirst) return false;
  u64 total = 0;
  for (CUtilsStreamChunk* chunk = m_pFirst; chunk; chunk = chunk->m_pNext) {
    const u64 size = chunk->ComputeSize();
    if (size > 0xFFFFFFFFu) return false;
    total += size;
  }
  // Nothing but the chunks lies in the buffer.
  if (total != m_nBufferSize) return false;
  for (CUtilsStreamChunk* chunk = m_pFirst; chunk; chunk = chunk->m_pNext) {
    chunk->PatchInPlace(origin, origin + chunk->m_nRunAt - UTILS_CHUNK_HEADER_SIZE);
  }
  return true;
}

bool CUtilsStreamChunkTree::Write() {
  if (!m_pStream) return false;
  // Built in file order: the headers are filled in where they lie and the buffer is the file.
  if (PatchInPlace(m_pStream->Tell())) return m_pStream->Write(m_pBuffer, 1, m_nBufferSize);
  for (CUtilsStreamChunk* chunk = m_pFirst; chunk; chunk = chunk->m_pNext) {
    if (!chunk->WriteTo(m_pStream, m_pStream->Tell())) return false;
  }
  return true;
}

bool CUtilsStreamChunkTree::WriteWhenFilled(u32 minimum) {
  if (!m_pStream || m_nBufferSize < minimum || !m_pFirst) return true;
  if (!Write()) return false;
  Clear();
  return true;
}

bool CUtilsStreamChunkTree::Reserve(u32 bytes) {
  if (bytes <= m_nBufferCapacity) return true;
  u8* grown = static_cast<u8*>(UTILS_REALLOC(m_pBuffer, bytes));
  if (!grown) return false;
  m_pBuffer = grown;
  m_nBufferCapacity = bytes;
  return true;
}

const u8* CUtilsStreamChunkTree::GetFileBytes(u32* size) {
  if (!size || !PatchInPlace(0)) return nullptr;
  *size = m_nBufferSize;
  return m_pBuffer;
}

bool CUtilsStreamChunkTree::StreamSize(u32* size) {
  const u32 position = m_pStream->Tell();
  if (!m_pStream->Seek(0, 2)) return false;
  *size = m_pStream->Tell();
  return m_pStream->Seek(static_cast<i32>(position), 0);
}

CUtilsStreamChunk* CUtilsStreamChunkTree::ReadFirst() {
  if (!m_pStream || !m_pStream->Seek(0, 0)) {
    m_bLastReadFailed = true;
    return nullptr;
  }
  return ReadChunk();
}

CUtilsStreamChunk* CUtilsStreamChunkTree::ReadNext() {
  if (!m_bReadAny) return nullptr;
  if (!m_pStream->Seek(static_cast<i32>(m_nNextPosition), 0)) {
    m_bLastReadFailed = true;
    return nullptr;
  }
  return ReadChunk();
}

CUtilsStreamChunk* CUtilsStreamChunkTree::LoadTop(const u8* bytes, u32 position, u32 room, bool inside) {
  // Chunks read from a file hold their data elsewhere than the buffer.
  m_bInPlace = false;
  const UtilsChunkHeader h = UtilsReadChunkHeader(bytes);
  CUtilsStreamChunk* chunk = HeaderFits(h, position, position, room) ? NewChunk(h.id, nullptr) : nullptr;
  if (!chunk) return nullptr;
  chunk->SetLoaded(bytes, 0);
  if (m_pComparer) m_pComparer->SkipChunkHeader();
  // Every header inside is checked now, or else as walks reach it: the chunks made from them,
  // and the walks over them, take them as they lie. Its place stays in the blocks until the
  // tree is closed.
  if (inside && !CheckChildren(bytes, UTILS_CHUNK_HEADER_SIZE + h.dataLength, h.totalSize, position, 1))
    return nullptr;
  AddTop(chunk);
  m_nNextPosition = position + h.totalSize;
  m_bReadAny = true;
  return chunk;
}

CUtilsStreamChunk* CUtilsStreamChunkTree::ReadChunk() {
  m_bLastReadFailed = true;
  u32 size = 0;
  if (!m_pStream || !StreamSize(&size)) return nullptr;
  const u32 position = m_pStream->Tell();
  if (position >= size) {
    m_bLastReadFailed = false;
    return nullptr;
  }
  u8 headerBytes[UTILS_CHUNK_HEADER_SIZE];
  if (size - position < UTILS_CHUNK_HEADER_SIZE || !m_pStream->Read(headerBytes, 1, UTILS_CHUNK_HEADER_SIZE)) {
    return nullptr;
  }
  // The header is checked before its size is allocated.
  const UtilsChunkHeader h = UtilsReadChunkHeader(headerBytes);
  if (!HeaderFits(h, position, position, size - position)) return nullptr;

  if (static_cast<u64>(h.totalSize) + sizeof(LoadedBlock) > 0xFFFFFFFFu) return nullptr;
  auto* block = static_cast<LoadedBlock*>(UTILS_ALLOC(static_cast<u32>(sizeof(LoadedBlock) + h.totalSize)));
  if (!block) return nullptr;
  u8* loaded = block->Bytes();
  std::memcpy(loaded, headerBytes, UTILS_CHUNK_HEADER_SIZE);
  const u32 rest = h.totalSize - UTILS_CHUNK_HEADER_SIZE;
  CUtilsStreamChunk* chunk = nullptr;
  if (!rest || m_pStream->Read(loaded + UTILS_CHUNK_HEADER_SIZE, 1, rest)) chunk = LoadTop(loaded, position, size - position);
  if (!chunk) {
    UTILS_FREE(block);
    return nullptr;
  }
  block->next = m_pLoaded;
  m_pLoaded = block;
  m_bLastReadFailed = false;
  return chunk;
}

u32 CUtilsStreamChunkTree::ReadInPlace(const u8* bytes, u32 size, u32 origin) {
  m_bLastReadFailed = false;
  // Every position inside the bytes fits in 32 bits.
  if (!bytes || size > 0xFFFFFFFFu - origin) return 0;
  u32 end = 0;
  while (end < size) {
    if (size - end < UTILS_CHUNK_HEADER_SIZE || !LoadTop(bytes + end, origin + end, size - end)) {
      m_bLastReadFailed = true;
      break;
    }
    end = m_nNextPosition - origin;
  }
  return end;
}

CUtilsStreamChunk* CUtilsStreamChunkTree::ReadForWalk(const u8* bytes, u32 size, u32 origin) {
  if (!FinishChecks()) return nullptr;
  m_bLastReadFailed = true;
  // Every position inside the bytes fits in 32 bits; the chunk fills them exactly.
  if (!bytes || size < UTILS_CHUNK_HEADER_SIZE || size > 0xFFFFFFFFu - origin ||
      UtilsChunkHeaderSize(bytes) != size)
    return nullptr;
  // A tree that compares what it reads checks it whole.
  CUtilsStreamChunk* chunk = LoadTop(bytes, origin, size, m_pComparer != nullptr);
  if (!chunk) return nullptr;
  m_bLastReadFailed = false;
  if (m_pComparer) return chunk;
  m_pCheckTop = bytes;
  m_nCheckOrigin = origin;
  m_nCheckBase = origin - static_cast<u32>(reinterpret_cast<uintptr_t>(bytes));
  m_nChecked = reinterpret_cast<uintptr_t>(bytes) + UTILS_CHUNK_HEADER_SIZE + chunk->m_nDataLength;
  m_nCheckEnd = reinterpret_cast<uintptr_t>(bytes) + size;
  return chunk;
}

bool CUtilsStreamChunkTree::Damaged() {
  m_bDamaged = true;
  m_nChecked = 0;
  m_nCheckEnd = UINTPTR_MAX;
  return false;
}

bool CUtilsStreamChunkTree::FinishChecks() {
  if (m_bDamaged) return false;
  if (m_nChecked < m_nCheckEnd) {
    // Some headers were not reached: the chunk's are all checked, as a read checks them.
    const u32 size = static_cast<u32>(m_nCheckEnd - reinterpret_cast<uintptr_t>(m_pCheckTop));
    if (!CheckChildren(m_pCheckTop, UTILS_CHUNK_HEADER_SIZE + UtilsReadU32(m_pCheckTop + 16), size, m_nCheckOrigin, 1))
      return Damaged();
  }
  m_nChecked = m_nCheckEnd = 0;
  return true;
}

bool CUtilsStreamChunkTree::ReachAfter(const u8* at, const u8* end, u32 depth, const u8* last) {
  if (m_bDamaged) return false;
  const uintptr_t p = reinterpret_cast<uintptr_t>(at);
  if (p > m_nChecked) {
    // The headers not reached before this one lie inside the child before it (a walk steps from
    // each child to the next): its children are checked now. Any other case checks the whole.
    if (!last || last + UtilsChunkHeaderSize(last) != at) return FinishChecks();
    const u32 top = static_cast<u32>(last - m_pCheckTop);
    if (!CheckChildren(m_pCheckTop, top + UTILS_CHUNK_HEADER_SIZE + UtilsReadU32(last + 16),
                       top + UtilsChunkHeaderSize(last), m_nCheckOrigin, depth + 1))
      return Damaged();
    m_nChecked = p;
    // The header itself, as Reach checks the next one.
    UtilsChunkHeader h;
    if (Reach(at, end, depth, last, &h)) return true;
  }
  return Damaged();
}

i32 CUtilsStreamChunkTree::ReadChildren(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_OK;
  while (ReadNext()) {
  }
  return m_bLastReadFailed ? ERR_FAILED : ERR_OK;
}

CUtilsStreamChunk* CUtilsStreamChunkTree::FindChunk(u32 id) {
  for (CUtilsStreamChunk* chunk = m_pFirst; chunk; chunk = chunk->m_pNext) {
    if (chunk->GetId() == id) return chunk;
    if (CUtilsStreamChunk* found = chunk->FindChild(id)) return found;
  }
  return nullptr;
}
