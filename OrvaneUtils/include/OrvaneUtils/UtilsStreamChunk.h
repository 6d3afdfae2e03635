// Chunk trees: files of tagged, nested chunks, the format of the player's profiles. Every
// manager and object writes its state into a chunk of its own id, and the loader finds chunks
// by id in any order.
//
// Chunk layout (little-endian u32 fields), top-level chunks back to back from position 0:
//   file position  absolute position of this header
//   top position   absolute position of the enclosing top-level chunk (its own for a top one)
//   id
//   total size     20 + data length + the total sizes of all children
//   data length
//   data, then the children in this same layout, in creation order.
// Positions are absolute, so a file is read from the origin it was written at.
//
// A tree holds whole files: reading a top-level chunk loads it with every chunk inside it at
// every depth (checking that each header lies where it says and that the children fill their
// parent exactly), and a tree that was read can be changed and written back. Chunks being built
// keep their data in growable memory; sizes and positions are worked out when written.
//
// A chunk read from a file keeps its children as the bytes they were read from until they are
// first asked for (a walk from ReadFirstChild, a count, a search, a change, a write): they are
// then made, one level at a time. A profile holds thousands of small chunks that its loader
// reads once, in file order: CUtilsStreamChunkWalk and CUtilsChunkCursor read those straight
// from the bytes, and no chunk is made for them at all.
//
// A top-level chunk read for walks (ReadForWalk) is not checked whole when it is read: every
// walk over it (made children, CUtilsStreamChunkWalk, CUtilsChunkCursor) checks each header as
// it steps to it, and a header is checked once, however many walks pass it. A walk that steps
// past a chunk whose children no walk has reached checks them first, and FinishChecks checks
// whatever no walk reached, so that every header is checked before the chunk is let go. A walk
// never reads or skips a header that was not checked: at a damaged one it ends, and the tree
// is then damaged (FinishChecks answers false).
#pragma once

#include <cstdint>
#include <cstring>

#include "OrvaneUtils/FIFOList.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

constexpr u32 UTILS_CHUNK_HEADER_SIZE = 20;
// Deepest nesting accepted from a file (a profile nests three deep).
constexpr u32 UTILS_CHUNK_MAX_DEPTH = 256;

// Holds the bytes of a previous file and compares every byte written with them.
class CUtilsStreamCompare {
 public:
  // Takes ownership of data (UtilsAlloc), freed by the destructor.
  CUtilsStreamCompare(u32 size, u8* data);
  ~CUtilsStreamCompare();
  CUtilsStreamCompare(const CUtilsStreamCompare&) = delete;
  CUtilsStreamCompare& operator=(const CUtilsStreamCompare&) = delete;

  // false when count bytes from the position would pass the end (the position stays);
  // otherwise advances by count and answers whether the reference held the same bytes there.
  bool Compare(u32 count, const u8* bytes);
  // When a whole chunk header lies at the position and its id is within the valid range
  // (inclusive): advances past the header and answers true; otherwise false.
  bool SkipChunkHeader();
  // The ids that SkipChunkHeader accepts; 0xDEADBEEF..0xDEADBEEF until set.
  void SetValidIdRange(u32 minimum, u32 maximum);
  u32 GetPosition() const { return m_nPosition; }

 private:
  u8* m_pData;
  u32 m_nSize;
  u32 m_nPosition = 0;
  u32 m_nMinId = 0xDEADBEEF;
  u32 m_nMaxId = 0xDEADBEEF;
};

class CUtilsStreamChunkTree;
class CUtilsStreamChunkWalk;

// The words of the chunk header at p, each read alone: a walk keeps them in registers.
struct UtilsChunkHeader {
  u32 filePosition, topPosition, id, totalSize, dataLength;
};
[[gnu::always_inline]] inline UtilsChunkHeader UtilsReadChunkHeader(const u8* p) {
  return {UtilsReadU32(p), UtilsReadU32(p + 4), UtilsReadU32(p + 8), UtilsReadU32(p + 12), UtilsReadU32(p + 16)};
}

// The id and the total size (header included) of the chunk whose checked header lies at header.
[[gnu::always_inline]] inline u32 UtilsChunkHeaderId(const u8* header) { return UtilsReadU32(header + 8); }
[[gnu::always_inline]] inline u32 UtilsChunkHeaderSize(const u8* header) { return UtilsReadU32(header + 12); }

// Reads of a chunk's data: the items at the position when they fit before end (false, nothing
// read, when they do not), or the next count bytes where they lie (null when fewer are left).
// Inlined: a loader makes many small reads.
[[gnu::always_inline]] inline bool UtilsChunkRead(const u8*& at, const u8* end, void* buffer, u32 itemSize, u32 count) {
  const u64 bytes = static_cast<u64>(itemSize) * count;
  if (!buffer || bytes > static_cast<u64>(end - at)) return false;
  if (bytes == 0) return true;
  std::memcpy(buffer, at, bytes);
  at += bytes;
  return true;
}
[[gnu::always_inline]] inline const u8* UtilsChunkReadInPlace(const u8*& at, const u8* end, u32 count) {
  if (count > static_cast<u64>(end - at)) return nullptr;
  const u8* bytes = at;
  at += count;
  return bytes;
}

