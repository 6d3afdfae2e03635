// CGridLevel: cells, grid mesh, hit test, moves, animation, win test, drawing and the cells of
// the saved state, shared by the switch and jigsaw grids.
#include "MiniGames/GridLevel.h"

#include <cmath>
#include <numbers>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "Managers/SurroundManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ItemListIterator.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kMeshCreationFlags = 0x28010;
constexpr u32 kMeshRenderFlags = 0x20C29;
constexpr u32 kDebugOverlayFlag = 0x4000;
constexpr u32 kLocalizedFlag = 0x800;
constexpr u32 kDebugColor = 0xFF00FF00u;
// A move animates for about 6.7 frame units (0.22 s).
constexpr f64 kAnimRate = 0.15;
// Shuffle rounds while the grid stays solved before the deal gives up.
constexpr u32 kMaxDealRounds = 100;
// One quarter turn in radians; a cell's turns, 0 to 3, are multiplied by it.
constexpr f32 kQuarter = std::numbers::pi_v<f32> / 2.0f;

// The finite test also rejects NaN and infinity, so a bad item rectangle cannot become a cell
// size.
bool PositiveFinite(f32 v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

CGridLevel::CGridLevel(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {}

CGridLevel::~CGridLevel() = default;

i32 CGridLevel::Load() {
  if (CObjectsLevel::Load() < 0) return ERR_FAILED;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  // A repeated Load keeps the mesh it has. The new mesh has no cells yet; BuildGridMesh fills it.
  if (!m_pGridMesh) m_pGridMesh = engine->CreateObject(kMeshCreationFlags, kMeshRenderFlags);
  return m_pGridMesh ? 0 : ERR_FAILED;
}

i32 CGridLevel::Release() {
  if (m_pGridMesh) {
    // The mesh goes back to the engine that created it, and the pointer is cleared so the next
    // Load creates another and the drawing methods skip it meanwhile.
    if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseObject(m_pGridMesh);
    m_pGridMesh = nullptr;
  }
  m_cells.clear();
  return CObjectsLevel::Release();
}

i32 CGridLevel::ReleaseModel(bool force) {
  // Only the mesh's own Release is called and the pointer is kept, unlike in Release, so
  // BuildGridMesh can fill the same object again.
  if (m_pGridMesh) m_pGridMesh->Release();
  return CObjectsLevel::ReleaseModel(force);
}

// ---- The frame ----

void CGridLevel::Update() {
  CObjectsLevel::Update();
  if (m_nAnimKind == GRID_ANIM_NONE) return;
  // The step follows the frame factor, so the duration does not depend on the frame rate. At a
  // factor of 1 the progress is 0.9 after six frames and 1.05 after seven, which ends the move.
  m_fAnimProgress = static_cast<f32>(m_fAnimProgress + m_pSharedInfos->m_dFrameFactor * kAnimRate);
  if (m_fAnimProgress > 1.0f) {
    // The win is tested when the animation ends, not when the cells change, so the finish is not
    // announced while a piece is still on its way.
    TestWin();
    m_nAnimKind = GRID_ANIM_NONE;
    m_fAnimProgress = 0.0f;
  }
}

void CGridLevel::TestWin() {
  // The flag is rewritten by each test, so a grid that is no longer solved becomes unfinished
  // again.
  m_bFinished = IsSolved() ? 1 : 0;
  if (m_bFinished) NotifyFinished();
}

void CGridLevel::Draw() {
  CObjectsLevel::Draw();
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!ex || !ex->m_bDebugMode || !ex->m_bDebugLevelName || !ex->m_bDebugExtraText) return;
  if (!m_pGridMesh || !HasGrid()) return;
  // The overlay flag replaces the localized flag for this pass only, and the line after the loop
  // swaps them back. The mesh is shared with DrawElement, so leaving early in between would change
  // the normal drawing.
  m_pGridMesh->m_nRenderFlags = (m_pGridMesh->m_nRenderFlags | kDebugOverlayFlag) & ~kLocalizedFlag;
  for (u32 cell = 0; cell < m_cells.size(); ++cell) {
    if (m_cells[cell].m_nPiece == m_nEmptyPiece) continue;
    f32 x, y;
    CellCentre(cell, &x, &y);
    DrawPiece(m_cells[cell], x, y, 0.0f, kDebugColor);
  }
  m_pGridMesh->m_nRenderFlags = (m_pGridMesh->m_nRenderFlags & ~kDebugOverlayFlag) | kLocalizedFlag;
}

void CGridLevel::CellCentre(u32 cell, f32* x, f32* y) const {
  // Cells are numbered row by row. With 4 columns, cell 6 is column 2, row 1; with a left edge of
  // 10 and a width of 50 its centre is at x 10 + 2.5 * 50 = 135. The column count must not be 0.
  const u32 column = cell % m_nColumns, row = cell / m_nColumns;
  *x = m_fGridLeft + (static_cast<f32>(column) + 0.5f) * m_fCellWidth;
  *y = m_fGridTop + (static_cast<f32>(row) + 0.5f) * m_fCellHeight;
}

void CGridLevel::DrawPiece(const GridCell& cell, f32 x, f32 y, f32 extraAngle, u32 color) {
  // A piece beyond the mesh (a state loaded before the mesh was built) is not drawn.
  if (!m_pGridMesh || cell.m_nPiece >= m_pGridMesh->m_nEntryCount) return;
  // The item index is used unchecked here; the drawing methods that lead here test HasGrid first.
  const f32* world = GetElement(static_cast<u32>(m_nGamePlayElement))->m_mFinal;
  vec3 centre;
  m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&centre, x, y, 0.0f, world);
  m_pGridMesh->ResetMatrixPointer();
  m_pGridMesh->SetMatrix(world);
  // The matrix supplies the item's orientation and scale, then the position is set to the
  // transformed cell centre. The quads are built around their own centre, so the rotation below
  // turns a piece in place.
  m_pGridMesh->SetPosition(centre.x, centre.y, centre.z);
  const f32 angle = static_cast<f32>(cell.m_nTurns) * kQuarter + extraAngle;
  if (angle != 0.0f) m_pGridMesh->RotateZ(angle);
  m_pGridMesh->SetColor(color);
  m_pGridMesh->RenderEntry(cell.m_nPiece);
}

