// The maze elements: their texts, their rules, their pictures and their saved state.
#include <cmath>
#include <cstring>

#include "Managers/ManagerState.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
#include "Objects/ItemListIterator.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The value of a token that starts with the key, null otherwise.
const char* Value(const ListToken& token, const char* key, u32* length) {
  // The key includes its '=' sign, so "char=A" against "char=" gives "A" with length 1. The value
  // points into the token's text and has no terminator of its own: it must be used together with
  // its length.
  const u32 n = static_cast<u32>(std::strlen(key));
  // The length test comes first so that memcmp does not read past the end of a token shorter than
  // the key.
  if (token.m_nLength < n || std::memcmp(token.m_pText, key, n) != 0) return nullptr;
  *length = token.m_nLength - n;
  return token.m_pText + n;
}

// Accepts trailing text after the word, so when one word begins another the longer one has to be
// tested first.
bool ValueStartsWith(const char* value, u32 length, const char* word) {
  const u32 n = static_cast<u32>(std::strlen(word));
  return length >= n && std::memcmp(value, word, n) == 0;
}

// Whole-word match. The lengths must agree before memcmp runs, which keeps it inside the value.
bool Is(const char* value, u32 length, const char* word) {
  return length == std::strlen(word) && std::memcmp(value, word, length) == 0;
}

// The first character after '=' (0 when there is none).
u8 Character(const char* value, u32 length) { return length ? static_cast<u8>(value[0]) : 0; }

// Walks the tokens of an element text: visit(token) answers false to refuse the text.
template <class Visit>
i32 ParseTokens(const char* text, Visit visit) {
  // Stops at the first refused token. What earlier tokens wrote into the element stays there, so
  // after ERR_FAILED the element is only half set.
  const char* cursor = text;
  ListToken token;
  while (ItemListNextToken(&cursor, &token)) {
    if (!visit(token)) return ERR_FAILED;
  }
  return 0;
}

bool Finite(f32 v) { return std::isfinite(v); }

// Moves value toward 0 by step, stopping at 0; true when it was not 0.
bool TowardZero(f32* value, f32 step) {
  // The call that reaches 0 still answers true. With value 0.25 and step 0.5 the first call sets 0
  // and returns true, and the next returns false.
  if (*value == 0.0f) return false;
  if (*value > 0.0f) *value = *value > step ? *value - step : 0.0f;
  else *value = -*value > step ? *value + step : 0.0f;
  return true;
}

void Fade(f32* alpha, bool shown, f32 step) {
  *alpha += shown ? step : -step;
  // The clamp keeps alpha within 0 to 1, which DrawItem relies on when it turns alpha into a byte.
  if (*alpha < 0.0f) *alpha = 0.0f;
  if (*alpha > 1.0f) *alpha = 1.0f;
}

}  // namespace

// ---- Base ----

CLabyrintheElement::CLabyrintheElement(CSharedInfos* sharedInfos, u32 index, u32 kind, CObjectsLevelLabyrinthe* level)
    : m_pSharedInfos(sharedInfos), m_nIndex(index), m_nKind(kind), m_pLevel(level) {}

CLabyrintheElement::~CLabyrintheElement() = default;

// The result is one of the element's own cells, not the corner of its rectangle. For (1,0) then
// (0,1) the second has a smaller column but not a smaller row, so index 0 is kept although the
// rectangle starts at (0,0).
i32 CLabyrintheElement::FindAnchor() const {
  i32 kept = 0;
  for (size_t i = 1; i < m_positions.size(); ++i) {
    const LabyrinthePosition& p = m_positions[i];
    const LabyrinthePosition& k = m_positions[static_cast<u32>(kept)];
    if (p.column < k.column && p.row < k.row) kept = static_cast<i32>(i);
  }
  return kept;
}

// Compares by cell number, row times columns plus column: in a grid of 5 columns, cell 7 is column
// 2 of row 1.
bool CLabyrintheElement::HasPosition(u32 cell) const {
  for (const LabyrinthePosition& p : m_positions) {
    if (m_pLevel->CellIndex(p.column, p.row) == cell) return true;
  }
  return false;
}