// A chunk read from a file, seen where it lies in the checked bytes the tree holds: its id, its
// data read as CUtilsStreamChunk reads it, and its children, each seen the same way. Nothing is
// made or allocated, so that a loader reading thousands of small chunks once each, in file
// order, pays for no chunk; it is valid while the tree holds the bytes.
class CUtilsChunkCursor {
 public:
  u32 GetId() const { return m_nId; }
  u32 GetDataLength() const { return m_nDataLength; }
  // The data bytes not read yet, and where they lie.
  u32 GetBytesLeft() const { return static_cast<u32>(m_pEnd - m_pCursor); }
  const u8* GetUnread() const { return m_pCursor; }
  [[gnu::always_inline]] bool Read(void* buffer, u32 itemSize, u32 count) {
    return UtilsChunkRead(m_pCursor, m_pEnd, buffer, itemSize, count);
  }
  [[gnu::always_inline]] const u8* ReadInPlace(u32 count) { return UtilsChunkReadInPlace(m_pCursor, m_pEnd, count); }
  // Points child at the next child, in order; false after the last, and at a damaged header
  // (the tree is then damaged).
  [[gnu::always_inline]] inline bool NextChild(CUtilsChunkCursor* child);
  // When the children left are one chunk alone, of that id, with `length` bytes of data and no
  // children of its own, and its header is the next one to check: checks it as NextChild would
  // and answers its data (the walk is then past it). Null otherwise, with nothing done: the
  // children are then walked with NextChild. A loader whose item holds one small chunk almost
  // always reads it this way, without a cursor for it.
  [[gnu::always_inline]] inline const u8* OnlyLeafChild(u32 id, u32 length);
  // NextChild for a child of that id that holds, as a loader's item almost always does, one
  // leaf alone (of leafId, with `length` bytes of data, no children): when the next child is
  // such a chunk, both headers are checked at once (as NextChild and then the child's
  // OnlyLeafChild would check them) when they were not before, and *leaf is the leaf's data
  // (the child's walk is then past it). Otherwise NextChild, with *leaf null.
  [[gnu::always_inline]] inline bool NextChildWithLeaf(CUtilsChunkCursor* child, u32 id, u32 leafId, u32 length,
                                                        const u8** leaf);
  // Asks for the bytes `ahead` bytes past the next child to be brought into the cache, when
  // they lie among the children: a loader whose work on each child is long reads the next
  // ones without waiting for them.
  [[gnu::always_inline]] void FetchChildrenAhead(u32 ahead) const {
    if (static_cast<size_t>(m_pChildEnd - m_pChildAt) > ahead) __builtin_prefetch(m_pChildAt + ahead);
  }

 private:
  friend class CUtilsStreamChunk;
  // The chunk whose checked header lies at header, with the words h, at that depth (a top-level
  // chunk's is 0).
  [[gnu::always_inline]] void SetHeader(const u8* header, const UtilsChunkHeader& h, CUtilsStreamChunkTree* tree,
                                       u32 depth) {
    m_nId = h.id;
    m_nDataLength = h.dataLength;
    m_pCursor = header + UTILS_CHUNK_HEADER_SIZE;
    m_pEnd = m_pCursor + h.dataLength;
    m_pChildAt = m_pEnd;
    m_pChildEnd = header + h.totalSize;
    m_pLastChild = nullptr;
    m_pTree = tree;
    m_nDepth = depth;
  }

  const u8* m_pCursor = nullptr;
  const u8* m_pEnd = nullptr;
  const u8* m_pChildAt = nullptr;  // the next child's header
  const u8* m_pChildEnd = nullptr;
  const u8* m_pLastChild = nullptr;  // the header of the child given last; null before the first
  CUtilsStreamChunkTree* m_pTree = nullptr;  // checks the headers as they are reached
  u32 m_nId = 0;
  u32 m_nDataLength = 0;
  u32 m_nDepth = 0;
};

// A chunk belongs to its tree, which creates it and frees it with every other chunk when the
// tree is closed.
//
// A chunk read from a file reads its data in place, from the bytes the tree read (or was
// given), through a cursor of its own: no stream object and no copy per chunk. A chunk being
// built keeps its data in the tree's one growing buffer, just after room for its header, so
// that a tree built in file order (each chunk created under the last one made or one of its
// parents, and written while it is the last one made) is already laid out as its file: writing
// it fills in the headers and writes the buffer whole. Data written to an earlier chunk goes
// to a further run of that chunk elsewhere in the buffer, and the tree is then written chunk by
// chunk; both ways give the same bytes.
class CUtilsStreamChunk {
 public:
  CUtilsStreamChunk(const CUtilsStreamChunk&) = delete;
  CUtilsStreamChunk& operator=(const CUtilsStreamChunk&) = delete;

