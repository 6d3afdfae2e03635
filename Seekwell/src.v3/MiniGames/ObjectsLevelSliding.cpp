// CObjectsLevelSliding: the board keys, the checks, the deal and the end of the game.
#include "MiniGames/ObjectsLevelSliding.h"

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "OrvaneUtils/UtilsString.h"

// Ties script keys, saved state and the level's life to the board in m_Board and its tiles in
// m_Pieces. The keys describe the board; CheckParameters then validates it, derives m_aImageTable
// and builds the tile mesh from both. "reset" validates again, rebuilds a mesh that already exists
// and deals. A skip, from the level or by script, ends in Finish.
CObjectsLevelSliding::CObjectsLevelSliding(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId), m_Pieces(sharedInfos) {
  m_nType = 516;
}

CObjectsLevelSliding::~CObjectsLevelSliding() = default;

// ---- Life ----

i32 CObjectsLevelSliding::Load() {
  if (CObjectsLevel::Load() < 0) return ERR_FAILED;
  return m_Pieces.Create();
}

i32 CObjectsLevelSliding::Release() {
  m_Pieces.Release();
  m_Board = CSlidingBoard{};
  m_aImageTable.clear();
  return CObjectsLevel::Release();
}

i32 CObjectsLevelSliding::ReleaseModel(bool force) {
  m_Pieces.ReleaseDeviceData();
  return CObjectsLevel::ReleaseModel(force);
}

// ---- Saved state ----

i32 CObjectsLevelSliding::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsLevel::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  // This order is the save format and must match the reads in LoadState; the chain stops at the
  // first failed write.
  const bool written = ChunkPut(chunk, m_bFinished) && ChunkPut(chunk, m_bExiting) &&
                       ChunkPut(chunk, m_nBoardElement) && ChunkPut(chunk, m_nAtlasColumns) &&
                       ChunkPut(chunk, m_nAtlasRows) && m_Board.SaveState(chunk);
  return written ? 0 : ERR_FAILED;
}

i32 CObjectsLevelSliding::LoadState(CUtilsStreamChunk* chunk) {
  // Taken before the base load so that both can be put back if the board's own fields are rejected
  // below.
  const u8 waiter = m_bFinishedWaiter;
  const u32 callRecord = m_hScriptResume.word1;
  if (CObjectsLevel::LoadState(chunk) < 0) return ERR_FAILED;
  u8 finished = 0, exiting = 0;
  // A save written before the board was kept ends here.
  if (!ChunkGet(chunk, &finished)) return 0;
  i32 element = -1;
  u16 atlasColumns = 0, atlasRows = 0;
  const bool read = ChunkGet(chunk, &exiting) && ChunkGet(chunk, &element) && ChunkGet(chunk, &atlasColumns) &&
                    ChunkGet(chunk, &atlasRows);
  // The item is -1 or a valid index, and the atlas sizes are both zero or both set: 0 by 0 passes,
  // 4 by 0 does not. Everything is read into locals, so these members keep their values on
  // failure.
  const bool valid = read && finished <= 1 && exiting <= 1 && element >= -1 &&
                     (element < 0 || static_cast<u32>(element) < m_nElementCount) &&
                     (atlasColumns == 0) == (atlasRows == 0) && atlasColumns <= SLIDING_MAX_ATLAS &&
                     atlasRows <= SLIDING_MAX_ATLAS;
  // The board is read only after the sizes pass, as it is given their product: 4 by 3 means 12
  // images.
  if (!valid || !m_Board.LoadState(chunk, static_cast<u32>(atlasColumns) * atlasRows)) {
    m_bFinishedWaiter = waiter;
    m_hScriptResume.word1 = callRecord;
    return ERR_FAILED;
  }
  m_bFinished = finished;
  m_bExiting = exiting;
  m_nBoardElement = element;
  m_nAtlasColumns = atlasColumns;
  m_nAtlasRows = atlasRows;
  // The images shown are taken again by the start's check, with the tiles' mesh.
  m_aImageTable.clear();
  EndDrag();
  return 0;
}

// ---- Requests ----