// Marking the item takes it out of the level's ordinary drawing pass. The mark is set at once and
// is not withdrawn here if a later token gets the text refused.
i32 CLabyrintheElement::ResolveItem(const char* name, u32 length) {
  const i32 item = m_pLevel->FindItemByName(name, length);
  if (item >= 0) m_pLevel->MarkOwnerDrawn(item);
  return item;
}

// The order of fields is the format: LoadState must read exactly the same sequence, and the
// derived classes append their own fields after this block.
i32 CLabyrintheElement::SaveState(CUtilsStreamChunk* chunk) {
  const u32 count = static_cast<u32>(m_positions.size());
  bool ok = ChunkPut(chunk, m_cCharacter) && ChunkPut(chunk, count);
  for (const LabyrinthePosition& p : m_positions) ok = ok && ChunkPut(chunk, p.column) && ChunkPut(chunk, p.row);
  // A null string records that no function name was given. LoadState takes null as "no function",
  // which keeps that case apart from an empty name.
  ok = ok && ChunkPut(chunk, m_nAnchor) && chunk->WriteStringA(m_bFunction ? m_sFunction.c_str() : nullptr, true) &&
       ChunkPut(chunk, m_bMoved) && ChunkPut(chunk, m_fOffsetX) && ChunkPut(chunk, m_fOffsetY) &&
       ChunkPut(chunk, m_nPreviousState) && ChunkPut(chunk, m_nState) && ChunkPut(chunk, m_nSpanColumns) &&
       ChunkPut(chunk, m_nSpanRows);
  return ok ? 0 : ERR_FAILED;
}

// Reads into the live fields as it goes, so after ERR_FAILED the element holds a mixture and must
// not be played.
i32 CLabyrintheElement::LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) {
  (void)items;
  m_positions.clear();
  m_bFunction = 0;
  m_sFunction.clear();
  // A position takes 8 bytes, two 32-bit numbers. The product below is computed in 64 bits because
  // a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass the test.
  u32 count = 0;
  if (!ChunkGet(chunk, &m_cCharacter) || !ChunkGet(chunk, &count)) return ERR_FAILED;
  // Bounded by the grid and by the bytes of the chunk before anything is allocated.
  if (count > maxPositions || static_cast<u64>(count) * 8 > chunk->GetDataLength()) return ERR_FAILED;
  m_positions.resize(count);
  for (LabyrinthePosition& p : m_positions) {
    if (!ChunkGet(chunk, &p.column) || !ChunkGet(chunk, &p.row)) return ERR_FAILED;
  }
  char* name = nullptr;
  if (!ChunkGet(chunk, &m_nAnchor) || !chunk->ReadStringA(&name, true)) return ERR_FAILED;
  if (name) {
    // The length is judged before the name is freed, and the failure is returned only after it, so
    // the buffer is released on both paths.
    const bool fits = std::strlen(name) <= LABYRINTHE_MAX_FUNCTION;
    if (fits) m_sFunction = name, m_bFunction = 1;
    UTILS_FREE(name);
    if (!fits) return ERR_FAILED;
  }
  const bool read = ChunkGet(chunk, &m_bMoved) && ChunkGet(chunk, &m_fOffsetX) && ChunkGet(chunk, &m_fOffsetY) &&
                    ChunkGet(chunk, &m_nPreviousState) && ChunkGet(chunk, &m_nState) &&
                    ChunkGet(chunk, &m_nSpanColumns) && ChunkGet(chunk, &m_nSpanRows);
  // An infinite offset would never run out in Update, since infinity less a step is still
  // infinity.
  if (!read || !Finite(m_fOffsetX) || !Finite(m_fOffsetY)) return ERR_FAILED;
  // The anchor names one of the positions (0 also stands for none).
  if (m_nAnchor < -1 || (m_nAnchor > 0 && static_cast<u32>(m_nAnchor) >= count)) return ERR_FAILED;
  // Not part of the saved state: Update works it out again from the offsets.
  m_bAnimating = 0;
  return 0;
}

// ---- Items ----