  // Starts the chunk afresh for writing: its data is dropped (its children stay); it can be
  // written when flags hold the write flag. With a comparer, first skips a chunk header of the
  // reference, and every write is then compared with it. Always 0.
  i32 Open(u8 flags, CUtilsStreamCompare* comparer);
  // Drops every child and the data (the chunk is then an empty header that cannot be written);
  // both positions back to 0. Always 0.
  i32 Close();
  // Reads from the chunk's data (chunks read from a file are positioned at their first byte;
  // chunks being built have nothing to read). false without reading when the items exceed
  // the bytes left. Inlined: a loader makes many small reads.
  [[gnu::always_inline]] bool Read(void* buffer, u32 itemSize, u32 count) {
    return UtilsChunkRead(m_pCursor, m_pEnd, buffer, itemSize, count);
  }
  // The next count bytes of the data, read without copying: the position moves past them, and
  // they stay valid as long as the tree holds the chunk. Null when fewer are left (the position
  // is then unchanged).
  [[gnu::always_inline]] const u8* ReadInPlace(u32 count) { return UtilsChunkReadInPlace(m_pCursor, m_pEnd, count); }
  // Moves past the zero bytes at the position, at most max of them (and never past the data);
  // answers how many. A loader skips a run of absent-record flags this way, a word at a time.
  u32 SkipZeros(u32 max) {
    const u8* const start = m_pCursor;
    const u64 left = static_cast<u64>(m_pEnd - m_pCursor);
    const u8* const end = start + (max < left ? max : left);
    const u8* p = start;
    for (u64 word; end - p >= 8; p += 8) {
      std::memcpy(&word, p, 8);
      if (word) break;
    }
    while (p != end && *p == 0) ++p;
    m_pCursor = p;
    return static_cast<u32>(p - start);
  }
  // Appends to the chunk's data; needs the write flag (chunks read from a file have none until
  // reopened). false, with nothing written, when the data would pass 4 GB or memory runs out.
  // Inlined: a saver makes many small writes, most of them to the chunk made last.
  [[gnu::always_inline]] inline bool Write(const void* buffer, u32 itemSize, u32 count);
  // Chunks do not seek: always false.
  bool Seek(i32 offset, u32 origin);
  // String records (the stream record), through Read and Write.
  bool ReadStringW(wchar** out, bool inverted);
  bool ReadStringA(char** out, bool inverted);
  bool WriteStringW(const wchar* s, bool inverted);
  bool WriteStringA(const char* s, bool inverted);
  // Writes the header, the data and every child at out's position; records the positions
  // written. Chunks read from a file are written back as they were. false at the first failed
  // write.
  bool WriteTo(CUtilsStream* out, u32 topPosition);

  // The first child, and then the following ones in order; null after the last (never
  // another chunk's child). Starting again with ReadFirstChild walks the same children.
  CUtilsStreamChunk* ReadFirstChild() {
    MakeChildren();
    m_pChildWalk = m_pFirstChild;
    return m_pChildWalk;
  }
  CUtilsStreamChunk* ReadNextChild() {
    if (m_pChildWalk) m_pChildWalk = m_pChildWalk->m_pNext;
    return m_pChildWalk;
  }
  u32 GetId() const { return m_nId; }
  // Depth first over the children: a child with the id, else that child's FindChild.
  CUtilsStreamChunk* FindChild(u32 id);

  // 20 + data length + the children's total sizes, as it would be written now.
  u32 GetTotalSize();
  u32 GetDataLength() const { return m_nDataLength; }
  // The data bytes not read yet: 0 for a chunk being built. A reader tells by it whether a
  // field added to a chunk's end is there (a chunk saved before it was added ends earlier).
  u32 GetBytesLeft() const { return static_cast<u32>(m_pEnd - m_pCursor); }
  u32 GetFilePosition() const { return m_nFilePosition; }
  u32 GetTopPosition() const { return m_nTopPosition; }
  CUtilsStreamChunk* GetParent() const { return m_pParent; }
  u32 GetChildCount() {
    MakeChildren();
    return m_nChildCount;
  }
  // The chunk after this one in its parent's children (in the tree's top-level chunks for a
  // top-level chunk), without moving any walk; null after the last.
  CUtilsStreamChunk* GetNext() const { return m_pNext; }
  // For a chunk read from a file whose children were never made (nor the chunk changed): points
  // children at them, where they lie (NextChild gives the first), and answers true. false for
  // any other chunk, whose children are walked as chunks.
  bool GetLoadedChildren(CUtilsChunkCursor* children) const {
    if (!m_pEnd || m_pFirstChild || !children) return false;
    children->m_pChildAt = m_pChildBytes;
    children->m_pChildEnd = m_pChildBytesEnd;
    children->m_pLastChild = nullptr;
    children->m_pTree = m_pTree;
    children->m_nDepth = m_nDepth;
    return true;
  }

 private:
  friend class CUtilsStreamChunkTree;
  friend class CUtilsStreamChunkWalk;
  static constexpr u32 kNoRun = 0xFFFFFFFFu;