i32 CGridLevel::DrawElement(u32 item) {
  if (!HasGrid() || item != static_cast<u32>(m_nGamePlayElement)) {
    return CObjectsLevel::DrawElement(item);
  }
  // A state loaded before the level was started has cells but no mesh yet.
  if (m_pGridMesh && m_pGridMesh->m_nEntryCount != m_cells.size()) BuildGridMesh();
  // The moving cells are left out of the first pass and drawn in the second, so they pass over the
  // resting pieces and over whatever DrawExtra adds.
  const bool animating = m_nAnimKind == GRID_ANIM_SWAP || m_nAnimKind == GRID_ANIM_TURN;
  const auto colorOf = [this](u32 cell) { return cell == m_nSelectedCell ? m_nSelectedColor : 0xFFFFFFFFu; };
  const auto isAnimated = [this](u32 cell) {
    return static_cast<i32>(cell) == m_nAnimCellA || static_cast<i32>(cell) == m_nAnimCellB;
  };
  // Column by column, each from the top.
  for (u32 column = 0; column < m_nColumns; ++column) {
    for (u32 row = 0; row < m_nRows; ++row) {
      const u32 cell = row * m_nColumns + column;
      if (m_cells[cell].m_nPiece == m_nEmptyPiece || (animating && isAnimated(cell))) continue;
      f32 x, y;
      CellCentre(cell, &x, &y);
      DrawStaticPiece(cell, x, y, colorOf(cell));
    }
  }
  DrawExtra();
  // The base class does not draw this item, so its draw state is set here.
  GetElement(item)->m_nDrawState = 3;
  if (m_nAnimKind == GRID_ANIM_NONE) return 0;
  for (u32 column = 0; column < m_nColumns; ++column) {
    for (u32 row = 0; row < m_nRows; ++row) {
      const u32 cell = row * m_nColumns + column;
      if (!isAnimated(cell)) continue;
      f32 x, y;
      CellCentre(cell, &x, &y);
      if (m_nAnimKind == GRID_ANIM_SWAP) {
        const i32 other = static_cast<i32>(cell) == m_nAnimCellA ? m_nAnimCellB : m_nAnimCellA;
        // The partner index can be -1 or out of range, for example in a restored state, and then
        // there is no starting point to move from.
        if (other < 0 || static_cast<u32>(other) >= m_cells.size()) continue;
        f32 ox, oy;
        CellCentre(static_cast<u32>(other), &ox, &oy);
        // SwapCells has already exchanged the data, so a piece is drawn from its old cell towards
        // the one it now occupies. With its cell at x 25, the other at 125 and a progress of 0.25,
        // it stands at 25 + 100 * 0.75 = 100.
        const f32 back = 1.0f - m_fAnimProgress;
        DrawPiece(m_cells[cell], x + (ox - x) * back, y + (oy - y) * back, 0.0f, colorOf(cell));
      } else if (m_nAnimKind == GRID_ANIM_TURN && static_cast<i32>(cell) == m_nAnimCellA) {
        // RotateCell has already counted the new turn, so the drawing starts a quarter turn back
        // and reaches 0 at the end; halfway it is 45 degrees short.
        DrawPiece(m_cells[cell], x, y, m_fAnimProgress * kQuarter - kQuarter, colorOf(cell));
      }
    }
  }
  return 0;
}

