// CChaptersManager: the chapter table of the construction (each chapter names the level object
// that opens it) and the index of the current chapter. The world creates it before the
// construction is read; the construction loader fills the table once; the world moves the
// current chapter as levels are opened, and objects choose their per-chapter scripts by it.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class CUtilsStream;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// One chapter of the construction, in file order.
struct ChapterRow {
  u32 m_nId;     // the chapter's identifier as the construction gives it (saved games carry it)
  u32 m_nLevel;  // object index of the level that the chapter opens
};

// The current chapter while none is chosen yet (the world sets it so before opening a chapter).
constexpr u32 CHAPTER_NONE = 0xFFFFFFFF;

class CChaptersManager : public CRootObject {
 public:
  // Count, current chapter and table zero.
  explicit CChaptersManager(CSharedInfos* sharedInfos);
  ~CChaptersManager() override;

  // Nothing to load: 0.
  virtual i32 Load();
  // Frees the table and forgets its count, so that nothing can index the freed rows. 0.
  virtual i32 Release();

  // Reads the chapters block {u32 count C, C x {u32 id, u32 level}} from a stream positioned on
  // it. The levels are checked against the object table by the construction loader, which
  // reads that table after this block. On success the previous table is replaced; on any
  // failure the manager is left as it was: ERR_FAILED for a short read; ERR_INVALID_DATA for a
  // count of 0 (a game without a chapter has no level to open) or one the stream cannot hold;
  // ERR_OUT_OF_MEMORY (also in m_nLastError) when the table cannot be allocated.
  i32 LoadFromConstruction(CUtilsStream* stream);

  // The chapters block of a saved game, written where the chunk stands (inside chunk 10002,
  // after the profile's level and chapter words): u32 chapter count, u32 current chapter, u32
  // id of that chapter's row. Before a chapter is chosen (current none) the block names
  // chapterWhenNone instead, the chapter the profile records. ERR_FAILED when neither names a
  // chapter of the table, or when a write fails; 0.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, u32 chapterWhenNone = CHAPTER_NONE);
  // Reads the block back and checks it against the table; the manager is not changed (the
  // profile's own chapter word reopens the game). ERR_FAILED for a short block, another chapter
  // count or a current chapter outside the table; (current << 16) | ERR_INVALID_DATA (also in
  // m_nLastError) when the chapter's id is not the table's, the mark of a saved game made with
  // another construction, which restarts at that chapter (a chapter above 0x7FFF does not fit
  // that mark: ERR_FAILED); 0 when the block fits.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);

  // The row of the current chapter, or null when the current chapter is none or out of range.
  const ChapterRow* GetCurrentRow() const;

  CSharedInfos* m_pSharedInfos;
  u32 m_nChapterCount = 0;
  u32 m_nCurrentChapter = 0;
  ChapterRow* m_pChapters = nullptr;  // owned; m_nChapterCount rows
};