  CUtilsStreamChunk(CUtilsStreamChunkTree* tree, u32 id, CUtilsStreamChunk* parent)
      : m_pTree(tree), m_pParent(parent), m_nId(id) {}
  ~CUtilsStreamChunk() = default;  // the tree frees the places and the bytes of its chunks

  void AddChild(CUtilsStreamChunk* child);
  // Points the chunk at the loaded bytes of its header (already checked), at that depth (a
  // top-level chunk's is 0), read only: its id, its positions, its data and its children's
  // bytes (none when the data fills the chunk), made into chunks when first asked for.
  // Children made before are dropped.
  [[gnu::always_inline]] void SetLoaded(const u8* header, u32 depth) {
    u32 h[5];
    std::memcpy(h, header, sizeof(h));
    m_nFilePosition = h[0];
    m_nTopPosition = h[1];
    m_nId = h[2];
    m_pCursor = header + UTILS_CHUNK_HEADER_SIZE;
    m_pEnd = m_pCursor + h[4];
    m_nDataLength = h[4];
    const u8* const end = header + h[3];
    const bool children = m_pEnd != end;
    m_pChildBytes = children ? m_pEnd : nullptr;
    m_pChildBytesEnd = children ? end : nullptr;
    m_pFirstChild = m_pLastChild = m_pChildWalk = nullptr;
    m_nChildCount = 0;
    m_nDepth = depth;
  }
  // Makes the children still held as bytes, when there are any.
  void MakeChildren() {
    if (m_pChildBytes) MakeLoadedChildren();
  }
  void MakeLoadedChildren();
  // The total size as it would be written now, kept in m_nComputedSize of the chunk and of
  // every chunk inside it.
  u64 ComputeSize();
  // WriteTo once ComputeSize has run on the chunk (or on a chunk it lies in).
  bool WriteComputed(CUtilsStream* out, u32 topPosition);
  // Fills in the header of the chunk and of every chunk inside it where they lie in the tree's
  // buffer, which is written from file position origin; records the positions.
  void PatchInPlace(u32 origin, u32 topPosition);
  // Drops the data written (the runs), keeping the children.
  void DropRuns();
  // Write when the bytes do not simply go at the end of the buffer, after the chunk's only run.
  bool WriteRun(const void* buffer, u32 itemSize, u32 count);

  CUtilsStreamChunkTree* m_pTree;
  CUtilsStreamChunk* m_pParent;
  // Read from a file: the cursor and the end of the data, which starts m_nDataLength bytes
  // before the end. Null for a chunk being built.
  const u8* m_pCursor = nullptr;
  const u8* m_pEnd = nullptr;
  CUtilsStreamCompare* m_pComparer = nullptr;  // sees every write
  // The children, linked through their m_pNext (a profile holds thousands of chunks: no list
  // node to allocate for each).
  CUtilsStreamChunk* m_pFirstChild = nullptr;
  CUtilsStreamChunk* m_pLastChild = nullptr;
  CUtilsStreamChunk* m_pNext = nullptr;
  CUtilsStreamChunk* m_pChildWalk = nullptr;
  // Read from a file: the bytes of the children not made yet (checked when read), in order
  // after those already made; both null when there are none.
  const u8* m_pChildBytes = nullptr;
  const u8* m_pChildBytesEnd = nullptr;
  u64 m_nComputedSize = 0;  // the last total size ComputeSize found
  u32 m_nId;
  u32 m_nFilePosition = 0;
  u32 m_nTopPosition = 0;
  u32 m_nChildCount = 0;
  u32 m_nDataLength = 0;
  u32 m_nDepth = 0;  // read from a file: 0 for a top-level chunk, 1 for its children...
  // Being built: the data's first run in the tree's buffer (just after the chunk's header
  // when the chunk was made there), and the further runs, each behind a {u32 length, u32 next}
  // link in the buffer; kNoRun for none.
  u32 m_nRunAt = kNoRun;
  u32 m_nRunLength = 0;
  u32 m_nMoreFirst = kNoRun;
  u32 m_nMoreLast = kNoRun;
  bool m_bWritable = false;
};

// The children of a chunk, in order, each read once where it lies. The children of a chunk
// read from a file that were never made are read straight from their checked bytes into the
// walk's own chunk, refilled at every step: no chunk is made for them, and the chunk given (with
// anything made under it) is only valid until the next step or the end of the walk, and only to
// be read (not opened, written or given children). The children of any other chunk are its own
// chunks. A loader that reads each child once, in file order, walks them this way; their own
// children can be walked the same way.
class CUtilsStreamChunkWalk {
 public:
  explicit CUtilsStreamChunkWalk(CUtilsStreamChunk* parent)
      : m_pAt(parent ? parent->m_pChildBytes : nullptr),
        m_pEnd(parent ? parent->m_pChildBytesEnd : nullptr),
        m_pNode(parent ? parent->m_pFirstChild : nullptr),
        m_child(parent ? parent->m_pTree : nullptr, 0, parent),
        m_nDepth(parent ? parent->m_nDepth + 1 : 0) {}
  CUtilsStreamChunkWalk(const CUtilsStreamChunkWalk&) = delete;
  CUtilsStreamChunkWalk& operator=(const CUtilsStreamChunkWalk&) = delete;

