// CObjectsLevelMatch3: life, settings and the script's requests.
#include "MiniGames/ObjectsLevelMatch3.h"

#include "Kest/ScriptStatus.h"
#include "Objects/ItemListIterator.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// A count or points value: the number when above 0, else 1.
i32 AtLeastOne(const char* value) {
  const i32 n = CObjectsLevel::ParseInt(value);
  return n > 0 ? n : 1;
}

// The low 8 bits only: 260 becomes 4 and 256 becomes 0. Going through u32 gives a negative number
// a defined low byte too.
u8 LowByteOf(i32 value) { return static_cast<u8>(static_cast<u32>(value) & 0xFFu); }

}  // namespace

CObjectsLevelMatch3::CObjectsLevelMatch3(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId), m_pieces(sharedInfos) {
  m_nType = 517;
  // ResetGrid calls through this pointer for its seed, and takes UtilsRandomTime itself when the
  // pointer is null.
  m_pfnReseedClock = UtilsRandomTime;
}

CObjectsLevelMatch3::~CObjectsLevelMatch3() { UTILS_FREE(m_pGrid); }

i32 CObjectsLevelMatch3::Load() {
  if (CObjectsLevel::Load() < 0) return ERR_FAILED;
  return m_pieces.Create();
}

i32 CObjectsLevelMatch3::Release() {
  m_pieces.Release();
  UTILS_FREE(m_pGrid);
  m_pGrid = nullptr;
  // The sizes go to 0 together with the pointer: loops over m_nGridCells then do nothing, and
  // BoardReady is false until the next deal.
  m_nGridCells = m_nCellColumns = m_nCellRows = 0;
  m_popups.clear();
  return CObjectsLevel::Release();
}

// The grid, score and phase are not touched here, so a dealt game outlives its mesh data.
i32 CObjectsLevelMatch3::ReleaseModel(bool force) {
  m_pieces.ReleaseDeviceData();
  return CObjectsLevel::ReleaseModel(force);
}

i32 CObjectsLevelMatch3::CheckParameters() {
  const u32 cells = static_cast<u32>(m_nGridColumns) * m_nGridRows;
  const u32 images = static_cast<u32>(m_nAtlasColumns) * m_nAtlasRows;
  // One past the highest kind dealt: offset 1 and count 7 deal kinds 1 to 7, so last is 8. A 4 x 4
  // atlas has 16 images and passes; a 2 x 2 grid with offset 1 and count 4 gives 5 against 4 cells
  // and is refused.
  const u32 last = static_cast<u32>(m_nKindOffset) + m_nKindCount;
  if (m_nBoardElement < 0) return ERR_FAILED;
  if (m_nAtlasColumns < 3 && m_nAtlasRows < 3) return ERR_FAILED;
  if (m_nKindCount < 4 || m_nKindCount > cells || m_nKindOffset == 255 || last > cells) return ERR_FAILED;
  // Kinds index the atlas images: a kind without an image would have no quad to draw.
  if (last > images) return ERR_FAILED;
  return BuildPieceMesh() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsLevelMatch3::OnSkip() {
  if (CObjectsLevel::OnSkip() < 0) return ERR_FAILED;
  // Set before the notice, so that whatever NotifyFinished sets off already finds the level
  // finished.
  m_bFinished = 1;
  NotifyFinished();
  return 0;
}

i32 CObjectsLevelMatch3::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  // UtilsStrEqualA answers 0 when the strings are equal, so this refuses every event but "reset".
  if (UtilsStrEqualA(event, "reset") != 0) return ERR_FAILED;
  return ResetGrid(true) < 0 ? ERR_FAILED : 0;
}

i32 CObjectsLevelMatch3::OnExtraRender(const char* key, const char* value) {
  // The base has the first say; the skip event is looked at only when the base did not answer
  // SCRIPT_DONE.
  const i32 base = CObjectsLevel::OnExtraRender(key, value);
  if (base == SCRIPT_DONE) return base;
  return FinishOnSkipEvent(key, value, &m_bFinished);
}

i32 CObjectsLevelMatch3::LoadEventsFromParam(const char* key, const char* value) {
  if (!key) return SCRIPT_DONE;
  if (!value) value = "";
  i32 first = 0, second = 0;
  if (UtilsStrEqualA(key, "match3_game_play") == 0) {
    const i32 item = FindItemByName(value);
    // Refused before the assignment, so a wrong name leaves the earlier board element in place.
    if (item < 0) return ERR_FAILED;
    m_nBoardElement = item;
  } else if (UtilsStrEqualA(key, "match3_game_type") == 0) {
    ListToken token;
    for (const char* cursor = value; ItemListNextToken(&cursor, &token);) {
      // Bits add up: "slide,switch" gives 0x1 | 0x4 = 0x5. "slide_one" sets the slide bit as well,
      // because the drawing of a dragged line tests MATCH3_SLIDE alone.
      if (ListTokenIs(token, "slide")) m_nPlayFlags |= MATCH3_SLIDE;
      else if (ListTokenIs(token, "slide_one")) m_nPlayFlags |= MATCH3_SLIDE | MATCH3_SLIDE_ONE;
      else if (ListTokenIs(token, "switch")) m_nPlayFlags |= MATCH3_SWITCH;
    }
  } else if (UtilsStrEqualA(key, "match3_row_col") == 0) {
    ParseColRow(value, &first, &second);
    m_nAtlasColumns = ColRowByte(first);
    m_nAtlasRows = ColRowByte(second);
  } else if (UtilsStrEqualA(key, "match3_grid_row_col") == 0) {
    ParseColRow(value, &first, &second);
    m_nGridColumns = ColRowByte(first);
    m_nGridRows = ColRowByte(second);
  } else if (UtilsStrEqualA(key, "match3_elem_used_count") == 0) {
    // The raise to 1 comes before the cut to a byte, so 256 still ends as 0; CheckParameters then
    // refuses it as below 4.
    m_nKindCount = LowByteOf(AtLeastOne(value));
  } else if (UtilsStrEqualA(key, "match3_elem_used_offset") == 0) {
    m_nKindOffset = LowByteOf(AtLeastOne(value));
  } else if (UtilsStrEqualA(key, "match3_selected_color") == 0) {
    m_nSelectedColor = ParseHexColor(value, 0xFFFFFFFFu);
  } else if (UtilsStrEqualA(key, "match3_points_per_match") == 0) {
    m_nPointsPerMatch = AtLeastOne(value);
  } else if (UtilsStrEqualA(key, "match3_points_to_win") == 0) {
    // At least 1, so a new game, which starts at score 0, has not reached its goal already.
    m_nPointsToWin = AtLeastOne(value);
  } else if (UtilsStrEqualA(key, "match3_points_on_hint") == 0) {
    m_nPointsOnHint = AtLeastOne(value);
  }
  return SCRIPT_DONE;
}