void CGridLevel::DrawStaticPiece(u32 cell, f32 x, f32 y, u32 color) { DrawPiece(m_cells[cell], x, y, 0.0f, color); }

// ---- Pointer ----

void CGridLevel::LocalPoint(f32 x, f32 y, f32* lx, f32* ly) {
  vec3 local;
  ScreenToElementLocal(&local, x, y, 0.0f, static_cast<u32>(m_nGamePlayElement));
  *lx = local.x;
  *ly = local.y;
}

bool CGridLevel::GamePlayUnder(f32 x, f32 y) {
  // The item must be the one picked at this point, so something picked in its place keeps the grid
  // from reacting. The test for a negative index comes before the cast to unsigned.
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  return PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) == 0 && m_nGamePlayElement >= 0 &&
         pick.m_nElement == static_cast<u32>(m_nGamePlayElement);
}

// Takes a point in the item's local space, as LocalPoint gives it. The outputs are written only
// when a cell is found.
bool CGridLevel::CellAt(f32 x, f32 y, i32* column, i32* row) const {
  const f32 w = m_fCellWidth, h = m_fCellHeight;
  for (u32 c = 0; c < m_nColumns; ++c) {
    const f32 left = m_fGridLeft + static_cast<f32>(c) * w;
    // Both comparisons are strict, so a point exactly on a border belongs to no cell: with a left
    // edge of 0 and a width of 50, x 50 is in neither column 0 nor column 1.
    if (!(left < x && x < left + w)) continue;
    for (u32 r = 0; r < m_nRows; ++r) {
      const f32 top = m_fGridTop + static_cast<f32>(r) * h;
      if (top < y && y < top + h) {
        *column = static_cast<i32>(c);
        *row = static_cast<i32>(r);
        return true;
      }
    }
  }
  return false;
}

i32 CGridLevel::PressCell(f32 x, f32 y) {
  // A press outside the item fails before anything changes, so the previous press state stays.
  // Past this point the result is 0 on a cell and 1 on the item but between or outside the cells.
  if (!GamePlayUnder(x, y)) return ERR_FAILED;
  f32 lx, ly;
  LocalPoint(x, y, &lx, &ly);
  for (GridCell& cell : m_cells) cell.m_nSlideMask = 0;
  m_nPressedColumn = m_nPressedRow = m_nDragColumn = m_nDragRow = -1;
  i32 column, row;
  bool found = CellAt(lx, ly, &column, &row);
  if (found) {
    m_nPressedColumn = column;
    m_nPressedRow = row;
    // An empty cell counts as pressed but gives nothing to drag, so the drag fields stay at -1 and
    // the release makes no sound.
    if (m_cells[static_cast<u32>(row) * m_nColumns + static_cast<u32>(column)].m_nPiece != m_nEmptyPiece) {
      m_nDragColumn = column;
      m_nDragRow = row;
    }
  }
  m_vDragOffset[0] = m_vDragOffset[1] = m_vDragOffset[2] = 0.0f;
  m_vPointer[0] = lx, m_vPointer[1] = ly, m_vPointer[2] = 0.0f;
  return found ? 0 : 1;
}

i32 CGridLevel::OnPointerDown(f32 x, f32 y, u8 flag) {
  // The result is not used: the base class receives the press whether or not it hit a cell.
  if (HasGrid()) PressCell(x, y);
  return CObjectsLevel::OnPointerDown(x, y, flag);
}

i32 CGridLevel::OnPointerMove(f32 x, f32 y, u8 flag) {
  if (!HasGrid()) return CObjectsLevel::OnPointerMove(x, y, flag);
  LocalPoint(x, y, &m_vPointer[0], &m_vPointer[1]);
  m_vPointer[2] = 0.0f;
  // The offset is only limited here, not derived from the pointer.
  ClampDragOffset();
  return 0;
}

