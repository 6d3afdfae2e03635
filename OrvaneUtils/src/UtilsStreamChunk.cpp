#include "OrvaneUtils/UtilsStreamChunk.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

struct ChunkHeader {
  u32 filePosition, topPosition, id, totalSize, dataLength;
};

ChunkHeader DecodeHeader(const u8* p) {
  return {UtilsReadU32(p), UtilsReadU32(p + 4), UtilsReadU32(p + 8), UtilsReadU32(p + 12), UtilsReadU32(p + 16)};
}

// A header found at file position `at`, inside a top-level chunk at topPosition, with `room`
// bytes up to the end of its parent (or of the file), is only believed when it says exactly
// that and its data fits in its own extent.
bool HeaderFits(const ChunkHeader& h, u32 at, u32 topPosition, u32 room) {
  return h.filePosition == at && h.topPosition == topPosition && h.totalSize >= UTILS_CHUNK_HEADER_SIZE &&
         h.totalSize <= room && h.dataLength <= h.totalSize - UTILS_CHUNK_HEADER_SIZE;
}

// Places for chunks read from a file: the first block holds 64 and each next one twice as
// many as the one before, up to 4096.
constexpr u32 kBlockChunksMin = 64;
constexpr u32 kBlockChunksMax = 4096;

}  // namespace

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

// ---- CUtilsStreamChunk ------------------------------------------------------------------

CUtilsStreamChunk::~CUtilsStreamChunk() {
  Close();
  UTILS_FREE(m_pLoaded);
}

i32 CUtilsStreamChunk::Open(u8 flags, CUtilsStreamCompare* comparer) {
  DropStream();
  const u8 streamFlags = (flags & (UTILS_STREAM_READ | UTILS_STREAM_WRITE)) | UTILS_STREAM_OWNED;
  m_pStream = new (m_aStreamSpace) CUtilsStreamStatic(streamFlags, nullptr, 0, comparer);
  if (m_pStream->Open() < 0) {
    DropStream();
    return ERR_FAILED;
  }
  if (comparer) comparer->SkipChunkHeader();
  return ERR_OK;
}

i32 CUtilsStreamChunk::OpenLoaded(const u8* data, u32 length, CUtilsStreamCompare* comparer) {
  // Read only: the stream never writes through this pointer.
  u8* block = length ? const_cast<u8*>(data) : nullptr;
  DropStream();
  m_pStream = new (m_aStreamSpace) CUtilsStreamStatic(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, block, length, comparer);
  if (comparer) comparer->SkipChunkHeader();
  return ERR_OK;
}

void CUtilsStreamChunk::DropStream() {
  if (m_pStream) m_pStream->~CUtilsStreamStatic();
  m_pStream = nullptr;
}

void CUtilsStreamChunk::Delete(CUtilsStreamChunk* chunk) {
  if (!chunk) return;
  if (chunk->m_bInBlock) {
    chunk->~CUtilsStreamChunk();
  } else {
    delete chunk;
  }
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
  for (CUtilsStreamChunk* child = m_pFirstChild; child;) {
    CUtilsStreamChunk* next = child->m_pNext;
    Delete(child);
    child = next;
  }
  m_pFirstChild = m_pLastChild = m_pChildWalk = nullptr;
  m_nChildCount = 0;
  DropStream();
  m_nFilePosition = m_nTopPosition = 0;
  return ERR_OK;
}

bool CUtilsStreamChunk::Write(const void* buffer, u32 itemSize, u32 count) {
  return m_pStream && m_pStream->Write(buffer, itemSize, count);
}

bool CUtilsStreamChunk::Seek(i32, u32) { return false; }

bool CUtilsStreamChunk::ReadStringW(wchar** out, bool inverted) {
  return m_pStream && m_pStream->ReadStringW(out, inverted);
}

bool CUtilsStreamChunk::ReadStringA(char** out, bool inverted) {
  return m_pStream && m_pStream->ReadStringA(out, inverted);
}

bool CUtilsStreamChunk::WriteStringW(const wchar* s, bool inverted) {
  return m_pStream && m_pStream->WriteStringW(s, inverted);
}

bool CUtilsStreamChunk::WriteStringA(const char* s, bool inverted) {
  return m_pStream && m_pStream->WriteStringA(s, inverted);
}

