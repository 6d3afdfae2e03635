// CObjectsBase: bringing an object to life (LoadAndStart), its chapter script, and the text
// and number overlays of its items.
#include "World/GameServices.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "Script/ScriptBaseKest.h"
#include "World/SharedInfosEx.h"

i32 CObjectsBase::LoadAndStart(u32 fileIndex) {
  m_bCovered = 0;
  m_nDependencyMark = 0;
  m_bScriptActive = 1;
  m_bShown = 0;
  m_bHidden = 0;
  if (LoadReleaseModel(fileIndex) < 0 || LoadObjectSounds() < 0) return ERR_FAILED;
  // A world without a script manager gives its objects no holder: they run no script.
  if (!m_pScript) return 0;
  if (!m_pScript->m_bLoaded) {
    CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
    CGameServices* services = ex ? ex->m_pGameServices : nullptr;
    const u32 chapter = services ? services->GetCurrentChapter() : 0;
    if (LoadReleaseScripts(chapter, 0) < 0) return ERR_FAILED;
  }
  if (m_nRunState == 0 && StartedEvent(RunScriptEvent(1)) && CheckParameters() >= 0) m_nRunState = 1;
  return 0;
}

bool CObjectsBase::StartedEvent(i32 status) { return status >= 0 || status == SCRIPT_SUSPEND; }

i32 CObjectsBase::LoadReleaseParam(i32 chapter, bool force) {
  // The flags come from the element file and may be fewer than the chapters: the search starts
  // at the last chapter the object has a flag for.
  i32 chosen = -1;
  if (chapter >= 0 && m_pChapterScripts && m_nChapterScriptCount) {
    i32 start = chapter;
    if (static_cast<u32>(start) >= m_nChapterScriptCount) start = static_cast<i32>(m_nChapterScriptCount) - 1;
    for (i32 c = start; c >= 0; --c) {
      if (m_pChapterScripts[c]) {
        chosen = c;
        break;
      }
    }
  }
  if (chosen < 0 || !m_pScript) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0,
             u"# CObjectsBase::LoadReleaseParam failed! you must have at least 1 script for \"%S\"\n",
             m_szName ? m_szName : "");
    return ERR_FAILED;
  }
  if (!force && chosen == m_nLoadedChapter && m_pScript->m_bLoaded) return 0;
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  wchar name[UTILS_PATH_MAX];
  const u32 written = static_cast<u32>(
      UtilsSprintf(name, u"%s_object_%d.%d.script", ex ? ex->m_szRawFolder : u"", m_nIndex, chosen));
  if (written + 1 >= UTILS_PATH_MAX || m_pScript->LoadScript(name) < 0) return ERR_FAILED;
  m_nLoadedChapter = chosen;
  return 0;
}

i32 CObjectsBase::ReleaseParam() {
  if (m_pScript) m_pScript->Reset();
  return 0;
}

// ---- Text and number overlays ----
// The overlays are extra-dimension texts, which join the game later: until then an item can
// show no text or number, and has no overlay to release.

i32 CObjectsBase::SetElementText(u32 item, u32 stringId, bool commons) {
  (void)item, (void)stringId, (void)commons;
  return ERR_FAILED;
}

i32 CObjectsBase::SetElementNumber(u32 item, i32 value, f32 seconds) {
  (void)item, (void)value, (void)seconds;
  return ERR_FAILED;
}

i32 CObjectsBase::UpdateElementNumber(u32 item) {
  (void)item;
  return 0;
}

i32 CObjectsBase::ReleaseElementTexts(u32 item) {
  (void)item;
  return 0;
}

void CObjectsBase::ReleaseElementOverlays(ElementInfo* element) {
  element->m_pText = nullptr;
  element->m_pNumber = nullptr;
}
