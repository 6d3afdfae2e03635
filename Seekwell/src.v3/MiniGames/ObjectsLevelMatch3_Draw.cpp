// CObjectsLevelMatch3: the board drawn as pieces in every phase, the score text, the score
// popups and the debug overlay. Nothing here changes the game.
#include <cmath>
#include <numbers>
#include <cstring>

#include "MiniGames/ObjectsLevelMatch3.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/EaseCurve.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kMatch3DebugColor = 0xFF00FF00u;
constexpr u32 kScoreTextFlags = 3;      // centred
constexpr u32 kPopupTextFlags = 0x100;

// Keeps what is drawn while it lives inside a rectangle of the screen, through the renderer's
// scissor; the scissor in force before comes back after. Without a renderer nothing is clipped.
class ScreenClip {
 public:
  // m_pView doubles as the mark that there is a scissor to put back: it stays null without an
  // engine or a view, and the destructor then does nothing.
  ScreenClip(CSharedInfos* sharedInfos, const f32 rect[4]) {
    const C3DEngine* engine = EngineOf(sharedInfos);
    m_pView = engine ? engine->m_pView : nullptr;
    if (!m_pView) return;
    // The state in force is copied before SetScissorOnScreen replaces it; afterwards it could no
    // longer be read.
    m_bWasOn = m_pView->m_bScissor;
    std::memcpy(m_anWas, m_pView->m_anScissor, sizeof(m_anWas));
    // When the rectangle is refused, dropping the view makes the destructor leave the scissor
    // alone.
    if (m_pView->SetScissorOnScreen(rect) < 0) m_pView = nullptr;
  }
  ~ScreenClip() {
    if (!m_pView) return;
    if (m_bWasOn) m_pView->SetScissor(m_anWas[0], m_anWas[1], m_anWas[2], m_anWas[3]);
    else m_pView->DisableScissor();
  }
  // A copy would put the old scissor back a second time, at the end of its own life.
  ScreenClip(const ScreenClip&) = delete;
  ScreenClip& operator=(const ScreenClip&) = delete;

 private:
  C3DView* m_pView = nullptr;
  u8 m_bWasOn = 0;
  u32 m_anWas[4] = {0, 0, 0, 0};
};

}  // namespace

i32 CObjectsLevelMatch3::BuildPieceMesh() {
  // Tested before the cast below: -1 as u32 would be a huge item index.
  if (m_nBoardElement < 0) return ERR_FAILED;
  return m_pieces.Build(this, static_cast<u32>(m_nBoardElement), m_nAtlasColumns, m_nAtlasRows, m_nGridColumns,
                        m_nGridRows);
}

i32 CObjectsLevelMatch3::DrawElement(u32 item) {
  // Before the first deal, or while the mesh is measured for another grid size than the dealt one,
  // the board item is drawn by the base like any other item.
  if (!BoardReady() || static_cast<i32>(item) != m_nBoardElement) return CObjectsLevel::DrawElement(item);
  {
    // Pieces falling in from above, the copies of a dragged line and a sliding-back line reach
    // beyond the board: only what lies on the board shows, not over its frame.
    f32 rect[4];
    m_pieces.ScreenRect(GetElement(static_cast<u32>(m_nBoardElement))->m_mFinal, rect);
    // Lives to the end of this inner block, so the texts drawn after it are not clipped; the score
    // text lies below the board's bottom edge and would be cut away.
    const ScreenClip clip(m_pSharedInfos, rect);
    DrawBoard();
  }
  DrawScoreTexts();
  return 0;
}