u32 CUtilsStreamChunk::GetDataLength() const { return m_pStream ? m_pStream->GetSize() : 0; }

u64 CUtilsStreamChunk::ComputeSize() {
  u64 total = UTILS_CHUNK_HEADER_SIZE + static_cast<u64>(GetDataLength());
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
  const u32 dataLength = GetDataLength();
  const u32 header[5] = {m_nFilePosition, m_nTopPosition, m_nId, static_cast<u32>(m_nComputedSize), dataLength};
  if (!out->Write(header, 4, 5)) return false;
  if (dataLength && !out->Write(m_pStream->GetBlock(), 1, dataLength)) return false;
  for (CUtilsStreamChunk* child = m_pFirstChild; child; child = child->m_pNext) {
    if (!child->WriteComputed(out, topPosition)) return false;
  }
  return true;
}

CUtilsStreamChunk* CUtilsStreamChunk::ReadFirstChild() {
  m_pChildWalk = m_pFirstChild;
  return m_pChildWalk;
}

CUtilsStreamChunk* CUtilsStreamChunk::ReadNextChild() {
  if (!m_pChildWalk) return nullptr;
  m_pChildWalk = m_pChildWalk->m_pNext;
  return m_pChildWalk;
}

CUtilsStreamChunk* CUtilsStreamChunk::FindChild(u32 id) {
  for (CUtilsStreamChunk* child = m_pFirstChild; child; child = child->m_pNext) {
    if (child->m_nId == id) return child;
    if (CUtilsStreamChunk* found = child->FindChild(id)) return found;
  }
  return nullptr;
}

bool CUtilsStreamChunk::LoadChildren(const u8* loaded, u32 begin, u32 end, u32 topPosition, u32 depth,
                                     CUtilsStreamChunkTree* tree) {
  if (begin < end && depth >= UTILS_CHUNK_MAX_DEPTH) return false;
  for (u32 at = begin; at < end;) {
    if (end - at < UTILS_CHUNK_HEADER_SIZE) return false;
    const ChunkHeader h = DecodeHeader(loaded + at);
    if (static_cast<u64>(topPosition) + at > 0xFFFFFFFFu || !HeaderFits(h, topPosition + at, topPosition, end - at)) {
      return false;
    }
    CUtilsStreamChunk* child = tree->NewChunk(h.id, this);
    if (!child) return false;
    child->m_nFilePosition = h.filePosition;
    child->m_nTopPosition = h.topPosition;
    child->OpenLoaded(loaded + at + UTILS_CHUNK_HEADER_SIZE, h.dataLength, tree->m_pComparer);
    AddChild(child);
    const u32 childrenBegin = at + UTILS_CHUNK_HEADER_SIZE + h.dataLength;
    if (!child->LoadChildren(loaded, childrenBegin, at + h.totalSize, topPosition, depth + 1, tree)) return false;
    at += h.totalSize;
  }
  return true;
}

// ---- CUtilsStreamChunkTree --------------------------------------------------------------

CUtilsStreamChunkTree::CUtilsStreamChunkTree(CUtilsStream* stream, CUtilsStreamCompare* comparer)
    : m_pStream(stream), m_pComparer(comparer) {}

CUtilsStreamChunkTree::~CUtilsStreamChunkTree() { Close(); }

i32 CUtilsStreamChunkTree::Open() { return ERR_OK; }

