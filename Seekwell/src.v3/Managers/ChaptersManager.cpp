#include "Managers/ChaptersManager.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {
constexpr u32 kChapterRowBytes = 8;
// The highest chapter that the mark of a saved game from another construction can carry: its
// top bit is the failure bit.
constexpr u32 kMarkedChapterMax = 0x7FFF;
}  // namespace

CChaptersManager::CChaptersManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CChaptersManager::~CChaptersManager() { Release(); }

i32 CChaptersManager::Load() { return 0; }

i32 CChaptersManager::Release() {
  UTILS_FREE(m_pChapters);
  m_pChapters = nullptr;
  m_nChapterCount = 0;
  return 0;
}

i32 CChaptersManager::LoadFromConstruction(CUtilsStream* stream) {
  u8 word[4];
  if (!stream || !stream->Read(word, 1, 4)) return ERR_FAILED;
  const u32 count = UtilsReadU32(word);
  // Without a chapter there is no level to open and no row for a saved game; a count the
  // stream cannot hold is damage, refused before anything is allocated for it.
  if (count == 0 || static_cast<u64>(count) * kChapterRowBytes > stream->GetBytesLeft()) return ERR_INVALID_DATA;
  auto* rows = static_cast<ChapterRow*>(UTILS_CALLOC(count, sizeof(ChapterRow)));
  if (!rows) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  for (u32 i = 0; i < count; ++i) {
    u8 row[kChapterRowBytes];
    if (!stream->Read(row, 1, kChapterRowBytes)) {
      UTILS_FREE(rows);
      return ERR_FAILED;
    }
    rows[i].m_nId = UtilsReadU32(row);
    rows[i].m_nLevel = UtilsReadU32(row + 4);
  }
  UTILS_FREE(m_pChapters);
  m_pChapters = rows;
  m_nChapterCount = count;
  return 0;
}

const ChapterRow* CChaptersManager::GetCurrentRow() const {
  return m_nCurrentChapter < m_nChapterCount ? &m_pChapters[m_nCurrentChapter] : nullptr;
}

i32 CChaptersManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, u32 chapterWhenNone) {
  (void)tree;
  // A game saved before its chapter is chosen records the chapter its profile names, so the
  // block always names a real row.
  const u32 current = m_nCurrentChapter < m_nChapterCount ? m_nCurrentChapter : chapterWhenNone;
  if (!chunk || current >= m_nChapterCount || !m_pChapters) return ERR_FAILED;
  const u32 words[3] = {m_nChapterCount, current, m_pChapters[current].m_nId};
  return chunk->Write(words, 4, 3) ? 0 : ERR_FAILED;
}

i32 CChaptersManager::LoadState(CUtilsStreamChunk* chunk) {
  u32 words[3];
  if (!chunk || !chunk->Read(words, 4, 3)) return ERR_FAILED;
  const u32 count = words[0], current = words[1], id = words[2];
  if (count != m_nChapterCount || current >= m_nChapterCount || !m_pChapters) return ERR_FAILED;
  if (id == m_pChapters[current].m_nId) return 0;
  if (current > kMarkedChapterMax) return ERR_FAILED;
  const u32 mark = (current << 16) | static_cast<u32>(ERR_INVALID_DATA);
  m_pSharedInfos->m_nLastError = mark;
  return static_cast<i32>(mark);
}