  // The next child whose id lies in [minId, maxId]; the others are passed over by their
  // (checked) headers alone. Null after the last, and at a damaged header.
  inline CUtilsStreamChunk* Next(u32 minId, u32 maxId);
  // The next child; null after the last, and at a damaged header.
  [[gnu::always_inline]] inline CUtilsStreamChunk* Next();

 private:
  // Whether the header at m_pAt was checked (now or before); the walk ends at a damaged one.
  [[gnu::always_inline]] inline bool Reach();

  const u8* m_pAt;
  const u8* m_pEnd;
  const u8* m_pLast = nullptr;  // the header of the child passed last
  CUtilsStreamChunk* m_pNode;
  CUtilsStreamChunk m_child;
  u32 m_nDepth;  // the children's
};

// The chunks of one file, over a stream the caller owns (as the comparer).
class CUtilsStreamChunkTree {
 public:
  // stream: the file; comparer: the previous file's bytes, or null.
  CUtilsStreamChunkTree(CUtilsStream* stream, CUtilsStreamCompare* comparer);
  ~CUtilsStreamChunkTree();  // Close
  CUtilsStreamChunkTree(const CUtilsStreamChunkTree&) = delete;
  CUtilsStreamChunkTree& operator=(const CUtilsStreamChunkTree&) = delete;