void CGridLevel::ClampDragOffset() {
  // A drag reaches at most one cell either way: with a width of 50, an offset of 70 becomes 50 and
  // -70 becomes -50.
  m_vDragOffset[0] = std::fmax(-m_fCellWidth, std::fmin(m_fCellWidth, m_vDragOffset[0]));
  m_vDragOffset[1] = std::fmax(-m_fCellHeight, std::fmin(m_fCellHeight, m_vDragOffset[1]));
}

i32 CGridLevel::OnPointerUp(f32 x, f32 y, u8 flag) {
  if (!HasGrid()) return CObjectsLevel::OnPointerUp(x, y, flag);
  // This must run before EndPress, which resets the drag fields it tests. The sound plays only if
  // the press took hold of a piece.
  if (m_nDragColumn >= 0 || m_nDragRow >= 0) PlayMoveSound();
  EndPress();
  return 0;
}

void CGridLevel::EndPress() {
  // OnClick compares its cell with the pressed column and row, so a click has to be handled before
  // this reset. The selection is kept, since a swap needs two separate clicks.
  m_nPressedColumn = m_nPressedRow = m_nDragColumn = m_nDragRow = -1;
  m_vDragOffset[0] = m_vDragOffset[1] = m_vDragOffset[2] = 0.0f;
  m_vPointer[0] = m_vPointer[1] = m_vPointer[2] = 0.0f;
}

void CGridLevel::ClearPointerState() {
  EndPress();
  // Unlike EndPress this also drops the selection, which matters when the cells are dealt again or
  // removed and the old index means nothing.
  m_nSelectedCell = GRID_NO_CELL;
}

void CGridLevel::PlayMoveSound() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds || m_nGamePlayElement < 0) return;
  // An item without a click sound of its own, marked by 0, gets the default one.
  const u32 clickSound = GetElement(static_cast<u32>(m_nGamePlayElement))->m_nClickSound;
  if (clickSound != 0) {
    sounds->PlayItemClickSound(m_nIndex, clickSound);
  } else {
    sounds->PlayDefaultClickSound();
  }
}

i32 CGridLevel::OnClick(f32 x, f32 y, u8 flag) {
  if (!HasGrid() || !GamePlayUnder(x, y)) return CObjectsLevel::OnClick(x, y, flag);
  f32 lx, ly;
  LocalPoint(x, y, &lx, &ly);
  i32 column, row;
  if (!CellAt(lx, ly, &column, &row)) return CObjectsLevel::OnClick(x, y, flag);
  const u32 cell = static_cast<u32>(row) * m_nColumns + static_cast<u32>(column);
  // The click counts only if it ends on the cell where the press began and that cell holds a
  // piece; otherwise it is refused without changing the selection.
  if (column != m_nPressedColumn || row != m_nPressedRow || m_cells[cell].m_nPiece == m_nEmptyPiece) {
    return ERR_FAILED;
  }
  // Clicking the selected piece again deselects it, and it also keeps a cell from being swapped
  // with itself.
  if (cell == m_nSelectedCell) {
    m_nSelectedCell = GRID_NO_CELL;
    return 0;
  }
  if (m_nSelectedCell == GRID_NO_CELL) {
    // Switching takes two clicks, and the first only selects. Rotation needs no selection and acts
    // at once; in the other modes the click is accepted without effect.
    if (m_nGameMode == GRID_MODE_SWITCH && (m_nGameFlags & GRID_SWITCH)) {
      m_nSelectedCell = static_cast<u16>(cell);
      return 0;
    }
    if (m_nGameMode != GRID_MODE_ROTATE || !(m_nGameFlags & GRID_ROTATE)) return 0;
    RotateCell(cell);
  } else {
    if (m_nGameMode != GRID_MODE_SWITCH) return 0;
    // If the two cells may not be exchanged, the selection moves to the new cell, so the player
    // can go on from there.
    if (!(m_nGameFlags & GRID_SWITCH) || !CanSwap(m_nSelectedCell, cell)) {
      m_nSelectedCell = static_cast<u16>(cell);
      return 0;
    }
    SwapCells(m_nSelectedCell, cell);
  }
  PlayMoveSound();
  m_nSelectedCell = GRID_NO_CELL;
  return 0;
}

// ---- Moves ----

bool CGridLevel::HasGrid() const {
  // The guard for the rest of the class: it ensures that there are cells and that the game play
  // index is within the element count.
  return !m_cells.empty() && m_nGamePlayElement >= 0 && static_cast<u32>(m_nGamePlayElement) < m_nElementCount;
}

