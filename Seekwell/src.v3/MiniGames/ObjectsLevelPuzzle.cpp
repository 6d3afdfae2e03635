// CObjectsLevelPuzzle: the keys, the deal, the win test and the saved state of the piece puzzle.
#include "MiniGames/ObjectsLevelPuzzle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "MiniGames/ObjectsLevelSwitch.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

// Its size includes the closing null, so the uses below take one off and compare 7 characters.
constexpr const char kPuzzlePrefix[] = "puzzle_";
// The bytes of one saved piece record.
constexpr u64 kPieceBytes = 40;

bool FiniteTriple(const f32 v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

CObjectsLevelPuzzle::CObjectsLevelPuzzle(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 520;
}

CObjectsLevelPuzzle::~CObjectsLevelPuzzle() = default;

i32 CObjectsLevelPuzzle::Release() {
  FreePieces();
  return CObjectsLevel::Release();
}

// The count goes to 0 together with the tables, as HasPieces and the loops over the join tables
// rely on the two agreeing.
void CObjectsLevelPuzzle::FreePieces() {
  m_pieces.clear();
  m_joins.clear();
  m_permissions.clear();
  m_joinTable.clear();
  m_nPieceCount = 0;
}

// Makes one record per piece and three tables of count by count bytes, one byte for each pair: 12
// pieces need 144 bytes per table. Whatever was there before is lost, even when the allocation
// fails.
i32 CObjectsLevelPuzzle::AllocPieces(u32 count) {
  FreePieces();
  const size_t cells = static_cast<size_t>(count) * count;
  try {
    m_pieces.assign(count, PuzzlePiece{-1, 0, 0, 0, {0, 0, 0}, {0, 0, 0}, 0, 0, 0.0f});
    m_joins.assign(cells, 0);
    m_permissions.assign(cells, 0);
    m_joinTable.assign(cells, 0);
  } catch (const std::bad_alloc&) {
    // Some tables may already have their new size, so all are emptied to leave a level without
    // pieces rather than a half-built one.
    FreePieces();
    return ReportOutOfMemory(m_pSharedInfos);
  }
  // Set last, so a count other than 0 means that every table exists.
  m_nPieceCount = count;
  return 0;
}

bool CObjectsLevelPuzzle::HasPieces() const {
  // The board item must be valid too, so a level whose pieces are made but whose board is not yet
  // named still counts as having none.
  return m_nPieceCount != 0 && m_pieces.size() == m_nPieceCount && m_nBoardElement >= 0 &&
         static_cast<u32>(m_nBoardElement) < m_nElementCount;
}

bool CObjectsLevelPuzzle::IsPieceElement(u32 item) const {
  for (const PuzzlePiece& piece : m_pieces) {
    if (piece.m_nElement == static_cast<i32>(item)) return true;
  }
  return false;
}

// ---- Requests ----

i32 CObjectsLevelPuzzle::CheckParameters() {
  // Only the board is required by itself: a level with no pieces passes, since the loop below has
  // nothing to refuse.
  if (m_nBoardElement < 0) return ERR_FAILED;
  // A piece without its item would be picked and drawn as no item at all.
  for (const PuzzlePiece& piece : m_pieces) {
    if (piece.m_nElement < 0) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsLevelPuzzle::OnSkip() {
  // The base level can refuse the skip, and then the puzzle is neither marked finished nor
  // announced.
  if (CObjectsLevel::OnSkip() < 0) return ERR_FAILED;
  m_bFinished = 1;
  NotifyFinished();
  return 0;
}

i32 CObjectsLevelPuzzle::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  if (UtilsStrEqualA(event, "reset") != 0) return ERR_FAILED;
  // The deal is complete when this returns, so the script goes on without waiting. It fails only
  // when a piece has no valid item.
  return DealPieces() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsLevelPuzzle::OnExtraRender(const char* key, const char* value) {
  // The base level has the first say, and only a key it does not take is tried as a skip event,
  // which gets m_bFinished to work on.
  if (CObjectsLevel::OnExtraRender(key, value) == SCRIPT_DONE) return SCRIPT_DONE;
  return FinishOnSkipEvent(key, value, &m_bFinished);
}

// The order of the keys matters: "puzzle_number_element" makes the tables, so it must come before
// "puzzle_game_element", "puzzle_snap" and "snap_piece", and "puzzle_snap" must set the row length
// before the rows arrive. Unknown keys are accepted and ignored.
i32 CObjectsLevelPuzzle::LoadEventsFromParam(const char* key, const char* value) {
  if (!key) return SCRIPT_DONE;
  if (UtilsStrEqualA(key, "snap_piece") == 0) {
    // Rows stay inside the table: no row beyond the N-th, none longer than a table row.
    if (m_nJoinRowCounter >= m_nPieceCount || m_nJoinRowLength > m_nPieceCount) return ERR_FAILED;
    // With 12 pieces and rows of 12, the last row allowed starts at byte 132 and ends at 144,
    // exactly the size of the table.
    u8* row = &m_joinTable[static_cast<size_t>(m_nJoinRowCounter) * m_nJoinRowLength];
    if (CObjectsLevelSwitch::ParseIndexList(row, m_nJoinRowLength, value) < 0) return ERR_FAILED;
    // Counted only after the list was accepted, so after a refused one the next list goes to the
    // same row.
    ++m_nJoinRowCounter;
    return SCRIPT_DONE;
  }
  if (UtilsStrEqualA(key, "finish_snap") == 0) {
    m_bFinishBySnap = ParseInt(value) == 1 ? 1 : 0;
    return SCRIPT_DONE;
  }
  if (std::strncmp(key, kPuzzlePrefix, sizeof(kPuzzlePrefix) - 1) != 0) return SCRIPT_DONE;
  const char* name = key + sizeof(kPuzzlePrefix) - 1;
  const i32 n = ParseInt(value);
  if (UtilsStrEqualA(name, "game_play") == 0) {
    const i32 item = FindItemByName(value);
    if (item < 0) return ERR_FAILED;
    m_nBoardElement = item;
  } else if (UtilsStrEqualA(name, "rotate") == 0) {
    m_bRotate = n == 1 ? 1 : 0;
  } else if (UtilsStrEqualA(name, "grid") == 0) {
    m_bGrid = n == 1 ? 1 : 0;
  } else if (UtilsStrEqualA(name, "grid_row_col") == 0) {
    i32 columns, rows;
    ParseColRow(value, &columns, &rows);
    m_nGridColumns = ColRowByte(columns);
    m_nGridRows = ColRowByte(rows);
  } else if (UtilsStrEqualA(name, "snap_range") == 0) {
    m_nSnapRange = n > 0 ? static_cast<u8>(n) : 1;
  } else if (UtilsStrEqualA(name, "number_element") == 0) {
    // A count below 1 is taken as 1.
    const u32 count = n >= 1 ? static_cast<u32>(n) : 1u;
    // The tables are sized once, for pieces the level has: another count later would read and
    // write them as if they had its size.
    if (!m_pieces.empty()) return count == m_nPieceCount ? SCRIPT_DONE : ERR_FAILED;
    // Checked before anything is allocated, as the tables grow with the square of the count.
    if (count > m_nElementCount || count > PUZZLE_MAX_PIECES) return ERR_FAILED;
    const i32 allocated = AllocPieces(count);
    if (allocated < 0) return allocated;
  } else if (UtilsStrEqualA(name, "game_element") == 0) {
    // Every name is found before any piece changes.
    std::vector<i32> items(m_pieces.size(), -1);
    for (u32 i = 0; i < items.size(); ++i) {
      char number[16];
      // Items are numbered from 1 with at least two digits: for the value "part", piece 0 looks
      // for "part_01" and piece 11 for "part_12". Before the pieces are made the loop has no turns
      // and the key does nothing.
      std::snprintf(number, sizeof(number), "_%02u", i + 1);
      items[i] = FindItemByName((std::string(value ? value : "") + number).c_str());
      if (items[i] < 0) return ERR_FAILED;
    }
    for (u32 i = 0; i < items.size(); ++i) m_pieces[i].m_nElement = items[i];
  } else if (UtilsStrEqualA(name, "selected_color") == 0) {
    m_nSelectedColor = ParseHexColor(value, 0xFFFFFFFFu);
  } else if (UtilsStrEqualA(name, "random_count") == 0) {
    m_nRandomCount = n > 0 ? static_cast<u8>(n) : 1;
  } else if (UtilsStrEqualA(name, "snap") == 0) {
    const u32 length = n >= 0 ? static_cast<u32>(n) : 0u;
    // Before the pieces are made the count is 0, so any length above 0 is refused.
    if (length > m_nPieceCount) return ERR_FAILED;
    m_nJoinRowLength = length;
    // The rows start again from the first, so a second "puzzle_snap" lets the script overwrite the
    // table.
    m_nJoinRowCounter = 0;
  }
  return SCRIPT_DONE;
}

// ---- The game ----

void CObjectsLevelPuzzle::PlayArea(f32 area[4]) const {
  const CSharedInfosEx* ex = m_pSharedInfos ? m_pSharedInfos->m_pSharedInfosEx : nullptr;
  // Without the extended infos the area is all zeros, and the deal then scatters the pieces around
  // the origin.
  for (u32 i = 0; i < 4; ++i) area[i] = ex ? ex->m_rcVisible[i] : 0.0f;
}

// Starts a new game: forgets the joins, notes where each piece belongs and scatters the pieces
// over the visible area. All items are checked first, so a failed deal leaves the running game as
// it was.
i32 CObjectsLevelPuzzle::DealPieces() {
  for (const PuzzlePiece& piece : m_pieces) {
    if (piece.m_nElement < 0 || static_cast<u32>(piece.m_nElement) >= m_nElementCount) return ERR_FAILED;
  }
  m_bFinished = 0;
  std::fill(m_joins.begin(), m_joins.end(), 0);
  // Each deal starts from the script's table again, so nothing left in the permissions by an
  // earlier game carries over.
  m_permissions = m_joinTable;
  f32 area[4];
  PlayArea(area);
  // One over 2 to the 32nd power turns a 32-bit random value into a fraction from 0 up to, but not
  // including, 1: 2147483648 becomes 0.5.
  constexpr f64 kScale = 1.0 / 4294967296.0;
  for (u32 i = 0; i < m_pieces.size(); ++i) {
    PuzzlePiece& piece = m_pieces[i];
    const u32 item = static_cast<u32>(piece.m_nElement);
    vec3 home;
    // The home is read from the item's own position. The deal writes only m_vPosition and does not
    // move the item, so the scattered place is not taken for the home.
    GetElementWorldPosition(&home, item);
    piece.m_vHome[0] = home.x, piece.m_vHome[1] = home.y, piece.m_vHome[2] = home.z;
    const f32* rect = GetElement(item)->m_rcDesign;
    // Half the item's size, used to keep the whole piece and not just its centre inside the area.
    const f64 w = (rect[2] - rect[0]) / 2.0, h = (rect[3] - rect[1]) / 2.0;
    const f64 r1 = UtilsRandom(m_pSharedInfos) * kScale;
    const f64 r2 = UtilsRandom(m_pSharedInfos) * kScale;
    // In an area from 0 to 800, a piece 100 wide gets a centre between 50 and 750, and a fraction
    // of 0.5 puts it at 400.
    piece.m_vPosition[0] = static_cast<f32>((area[0] + w) + r1 * ((area[2] - w) - (area[0] + w)));
    piece.m_vPosition[1] = static_cast<f32>((area[1] + h) + r2 * ((area[3] - h) - (area[1] + h)));
    piece.m_vPosition[2] = 0.0f;
    piece.m_bPlaced = piece.m_bJoined = piece.m_bDragging = 0;
    // The index gives every piece a layer of its own, from 0 to the count less one, the range
    // LoadState accepts.
    piece.m_nLayer = i;
    // At most two quarter turns: only clicks reach the third.
    piece.m_nRotation = m_bRotate ? static_cast<u8>(UtilsRandomBelow(m_pSharedInfos, 3)) : 0;
    piece.m_fDragDistance = 0.0f;
  }
  return 0;
}

bool CObjectsLevelPuzzle::IsSolved() const {
  // Without finish_snap every piece must be placed. With it, places do not matter and only the
  // joins are looked at.
  if (!m_bFinishBySnap) {
    for (const PuzzlePiece& piece : m_pieces) {
      if (!piece.m_bPlaced) return false;
    }
    return true;
  }
  // Only pairs of consecutive pieces are tested: four pieces need 0-1, 1-2 and 2-3, while a join
  // 0-2 adds nothing. Adding 1 to k, rather than taking 1 from the count, keeps a count of 0 from
  // wrapping round.
  for (u32 k = 0; k + 1 < m_nPieceCount; ++k) {
    if (!Cell(m_joins, k, k + 1)) return false;
  }
  return true;
}

void CObjectsLevelPuzzle::TestSolved() {
  if (!IsSolved()) return;
  // The flag is set before the notification, so code called from there already sees a finished
  // game. It is not tested here, so each call on a solved board notifies.
  m_bFinished = 1;
  NotifyFinished();
}

// Turns an offset by quarter turns without rounding: (3, 1) becomes (-1, 3) for 1, (-3, -1) for 2
// and (1, -3) for 3. Any other value leaves it as it is. x and y are copies, so the results may be
// written over the caller's own values.
void CObjectsLevelPuzzle::RotateOffset(f32 x, f32 y, u32 rotation, f32* ox, f32* oy) {
  switch (rotation) {
    case 1: *ox = -y, *oy = x; break;
    case 2: *ox = -x, *oy = -y; break;
    case 3: *ox = y, *oy = -x; break;
    default: *ox = x, *oy = y; break;
  }
}

// ---- Saved state ----

i32 CObjectsLevelPuzzle::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  if (!chunk) return ERR_FAILED;
  const u32 n = m_nPieceCount;
  // The order and sizes of the fields are the format, and LoadState must read them the same way.
  // With no pieces, only these three values and the waiter are written.
  bool written = ChunkPut(chunk, m_nBoardElement) && ChunkPut(chunk, m_bFinished) && ChunkPut(chunk, n);
  if (written && n) {
    for (const PuzzlePiece& p : m_pieces) {
      // One record is 40 bytes: two numbers of 4, two single bytes, two positions of 12, two more
      // bytes and a distance of 4. A field added here must also change kPieceBytes and the read in
      // LoadState.
      written = written && ChunkPut(chunk, p.m_nElement) && ChunkPut(chunk, p.m_nLayer) &&
                ChunkPut(chunk, p.m_nRotation) && ChunkPut(chunk, p.m_bDragging) && ChunkPut(chunk, p.m_vHome) &&
                ChunkPut(chunk, p.m_vPosition) && ChunkPut(chunk, p.m_bPlaced) && ChunkPut(chunk, p.m_bJoined) &&
                ChunkPut(chunk, p.m_fDragDistance);
    }
    const u32 cells = n * n;
    written = written && chunk->Write(m_joins.data(), 1, cells) && chunk->Write(m_permissions.data(), 1, cells) &&
              ChunkPut(chunk, m_bTurnArmed) && ChunkPut(chunk, m_nJoinRowCounter) &&
              ChunkPut(chunk, m_nSelectedColor) && ChunkPut(chunk, m_nRandomCount) && ChunkPut(chunk, m_nSnapRange) &&
              chunk->Write(m_joinTable.data(), 1, cells) && ChunkPut(chunk, m_bRotate) &&
              ChunkPut(chunk, m_bFinishBySnap) && ChunkPut(chunk, m_bGrid) && ChunkPut(chunk, m_nGridColumns) &&
              ChunkPut(chunk, m_nGridRows) && ChunkPut(chunk, m_nJoinRowLength);
  }
  if (!written) return ERR_FAILED;
  return SaveFinishedWaiter(chunk);
}

i32 CObjectsLevelPuzzle::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // Read whole and checked before anything is kept.
  CObjectsLevelPuzzle s(m_pSharedInfos, m_nIndex, m_nConstructId);
  s.m_nElementCount = m_nElementCount;
  u32 n = 0;
  if (!ChunkGet(chunk, &s.m_nBoardElement) || !ChunkGet(chunk, &s.m_bFinished) || !ChunkGet(chunk, &n)) {
    return ERR_FAILED;
  }
  // Item numbers index this level's elements, so anything but -1 or an existing item is refused.
  const auto itemOrNone = [this](i32 item) { return item == -1 || (item >= 0 && static_cast<u32>(item) < m_nElementCount); };
  if (!itemOrNone(s.m_nBoardElement)) return ERR_FAILED;
  if (n) {
    // The count is checked against the level's items and the bytes there are before any table
    // is made for it.
    const u64 bytes = kPieceBytes * n + 3ull * n * n;
    // For 12 pieces this asks for 480 bytes of records and 432 of tables, 912 in all. The settings
    // that follow are not in the sum and are covered by their own reads.
    if (n > m_nElementCount || n > PUZZLE_MAX_PIECES || bytes > chunk->GetDataLength()) return ERR_FAILED;
    if (s.AllocPieces(n) < 0) return ERR_OUT_OF_MEMORY;
    bool read = true;
    for (PuzzlePiece& p : s.m_pieces) {
      // The first failed read or bad value turns read false, and the rest of the chain is then
      // skipped for all later pieces. A rotation of 3 is valid here although a deal does not give
      // it.
      read = read && ChunkGet(chunk, &p.m_nElement) && ChunkGet(chunk, &p.m_nLayer) && ChunkGet(chunk, &p.m_nRotation) &&
             ChunkGet(chunk, &p.m_bDragging) && ChunkGet(chunk, &p.m_vHome) && ChunkGet(chunk, &p.m_vPosition) &&
             ChunkGet(chunk, &p.m_bPlaced) && ChunkGet(chunk, &p.m_bJoined) && ChunkGet(chunk, &p.m_fDragDistance) &&
             itemOrNone(p.m_nElement) && p.m_nLayer < n && p.m_nRotation <= 3 && FiniteTriple(p.m_vHome) &&
             FiniteTriple(p.m_vPosition) && std::isfinite(p.m_fDragDistance);
    }
    const u32 cells = n * n;
    // The row counter may equal n, which means that every row has been filled.
    read = read && chunk->Read(s.m_joins.data(), 1, cells) && chunk->Read(s.m_permissions.data(), 1, cells) &&
           ChunkGet(chunk, &s.m_bTurnArmed) && ChunkGet(chunk, &s.m_nJoinRowCounter) &&
           ChunkGet(chunk, &s.m_nSelectedColor) && ChunkGet(chunk, &s.m_nRandomCount) &&
           ChunkGet(chunk, &s.m_nSnapRange) && chunk->Read(s.m_joinTable.data(), 1, cells) &&
           ChunkGet(chunk, &s.m_bRotate) && ChunkGet(chunk, &s.m_bFinishBySnap) && ChunkGet(chunk, &s.m_bGrid) &&
           ChunkGet(chunk, &s.m_nGridColumns) && ChunkGet(chunk, &s.m_nGridRows) &&
           ChunkGet(chunk, &s.m_nJoinRowLength) && s.m_nJoinRowCounter <= n && s.m_nJoinRowLength <= n;
    if (!read) return ERR_FAILED;
  }
  // A state of no pieces holds no settings: the level keeps its own.
  FreePieces();
  m_nBoardElement = s.m_nBoardElement;
  m_bFinished = s.m_bFinished;
  // The old pointer position belongs to the game before the load, so no movement is measured from
  // it.
  m_vLastPointer[0] = m_vLastPointer[1] = m_vLastPointer[2] = 0.0f;
  if (n) {
    m_nPieceCount = n;
    // Swapping hands over the tables without copying them, and the emptied ones go away with the
    // temporary level.
    m_pieces.swap(s.m_pieces);
    m_joins.swap(s.m_joins);
    m_permissions.swap(s.m_permissions);
    m_joinTable.swap(s.m_joinTable);
    m_bTurnArmed = s.m_bTurnArmed;
    m_nJoinRowCounter = s.m_nJoinRowCounter;
    m_nSelectedColor = s.m_nSelectedColor;
    m_nRandomCount = s.m_nRandomCount;
    m_nSnapRange = s.m_nSnapRange;
    m_bRotate = s.m_bRotate;
    m_bFinishBySnap = s.m_bFinishBySnap;
    m_bGrid = s.m_bGrid;
    m_nGridColumns = s.m_nGridColumns;
    m_nGridRows = s.m_nGridRows;
    m_nJoinRowLength = s.m_nJoinRowLength;
  }
  // The waiter was saved last, with or without pieces, so it is read after everything else.
  return LoadFinishedWaiter(chunk);
}