bool CLabyrintheElementItem::Placed() const {
  // DrawItem indexes m_positions with the anchor without a check of its own, so it depends on this
  // test having passed. A new element has anchor -1 and therefore counts as not placed.
  return !m_positions.empty() && m_nAnchor >= 0 && static_cast<size_t>(m_nAnchor) < m_positions.size() &&
         m_pLevel->ValidItem(m_nOnItem);
}

// Needs the level's cell size and the drawn rows to be in place, because the scale and the half
// sizes are computed from them here and not again while drawing.
i32 CLabyrintheElementItem::Layout() {
  m_bMoved = 0;
  m_bOnShown = 1, m_fOnAlpha = 1.0f;
  m_bOffShown = 0, m_fOffAlpha = 0.0f;
  // The result of CharacterBounds is not tested. With these start values left untouched, both
  // spans come out as -1 - 0 + 1 = 0.
  i32 minColumn = 0, minRow = 0, maxColumn = -1, maxRow = -1;
  m_pLevel->CharacterBounds(m_cCharacter, &minColumn, &minRow, &maxColumn, &maxRow);
  // Both ends count: columns 2 to 4 span 3 cells.
  m_nSpanColumns = static_cast<u32>(maxColumn - minColumn + 1);
  m_nSpanRows = static_cast<u32>(maxRow - minRow + 1);
  const f32 cellWidth = m_pLevel->m_fCellWidth, cellHeight = m_pLevel->m_fCellHeight;
  // A picture of no size is drawn at no size rather than with a scale that is not a number,
  // which no saved maze may hold.
  f32 unitX = 0.0f, unitY = 0.0f;
  if (m_pLevel->ValidItem(m_nOnItem)) {
    // The scale stretches the picture over its whole span. A picture 50 wide on cells 100 wide has
    // a unit of 2, and over 3 columns a scale of 6.
    const f32* r = m_pLevel->GetElement(static_cast<u32>(m_nOnItem))->m_rcDesign;
    if (r[2] - r[0] > 0.0f) unitX = cellWidth / (r[2] - r[0]);
    if (r[3] - r[1] > 0.0f) unitY = cellHeight / (r[3] - r[1]);
  }
  m_fScaleX = static_cast<f32>(m_nSpanColumns) * unitX;
  m_fScaleY = static_cast<f32>(m_nSpanRows) * unitY;
  m_fHalfWidth = static_cast<f32>(m_nSpanColumns) * cellWidth * 0.5f;
  m_fHalfHeight = static_cast<f32>(m_nSpanRows) * cellHeight * 0.5f;
  return 0;
}

// Sets only which picture is wanted. The alphas follow in Update, so the two pictures cross-fade
// instead of swapping at once.
void CLabyrintheElementItem::ShowOpen(bool open) {
  m_bOnShown = open ? 0 : 1;
  m_bOffShown = open ? 1 : 0;
}

void CLabyrintheElementItem::DrawItem(i32 item, f32 alpha) {
  CObjectsLevelLabyrinthe* level = m_pLevel;
  if (!level->ValidItem(item) || !level->ValidItem(level->m_nBoardItem)) return;
  ElementInfo* e = level->GetElement(static_cast<u32>(item));
  const ElementInfo* board = level->GetElement(static_cast<u32>(level->m_nBoardItem));
  // Starting from the board's matrix makes the picture follow the board wherever it is drawn.
  std::memcpy(e->m_mFinal, board->m_mFinal, sizeof(e->m_mFinal));
  // The fraction is cut off: an alpha of 0.5 becomes 127.
  e->m_nDrawnAlpha = static_cast<u8>(alpha * 255.0f);
  const LabyrinthePosition& anchor = m_positions[static_cast<u32>(m_nAnchor)];
  // The offset is the part of the move still to run, so it is subtracted from the cell already
  // taken. At column 4 with offset 1 and cells 50 wide the picture is drawn at 150, the place of
  // column 3.
  m_fDrawX = (static_cast<f32>(anchor.column) - m_fOffsetX) * level->m_fCellWidth;
  m_fDrawY = (static_cast<f32>(anchor.row) - m_fOffsetY) * level->m_fCellHeight;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  // Turns a distance from the board's left and top edges into one from its middle, aimed at the
  // middle of the span. On a board 500 wide with cells of 50, a one-cell picture in column 0 goes
  // to 0 - 250 + 25 = -225.
  math->Translate(e->m_mFinal, m_fDrawX - level->m_fHalfBoardWidth + m_fHalfWidth,
                  m_fDrawY - level->m_fHalfBoardHeight + m_fHalfHeight, 0.0f);
  math->Scale(e->m_mFinal, m_fScaleX, m_fScaleY, 1.0f);
  level->DrawOwnedItem(static_cast<u32>(item));
}