void CGridLevel::DropCells() {
  m_cells.clear();
  ClearPointerState();
  // The animation holds cell indices, so it has to end together with the cells it refers to.
  m_nAnimKind = GRID_ANIM_NONE;
  m_nAnimCellA = m_nAnimCellB = -1;
  m_fAnimProgress = 0.0f;
}

bool CGridLevel::SwapCells(u32 a, u32 b) {
  // The whole cell is exchanged, so a piece keeps its turns when it moves. The data changes at
  // once, and the animation only lets the picture catch up.
  std::swap(m_cells[a], m_cells[b]);
  m_nAnimCellA = static_cast<i32>(a);
  m_nAnimCellB = static_cast<i32>(b);
  m_nAnimKind = GRID_ANIM_SWAP;
  return true;
}

bool CGridLevel::RotateCell(u32 cell) {
  // Turns wrap from 3 to 0, so four clicks bring a piece back upright.
  m_cells[cell].m_nTurns = static_cast<u8>((m_cells[cell].m_nTurns + 1) % 4);
  m_nAnimCellA = static_cast<i32>(cell);
  m_nAnimCellB = -1;
  m_nAnimKind = GRID_ANIM_TURN;
  return true;
}

bool CGridLevel::IsSolved() const {
  for (u32 cell = 0; cell < m_cells.size(); ++cell) {
    const GridCell& c = m_cells[cell];
    if (c.m_nPiece == m_nEmptyPiece) continue;
    // A piece's number is the cell it belongs in, so the grid is solved when each piece that is
    // not empty sits in its own cell with no turns. A grid without cells also counts as solved.
    if (c.m_nPiece != cell || c.m_nTurns != 0) return false;
  }
  return true;
}


i32 CGridLevel::PrepareDatas() {
  m_bFinished = 0;
  ClearPointerState();
  m_cells.assign(CellCount(), GridCell{0, 0, 0});
  // The deal starts from the solved order and mixes it by moves. Column and row counts are bytes,
  // so the highest possible number, 255 * 255 - 1, fits in 16 bits.
  for (u32 cell = 0; cell < m_cells.size(); ++cell) m_cells[cell].m_nPiece = static_cast<u16>(cell);
  i32 result = 0;
  // A grid without a size has no cell to move and is always solved.
  if (m_cells.empty() || (m_nGameFlags != 0 && !CanShuffle())) {
    result = ERR_FAILED;
  } else {
    // The draws are counted across all rounds, so the limit holds for the whole deal.
    u32 draws = 0;
    // A shuffle can undo itself, for example by swapping the same two cells twice, so rounds
    // repeat until the grid is unsolved. With no game flags the loop does not run, and the solved
    // order is returned as a success.
    for (u32 round = 0; m_nGameFlags != 0 && IsSolved() && result == 0; ++round) {
      if (round == kMaxDealRounds) {
        result = ERR_FAILED;
        break;
      }
      for (u32 move = 0; move < m_nRandomCount && result == 0; ++move) {
        result = RandomMove(&draws);
        if (draws > GRID_MAX_DEAL_DRAWS) result = ERR_FAILED;
      }
    }
  }
  if (result < 0) UtilsLog(m_pSharedInfos->m_szLogPath, 1, DealFailedLine());
  // Shuffle moves made through SwapCells or RotateCell start an animation. Clearing it shows the
  // dealt grid at rest and keeps Update from testing for a win straight after the deal.
  m_nAnimCellA = -1;
  m_nAnimKind = GRID_ANIM_NONE;
  m_nAnimCellB = -1;
  return result;
}

