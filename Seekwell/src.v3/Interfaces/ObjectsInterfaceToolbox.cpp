/*
 * Keeps one item index, the close button, which a script parameter or a saved state sets and which
 * the hit test compares with the item under the pointer. While the index is -1, the parameter
 * check fails and no hit is reported. Saving and loading both put the base state before the
 * button, because the chunk is read in the order it was written.
 */
#include "Interfaces/ObjectsInterfaceToolbox.h"

#include "Kest/ScriptStatus.h"
#include "Managers/SurroundManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

CObjectsInterfaceToolbox::CObjectsInterfaceToolbox(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsInterface(sharedInfos, objectIndex, constructId) {
  m_nType = 260;
}

i32 CObjectsInterfaceToolbox::CheckParameters() { return m_nCloseButton != -1 ? 0 : ERR_FAILED; }

i32 CObjectsInterfaceToolbox::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  i32 closeButton = 0;
  if (!chunk->Read(&closeButton, 4, 1)) return ERR_FAILED;
  // The button indexes the object's items: a damaged or stale save must not name one it lacks.
  if (closeButton != -1 && (closeButton < 0 || static_cast<u32>(closeButton) >= m_nElementCount)) return ERR_FAILED;
  m_nCloseButton = closeButton;
  return 0;
}

i32 CObjectsInterfaceToolbox::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterface::SaveStateEx(tree, chunk) < 0 || !chunk) return ERR_FAILED;
  return chunk->Write(&m_nCloseButton, 4, 1) ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceToolbox::LoadEventsFromParam(const char* key, const char* value) {
  // UtilsStrEqualA gives 0 for equal strings, so a nonzero result means another key.
  if (!key || UtilsStrEqualA(key, "toolbox_message_close_button") != 0) return ERR_FAILED;
  // A null value clears the button and still counts as done; CheckParameters then reports the -1.
  m_nCloseButton = value ? FindItemByName(value) : -1;
  return SCRIPT_DONE;
}

i32 CObjectsInterfaceToolbox::HitTestButtons(f32 x, f32 y, f32 z, u8 playSound) {
  (void)z;
  PickRecord pick = {m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  // The release point fills the pick first, because HitTestPick then tests the press point against
  // that same pick.
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) < 0) return 0;
  if (HitTestPick(m_pSharedInfos->m_fMouseDownX, m_pSharedInfos->m_fMouseDownY, &pick) < 0) return 0;
  // As a u32, -1 becomes 0xFFFFFFFF, so "none" is ruled out before the indexes are compared.
  if (m_nCloseButton == -1 || pick.m_nElement != static_cast<u32>(m_nCloseButton)) return 0;
  if (playSound) {
    // Without a surround manager the hit is still reported, only silently.
    if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) {
      const u32 clickSound = GetElement(pick.m_nElement)->m_nClickSound;
      if (clickSound != 0) {
        sounds->PlayItemClickSound(m_nIndex, clickSound);
      } else {
        sounds->PlayNegativeClickSound();
      }
    }
  }
  return TOOLBOX_CLOSE_BUTTON_HIT;
}
