#include "SeekwellWorld.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "SharedInfosEx.h"

CSeekwellWorld::CSeekwellWorld() {
  if (!m_pSharedInfos) return;
  m_pSharedInfos->m_pSharedInfosEx = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
}

CSeekwellWorld::~CSeekwellWorld() {
  if (m_pSharedInfos) UTILS_FREE(m_pSharedInfos->m_pSharedInfosEx);
}

void CSeekwellWorld::Initialize(u32) {}

i32 CSeekwellWorld::LoadOptions(const wchar* appName, const wchar*, u32, u32, u32) {
  if (!m_bResourcesSet) {
    m_bResourcesSet = true;
    UtilsStrCopyW(m_szRawSignature, appName ? appName : u"");
    SetFitWindowToScreen(1);
    m_pSharedInfos->m_bClipCursorFullscreen = 0;
    m_pSharedInfos->m_bClipCursorWindowed = 0;
  }
  return ERR_FAILED;
}

i32 CSeekwellWorld::BuildTitle(const wchar*, const wchar* second, wchar* out) {
  UtilsStrCopyW(out, 260, second ? second : m_szRawSignature);
  return 0;
}
