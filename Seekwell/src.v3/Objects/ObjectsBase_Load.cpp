// CObjectsBase: bringing an object to life (LoadAndStart), its chapter script, and the text
// and number overlays of its items (extra-dimension texts).
#include "World/GameServices.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"

#include <new>

#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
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

namespace {

// The box an item's overlays are laid out in: its text-box row of the rectangle table, or its
// own rectangle moved to where the item is; the overlay comes to the screen through the item's
// own view.
void OverlayBox(CObjectsBase* object, u32 item, CExtraDimTextBase* overlay, f32 box[4]) {
  object->GetElementRect(item, object->GetElement(item)->m_nTextBox, box);
  overlay->SetView(object->GetElementViewMatrix(item));
}

CManagedWorld* ManagedWorldOf(CSharedInfos* s) { return s ? dynamic_cast<CManagedWorld*>(s->m_pWorld) : nullptr; }

// The extra font's size as the numbers use it.
void ExtraFontSize(CSharedInfos* s, f32 size[2]) {
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  size[0] = ex ? ex->m_fonts.extraSize.fWidth : 60.0f;
  size[1] = ex ? ex->m_fonts.extraSize.fHeight : 60.0f;
}

}  // namespace

i32 CObjectsBase::SetElementText(u32 item, u32 stringId, bool commons) {
  if (!m_pElements || item >= m_nElementCount) return ERR_FAILED;
  ElementInfo* e = GetElement(item);
  if (!e->m_pText && !(e->m_pText = new (std::nothrow) CExtraDimTextString(m_pSharedInfos))) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  CExtraDimTextString* text = e->m_pText;
  if (text->m_nStringId == stringId && text->m_bCommons == static_cast<u8>(commons) &&
      text->GetCurrentAlignment() == e->m_nTextAlign)
    return 0;
  f32 box[4];
  OverlayBox(this, item, text, box);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const f32 size[2] = {ex ? ex->m_fonts.popupSize.fWidth : 40.0f, ex ? ex->m_fonts.popupSize.fHeight : 40.0f};
  CManagedWorld* world = ManagedWorldOf(m_pSharedInfos);
  // The same text laid out again (after a resize or a load) stays on the line it showed.
  const bool same = text->m_nStringId == stringId && text->m_bCommons == static_cast<u8>(commons);
  const u32 line = same ? text->m_nCurrent : 0;
  text->Release();
  if (text->SetText(stringId, static_cast<u8>(commons), e->m_nTextAlign, 0, 0, EXTRA_MODE_ARROWS,
                    world ? world->m_pFont : nullptr, size, box, e, nullptr) < 0)
    return ERR_FAILED;
  if (line < text->m_nLineCount) text->m_nCurrent = line;
  return 0;
}

i32 CObjectsBase::SetElementNumber(u32 item, i32 value, f32 seconds) {
  if (!m_pElements || item >= m_nElementCount) return ERR_FAILED;
  ElementInfo* e = GetElement(item);
  if (!e->m_pNumber && !(e->m_pNumber = new (std::nothrow) CExtraDimTextNumber(m_pSharedInfos))) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  CExtraDimTextNumber* number = e->m_pNumber;
  if (number->m_nTarget == static_cast<u32>(value) && number->GetCurrentAlignment() == e->m_nTextAlign) return 0;
  f32 box[4], size[2];
  OverlayBox(this, item, number, box);
  ExtraFontSize(m_pSharedInfos, size);
  CManagedWorld* world = ManagedWorldOf(m_pSharedInfos);
  // The same number laid out again (after a resize or a load) in the middle of its count goes
  // on counting from where it is.
  if (number->m_nTarget == static_cast<u32>(value) && number->m_fRemaining > 0.0f && number->m_nShown != 0xFFFFFFFFu) {
    return number->Refresh(e->m_nTextAlign, 0, 0, EXTRA_MODE_ARROWS, world ? world->m_pFontExtra : nullptr, size, box,
                           e, nullptr) < 0
               ? ERR_FAILED
               : 0;
  }
  if (number->SetValue(static_cast<u32>(value), seconds, e->m_nTextAlign, 0, 0, EXTRA_MODE_ARROWS,
                       world ? world->m_pFontExtra : nullptr, size, box, e, nullptr) < 0)
    return ERR_FAILED;
  return 0;
}

// The number follows its count and its item: laid out again while the shown number changed.
i32 CObjectsBase::UpdateElementNumber(u32 item) {
  if (!m_pElements || item >= m_nElementCount) return 0;
  ElementInfo* e = GetElement(item);
  CExtraDimTextNumber* number = e->m_pNumber;
  if (!number || !number->m_bDirty) return 0;
  f32 box[4], size[2];
  OverlayBox(this, item, number, box);
  ExtraFontSize(m_pSharedInfos, size);
  CManagedWorld* world = ManagedWorldOf(m_pSharedInfos);
  return number->Refresh(e->m_nTextAlign, 0, 0, EXTRA_MODE_ARROWS, world ? world->m_pFontExtra : nullptr, size, box,
                         e, nullptr) < 0
             ? ERR_FAILED
             : 0;
}

i32 CObjectsBase::ReleaseElementTexts(u32 item) {
  if (!m_pElements || item >= m_nElementCount) return 0;
  ElementInfo* e = GetElement(item);
  if (e->m_pText) e->m_pText->Release();
  if (e->m_pNumber) e->m_pNumber->Release();
  return 0;
}

void CObjectsBase::ReleaseElementOverlays(ElementInfo* element) {
  delete element->m_pText;
  delete element->m_pNumber;
  element->m_pText = nullptr;
  element->m_pNumber = nullptr;
}
