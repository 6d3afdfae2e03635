#include "ChaptersManager.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {
constexpr u32 kChapterRowBytes = 8;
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