// Works in up to three passes over the grid: settled pieces, the wrapped copies of a dragged line,
// then the pieces the current phase animates. Each pass skips what another one draws, so a new
// phase that moves settled pieces must also be left out of the first pass.
void CObjectsLevelMatch3::DrawBoard() {
  const f32* board = GetElement(static_cast<u32>(m_nBoardElement))->m_mFinal;
  const i32 columns = static_cast<i32>(m_nCellColumns), rows = static_cast<i32>(m_nCellRows);
  const f32 w = m_pieces.m_fCellWidth, h = m_pieces.m_fCellHeight;
  const f32 rowLength = static_cast<f32>(columns) * w, columnLength = static_cast<f32>(rows) * h;
  const bool slide = (m_nPlayFlags & MATCH3_SLIDE) != 0;
  const bool swapping = m_nPhase == MATCH3_SWAP || m_nPhase == MATCH3_SWAP_REFUSED;
  const f32 t = m_fPhaseProgress;
  auto draw = [&](i32 idx, f32 x, f32 y, f32 scale, bool tinted) {
    const u32 color = tinted && idx == m_nSelectedCell ? m_nSelectedColor : VERTEX_WHITE;
    m_pieces.Draw(m_pGrid[idx].m_nKind, board, x, y, scale, color);
  };

  // Settled pieces in place, the dragged line displaced with the pointer.
  for (i32 c = 0; c < columns; ++c) {
    for (i32 r = 0; r < rows; ++r) {
      const i32 idx = Cell(c, r);
      if (m_pGrid[idx].m_nState != MATCH3_SETTLED) continue;
      // The operands change meaning with the phase: here A is a column and B a row, and -1 matches
      // no line; in the swap phases below both are cell indexes.
      if (m_nPhase == MATCH3_SLIDE_BACK && (c == m_nOperandA || r == m_nOperandB)) continue;
      if (swapping && (idx == m_nOperandA || idx == m_nOperandB)) continue;
      f32 x = m_pieces.CellCentreX(c), y = m_pieces.CellCentreY(r);
      if (slide && c == m_nPressedColumn) y += m_fDragY;
      else if (slide && r == m_nPressedRow) x += m_fDragX;
      draw(idx, x, y, 1.0f, true);
    }
  }
  // What leaves the board at one end of a dragged line shows at the other.
  const bool oneLine = (m_nPressedColumn >= 0) != (m_nPressedRow >= 0);
  // Exactly one of the two must be set: with both a column and a row pressed, or neither, there is
  // no single line to wrap.
  if (slide && oneLine) {
    for (i32 c = 0; c < columns; ++c) {
      for (i32 r = 0; r < rows; ++r) {
        const i32 idx = Cell(c, r);
        if (m_pGrid[idx].m_nState != MATCH3_SETTLED) continue;
        f32 x = m_pieces.CellCentreX(c), y = m_pieces.CellCentreY(r);
        if (c == m_nPressedColumn && m_fDragY != 0.0f) {
          // The copy lies one board length away, against the drag. With 8 rows of height 50 and a
          // drag of +30, the bottom piece's copy moves by 30 - 400 = -370, which is 20 above the
          // top row's resting place, and so comes in at the top edge.
          y += m_fDragY + (m_fDragY < 0.0f ? columnLength : -columnLength);
        } else if (r == m_nPressedRow && m_fDragX != 0.0f) {
          x += m_fDragX + (m_fDragX < 0.0f ? rowLength : -rowLength);
        } else {
          continue;
        }
        // The copy is never tinted; only the piece drawn in the first pass shows the selection.
        draw(idx, x, y, 1.0f, false);
      }
    }
  }
  if (m_nPhase == MATCH3_IDLE) return;

  for (i32 c = 0; c < columns; ++c) {
    for (i32 r = 0; r < rows; ++r) {
      const i32 idx = Cell(c, r);
      const Match3Cell& cell = m_pGrid[idx];
      const f32 x = m_pieces.CellCentreX(c), y = m_pieces.CellCentreY(r);
      switch (m_nPhase) {
        case MATCH3_SLIDE_BACK: {
          // Shrinks to 0 as t nears 1: a slide-back offset of 40 is still 30 at t = 0.25. The
          // wrapped copy lies on the side opposite to the offset, as during the drag.
          const f32 offset = (1.0f - t) * m_fSlideBackOffset;
          const f32 wrap = m_fSlideBackOffset > 0.0f ? -1.0f : m_fSlideBackOffset < 0.0f ? 1.0f : 0.0f;
          if (c == m_nOperandA) {
            draw(idx, x, y + offset, 1.0f, true);
            draw(idx, x, y + offset + wrap * columnLength, 1.0f, true);
          } else if (r == m_nOperandB) {
            draw(idx, x + offset, y, 1.0f, true);
            draw(idx, x + offset + wrap * rowLength, y, 1.0f, true);
          }
          break;
        }
        case MATCH3_SWAP:
        case MATCH3_SWAP_REFUSED: {
          if (idx != m_nOperandA && idx != m_nOperandB) break;
          const i32 other = idx == m_nOperandA ? m_nOperandB : m_nOperandA;
          const i32 oc = other % columns, orow = other / columns;
          // f is the share of the way towards the other cell. In an accepted swap the records are
          // already exchanged, so each piece starts at the other cell (f = 1) and ends in its own
          // (f = 0). A refused one goes out and back: f is 0 at t = 0, 0.5 at t = 0.25, 1 at t =
          // 0.5 and 0 again at t = 1.
          const f32 f = m_nPhase == MATCH3_SWAP ? 1.0f - t : (1.0f - std::cos(2.0f * std::numbers::pi_v<f32> * t)) / 2.0f;
          draw(idx, x + (m_pieces.CellCentreX(oc) - x) * f, y + (m_pieces.CellCentreY(orow) - y) * f, 1.0f, true);
          break;
        }
        case MATCH3_PHASE_FALLING: {
          // An offset of exactly 0 marks a settled piece, which the first pass has drawn;
          // SetCellsState writes that 0.
          if (cell.m_fFallOffset == 0.0f) break;
          // Pieces further right and further down land earlier, all by t = 1.
          f32 p = t * (1.0f + (static_cast<f32>(c) / static_cast<f32>(columns) +
                               static_cast<f32>(r) / static_cast<f32>(rows)) / 2.0f);
          // On an 8 x 8 board the last cell's factor is 1 + (0.875 + 0.875) / 2 = 1.875, so it
          // lands near t = 0.53 and is held at 1 from then on.
          p = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
          draw(idx, x, y - (1.0f - outBounce(p)) * cell.m_fFallOffset, 1.0f, true);
          break;
        }
        case MATCH3_REMOVING:
          // The other pieces are still settled and drawn above; the collapse comes only after this
          // phase.
          if (cell.m_nState == MATCH3_MATCHED) draw(idx, x, y, 1.0f - t, true);
          break;
        default:
          break;
      }
    }
  }
}