  i32 Open();   // nothing to do: 0
  i32 Close();  // frees every chunk and the bytes read or written: 0
  // Drops every chunk the tree holds (read or made) as Close does, but keeps the memory of the
  // chunks made last and of the buffer for the chunks read or made next: a file read or built
  // one part after the other then takes the memory of its largest part, not of the whole file.
  // Chunks from before are invalid afterwards.
  void Clear();
  // A new empty chunk opened for writing, appended to the parent's children (null parent: the
  // top-level list). Null on failure.
  CUtilsStreamChunk* CreateChunk(u32 id, CUtilsStreamChunk* parent);
  // Writes every top-level chunk at the stream's position, in order. false at the first failure.
  bool Write();
  // With a stream, once the chunks made hold minimum bytes or more (headers included): writes
  // them as Write does and drops them (Clear), so that a file of any size is built in the
  // memory of a few of its top-level chunks; the chunks made next are written after them. Only
  // for chunks that are complete: nothing may be written to them afterwards. true when nothing
  // needed writing (a tree without a stream keeps its chunks) or the write succeeded; false when
  // it failed (the chunks are then kept).
  bool WriteWhenFilled(u32 minimum);
  // Makes room for bytes of chunks being built (headers and data), so that a tree of about
  // that size is built without its buffer moving as it grows. false when memory runs out (the
  // tree is then unchanged); true when it has that room already.
  bool Reserve(u32 bytes);
  // The file that Write would write from position 0, without copying it, when the tree was
  // built in file order (see CUtilsStreamChunk): the headers are filled in, every chunk records
  // its positions, and the bytes stay valid until the tree changes or is closed. Null, with
  // nothing done, for any other tree (it is then written with Write).
  const u8* GetFileBytes(u32* size);
  // The first top-level chunk of the stream (from position 0), loaded whole; null when the
  // stream is empty or the chunk is damaged.
  CUtilsStreamChunk* ReadFirst();
  // The top-level chunk after the last one read; null at the end or on a damaged chunk.
  CUtilsStreamChunk* ReadNext();
  // The top-level chunk at the stream's position; null at the end of the stream or when the
  // chunk is damaged (then nothing is kept of it and the stream position is unspecified).
  CUtilsStreamChunk* ReadChunk();
  // Reads every top-level chunk of bytes, as ReadFirst and then ReadNext until the end would
  // read them from a stream holding those bytes, with the same checks, but without copying
  // them: the chunks read point into bytes, which must stay unchanged until the tree is
  // closed or cleared. The bytes were read from file position origin, where the headers must
  // say they lie (a file read a part at a time). The tree's stream is not used. Answers the
  // bytes covered by the whole chunks read from the first: size when they fill the bytes, less
  // when a damaged chunk ended the walk.
  u32 ReadInPlace(const u8* bytes, u32 size, u32 origin = 0);
  // The top-level chunk that fills bytes, read from file position origin, as ReadInPlace
  // reads it but with only its own header checked: the headers inside it are checked as walks
  // reach them (see the top of this file). The chunks read before it are checked whole first
  // (FinishChecks). Null when its header does not fit the bytes exactly, or when a chunk read
  // before it is damaged.
  CUtilsStreamChunk* ReadForWalk(const u8* bytes, u32 size, u32 origin);
  // Checks every header of the chunk read for walks that no walk has reached. false when one of
  // them, or one a walk reached, is damaged: the chunk cannot be taken. Then true again only
  // after Clear or Close.
  bool FinishChecks();
  // Whether the header at `at`, of a child at that depth of a chunk whose children end at end,
  // was checked, now or before; last: the header of the child before it, null for the first.
  // false when it is damaged; otherwise *h holds the header's words, read once for the check and
  // the caller. Inlined: walks call it at every step, most often for the next header to check.
  [[gnu::always_inline]] bool Reach(const u8* at, const u8* end, u32 depth, const u8* last, UtilsChunkHeader* h) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(at);
    if (p == m_nChecked && p < m_nCheckEnd && static_cast<size_t>(end - at) >= UTILS_CHUNK_HEADER_SIZE &&
        depth < UTILS_CHUNK_MAX_DEPTH) [[likely]] {
      *h = UtilsReadChunkHeader(at);
      const u32 room = static_cast<u32>(end - at);
      if (h->filePosition == m_nCheckBase + static_cast<u32>(p) && h->topPosition == m_nCheckOrigin &&
          h->totalSize >= UTILS_CHUNK_HEADER_SIZE && h->totalSize <= room &&
          h->dataLength <= h->totalSize - UTILS_CHUNK_HEADER_SIZE) [[likely]] {
        m_nChecked = p + UTILS_CHUNK_HEADER_SIZE + h->dataLength;
        return true;
      }
    } else if (p < m_nChecked || p >= m_nCheckEnd) {
      *h = UtilsReadChunkHeader(at);
      return true;
    }
    if (!ReachAfter(at, end, depth, last)) return false;
    *h = UtilsReadChunkHeader(at);
    return true;
  }
  // Whether the header at `at`, whose parent's children end `total` bytes further, is the next
  // one to check and says exactly: a chunk at its own position, of that id, total bytes long
  // with no children (its data fills it). Checked and recorded as Reach checks it; false, with
  // nothing done, for any other header (which Reach then checks the general way). The parent's
  // header was checked: the bytes lie inside the chunk read for walks. Inlined: a loader calls
  // it for most items.
  [[gnu::always_inline]] bool ReachLeaf(const u8* at, u32 id, u32 total) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(at);
    if (p != m_nChecked || total < UTILS_CHUNK_HEADER_SIZE) return false;
    const UtilsChunkHeader h = UtilsReadChunkHeader(at);
    if (((h.filePosition ^ (m_nCheckBase + static_cast<u32>(p))) | (h.topPosition ^ m_nCheckOrigin) | (h.id ^ id) |
         (h.totalSize ^ total) | (h.dataLength ^ (total - UTILS_CHUNK_HEADER_SIZE))) != 0)
      return false;
    m_nChecked = p + total;
    return true;
  }
  // Whether the header at `at`, of a child at that depth of a chunk whose children end at end,
  // says a chunk of that id whose children are one leaf alone, leafTotal bytes long with no
  // children of its own, of leafId. When the header is the next one to check, both headers are
  // checked and recorded as Reach would check the first and ReachLeaf the second; headers
  // checked before (or needing no check) are only read. *h then holds the first's words. false,
  // with nothing done, for any other header (which Reach then checks the general way).
  // Inlined: a loader calls it for most items.
  [[gnu::always_inline]] bool ReachWithLeaf(const u8* at, const u8* end, u32 depth, u32 id, u32 leafId, u32 leafTotal,
                                            UtilsChunkHeader* h) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(at);
    if (static_cast<size_t>(end - at) < UTILS_CHUNK_HEADER_SIZE || depth + 1 >= UTILS_CHUNK_MAX_DEPTH ||
        leafTotal < UTILS_CHUNK_HEADER_SIZE)
      return false;
    UtilsChunkHeader l;
    if (p == m_nChecked && p < m_nCheckEnd) [[likely]] {
      if (!WithLeafShape(at, end, id, leafId, leafTotal, h, &l)) return false;
      const u32 q = static_cast<u32>(p) + UTILS_CHUNK_HEADER_SIZE + h->dataLength;
      if (((h->filePosition ^ (m_nCheckBase + static_cast<u32>(p))) | (h->topPosition ^ m_nCheckOrigin) |
           (l.filePosition ^ (m_nCheckBase + q)) | (l.topPosition ^ m_nCheckOrigin)) != 0)
        return false;
      m_nChecked = p + h->totalSize;
      return true;
    }
    // Checked before: the leaf too, unless it is the next header to check.
    const uintptr_t q = p + UTILS_CHUNK_HEADER_SIZE + UtilsReadU32(at + 16);
    return (p < m_nChecked || p >= m_nCheckEnd) && (q < m_nChecked || q >= m_nCheckEnd) &&
           WithLeafShape(at, end, id, leafId, leafTotal, h, &l);
  }
  // Whether the header at `at` (whole before end) says a chunk of that id that fits before end,
  // whose children are one leaf alone, leafTotal bytes long with no children, of leafId: *h and
  // *l then hold both headers' words. Positions are left to the caller.
  [[gnu::always_inline]] static bool WithLeafShape(const u8* at, const u8* end, u32 id, u32 leafId, u32 leafTotal,
                                                   UtilsChunkHeader* h, UtilsChunkHeader* l) {
    *h = UtilsReadChunkHeader(at);
    // The data, then the leaf, fill the chunk; the chunk fits its parent, so the leaf does.
    if (h->id != id || h->totalSize > static_cast<size_t>(end - at) ||
        static_cast<u64>(h->dataLength) + UTILS_CHUNK_HEADER_SIZE + leafTotal != h->totalSize)
      return false;
    *l = UtilsReadChunkHeader(at + UTILS_CHUNK_HEADER_SIZE + h->dataLength);
    return ((l->id ^ leafId) | (l->totalSize ^ leafTotal) | (l->dataLength ^ (leafTotal - UTILS_CHUNK_HEADER_SIZE))) == 0;
  }
  // The first top-level chunk the tree holds (read or created), without reading anything;
  // GetNext on each gives the following ones.
  CUtilsStreamChunk* GetFirst() const { return m_pFirst; }
  // Reads every remaining top-level chunk after chunk (chunks are always loaded with all their
  // children), so that the whole file is in memory. 0 when the end of the stream was reached,
  // and at once for a null chunk (what ReadFirst gives for an empty file, which is valid: a
  // caller that must tell a damaged first chunk from an empty file checks ReadFirst itself);
  // ERR_FAILED when a damaged chunk stopped the reading.
  i32 ReadChildren(CUtilsStreamChunk* chunk);
  // Depth first over every chunk read or created: the first with the id, or null.
  CUtilsStreamChunk* FindChunk(u32 id);
  u32 GetChunkCount() const { return m_nCount; }

 private:
  friend class CUtilsStreamChunk;
  struct ChunkBlock;
  struct LoadedBlock;

  // The stream's size in bytes (its position is kept); false when the stream cannot tell.
  bool StreamSize(u32* size);
  // Checks the headers of the chunks found in bytes [begin, end) of the loaded top-level chunk,
  // which was read from file position topPosition, and of every chunk inside them. false when
  // a header is out of place.
  bool CheckChildren(const u8* loaded, u32 begin, u32 end, u32 topPosition, u32 depth);
  template <bool kCompare>
  bool CheckChildrenOf(const u8* loaded, u32 begin, u32 end, u32 topPosition, u32 depth);
  // Builds the top-level chunk whose header starts bytes (its whole bytes, read from file
  // position `position`, room bytes at most up to the end of the file) with every chunk inside
  // it, and appends it. Null when a header does not fit. Only its own header is checked when
  // `inside` is false: its chunk is then read for walks.
  CUtilsStreamChunk* LoadTop(const u8* bytes, u32 position, u32 room, bool inside = true);
  // Reach for a header that is not the next one to check, or is damaged.
  bool ReachAfter(const u8* at, const u8* end, u32 depth, const u8* last);
  // Marks the chunk read for walks damaged: every walk over it ends.
  bool Damaged();
  // A new chunk placed in the tree's blocks (freed by Close); null when memory runs out.
  CUtilsStreamChunk* NewChunk(u32 id, CUtilsStreamChunk* parent);
  void AddTop(CUtilsStreamChunk* chunk);
  // Appends bytes to the buffer of the chunks being built; the offset where they start, or
  // kNoRun when the buffer cannot grow (it is then unchanged).
  u32 Append(const void* bytes, u32 count);
  // Grows the buffer to hold end bytes at least; false when it cannot (it is then unchanged).
  bool Grow(u64 end);
  // Whether parent is the last chunk created or one of its parents (null: the top level): a
  // chunk created there keeps the buffer in file order.
  bool OnLastPath(const CUtilsStreamChunk* parent) const;
  // When the buffer holds the whole tree in file order: fills in the headers for a file
  // written from origin and answers true; otherwise false, with nothing done.
  bool PatchInPlace(u32 origin);

  // The top-level chunks, linked through their m_pNext.
  CUtilsStreamChunk* m_pFirst = nullptr;
  CUtilsStreamChunk* m_pLast = nullptr;
  u32 m_nCount = 0;
  // Chunks are placed in blocks rather than allocated one by one (a profile holds
  // thousands); a chunk closed or dropped keeps its place until the tree is closed. The first
  // block is the newest, with m_nBlockFree places left.
  ChunkBlock* m_pBlocks = nullptr;
  CUtilsStreamChunk* m_pNextPlace = nullptr;  // the first free place of that block
  u32 m_nBlockFree = 0;
  // Top-level chunks read from the stream: their bytes, newest first.
  LoadedBlock* m_pLoaded = nullptr;
  // The data of the chunks being built, with room for their headers (see CUtilsStreamChunk).
  u8* m_pBuffer = nullptr;
  u32 m_nBufferSize = 0;
  u32 m_nBufferCapacity = 0;
  CUtilsStreamChunk* m_pTail = nullptr;         // the chunk whose last run ends the buffer
  CUtilsStreamChunk* m_pLastCreated = nullptr;
  // The buffer holds every chunk of the tree in file order, each header just before its data.
  bool m_bInPlace = true;
  CUtilsStream* m_pStream;
  CUtilsStreamCompare* m_pComparer;
  u32 m_nNextPosition = 0;  // just after the last top-level chunk read
  // The chunk read for walks (ReadForWalk): every header before m_nChecked was checked; none
  // from m_nCheckEnd on needs checking (all 0: none read so). Damaged: both at their extremes,
  // so that every walk asks ReachAfter, which refuses.
  const u8* m_pCheckTop = nullptr;
  u32 m_nCheckOrigin = 0;  // the file position of its header
  // The file position of the byte at address p is m_nCheckBase + p (modulo 2^32): one add per
  // header checked.
  u32 m_nCheckBase = 0;
  uintptr_t m_nChecked = 0;
  uintptr_t m_nCheckEnd = 0;
  bool m_bDamaged = false;
  bool m_bReadAny = false;
  bool m_bLastReadFailed = false;
};

