/*
 * Ties twelve script keys to twelve item indexes held in one array. Scripts fill the array one key
 * at a time, while a saved state replaces it whole once every entry has passed its check. Clicks
 * and cursor tests go on to the tutorial manager, looked up at each call.
 */
#include "Interfaces/ObjectsInterfaceTuto.h"

#include "Kest/ScriptStatus.h"
#include "Managers/TutoManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

// A key's position here is its index in m_anPieces and its place in the saved state, so a
// reordering would misassign the pieces of existing saves. It must also agree with TutoPiece:
// "tuto_center" stands at 9, "tuto_arrow" at 11.
const char* const CObjectsInterfaceTuto::kPieceKeys[TUTO_PIECE_COUNT] = {
    "tuto_top_left", "tuto_top",        "tuto_top_right",  "tuto_right", "tuto_bottom_right", "tuto_bottom",
    "tuto_bottom_left", "tuto_left", "tuto_background", "tuto_center", "tuto_close",        "tuto_arrow"};

CObjectsInterfaceTuto::CObjectsInterfaceTuto(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsInterface(sharedInfos, objectIndex, constructId) {
  m_nType = TUTO_BUBBLE_TYPE;
  // Item 0 is a valid item, so unset pieces need -1 for CheckParameters to notice them.
  for (i32& piece : m_anPieces) piece = -1;
}

i32 CObjectsInterfaceTuto::OnClick(f32 x, f32 y, u8 flag) {
  if (CObjectsBase::OnClick(x, y, flag) < 0) return ERR_FAILED;
  PickRecord pick = {m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  // A missing tutorial manager does not fail the click, whereas UpdateCursor returns ERR_FAILED
  // without one.
  if (CTutoManager* tuto = WorldTutoManager(m_pSharedInfos)) tuto->OnBubbleClick(x, y, &pick);
  return 0;
}

i32 CObjectsInterfaceTuto::UpdateCursor(f32 x, f32 y, PickRecord* pick) {
  CTutoManager* tuto = WorldTutoManager(m_pSharedInfos);
  return tuto && tuto->UpdateBubbleCursor(x, y, pick) >= 0 ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceTuto::CheckParameters() {
  for (i32 piece : m_anPieces) {
    if (piece == -1) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsInterfaceTuto::LoadEventsFromParam(const char* key, const char* value) {
  const i32 item = value ? FindItemByName(value) : -1;
  if (item < 0) return ERR_FAILED;
  for (u32 piece = 0; key && piece < TUTO_PIECE_COUNT; ++piece) {
    if (UtilsStrEqualA(key, kPieceKeys[piece]) == 0) m_anPieces[piece] = item;
  }
  return SCRIPT_DONE;
}

i32 CObjectsInterfaceTuto::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // Values land in a local array first, so a bad entry late in the list cannot leave the members
  // half replaced.
  i32 pieces[TUTO_PIECE_COUNT];
  if (!chunk->Read(pieces, 4, TUTO_PIECE_COUNT)) return ERR_FAILED;
  for (i32 piece : pieces) {
    // With 20 items, -1 and 0 to 19 pass, and 20 is refused.
    if (piece != -1 && (piece < 0 || static_cast<u32>(piece) >= m_nElementCount)) return ERR_FAILED;
  }
  for (u32 i = 0; i < TUTO_PIECE_COUNT; ++i) m_anPieces[i] = pieces[i];
  return 0;
}

i32 CObjectsInterfaceTuto::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterface::SaveStateEx(tree, chunk) < 0 || !chunk) return ERR_FAILED;
  return chunk->Write(m_anPieces, 4, TUTO_PIECE_COUNT) ? 0 : ERR_FAILED;
}
