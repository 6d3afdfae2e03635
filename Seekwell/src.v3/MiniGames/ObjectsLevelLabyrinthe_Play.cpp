// CObjectsLevelLabyrinthe: the moves of the token, the arrows, the input, the frame and the
// drawing of the maze.
#include "MiniGames/ObjectsLevelLabyrinthe.h"

#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Managers/SurroundManager.h"
#include "Objects/Flashlight.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"

const LabyrintheStep g_aLabyrintheDirections[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

namespace {

// The world's key codes of the arrow keys, in the order up, down, left, right.
constexpr u32 kArrowKeyCodes[4] = {34, 36, 37, 35};

// An element function runs as an object message would: the integer 0 and the element's
// character as a one-character string.
constexpr u32 kFunctionContext = 0x0FFFFFDF;
constexpr u32 kFunctionTypeWord = 0x20000041;

// The bit of an item's state word that keeps a disabled arrow from being picked.
constexpr u32 kArrowDisabled = 0x10000000;

void PlayNullClick(CSharedInfos* s) {
  if (CSurroundManager* sounds = WorldSurroundManager(s)) sounds->PlayNullClickSound();
}

}  // namespace

// ---- Cells ----

bool CObjectsLevelLabyrinthe::CellHolds(u32 cell, i32 index) const {
  const i32* slots = Slots(cell);
  return slots[0] == index || slots[1] == index || slots[2] == index;
}

bool CObjectsLevelLabyrinthe::CellHoldsKind(i32 column, i32 row, u32 kind) const {
  if (!Inside(column, row)) return false;
  const i32* slots = Slots(CellIndex(column, row));
  for (u32 s = 0; s < LABYRINTHE_SLOTS; ++s) {
    const CLabyrintheElement* e = Occupant(slots[s]);
    if (e && e->m_nKind == kind) return true;
  }
  return false;
}

void CObjectsLevelLabyrinthe::LeaveCell(CLabyrintheElement* mover, u32 cell, u32 direction) {
  const i32 index = static_cast<i32>(mover->m_nIndex);
  i32* slots = Slots(cell);
  bool removed = false;
  for (u32 s = 0; s < LABYRINTHE_SLOTS; ++s) {
    if (!removed && slots[s] == index) {
      slots[s] = -1;
      removed = true;
    } else if (CLabyrintheElement* other = Occupant(slots[s])) {
      other->OnMoverLeave(mover, cell, direction);
    }
  }
}

void CObjectsLevelLabyrinthe::EnterCell(CLabyrintheElement* mover, u32 cell, u32 direction) {
  const i32 index = static_cast<i32>(mover->m_nIndex);
  i32* slots = Slots(cell);
  bool placed = false;
  // Each slot is read when it is reached: a pushed block leaves its slot free behind it.
  for (u32 s = 0; s < LABYRINTHE_SLOTS; ++s) {
    if (slots[s] < 0) {
      if (!placed) slots[s] = index, placed = true;
    } else if (slots[s] != index) {
      if (CLabyrintheElement* other = Occupant(slots[s])) other->OnMoverEnter(mover, cell, direction);
    }
  }
}

// ---- Moves ----

bool CObjectsLevelLabyrinthe::CanMove(CLabyrintheElement* element, u32 direction, bool sliding) {
  if (m_bFinished || !element || direction > 3) return false;
  const LabyrintheStep step = g_aLabyrintheDirections[direction];
  for (const LabyrinthePosition& p : element->m_positions) {
    const i32 column = p.column + step.dx, row = p.row + step.dy;
    if (!Inside(column, row)) return false;
    const i32* slots = Slots(CellIndex(column, row));
    for (u32 s = 0; s < LABYRINTHE_SLOTS; ++s) {
      CLabyrintheElement* other = Occupant(slots[s]);
      // Elements of one character ignore each other: that covers the element's own cells.
      if (!other || other->m_cCharacter == element->m_cCharacter) continue;
      if (other->m_nKind == LABYRINTHE_WALL) return false;
      if (!other->AcceptsMover(element, sliding, direction)) return false;
    }
  }
  return true;
}

void CObjectsLevelLabyrinthe::StepElement(CLabyrintheElement* element, u32 direction) {
  const LabyrintheStep step = g_aLabyrintheDirections[direction];
  // Play asks CanMove first; a loaded maze whose token shares a cell with a block could still
  // push that block twice in one step, and no step may leave the grid.
  for (const LabyrinthePosition& p : element->m_positions) {
    if (!Inside(p.column + step.dx, p.row + step.dy)) return;
  }
  for (size_t i = 0; i < element->m_positions.size(); ++i) {
    LabyrinthePosition& p = element->m_positions[i];
    LeaveCell(element, CellIndex(p.column, p.row), direction);
    p.column += step.dx;
    p.row += step.dy;
    EnterCell(element, CellIndex(p.column, p.row), direction);
  }
  element->m_fOffsetX += static_cast<f32>(step.dx);
  element->m_fOffsetY += static_cast<f32>(step.dy);
  element->m_nState |= LABYRINTHE_STEPPED;
  element->m_bMoved = 1;
}

bool CObjectsLevelLabyrinthe::MustStop(CLabyrintheElement* mover, u32 direction) {
  for (const auto& element : m_elements) {
    if (element.get() != mover && element->StopsMover(mover)) return true;
  }
  if (mover->m_nKind != LABYRINTHE_TOKEN || mover->m_positions.empty()) return false;
  i32 minColumn = mover->m_positions[0].column, maxColumn = minColumn;
  i32 minRow = mover->m_positions[0].row, maxRow = minRow;
  for (const LabyrinthePosition& p : mover->m_positions) {
    if (p.column < minColumn) minColumn = p.column;
    if (p.column > maxColumn) maxColumn = p.column;
    if (p.row < minRow) minRow = p.row;
    if (p.row > maxRow) maxRow = p.row;
  }
  // The blocks along each side of the token, across the way it travels.
  u32 before = 0, after = 0;
  if (direction == LABYRINTHE_UP || direction == LABYRINTHE_DOWN) {
    for (i32 row = minRow; row <= maxRow; ++row) {
      before += CellHoldsKind(minColumn - 1, row, LABYRINTHE_SLIDING_BLOCK);
      after += CellHoldsKind(maxColumn + 1, row, LABYRINTHE_SLIDING_BLOCK);
    }
  } else {
    for (i32 column = minColumn; column <= maxColumn; ++column) {
      before += CellHoldsKind(column, minRow - 1, LABYRINTHE_SLIDING_BLOCK);
      after += CellHoldsKind(column, maxRow + 1, LABYRINTHE_SLIDING_BLOCK);
    }
  }
  if (before > 1 || after > 1) return true;
  if (before == 1 || after == 1) return false;
  return CellHoldsKind(minColumn - 1, minRow - 1, LABYRINTHE_SLIDING_BLOCK) ||
         CellHoldsKind(maxColumn + 1, minRow - 1, LABYRINTHE_SLIDING_BLOCK) ||
         CellHoldsKind(minColumn - 1, maxRow + 1, LABYRINTHE_SLIDING_BLOCK) ||
         CellHoldsKind(maxColumn + 1, maxRow + 1, LABYRINTHE_SLIDING_BLOCK);
}

bool CObjectsLevelLabyrinthe::IsSolved() const {
  if (!m_pToken || !m_pGoal) return false;
  const i32 goal = static_cast<i32>(m_pGoal->m_nIndex);
  for (const LabyrinthePosition& p : m_pToken->m_positions) {
    if (!CellHolds(CellIndex(p.column, p.row), goal)) return false;
  }
  return true;
}

i32 CObjectsLevelLabyrinthe::MoveToken(CLabyrintheElement* token, u32 direction) {
  for (const auto& element : m_elements) {
    element->m_fOffsetX = element->m_fOffsetY = 0.0f;
    element->m_bMoved = 0;
    element->m_nState = 0;
  }
  const auto openMask = [&](bool sliding) {
    u32 mask = 0;
    for (u32 d = 0; d < 4; ++d) {
      if (CanMove(token, d, sliding)) mask |= m_aArrows[d].ownBit;
    }
    return mask;
  };
  const auto changeStates = [&] {
    for (const auto& element : m_elements) {
      if (element->m_nState == element->m_nPreviousState) continue;
      element->OnStateChanged(token);
      element->m_nPreviousState = element->m_nState;
    }
  };
  u32 previous = openMask(false);
  if (previous == 0) return ERR_FAILED;
  const LabyrintheArrow& travel = m_aArrows[direction];
  // Each step moves the token one cell along one line, so a slide ends within the grid's longer
  // side; the bound also ends the slide of a token that covers no cell (a loaded maze without a
  // goal would otherwise let it slide for ever).
  const u32 longest = m_nColumns > m_nRows ? m_nColumns : m_nRows;
  for (u32 steps = 0; steps < longest; ++steps) {
    StepElement(token, direction);
    m_nBusy = 1;
    m_bFinished = IsSolved() ? 1 : 0;
    if (m_bFinished || MustStop(token, direction)) break;
    changeStates();
    const u32 mask = openMask(true);
    if (!(mask & travel.ownBit)) break;
    // A side that opens here and was closed in the cell before ends the slide.
    if (mask & ~travel.oppositeBit & ~previous) break;
    previous = mask;
  }
  changeStates();
  bool called = true;
  for (const auto& element : m_elements) {
    if (!element->m_bMoved || !element->HasFunction()) continue;
    char character[2] = {static_cast<char>(element->m_cCharacter), 0};
    ScriptWord args[2] = {0, ScriptWordFromString(character)};
    if (ScriptFailed(CallScriptFunction(element->m_sFunction.c_str(), kFunctionContext, 1, args, kFunctionTypeWord))) {
      called = false;
    }
  }
  // The arrows follow the move even when a function failed.
  UpdateArrows();
  return called ? 0 : ERR_FAILED;
}

i32 CObjectsLevelLabyrinthe::UpdateArrows() {
  if (!m_pToken) return ERR_FAILED;
  for (u32 d = 0; d < 4; ++d) {
    LabyrintheArrow& arrow = m_aArrows[d];
    arrow.enabled = CanMove(m_pToken, d, false) ? 1 : 0;
    if (!ValidItem(arrow.item)) continue;
    ElementInfo* item = GetElement(static_cast<u32>(arrow.item));
    if (arrow.enabled) item->m_nState &= ~kArrowDisabled;
    else item->m_nState |= kArrowDisabled;
    item->m_fBrightness = arrow.enabled ? 1.0f : 0.5f;
  }
  return 0;
}

// ---- Input and frame ----

void CObjectsLevelLabyrinthe::HandleKeys() {
  const u8* keysUp = m_pSharedInfos->m_abKeyUp;
  for (u32 d = 0; d < 4; ++d) {
    if (!keysUp[kArrowKeyCodes[d]]) continue;
    if (CanMove(m_pToken, d, false)) MoveToken(m_pToken, d);
    else PlayNullClick(m_pSharedInfos);
    return;
  }
}

i32 CObjectsLevelLabyrinthe::OnClick(f32 x, f32 y, u8 flag) {
  if (m_nBusy || m_bFinished) {
    PlayNullClick(m_pSharedInfos);
    return ERR_FAILED;
  }
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) != 0) return ERR_FAILED;
  for (u32 d = 0; d < 4; ++d) {
    const LabyrintheArrow& arrow = m_aArrows[d];
    if (!arrow.enabled || arrow.item < 0 || pick.m_nElement != static_cast<u32>(arrow.item)) continue;
    if (CanMove(m_pToken, d, false)) MoveToken(m_pToken, d);
    else PlayNullClick(m_pSharedInfos);
    return 0;
  }
  return CObjectsLevel::OnClick(x, y, flag);
}