void CLabyrintheElementItem::Draw() {
  if (!Placed()) return;
  if (m_fOnAlpha != 0.0f) DrawItem(m_nOnItem, m_fOnAlpha);
  // The off picture is optional and is drawn after the on picture. During a fade both are drawn.
  if (m_nOffItem >= 0 && m_fOffAlpha != 0.0f) DrawItem(m_nOffItem, m_fOffAlpha);
}

void CLabyrintheElementItem::Update() {
  if (!Placed()) return;
  const f32 f = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  // Only the offsets count as animation; a picture that is still fading does not set this flag.
  m_bAnimating = 0;
  // Two separate tests, because each call also advances its axis: joined with "or", the second
  // axis would stand still while the first one ran.
  if (TowardZero(&m_fOffsetX, f)) m_bAnimating = 1;
  if (TowardZero(&m_fOffsetY, f)) m_bAnimating = 1;
  // Fades run at a tenth of the sliding speed. With a frame factor of 0.25 a one-cell slide takes
  // 4 updates and a full fade about 40.
  const f32 step = f * 0.1f;
  Fade(&m_fOnAlpha, m_bOnShown != 0, step);
  Fade(&m_fOffAlpha, m_bOffShown != 0, step);
}

i32 CLabyrintheElementItem::SaveState(CUtilsStreamChunk* chunk) {
  if (CLabyrintheElement::SaveState(chunk) < 0) return ERR_FAILED;
  // The reserved fields are part of the sequence too: dropping one would shift all that follows
  // for LoadState.
  const bool ok = ChunkPut(chunk, m_nOnItem) && ChunkPut(chunk, m_bOnShown) && ChunkPut(chunk, m_fOnAlpha) &&
                  ChunkPut(chunk, m_nOffItem) && ChunkPut(chunk, m_bOffShown) && ChunkPut(chunk, m_fOffAlpha) &&
                  ChunkPut(chunk, m_fScaleX) && ChunkPut(chunk, m_fScaleY) && ChunkPut(chunk, m_fDrawX) &&
                  ChunkPut(chunk, m_fDrawY) && ChunkPut(chunk, m_nReserved1) && ChunkPut(chunk, m_fHalfWidth) &&
                  ChunkPut(chunk, m_fHalfHeight) && ChunkPut(chunk, m_nReserved2);
  return ok ? 0 : ERR_FAILED;
}

i32 CLabyrintheElementItem::LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) {
  if (CLabyrintheElement::LoadState(chunk, maxPositions, items) < 0) return ERR_FAILED;
  const bool read = ChunkGet(chunk, &m_nOnItem) && ChunkGet(chunk, &m_bOnShown) && ChunkGet(chunk, &m_fOnAlpha) &&
                    ChunkGet(chunk, &m_nOffItem) && ChunkGet(chunk, &m_bOffShown) && ChunkGet(chunk, &m_fOffAlpha) &&
                    ChunkGet(chunk, &m_fScaleX) && ChunkGet(chunk, &m_fScaleY) && ChunkGet(chunk, &m_fDrawX) &&
                    ChunkGet(chunk, &m_fDrawY) && ChunkGet(chunk, &m_nReserved1) && ChunkGet(chunk, &m_fHalfWidth) &&
                    ChunkGet(chunk, &m_fHalfHeight) && ChunkGet(chunk, &m_nReserved2);
  // -1 stands for no item. With 10 items the accepted range is -1 to 9, and the sign is tested
  // before the cast so that -1 does not turn into a huge index.
  const auto item = [items](i32 i) { return i >= -1 && (i < 0 || static_cast<u32>(i) < items); };
  // The read result comes first, so values are judged only once all of them have been read.
  const bool valid = read && item(m_nOnItem) && item(m_nOffItem) && Finite(m_fOnAlpha) && Finite(m_fOffAlpha) &&
                     Finite(m_fScaleX) && Finite(m_fScaleY) && Finite(m_fDrawX) && Finite(m_fDrawY) &&
                     Finite(m_fHalfWidth) && Finite(m_fHalfHeight);
  return valid ? 0 : ERR_FAILED;
}

