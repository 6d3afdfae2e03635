/*
 * Turns element names given by the script into three element indices and carries them through the
 * saved state. The script's values arrive in LoadEventsFromParam, and CheckParameters passes once
 * all three are set. Saving writes them after the base state, and loading checks them against the
 * object's element count.
 */
#include "Interfaces/ObjectsInterfaceToolbar.h"

#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

CObjectsInterfaceToolbar::CObjectsInterfaceToolbar(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsInterface(sharedInfos, objectIndex, constructId) {
  m_nType = 266;
}

i32 CObjectsInterfaceToolbar::CheckParameters() {
  const u32 none = 0xFFFFFFFFu;
  return m_nPrevButton == none || m_nNextButton == none || m_nBoundingBox == none ? ERR_FAILED : 0;
}

i32 CObjectsInterfaceToolbar::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  u32 words[3] = {};
  if (!chunk->Read(words, 4, 3)) return ERR_FAILED;
  // The indices reach the object's element records: a damaged or stale save must not name one
  // the object lacks.
  for (u32 word : words) {
    if (!IsElementIndexOrNone(word)) return ERR_FAILED;
  }
  // Stored only after all three have passed, so a bad third word cannot leave the first two
  // replaced.
  m_nPrevButton = words[0];
  m_nNextButton = words[1];
  m_nBoundingBox = words[2];
  return 0;
}

i32 CObjectsInterfaceToolbar::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterface::SaveStateEx(tree, chunk) < 0 || !chunk) return ERR_FAILED;
  // LoadState assigns these by position, so both must keep the same order.
  const u32 words[3] = {m_nPrevButton, m_nNextButton, m_nBoundingBox};
  return chunk->Write(words, 4, 3) ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceToolbar::LoadEventsFromParam(const char* key, const char* value) {
  const i32 element = value ? FindItemByName(value) : -1;
  if (element < 0 || !key) return ERR_FAILED;
  u32* field = nullptr;
  // UtilsStrEqualA answers 0 for equal texts, as strcmp does.
  if (UtilsStrEqualA(key, "toolbar_click_next") == 0) field = &m_nNextButton;
  if (UtilsStrEqualA(key, "toolbar_click_prev") == 0) field = &m_nPrevButton;
  if (UtilsStrEqualA(key, "toolbar_boundingbox") == 0) field = &m_nBoundingBox;
  // Lets a derived toolbar tell a key the base does not know from a failure.
  if (!field) return SCRIPT_DONE_NOVALUE;
  *field = static_cast<u32>(element);
  return SCRIPT_DONE;
}

i32 CObjectsInterfaceToolbar::getObjectParameters(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE_NOVALUE;
}