void CObjectsLevelLabyrinthe::Update() {
  CObjectsLevel::Update();
  if (!m_nBusy && !m_bFinished && m_pToken) HandleKeys();
  for (const auto& element : m_elements) element->Update();
  if (!m_pToken || m_pToken->m_bAnimating) return;
  m_nBusy = 0;
  // The script hears of the end once, on the frame the token comes to rest: later frames
  // would resume whatever the same call waits for next.
  if (m_bFinished && !m_bNotified) {
    m_bNotified = 1;
    NotifyFinished();
  }
}

// ---- Drawing ----

void CObjectsLevelLabyrinthe::DrawOwnedItem(u32 item) {
  if (item >= m_nElementCount) return;
  m_bDrawingOwn = true;
  CObjectsLevel::DrawElement(item);
  m_bDrawingOwn = false;
}

i32 CObjectsLevelLabyrinthe::DrawElement(u32 item) {
  // The level draws these itself, above the board.
  if (!m_bDrawingOwn && IsOwnerDrawn(item)) return 0;
  if (CObjectsLevel::DrawElement(item) < 0) return ERR_FAILED;
  if (m_bDrawingOwn || m_nBoardItem < 0 || item != static_cast<u32>(m_nBoardItem)) return 0;
  for (const auto& element : m_elements) element->Draw();
  CFlashlight* flashlight = WorldFlashlight(m_pSharedInfos);
  const auto* token = static_cast<const CLabyrintheElementItem*>(m_pToken);
  if (token && m_bFlashlight && flashlight && ValidItem(token->m_nOnItem)) {
    vec3 at{};
    m_pSharedInfos->m_p3DMath->GetTranslation(&at, GetElement(static_cast<u32>(token->m_nOnItem))->m_mFinal);
    flashlight->OnPointerDown(at.x, at.y, 255);
    flashlight->Update();
    flashlight->Draw();
  }
  const i32 own[5] = {m_aArrows[0].item, m_aArrows[1].item, m_aArrows[2].item, m_aArrows[3].item, m_nResetItem};
  for (i32 i : own) {
    if (!ValidItem(i)) continue;
    const u32 u = static_cast<u32>(i);
    // Items later in the drawing order have no matrix of this frame yet.
    if (GetElement(u)->m_nDrawState == 0 && UpdateElementMatrix(u, GetElement(u)->m_fAlpha, false) != 0) continue;
    DrawOwnedItem(u);
  }
  return 0;
}