// ---- Token, goal, wall ----

i32 CLabyrintheToken::Parse(const char* text) {
  // An unknown item ends the parse at once. A key given twice keeps its last value, and unknown
  // keys pass through as accepted.
  const i32 result = ParseTokens(text, [this](const ListToken& token) {
    u32 n = 0;
    if (const char* v = Value(token, "char=", &n)) m_cCharacter = Character(v, n);
    else if (const char* v = Value(token, "item=", &n)) return (m_nOnItem = ResolveItem(v, n)) >= 0;
    else if (const char* v = Value(token, "function_name=", &n)) m_sFunction.assign(v, n), m_bFunction = 1;
    return true;
  });
  // The picture is the token: without it nothing could show or place it.
  return result < 0 || m_nOnItem < 0 ? ERR_FAILED : 0;
}

i32 CLabyrintheGoal::Parse(const char* text) {
  // No token is refused here, so any text gives 0, even one without a character.
  return ParseTokens(text, [this](const ListToken& token) {
    u32 n = 0;
    if (const char* v = Value(token, "char=", &n)) m_cCharacter = Character(v, n);
    return true;
  });
}

i32 CLabyrintheWall::Parse(const char* text) {
  // As with the goal, only the character is taken and nothing is refused.
  return ParseTokens(text, [this](const ListToken& token) {
    u32 n = 0;
    if (const char* v = Value(token, "char=", &n)) m_cCharacter = Character(v, n);
    return true;
  });
}

// ---- Sliding block ----

i32 CLabyrintheSlidingBlock::Parse(const char* text) {
  const i32 result = ParseTokens(text, [this](const ListToken& token) {
    u32 n = 0;
    if (const char* v = Value(token, "char=", &n)) {
      m_cCharacter = Character(v, n);
    } else if (const char* v = Value(token, "item=", &n)) {
      return (m_nOnItem = ResolveItem(v, n)) >= 0;
    } else if (const char* v = Value(token, "function_name=", &n)) {
      m_sFunction.assign(v, n), m_bFunction = 1;
    } else if (const char* v = Value(token, "mode=", &n)) {
      // "slide_xy" must be tested before "slide_x", which is its prefix. Each bit is 1 shifted by
      // the direction: left (2) and right (3) give 4 + 8 = 0xC, up (0) and down (1) give 1 + 2 =
      // 0x3. Another word is not refused but leaves a block that cannot be pushed.
      m_nSlideMask = ValueStartsWith(v, n, "slide_xy") ? 0xF : ValueStartsWith(v, n, "slide_x") ? 0xC
                     : ValueStartsWith(v, n, "slide_y")                                   ? 0x3
                                                                                    : 0;
    }
    return true;
  });
  return result < 0 || m_nOnItem < 0 ? ERR_FAILED : 0;
}

bool CLabyrintheSlidingBlock::AcceptsMover(CLabyrintheElement* mover, bool sliding, u32 direction) {
  // For mask 0xC a push to the right tests bit 8 and passes, while a push up tests bit 1 and
  // fails. As only a token is accepted, one block cannot push another. The block's own step is
  // tested last, when the push is otherwise allowed.
  return mover->m_nKind == LABYRINTHE_TOKEN && (m_nSlideMask & (1u << direction)) && !sliding &&
         m_pLevel->CanMove(this, direction, false);
}

i32 CLabyrintheSlidingBlock::OnMoverEnter(CLabyrintheElement* mover, u32 cell, u32 direction) {
  (void)cell;
  if (mover->m_nKind != LABYRINTHE_TOKEN) return ERR_FAILED;
  m_nState |= LABYRINTHE_PUSHED;
  // The step is not tested again here: the caller must have had a yes from AcceptsMover for the
  // same direction.
  m_pLevel->StepElement(this, direction);
  // Lets a switch under the block record that the block covers it.
  m_pLevel->MustStop(this, direction);
  return 0;
}