i32 CGridLevel::BuildGridMesh() {
  if (!m_pGridMesh || !m_pMesh || m_nGamePlayElement < 0 || static_cast<u32>(m_nGamePlayElement) >= m_nElementCount) {
    return ERR_FAILED;
  }
  const u32 item = static_cast<u32>(m_nGamePlayElement);
  // The item's index is also used as an entry of the level's mesh, so it is checked there too, and
  // zero counts are refused before the divisions.
  if (item >= m_pMesh->m_nEntryCount || m_nColumns == 0 || m_nRows == 0) return ERR_FAILED;
  const f32* rect = GetElement(item)->m_rcDesign;
  const f32 width = (rect[2] - rect[0]) / static_cast<f32>(m_nColumns);
  const f32 height = (rect[3] - rect[1]) / static_cast<f32>(m_nRows);
  // The size is checked before the members are written, so an unusable rectangle leaves the
  // previous cell layout in place.
  if (!PositiveFinite(width) || !PositiveFinite(height)) return ERR_FAILED;
  vec2 uv0, uv1;
  m_pMesh->GetEntryUVBounds(item, &uv0, &uv1);
  m_fCellWidth = width;
  m_fCellHeight = height;
  m_fGridLeft = rect[0];
  m_fGridTop = rect[1];
  // Each cell shows its own slice of the item's picture. With u running from 0.2 to 0.6 over 4
  // columns a slice is 0.1 wide, and column 2 covers 0.4 to 0.5.
  const f32 du = (uv1.x - uv0.x) / static_cast<f32>(m_nColumns);
  const f32 dv = (uv1.y - uv0.y) / static_cast<f32>(m_nRows);

  const u32 cells = CellCount();
  // One entry per cell, each with four vertices and four indices. Entries follow the cell order of
  // the solved grid, which is why DrawPiece can use a piece's number as its entry.
  if (m_pGridMesh->InitConstruct(cells, 4 * cells, 4 * cells) < 0) return ERR_FAILED;
  m_pGridMesh->LockIndices();
  const f32 hw = width / 2.0f, hh = height / 2.0f;
  for (u32 row = 0; row < m_nRows; ++row) {
    for (u32 column = 0; column < m_nColumns; ++column) {
      const u32 e = row * m_nColumns + column;
      const f32 u0 = uv0.x + static_cast<f32>(column) * du, u1 = uv0.x + static_cast<f32>(column + 1) * du;
      const f32 v0 = uv0.y + static_cast<f32>(row) * dv, v1 = uv0.y + static_cast<f32>(row + 1) * dv;
      // The corners go top left, top right, bottom left, bottom right, the order a strip needs to
      // form the quad from two triangles. They lie around the origin so that DrawPiece can place
      // and turn them.
      m_pGridMesh->SetVertex(4 * e + 0, -hw, -hh, 0.0f, 0xFFFFFFFF, u0, v0);
      m_pGridMesh->SetVertex(4 * e + 1, hw, -hh, 0.0f, 0xFFFFFFFF, u1, v0);
      m_pGridMesh->SetVertex(4 * e + 2, -hw, hh, 0.0f, 0xFFFFFFFF, u0, v1);
      m_pGridMesh->SetVertex(4 * e + 3, hw, hh, 0.0f, 0xFFFFFFFF, u1, v1);
    }
  }
  for (u32 e = 0; e < cells; ++e) {
    m_pGridMesh->SetEntry(e, 4 * e, 4, 4 * e, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
    m_pGridMesh->SetIndexSequence(4 * e, 4);
  }
  m_pGridMesh->Update(1);
  // The pieces use the item's own texture, which the coordinates above refer to.
  m_pGridMesh->SetTexture(m_pMesh->GetEntryTexture(item, 0), 0);
  return 0;
}

// ---- Requests ----

i32 CGridLevel::CheckParameters() {
  if (m_nGamePlayElement < 0 || m_nGameFlags == 0) return ERR_FAILED;
  // A grid without a size, or a shuffle of no moves, could never be dealt.
  if (m_nColumns == 0 || m_nRows == 0 || m_nRandomCount == 0) return ERR_FAILED;
  // Building the mesh here reports an unusable item or size with the parameters, before any
  // drawing depends on it.
  return BuildGridMesh() < 0 ? ERR_FAILED : 0;
}

i32 CGridLevel::OnSkip() {
  if (CObjectsLevel::OnSkip() < 0) return ERR_FAILED;
  // Skipping finishes the level without touching the cells, so the pieces stay where they are.
  m_bFinished = 1;
  NotifyFinished();
  return 0;
}

i32 CGridLevel::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  // The comparison returns 0 for equal strings, so any event other than "reset" is refused.
  if (UtilsStrEqualA(event, "reset") != 0) return ERR_FAILED;
  return PrepareDatas() < 0 ? ERR_FAILED : 0;
}

i32 CGridLevel::OnExtraRender(const char* key, const char* value) {
  // The base class has the first chance at the event; the skip event is looked at only if it did
  // not take it.
  if (CObjectsLevel::OnExtraRender(key, value) == SCRIPT_DONE) return SCRIPT_DONE;
  return FinishOnSkipEvent(key, value, &m_bFinished);
}