i32 CUtilsStreamChunkTree::Close() {
  for (CUtilsStreamChunk* chunk = m_pFirst; chunk;) {
    CUtilsStreamChunk* next = chunk->m_pNext;
    CUtilsStreamChunk::Delete(chunk);
    chunk = next;
  }
  m_pFirst = m_pLast = nullptr;
  m_nCount = 0;
  // Every chunk placed in the blocks was a top-level chunk or inside one: all are ended.
  while (m_pBlocks) {
    ChunkBlock* next = m_pBlocks->next;
    UTILS_FREE(m_pBlocks);
    m_pBlocks = next;
  }
  m_nBlockFree = 0;
  m_nNextPosition = 0;
  m_bReadAny = false;
  m_bLastReadFailed = false;
  return ERR_OK;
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

CUtilsStreamChunk* CUtilsStreamChunkTree::NewChunk(u32 id, CUtilsStreamChunk* parent) {
  if (m_nBlockFree == 0) {
    const u32 capacity = m_pBlocks ? std::min(2 * m_pBlocks->capacity, kBlockChunksMax) : kBlockChunksMin;
    auto* block = static_cast<ChunkBlock*>(UTILS_ALLOC(static_cast<u32>(ChunkBlock::BytesFor(capacity))));
    if (!block) return nullptr;
    block->next = m_pBlocks;
    block->capacity = capacity;
    m_pBlocks = block;
    m_nBlockFree = capacity;
  }
  CUtilsStreamChunk* chunk = new (m_pBlocks->Place(m_pBlocks->capacity - m_nBlockFree)) CUtilsStreamChunk(id, parent);
  --m_nBlockFree;
  chunk->m_bInBlock = true;
  return chunk;
}

CUtilsStreamChunk* CUtilsStreamChunkTree::CreateChunk(u32 id, CUtilsStreamChunk* parent) {
  // A chunk being built is allocated alone: its data is too, and both go together.
  auto* chunk = new (std::nothrow) CUtilsStreamChunk(id, parent);
  if (!chunk) return nullptr;
  if (chunk->Open(UTILS_STREAM_READ | UTILS_STREAM_WRITE, m_pComparer) < 0) {
    CUtilsStreamChunk::Delete(chunk);
    return nullptr;
  }
  if (parent) {
    parent->AddChild(chunk);
  } else {
    AddTop(chunk);
  }
  return chunk;
}

bool CUtilsStreamChunkTree::Write() {
  if (!m_pStream) return false;
  for (CUtilsStreamChunk* chunk = m_pFirst; chunk; chunk = chunk->m_pNext) {
    if (!chunk->WriteTo(m_pStream, m_pStream->Tell())) return false;
  }
  return true;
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

CUtilsStreamChunk* CUtilsStreamChunkTree::LoadTop(const u8* bytes, u32 position, u32 room, u8* owned) {
  const ChunkHeader h = DecodeHeader(bytes);
  CUtilsStreamChunk* chunk = HeaderFits(h, position, position, room) ? NewChunk(h.id, nullptr) : nullptr;
  if (!chunk) {
    UTILS_FREE(owned);
    return nullptr;
  }
  chunk->m_pLoaded = owned;
  chunk->m_nFilePosition = h.filePosition;
  chunk->m_nTopPosition = h.topPosition;
  chunk->OpenLoaded(bytes + UTILS_CHUNK_HEADER_SIZE, h.dataLength, m_pComparer);
  if (!chunk->LoadChildren(bytes, UTILS_CHUNK_HEADER_SIZE + h.dataLength, h.totalSize, position, 1, this)) {
    CUtilsStreamChunk::Delete(chunk);
    return nullptr;
  }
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
  const ChunkHeader h = DecodeHeader(headerBytes);
  if (!HeaderFits(h, position, position, size - position)) return nullptr;

  u8* loaded = static_cast<u8*>(UTILS_ALLOC(h.totalSize));
  if (!loaded) return nullptr;
  std::memcpy(loaded, headerBytes, UTILS_CHUNK_HEADER_SIZE);
  const u32 rest = h.totalSize - UTILS_CHUNK_HEADER_SIZE;
  if (rest && !m_pStream->Read(loaded + UTILS_CHUNK_HEADER_SIZE, 1, rest)) {
    UTILS_FREE(loaded);
    return nullptr;
  }
  CUtilsStreamChunk* chunk = LoadTop(loaded, position, size - position, loaded);
  if (chunk) m_bLastReadFailed = false;
  return chunk;
}

u32 CUtilsStreamChunkTree::ReadInPlace(const u8* bytes, u32 size) {
  m_bLastReadFailed = false;
  if (!bytes) return 0;
  u32 end = 0;
  while (end < size) {
    if (size - end < UTILS_CHUNK_HEADER_SIZE || !LoadTop(bytes + end, end, size - end, nullptr)) {
      m_bLastReadFailed = true;
      break;
    }
    end = m_nNextPosition;
  }
  return end;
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