i32 CLabyrintheSlidingBlock::SaveState(CUtilsStreamChunk* chunk) {
  if (CLabyrintheElementItem::SaveState(chunk) < 0) return ERR_FAILED;
  // Written after the item fields, where LoadState expects it.
  return ChunkPut(chunk, m_nSlideMask) ? 0 : ERR_FAILED;
}

i32 CLabyrintheSlidingBlock::LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) {
  if (CLabyrintheElementItem::LoadState(chunk, maxPositions, items) < 0) return ERR_FAILED;
  return ChunkGet(chunk, &m_nSlideMask) ? 0 : ERR_FAILED;
}

// ---- Gate ----

i32 CLabyrintheGate::Parse(const char* text) {
  // The gate's keys differ from the switch's, so one text can describe both and each class passes
  // over the keys of the other.
  const i32 result = ParseTokens(text, [this](const ListToken& token) {
    u32 n = 0;
    if (const char* v = Value(token, "char_gate=", &n)) m_cCharacter = Character(v, n);
    else if (const char* v = Value(token, "item_gate_on=", &n)) return (m_nOnItem = ResolveItem(v, n)) >= 0;
    else if (const char* v = Value(token, "item_gate_off=", &n)) return (m_nOffItem = ResolveItem(v, n)) >= 0;
    return true;
  });
  // Only the on picture is required. The off picture may be left out, but one that is named must
  // exist.
  return result < 0 || m_nOnItem < 0 ? ERR_FAILED : 0;
}

i32 CLabyrintheGate::Layout() {
  // The starting state is set by the switch's mode, so the switch's text has to be parsed before
  // the layout for it to count.
  m_bOpen = m_bInitiallyOpen;
  return CLabyrintheElementItem::Layout();
}

i32 CLabyrintheGate::SaveState(CUtilsStreamChunk* chunk) {
  if (CLabyrintheElementItem::SaveState(chunk) < 0) return ERR_FAILED;
  return ChunkPut(chunk, m_bOpen) && ChunkPut(chunk, m_bInitiallyOpen) ? 0 : ERR_FAILED;
}

i32 CLabyrintheGate::LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) {
  if (CLabyrintheElementItem::LoadState(chunk, maxPositions, items) < 0) return ERR_FAILED;
  return ChunkGet(chunk, &m_bOpen) && ChunkGet(chunk, &m_bInitiallyOpen) ? 0 : ERR_FAILED;
}

// ---- Switch ----

i32 CLabyrintheSwitch::Parse(const char* text) {
  const i32 result = ParseTokens(text, [this](const ListToken& token) {
    u32 n = 0;
    if (const char* v = Value(token, "char_switch=", &n)) {
      m_cCharacter = Character(v, n);
    } else if (const char* v = Value(token, "item_switch_on=", &n)) {
      return (m_nOnItem = ResolveItem(v, n)) >= 0;
    } else if (const char* v = Value(token, "item_switch_off=", &n)) {
      return (m_nOffItem = ResolveItem(v, n)) >= 0;
    } else if (const char* v = Value(token, "function_name=", &n)) {
      m_sFunction.assign(v, n), m_bFunction = 1;
    } else if (const char* v = Value(token, "mode=", &n)) {
      // The mode must match a whole word, unlike the sliding block's, and an unknown one refuses
      // the text.
      if (Is(v, n, "push")) {
        m_bToggle = 0;
      } else if (Is(v, n, "switch_closed") || Is(v, n, "switch_opened")) {
        m_bToggle = 1;
        // The mode is a property of the gate, so it is written there. "push" leaves the gate's
        // flag as it was.
        if (m_pGate) m_pGate->m_bInitiallyOpen = Is(v, n, "switch_opened") ? 1 : 0;
      } else {
        return false;
      }
    }
    return true;
  });
  return result < 0 || m_nOnItem < 0 ? ERR_FAILED : 0;
}