// A key used here returns SCRIPT_DONE, an unknown one 0, so the caller can tell them apart. An
// item name that is not found fails and keeps the previous item.
i32 CGridLevel::SetSharedKey(const char* key, const char* value) {
  if (UtilsStrEqualA(key, "game_play") == 0) {
    const i32 item = FindItemByName(value);
    if (item < 0) return ERR_FAILED;
    m_nGamePlayElement = item;
  } else if (UtilsStrEqualA(key, "row_col") == 0) {
    i32 columns, rows;
    ParseColRow(value, &columns, &rows);
    // The old cell count is taken before the sizes change, since CellCount works from them.
    const u32 cells = CellCount();
    m_nColumns = ColRowByte(columns);
    m_nRows = ColRowByte(rows);
    // Cells dealt for another size are dropped: the grid waits for the next "reset".
    if (CellCount() != cells) DropCells();
  } else if (UtilsStrEqualA(key, "selected_color") == 0) {
    m_nSelectedColor = ParseHexColor(value, 0xFFFFFFFFu);
  } else if (UtilsStrEqualA(key, "random_count") == 0) {
    const i32 n = ParseInt(value);
    // A count below 1 becomes 1, because CheckParameters refuses a shuffle of no moves.
    m_nRandomCount = static_cast<u8>(n >= 1 ? n : 1);
  } else {
    return 0;
  }
  return SCRIPT_DONE;
}

void CGridLevel::SetGameType(const char* value, bool slide) {
  m_nGameMode = GRID_MODE_NONE;
  const auto setMode = [this](u32 mode) {
    // The first recognised word decides the mode and the later ones only add flags: "switch
    // rotate" gives the switch mode with both flags set.
    if (m_nGameMode == GRID_MODE_NONE) m_nGameMode = mode;
  };
  const char* cursor = value;
  ListToken word;
  while (ItemListNextToken(&cursor, &word)) {
    if (ListTokenIs(word, "switch")) {
      m_nGameFlags |= GRID_SWITCH;
      setMode(GRID_MODE_SWITCH);
    } else if (ListTokenIs(word, "rotate")) {
      m_nGameFlags |= GRID_ROTATE;
      setMode(GRID_MODE_ROTATE);
    } else if (slide && ListTokenIs(word, "slide_x")) {
      m_nGameFlags |= GRID_SLIDE | GRID_SLIDE_X;
      setMode(GRID_MODE_SLIDE);
    } else if (slide && ListTokenIs(word, "slide_y")) {
      m_nGameFlags |= GRID_SLIDE | GRID_SLIDE_Y;
      setMode(GRID_MODE_SLIDE);
    } else if (slide && ListTokenIs(word, "slide_repeat")) {
      m_nGameFlags |= GRID_SLIDE_REPEAT;
      setMode(GRID_MODE_SLIDE);
    }
  }
}

// ---- Saved state ----

bool CGridLevel::WriteCells(CUtilsStreamChunk* chunk) const {
  // The count goes first, then each field on its own, so no structure padding reaches the chunk.
  // ReadCells depends on this exact order.
  const u32 count = static_cast<u32>(m_cells.size());
  if (!ChunkPut(chunk, count)) return false;
  for (u32 i = 0; i < count; ++i) {
    const GridCell& c = m_cells[i];
    if (!ChunkPut(chunk, c.m_nPiece) || !ChunkPut(chunk, c.m_nTurns) || !ChunkPut(chunk, c.m_nSlideMask)) return false;
  }
  return true;
}

bool CGridLevel::ReadCells(CUtilsStreamChunk* chunk, u32 columns, u32 rows, std::vector<GridCell>* cells) {
  u32 count = 0;
  // A count of 0 is accepted as a grid that has not been dealt. On failure the caller's vector may
  // be partly filled and should not be used.
  if (!ChunkGet(chunk, &count)) return false;
  // The whole count is compared: a count whose low 16 bits match would read past the grid.
  if (count != 0 && count != columns * rows) return false;
  cells->assign(count, GridCell{0, 0, 0});
  for (GridCell& c : *cells) {
    if (!ChunkGet(chunk, &c.m_nPiece) || !ChunkGet(chunk, &c.m_nTurns) || !ChunkGet(chunk, &c.m_nSlideMask)) {
      return false;
    }
    // Piece numbers are used as mesh entries and turns as quarter turns, so values outside the
    // grid or above 3 reject the whole state.
    if (c.m_nPiece >= count || c.m_nTurns > 3) return false;
  }
  return true;
}