bool CUtilsStreamChunk::Write(const void* buffer, u32 itemSize, u32 count) {
  CUtilsStreamChunkTree* tree = m_pTree;
  const u64 bytes = static_cast<u64>(itemSize) * count;
  // The chunk's only run ends the buffer, which has room: the bytes go after it. The data
  // cannot pass 4 GB there, as the buffer does not.
  if (tree->m_pTail == this && m_nMoreLast == kNoRun && m_bWritable && !m_pComparer && buffer &&
      bytes <= tree->m_nBufferCapacity - tree->m_nBufferSize) {
    std::memcpy(tree->m_pBuffer + tree->m_nBufferSize, buffer, bytes);
    const u32 n = static_cast<u32>(bytes);
    tree->m_nBufferSize += n;
    m_nRunLength += n;
    m_nDataLength += n;
    return true;
  }
  return WriteRun(buffer, itemSize, count);
}

bool CUtilsChunkCursor::NextChild(CUtilsChunkCursor* child) {
  const u8* const at = m_pChildAt;
  if (at == m_pChildEnd) return false;
  UtilsChunkHeader h;
  if (!m_pTree->Reach(at, m_pChildEnd, m_nDepth + 1, m_pLastChild, &h)) {
    m_pChildAt = m_pChildEnd;
    return false;
  }
  child->SetHeader(at, h, m_pTree, m_nDepth + 1);
  m_pLastChild = at;
  m_pChildAt = at + h.totalSize;
  return true;
}