void CObjectsLevelMatch3::DrawScoreTexts() {
  // The level's texts are in the world's main font, with its general text size and colour.
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // Without a managed world, its font or the extended infos there is no text, but the board has
  // been drawn by then.
  if (!world || !world->m_pFont || !ex) return;
  CLumenFont* font = world->m_pFont;
  const bool decode = font->m_nType == FONT_TYPE_CHARSET && world->m_pStringsManager;
  const FontSize size = ex->m_fonts.infosSize;
  // Room enough: two i32 values with signs, the slash and the terminator take at most 24
  // characters.
  wchar text[64];
  vec3 end{};

  f32 at[3];
  ScoreTextPoint(at);
  UtilsSprintf(text, u"%d/%d", m_nScore, m_nPointsToWin);
  if (decode) world->m_pStringsManager->DecodeSymbols(text);
  font->DrawText(&end, text, at[0], at[1], at[2], kScoreTextFlags, ex->m_fonts.nInfosColor,
                 size.fWidth * ex->m_fTextScale, size.fHeight * ex->m_fTextScale, nullptr, nullptr, 0);

  for (const Match3ScorePopup& popup : m_popups) {
    // Points per match are 0 until the script sets them; such a match shows no "+0".
    if (popup.m_nPoints == 0) continue;
    // The life is the opacity: 0.5 gives 127. The low end is raised to 1, so the colour never
    // carries alpha 0.
    u32 alpha = static_cast<u32>(static_cast<i64>(popup.m_fLife * 255.0f)) & 0xFFu;
    if (alpha == 0) alpha = 1;
    const u32 color = alpha << 24 | (popup.m_nPoints > 0 ? 0x00FF00u : 0xFF0000u);
    // A negative number brings its own sign, so only the others get a "+".
    UtilsSprintf(text, popup.m_nPoints >= 0 ? u"+%d" : u"%d", popup.m_nPoints);
    if (decode) world->m_pStringsManager->DecodeSymbols(text);
    // Rises by half a text height over its life: with a height of 40 it is 10 up at life 0.5 and
    // 20 up at 0.
    const f32 y = popup.m_vPosition[1] - (1.0f - popup.m_fLife) * size.fHeight * 0.5f;
    font->DrawText(&end, text, popup.m_vPosition[0], y, popup.m_vPosition[2], kPopupTextFlags, color,
                   size.fWidth * 1.5f, size.fHeight * 1.5f, nullptr, nullptr, 0);
  }
}

void CObjectsLevelMatch3::ScoreTextPoint(f32 point[3]) {
  f32 board[4];
  // Needs a valid board element, since the item is used unchecked. The rectangle is left, top,
  // right, bottom: 100, 50, 500, 450 with a text height of 30 gives the point (300, 480).
  m_pieces.ScreenRect(GetElement(static_cast<u32>(m_nBoardElement))->m_mFinal, board);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // Without the extended infos the height is 0 and the point falls on the board's bottom edge
  // itself.
  const f32 text = ex ? ex->m_fonts.infosSize.fHeight * ex->m_fTextScale : 0.0f;
  point[0] = (board[0] + board[2]) * 0.5f;
  point[1] = board[3] + text;
  point[2] = 0.0f;
}

void CObjectsLevelMatch3::Draw() {
  CObjectsLevel::Draw();
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  C3DObject* mesh = m_pieces.m_pMesh;
  // All three debug switches must be on. BoardReady also guards the grid reads below.
  if (!BoardReady() || !mesh || !ex || !ex->m_bDebugMode || !ex->m_bDebugExtraText || !ex->m_bDebugLevelName) return;
  const f32* board = GetElement(static_cast<u32>(m_nBoardElement))->m_mFinal;
  // The overlay uses the same mesh as the normal pieces, so the flags are changed only around this
  // loop and set back after it; an early return in between would leave the next normal draw in
  // overlay mode.
  mesh->m_nRenderFlags = (mesh->m_nRenderFlags | RENDER_DEBUG_OVERLAY) & ~RENDER_LOCALIZED;
  for (i32 c = 0; c < static_cast<i32>(m_nCellColumns); ++c) {
    for (i32 r = 0; r < static_cast<i32>(m_nCellRows); ++r) {
      // Every cell is drawn at rest, whatever its state, so during a fall or a swap the overlay
      // shows where the grid already holds each piece while the normal drawing is still moving it.
      m_pieces.Draw(m_pGrid[Cell(c, r)].m_nKind, board, m_pieces.CellCentreX(c), m_pieces.CellCentreY(r), 1.0f,
                    kMatch3DebugColor);
    }
  }
  mesh->m_nRenderFlags = (mesh->m_nRenderFlags & ~RENDER_DEBUG_OVERLAY) | RENDER_LOCALIZED;
}