bool CGridLevel::WritePress(CUtilsStreamChunk* chunk) const {
  return ChunkPut(chunk, m_nPressedColumn) && ChunkPut(chunk, m_nPressedRow) && ChunkPut(chunk, m_nDragColumn) &&
         ChunkPut(chunk, m_nDragRow);
}

i32 CGridLevel::ReadPress(CUtilsStreamChunk* chunk) {
  // Three outcomes: 0 when the first value cannot be read, so there is no press record, 1 when all
  // four are read, and a failure when the record breaks off partway.
  if (!ChunkGet(chunk, &m_nPressedColumn)) return 0;
  const bool read = ChunkGet(chunk, &m_nPressedRow) && ChunkGet(chunk, &m_nDragColumn) && ChunkGet(chunk, &m_nDragRow);
  return read ? 1 : ERR_FAILED;
}

bool CGridLevel::ValidGrid(u32 elementCount) const {
  const u32 n = static_cast<u32>(m_cells.size());
  // -1 stands for no cell; other indices must lie within the loaded cells, so a state without
  // cells can only hold -1.
  const auto cellOrNone = [n](i32 cell) { return cell == -1 || (cell >= 0 && static_cast<u32>(cell) < n); };
  // A press names a column and a row of the grid, or none.
  const auto lineOrNone = [n](i32 line, u8 count) { return line == -1 || (n != 0 && line >= 0 && line < count); };
  const bool press = lineOrNone(m_nPressedColumn, m_nColumns) && lineOrNone(m_nPressedRow, m_nRows) &&
                     lineOrNone(m_nDragColumn, m_nColumns) && lineOrNone(m_nDragRow, m_nRows);
  // All the conditions must hold together. The progress comparisons are also false for NaN, so
  // that is rejected without a separate test.
  return (m_nGamePlayElement == -1 || (m_nGamePlayElement >= 0 && static_cast<u32>(m_nGamePlayElement) < elementCount)) &&
         m_nGameMode <= GRID_MODE_ROTATE &&
         (m_nAnimKind == GRID_ANIM_NONE || m_nAnimKind == GRID_ANIM_SWAP || m_nAnimKind == GRID_ANIM_TURN) &&
         cellOrNone(m_nAnimCellA) && cellOrNone(m_nAnimCellB) && m_fAnimProgress >= 0.0f && m_fAnimProgress <= 1.0f &&
         (m_nSelectedCell == GRID_NO_CELL || m_nSelectedCell < n) && press && m_nEmptyPiece == GRID_NO_CELL;
}

void CGridLevel::TakeGrid(CGridLevel* loaded) {
  m_nGamePlayElement = loaded->m_nGamePlayElement;
  m_nGameMode = loaded->m_nGameMode;
  m_nAnimKind = loaded->m_nAnimKind;
  m_nAnimCellA = loaded->m_nAnimCellA;
  m_nAnimCellB = loaded->m_nAnimCellB;
  m_fAnimProgress = loaded->m_fAnimProgress;
  // Swapping avoids a copy and leaves the old cells with the loaded object. No check is made here,
  // so the loaded values have to be valid already.
  m_cells.swap(loaded->m_cells);
  m_fCellWidth = loaded->m_fCellWidth;
  m_fCellHeight = loaded->m_fCellHeight;
  m_fGridLeft = loaded->m_fGridLeft;
  m_fGridTop = loaded->m_fGridTop;
  m_bFinished = loaded->m_bFinished;
  m_nSelectedCell = loaded->m_nSelectedCell;
  m_nColumns = loaded->m_nColumns;
  m_nRows = loaded->m_nRows;
  m_nEmptyPiece = loaded->m_nEmptyPiece;
  m_nGameFlags = loaded->m_nGameFlags;
  m_nRandomCount = loaded->m_nRandomCount;
  m_nSelectedColor = loaded->m_nSelectedColor;
  // This must come before the press fields are copied, since it sets them to -1. What remains of
  // it is the cleared drag offset and pointer, which are not taken from the loaded object.
  EndPress();
  m_nPressedColumn = loaded->m_nPressedColumn;
  m_nPressedRow = loaded->m_nPressedRow;
  m_nDragColumn = loaded->m_nDragColumn;
  m_nDragRow = loaded->m_nDragRow;
  m_bFinishedWaiter = loaded->m_bFinishedWaiter;
  // Only the first word of the resume handle is taken over; the rest of this object's handle stays
  // as it is.
  m_hScriptResume.word1 = loaded->m_hScriptResume.word1;
}