const u8* CUtilsChunkCursor::OnlyLeafChild(u32 id, u32 length) {
  const u8* const at = m_pChildAt;
  const u32 total = UTILS_CHUNK_HEADER_SIZE + length;
  if (m_pLastChild || static_cast<size_t>(m_pChildEnd - at) != total || m_nDepth + 1 >= UTILS_CHUNK_MAX_DEPTH ||
      !m_pTree->ReachLeaf(at, id, total))
    return nullptr;
  m_pLastChild = at;
  m_pChildAt = m_pChildEnd;
  return at + UTILS_CHUNK_HEADER_SIZE;
}

bool CUtilsChunkCursor::NextChildWithLeaf(CUtilsChunkCursor* child, u32 id, u32 leafId, u32 length,
                                          const u8** leaf) {
  const u8* const at = m_pChildAt;
  UtilsChunkHeader h;
  if (at == m_pChildEnd ||
      !m_pTree->ReachWithLeaf(at, m_pChildEnd, m_nDepth + 1, id, leafId, UTILS_CHUNK_HEADER_SIZE + length, &h)) {
    *leaf = nullptr;
    return NextChild(child);
  }
  child->SetHeader(at, h, m_pTree, m_nDepth + 1);
  child->m_pLastChild = child->m_pChildAt;
  child->m_pChildAt = child->m_pChildEnd;
  *leaf = child->m_pLastChild + UTILS_CHUNK_HEADER_SIZE;
  m_pLastChild = at;
  m_pChildAt = at + h.totalSize;
  return true;
}

bool CUtilsStreamChunkWalk::Reach() {
  UtilsChunkHeader h;
  if (m_child.m_pTree->Reach(m_pAt, m_pEnd, m_nDepth, m_pLast, &h)) return true;
  m_pAt = m_pEnd;
  return false;
}

CUtilsStreamChunk* CUtilsStreamChunkWalk::Next(u32 minId, u32 maxId) {
  for (; m_pNode; m_pNode = m_pNode->m_pNext) {
    if (m_pNode->m_nId - minId <= maxId - minId) return Next();
  }
  for (; m_pAt != m_pEnd && Reach(); m_pAt += UtilsChunkHeaderSize(m_pAt)) {
    if (UtilsChunkHeaderId(m_pAt) - minId <= maxId - minId) return Next();
    m_pLast = m_pAt;
  }
  return nullptr;
}

CUtilsStreamChunk* CUtilsStreamChunkWalk::Next() {
  if (m_pNode) {
    // The children made already come first.
    CUtilsStreamChunk* node = m_pNode;
    m_pNode = node->m_pNext;
    return node;
  }
  if (m_pAt == m_pEnd || !Reach()) return nullptr;
  m_child.SetLoaded(m_pAt, m_nDepth);
  m_pLast = m_pAt;
  m_pAt += UtilsChunkHeaderSize(m_pAt);
  return &m_child;
}
