// The level construction "%s_construct.raw": the file that describes the whole game, read
// once during the world's bulk load into the chapters manager and the objects manager.
#include "Managers/ChaptersManager.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {
// ReadConstruction compares this with the first word of the stream, and LoadRelease also hands it
// to OpenRawStream, so one change here moves both.
constexpr u32 kConstructionVersion = 478;
}  // namespace

i32 CSeekwellWorld::ReadConstruction(CUtilsStream* stream) {
  CSharedInfos* s = m_pSharedInfos;
  CSharedInfosEx* ex = s->m_pSharedInfosEx;
  // Both managers must exist beforehand, because the stream is read straight into them.
  if (!m_pChaptersManager || !m_pObjectsManager) return ERR_FAILED;
  u8 words[12];
  // The order of the reads is the file's layout: a version word, two more words, the chapters,
  // then the object rows. Each reader starts where the one before it stopped.
  if (!stream->Read(words, 1, 4)) return ERR_FAILED;
  if (UtilsReadU32(words) != kConstructionVersion) {
    RefuseConstruction(s);
    return ERR_INVALID_DATA;
  }
  if (!stream->Read(words, 1, 8)) return ERR_FAILED;
  ex->m_nConstructionId = UtilsReadU32(words);
  ex->m_nConstructValue = UtilsReadU32(words + 4);
  i32 result = m_pChaptersManager->LoadFromConstruction(stream);
  // Invalid chapter data is refused like a wrong version, yet the caller gets ERR_FAILED for it;
  // ERR_INVALID_DATA leaves this method for a version mismatch alone.
  if (result == ERR_INVALID_DATA) RefuseConstruction(s);
  if (result < 0) return ERR_FAILED;
  if (m_pObjectsManager->ReadObjectRows(stream) < 0) return ERR_FAILED;
  // Every chapter opens a level of this construction: the world indexes the objects with it.
  for (u32 i = 0; i < m_pChaptersManager->m_nChapterCount; ++i) {
    // With 10 objects, levels 0 to 9 pass and 10 is refused; with no objects a single chapter is
    // enough to fail.
    if (m_pChaptersManager->m_pChapters[i].m_nLevel >= m_pObjectsManager->m_nObjectCount) {
      RefuseConstruction(s);
      return ERR_FAILED;
    }
  }
  return 0;
}

i32 CSeekwellWorld::LoadRelease() {
  CSharedInfos* s = m_pSharedInfos;
  const wchar* rawFolder = s->m_pSharedInfosEx->m_szRawFolder;
  const u8 mode = ResourceModeStreams(m_nAppFlags);
  if (mode == RESOURCE_MEMORY || mode == RESOURCE_PACKER) {
    UtilsSprintf(s->m_szPathBuffer, u"%s_construct.raw", rawFolder);
  } else {
    UtilsSprintf(s->m_szPathBuffer, u"%s%s_construct.raw", s->m_szDataPath, rawFolder);
  }
  CUtilsStream* stream = OpenRawStream(s->m_szPathBuffer, kConstructionVersion, m_szRawSignatureA, 0);
  if (!stream) {
    UtilsLog(s->m_szLogPath, 0, u"# CSeekwellWorld::LoadRelease failed! missing file \"%s\"\n", s->m_szPathBuffer);
    return ERR_FAILED;
  }
  i32 result = ReadConstruction(stream);
  // A failure skips the later stages but still falls through to the Close and delete below, so the
  // stream is released on each path once it is open.
  if (result >= 0 && m_pObjectsManager->LoadObjectFiles() < 0) result = ERR_FAILED;
  if (result >= 0 && m_pObjectsManager->BuildNameIndex() < 0) result = ERR_FAILED;
  stream->Close();
  delete stream;
  return result;
}

// ---- The objects manager's and chapters manager's game services ----------------------------

u32 CSeekwellWorld::GetCurrentChapter() {
  const CChaptersManager* chapters = m_pChaptersManager;
  // Index 0 also stands for a missing manager or an index past the count, so a caller cannot tell
  // these from the first chapter.
  return chapters && chapters->m_nCurrentChapter < chapters->m_nChapterCount ? chapters->m_nCurrentChapter : 0;
}

bool CSeekwellWorld::IsCurrentLevel(u32 objectIndex) {
  // Testing the current level first keeps a null lookup result from matching a null level.
  return m_pObjectsManager && m_pObjectsManager->m_pCurrentLevel &&
         m_pObjectsManager->m_pCurrentLevel == m_pObjectsManager->GetObject(objectIndex);
}

void CSeekwellWorld::OnObjectLoaded(CObjectsBase* object) {
  if (m_pObjectsManager) m_pObjectsManager->OnObjectLoaded(object);
}

void CSeekwellWorld::OnObjectReleased(CObjectsBase* object) {
  if (m_pObjectsManager) m_pObjectsManager->OnObjectReleased(object);
}