bool CLabyrintheSwitch::StopsMover(CLabyrintheElement* mover) {
  // Without this test a switch that no row drew would pass the loop below and count as covered.
  if (m_positions.empty()) return false;
  const i32 index = static_cast<i32>(mover->m_nIndex);
  for (const LabyrinthePosition& p : m_positions) {
    // The one mover has to lie on every cell: a one-cell token never triggers a two-cell switch.
    if (!m_pLevel->CellHolds(m_pLevel->CellIndex(p.column, p.row), index)) return false;
  }
  // A block on a toggle switch answers true without setting the covered bit, so it does not flip
  // the gate.
  if (m_bToggle && mover->m_nKind != LABYRINTHE_TOKEN) return true;
  // The call records as well as answers. A toggle switch notes the token here yet returns false,
  // so the token slides on over it; a push switch stops its mover.
  m_nState |= LABYRINTHE_COVERED;
  return !m_bToggle;
}

// Unlike StopsMover, different elements may cover different cells. A switch without cells counts
// as covered.
bool CLabyrintheSwitch::Covered() const {
  const i32 own = static_cast<i32>(m_nIndex);
  for (const LabyrinthePosition& p : m_positions) {
    const i32* slots = m_pLevel->Slots(m_pLevel->CellIndex(p.column, p.row));
    bool other = false;
    // A free slot is negative, and the switch's own entry is passed over since it lies on its
    // cells too.
    for (u32 s = 0; s < LABYRINTHE_SLOTS; ++s) other = other || (slots[s] >= 0 && slots[s] != own);
    if (!other) return false;
  }
  return true;
}

// The switch's pictures follow the gate, not the pressure on the switch: both show their off
// picture while the gate is open. Without a gate nothing changes, the moved flag included.
void CLabyrintheSwitch::SetGate(bool open) {
  if (!m_pGate) return;
  m_pGate->m_bOpen = open ? 1 : 0;
  m_pGate->ShowOpen(open);
  ShowOpen(open);
  m_bMoved = 1;
}

i32 CLabyrintheSwitch::OnStateChanged(CLabyrintheElement* token) {
  (void)token;
  // Copies, so that setting m_nState to held below does not disturb the tests that follow.
  const u32 previous = m_nPreviousState, state = m_nState;
  // Arrival needs a previous state of 0: a switch that was already covered or held does not fire
  // again. Previous 0 and state 8 is an arrival, previous 8 and state 0 a departure.
  const bool arrived = previous == 0 && (state & LABYRINTHE_COVERED);
  const bool left = (previous & LABYRINTHE_COVERED) && state == 0;
  if (m_bToggle) {
    // Only an arrival flips the gate; leaving a toggle switch never changes it.
    if (arrived) SetGate(!(m_pGate && m_pGate->m_bOpen));
    else if (left && Covered()) m_nState = LABYRINTHE_HELD;
    return 0;
  }
  if (arrived) {
    SetGate(true);
  } else if (left) {
    // If something else, such as a block, covers the whole switch as the mover leaves, the gate
    // stays open and the state becomes held. The branch below closes it when a held switch is
    // found uncovered.
    if (Covered()) m_nState = LABYRINTHE_HELD;
    else SetGate(false);
  } else if ((previous & LABYRINTHE_HELD) && !Covered()) {
    SetGate(false);
  }
  return 0;
}

i32 CLabyrintheSwitch::SaveState(CUtilsStreamChunk* chunk) {
  if (CLabyrintheElementItem::SaveState(chunk) < 0) return ERR_FAILED;
  // The gate is not written here; a switch receives it through its constructor.
  return ChunkPut(chunk, m_bToggle) ? 0 : ERR_FAILED;
}

i32 CLabyrintheSwitch::LoadState(CUtilsStreamChunk* chunk, u32 maxPositions, u32 items) {
  if (CLabyrintheElementItem::LoadState(chunk, maxPositions, items) < 0) return ERR_FAILED;
  // The mode is 0 or 1, and any other byte fails the load.
  return ChunkGet(chunk, &m_bToggle) && m_bToggle <= 1 ? 0 : ERR_FAILED;
}