i32 CObjectsLevelSliding::LoadEventsFromParam(const char* key, const char* value) {
  if (!key || !value) return SCRIPT_DONE;
  // UtilsStrEqualA returns 0 for a match.
  if (UtilsStrEqualA(key, "sliding_game_play") == 0) {
    const i32 item = FindItemByName(value);
    if (item < 0) return ERR_FAILED;
    m_nBoardElement = item;
    return SCRIPT_DONE;
  }
  if (UtilsStrEqualA(key, "sliding_row_col") == 0) {
    i32 columns = 0, rows = 0;
    ParseColRow(value, &columns, &rows);
    constexpr i32 kMax = SLIDING_MAX_ATLAS;
    // Checked before the casts, which would cut larger or negative numbers down to 16 bits.
    if (columns < 1 || rows < 1 || columns > kMax || rows > kMax) return ERR_FAILED;
    m_nAtlasColumns = static_cast<u16>(columns);
    m_nAtlasRows = static_cast<u16>(rows);
    return SCRIPT_DONE;
  }
  // Stays true for a key that matches nothing below, so unknown keys are accepted without effect.
  bool taken = true;
  if (UtilsStrEqualA(key, "sliding_grid_row_col") == 0) {
    i32 columns = 0, rows = 0;
    ParseColRow(value, &columns, &rows);
    taken = m_Board.SetGridSize(columns, rows);
  } else if (UtilsStrEqualA(key, "sliding_shape") == 0) {
    taken = m_Board.AddShape(value);
  } else if (UtilsStrEqualA(key, "sliding_row") == 0) {
    taken = m_Board.AddRow(value);
  }
  return taken ? SCRIPT_DONE : ERR_FAILED;
}

i32 CObjectsLevelSliding::OnExtraRender(const char* key, const char* value) {
  // The level base goes first; "skip" is looked at only when it has not handled the key.
  if (CObjectsLevel::OnExtraRender(key, value) == SCRIPT_DONE) return SCRIPT_DONE;
  if (UtilsStrEqualA(key, "event") != 0 || UtilsStrEqualA(value, "skip") != 0) return SCRIPT_DONE_NOVALUE;
  Finish();
  return SCRIPT_DONE;
}

i32 CObjectsLevelSliding::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  if (UtilsStrEqualA(event, "reset") != 0) return ERR_FAILED;
  return ResetGrid();
}

// ---- Checks, deal and end ----

bool CObjectsLevelSliding::PrepareBoard() {
  const u32 images = static_cast<u32>(m_nAtlasColumns) * m_nAtlasRows;
  // On failure the previous image table stays as it was.
  if (!m_Board.Validate(images)) return false;
  m_aImageTable = m_Board.ImageTable(images);
  return true;
}

i32 CObjectsLevelSliding::CheckParameters() {
  // PrepareBoard must run before BuildPieceMesh, which refuses an image table that does not fit
  // the atlas.
  if (m_nBoardElement < 0 || !PrepareBoard()) return ERR_FAILED;
  return BuildPieceMesh();
}

i32 CObjectsLevelSliding::BuildPieceMesh() {
  // Build gets the table as a bare pointer, so its length is checked here: a 4 by 3 atlas needs 12
  // entries. After LoadState has emptied the table, PrepareBoard has to fill it first.
  if (m_nBoardElement < 0 || m_aImageTable.size() != static_cast<size_t>(m_nAtlasColumns) * m_nAtlasRows) {
    return ERR_FAILED;
  }
  return m_Pieces.Build(this, static_cast<u32>(m_nBoardElement), m_nAtlasColumns, m_nAtlasRows, m_Board.Columns(),
                        m_Board.Rows(), m_aImageTable.data());
}

i32 CObjectsLevelSliding::ResetGrid() {
  if (!PrepareBoard()) return ERR_FAILED;
  // A board described anew after the start is measured and cut anew for its own sizes.
  if (m_Pieces.m_nImageCount != 0 && BuildPieceMesh() < 0) return ERR_FAILED;
  if (!m_Board.Reset()) return ERR_FAILED;
  // Cleared only after the deal succeeds, so a failed reset leaves a finished game finished.
  m_bFinished = 0;
  m_bExiting = 0;
  return 0;
}

i32 CObjectsLevelSliding::OnSkip() {
  if (CObjectsLevel::OnSkip() < 0) return ERR_FAILED;
  Finish();
  return 0;
}

void CObjectsLevelSliding::Finish() {
  // Set before the notification, so code that it runs already sees the game as finished.
  m_bFinished = 1;
  NotifyFinished();
}
