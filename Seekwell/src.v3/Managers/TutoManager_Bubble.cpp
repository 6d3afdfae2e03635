// CTutoManager: the bubble on screen. Its texts are laid out in the centre piece's text boxes,
// moved with the bubble's position; the pieces and the arrow are the bubble object's items,
// drawn right after the object the step targets; clicks and the cursor come from the bubble
// object.
#include <cmath>
#include <cstring>
#include <numbers>

#include "Interfaces/ObjectsInterfaceTuto.h"
#include "Managers/TutoManager.h"
#include "Objects/Cursors.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// Layout words of the three texts: alignment, line flags, value, mode.
constexpr u32 STEP_TEXT_ALIGN = 4, STEP_TEXT_FLAGS = EXTRA_LINE_CLICKABLE, STEP_TEXT_MODE = EXTRA_MODE_ARROWS;
// The skip link carries the hover flag on top of the clickable one; the step text is only
// clickable.
constexpr u32 SKIP_TEXT_ALIGN = 0, SKIP_TEXT_FLAGS = EXTRA_LINE_CLICKABLE | EXTRA_LINE_HOVER, SKIP_TEXT_MODE = 3;
// The question's answers (the value its lines answer when clicked).
constexpr i32 ANSWER_SKIP = 1, ANSWER_KEEP = 2;

// A null object and an object of another class both give null here, so callers need one null test
// before they use the bubble.
CObjectsInterfaceTuto* AsBubble(CObjectsBase* object) { return dynamic_cast<CObjectsInterfaceTuto*>(object); }

// The item of a piece when the bubble has it, else -1.
i32 PieceItem(const CObjectsInterfaceTuto* bubble, u32 piece) {
  // An index that comes back from here is in range for the bubble's loaded items, so callers pass
  // it straight to GetElement. A null bubble, an unassigned piece and an item beyond the count all
  // give -1.
  const i32 item = bubble ? bubble->Piece(piece) : -1;
  return item >= 0 && bubble->m_pElements && static_cast<u32>(item) < bubble->m_nElementCount ? item : -1;
}

// A screen point in the bubble's own space (its view matrix undone).
vec3 BubblePoint(CObjectsBase* bubble, f32 x, f32 y) {
  f32 inverse[16];
  // The inversion overwrites its argument, so it works on a copy; inverting the bubble's own view
  // matrix would displace everything drawn with it afterwards.
  std::memcpy(inverse, bubble->GetObjectViewMatrix(), sizeof(inverse));
  bubble->m_pSharedInfos->m_p3DMath->InvertInPlace(inverse);
  vec3 local;
  bubble->m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&local, x, y, 0.0f, inverse);
  return local;
}

// Null when the world is not a managed one; the layout calls then receive a null font.
CLumenFont* MainFont(CSharedInfos* s) {
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  return world ? world->m_pFont : nullptr;
}

// Without the extended infos the texts are laid out at 30 by 30.
void TutoFontSize(CSharedInfos* s, f32 size[2]) {
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  size[0] = ex ? ex->m_fonts.tutoSize.fWidth : 30.0f;
  size[1] = ex ? ex->m_fonts.tutoSize.fHeight : 30.0f;
}

}  // namespace

f32 TutoArrowAngle(f32 cx, f32 cy, f32 ix, f32 iy) {
  // atan2 gives -pi to pi; adding a full turn to negative results brings the angle into 0 to 2 pi.
  // With the centre at (0, 0), an item at (10, 0) gives 0 and one at (0, -10) gives -pi/2,
  // returned as 3 pi/2.
  const f32 angle = std::atan2(iy - cy, ix - cx);
  return angle < 0.0f ? angle + 2.0f * std::numbers::pi_v<f32> : angle;
}

// ---- Layout ------------------------------------------------------------------------------------

void CTutoManager::TextBox(i32 row, f32 box[4]) {
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  const i32 center = PieceItem(bubble, TUTO_PIECE_CENTER);
  // The box is zeroed first, so a caller that has no centre piece gets an empty box and not stale
  // numbers.
  box[0] = box[1] = box[2] = box[3] = 0.0f;
  if (center < 0) return;
  vec3 p;
  bubble->GetObjectPosition(&p);
  // A row outside the bubble's rectangles is not an error: the text then takes the whole centre
  // piece as its box.
  if (row >= 0 && static_cast<u32>(row) < bubble->m_nRectCount && bubble->m_pRects) {
    const HitRect& r = bubble->m_pRects[row];
    // The rectangles are relative to the object, so the current position is added: a left edge of
    // 10 with the bubble at x 200 gives 210.
    box[0] = r.m_fLeft + p.x, box[1] = r.m_fTop + p.y, box[2] = r.m_fRight + p.x, box[3] = r.m_fBottom + p.y;
    return;
  }
  // The piece's own bounds already stand at the object's base position: the selected row moves
  // them on.
  bubble->GetElementRect(static_cast<u32>(center), -1, box);
  const ConstructPosition* base = bubble->m_pConstructPositions;
  // Only the distance from the first position is added. With a first position at x 100 and the
  // bubble now at 140, the bounds move by 40; adding the full 140 would count the base twice.
  // Without a position table they stay put.
  const f32 dx = base ? p.x - base[0].x : 0.0f, dy = base ? p.y - base[0].y : 0.0f;
  box[0] += dx, box[2] += dx, box[1] += dy, box[3] += dy;
}

i32 CTutoManager::SetStepText(const TutoStep& step) {
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  const i32 center = PieceItem(bubble, TUTO_PIECE_CENTER);
  // The position is checked against the table before it is selected, so a bad step leaves the
  // bubble's current row as it was.
  if (center < 0 || !m_pStepText || step.m_nPosition >= bubble->m_nConstructPositionCount) return ERR_FAILED;
  // The row is selected before the box is measured, because TextBox works from the object's
  // position. Measured the other way round, the text would be laid out for the previous step's
  // place.
  bubble->m_nCurrentConstructPosition = step.m_nPosition;
  f32 box[4], size[2];
  TextBox(bubble->GetElement(static_cast<u32>(center))->m_nTextBox, box);
  TutoFontSize(m_pSharedInfos, size);
  m_pStepText->Release();
  // The text is given the centre piece's view matrix after its release and before its new layout,
  // the same order as in SetSkipText and SetQuestionText, so all three texts follow the same
  // piece.
  m_pStepText->SetView(bubble->GetElementViewMatrix(static_cast<u32>(center)));
  return m_pStepText->SetText(step.m_nTextId, 0, STEP_TEXT_ALIGN, STEP_TEXT_FLAGS, 0, STEP_TEXT_MODE,
                              MainFont(m_pSharedInfos), size, box, bubble->GetElement(static_cast<u32>(center)), nullptr) < 0
             ? ERR_FAILED
             : 0;
}

i32 CTutoManager::SetSkipText() {
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  const i32 center = PieceItem(bubble, TUTO_PIECE_CENTER);
  if (center < 0 || !m_pSkipText) return ERR_FAILED;
  // The skip link's box is the centre piece's second text box (the item's own word).
  f32 box[4], size[2];
  // A word that names no rectangle makes TextBox fall back to the whole centre piece.
  TextBox(bubble->GetElement(static_cast<u32>(center))->m_nFileWord, box);
  TutoFontSize(m_pSharedInfos, size);
  m_pSkipText->Release();
  m_pSkipText->SetView(bubble->GetElementViewMatrix(static_cast<u32>(center)));
  return m_pSkipText->SetText(TUTO_SKIP_LINK_STRING, 1, SKIP_TEXT_ALIGN, SKIP_TEXT_FLAGS, 0, SKIP_TEXT_MODE,
                              MainFont(m_pSharedInfos), size, box, bubble->GetElement(static_cast<u32>(center)), nullptr) < 0
             ? ERR_FAILED
             : 0;
}

i32 CTutoManager::SetQuestionText() {
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  const i32 center = PieceItem(bubble, TUTO_PIECE_CENTER);
  if (center < 0 || !m_pQuestionText) return ERR_FAILED;
  f32 box[4], size[2];
  // The question uses the same box as the step text, which works because DrawBubble shows one or
  // the other.
  TextBox(bubble->GetElement(static_cast<u32>(center))->m_nTextBox, box);
  TutoFontSize(m_pSharedInfos, size);
  const u8 answer = EXTRA_LINE_CLICKABLE | EXTRA_LINE_HOVER;
  // The shares 0.5, 0.25 and 0.25 add up to 1. The question line has no flags and the value 0,
  // while the two answers carry the values that OnBubbleClick compares with the result of the
  // click.
  const ExtraDimTextEntry lines[3] = {{TUTO_QUESTION_STRING, 1, 4, 0.5f, 0, 0},
                                      {TUTO_ANSWER_SKIP_STRING, 1, 4, 0.25f, answer, ANSWER_SKIP},
                                      {TUTO_ANSWER_KEEP_STRING, 1, 4, 0.25f, answer, ANSWER_KEEP}};
  m_pQuestionText->Release();
  m_pQuestionText->SetView(bubble->GetElementViewMatrix(static_cast<u32>(center)));
  return m_pQuestionText->SetLines(lines, 3, EXTRA_MODE_ALL, MainFont(m_pSharedInfos), size, box,
                                   bubble->GetElement(static_cast<u32>(center)), nullptr) < 0
             ? ERR_FAILED
             : 0;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CTutoManager::DrawArrow() {
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  CObjectsManager* objects = Objects();
  CObjectsBase* target = objects ? objects->GetObject(m_Step.m_nTargetObject) : nullptr;
  const i32 arrow = PieceItem(bubble, TUTO_PIECE_ARROW);
  const i32 center = PieceItem(bubble, TUTO_PIECE_CENTER);
  // The target item's index comes from the step, so it is checked against the target's own item
  // count before any element is fetched. If one part is missing the bubble is drawn without its
  // arrow.
  if (!target || arrow < 0 || center < 0 || !target->m_pElements || m_Step.m_nTargetItem < 0 ||
      static_cast<u32>(m_Step.m_nTargetItem) >= target->m_nElementCount)
    return;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  const u32 item = static_cast<u32>(m_Step.m_nTargetItem);

  // The bubble's centre and the target item, both on screen.
  vec3 c, i, iv;
  // This reads the centre piece's local matrix, so DrawBubble has to update the pieces before it
  // calls here.
  math->GetTranslation(&c, bubble->GetElement(static_cast<u32>(center))->m_mLocal);
  math->Vec3TransformCoord(&c, &c, bubble->GetObjectViewMatrix());
  ElementInfo* e = target->GetElement(item);
  // A draw state of 0 means the target's item has no matrix for this frame yet; without the update
  // the arrow would be placed from an old one.
  if (e->m_nDrawState == 0) target->UpdateElementMatrix(item, 1.0f, false);
  math->GetTranslation(&i, e->m_mLocal);
  math->Vec3TransformCoord(&iv, &i, target->GetObjectViewMatrix());
  const f32 angle = TutoArrowAngle(c.x, c.y, iv.x, iv.y);

  // The arrow keeps its own turn and scale, loses its own placement, and stands next to the
  // target item, turned towards the bubble, in the target's space.
  ElementInfo* a = bubble->GetElement(static_cast<u32>(arrow));
  // The update rebuilds the local matrix, so it has to come before the translation in entries 12
  // to 14 is cleared; afterwards it would bring the old placement back.
  bubble->UpdateElementMatrix(static_cast<u32>(arrow), 1.0f, true);
  a->m_mLocal[12] = a->m_mLocal[13] = a->m_mLocal[14] = 0.0f;
  f32 m[16], local[16];
  math->Identity(m);
  math->SetTranslation(m, &i);
  // The order matters: the matrix is placed on the item, turned, then shifted along its own turned
  // y axis. An item directly to the right of the bubble has angle 0, so the turn is a quarter, and
  // an arrow 40 high ends up 42 from the item's centre, which leaves a small gap.
  math->RotateZ(m, angle + std::numbers::pi_v<f32> * 0.5f);
  math->TranslateY(m, 1.05f * a->m_fHeight);
  // The product goes to a separate buffer because the arrow's local matrix is also an input.
  math->Multiply(local, a->m_mLocal, m);
  std::memcpy(a->m_mLocal, local, sizeof(local));
  // The placement was computed from the item's local position, so the final matrix uses the
  // target's view matrix and not the bubble's.
  math->Multiply(a->m_mFinal, a->m_mLocal, target->GetElementViewMatrix(item));
  bubble->DrawElement(static_cast<u32>(arrow));
}

void CTutoManager::DrawBubble(u32 objectIndex) {
  // The index is compared with the step's target, so the bubble appears only in the call made for
  // that object. A step without a target draws nothing.
  if (m_nState == TUTO_NONE || m_Step.m_nTargetObject == OBJECT_NONE || m_Step.m_nTargetObject != objectIndex) return;
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  if (!bubble || !bubble->m_pElements) return;
  const i32 close = PieceItem(bubble, TUTO_PIECE_CLOSE);
  bubble->ResetDrawStates(false);
  auto drawn = [&](u32 piece, i32 item) {
    // Both loops below share this test, so a piece is drawn exactly when its matrix was updated.
    // The close piece disappears while the question is open, since the answers close it.
    return item >= 0 && !bubble->GetElement(static_cast<u32>(item))->m_bHidden && !(m_bQuestion && item == close) &&
           piece <= TUTO_PIECE_CLOSE;
  };
  for (u32 piece = 0; piece <= TUTO_PIECE_CLOSE; ++piece) {
    const i32 item = PieceItem(bubble, piece);
    if (drawn(piece, item)) bubble->UpdateElementMatrix(static_cast<u32>(item), 1.0f, true);
  }
  // The arrow comes after the matrix updates, which it depends on, and before the pieces are
  // drawn, so the bubble covers it where they overlap.
  if (m_Step.m_nTargetItem >= 0 && HasTutoFlags(m_Step.m_nItemFlags, TUTO_ARROW_ITEM)) DrawArrow();
  for (u32 piece = 0; piece <= TUTO_PIECE_CLOSE; ++piece) {
    const i32 item = PieceItem(bubble, piece);
    if (drawn(piece, item)) bubble->DrawElement(static_cast<u32>(item));
  }
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const u32 rgb = (ex ? ex->m_fonts.nTutoColor : 0xFFFFFFFFu) & 0xFFFFFF;
  // The clamp keeps the alpha byte within 0 to 255. An alpha of 0.5 gives 127, so the default
  // white becomes 0x7FFFFFFF; a value above 1 would otherwise spill out of the top byte.
  const f32 alpha = bubble->m_fAlpha < 0.0f ? 0.0f : (bubble->m_fAlpha > 1.0f ? 1.0f : bubble->m_fAlpha);
  const u32 colour = (static_cast<u32>(alpha * 255.0f) << 24) | rgb;
  const bool skippable = (m_Step.m_nStepFlags & TUTO_SKIPPABLE) != 0;
  // UpdateBubbleCursor and OnBubbleClick use this same condition, so the text that is visible is
  // the one that reacts. Change it in all three together.
  if (!m_bQuestion || !skippable) {
    if (m_pStepText) m_pStepText->Draw(colour, nullptr, 1);
    if (skippable && m_pSkipText) m_pSkipText->Draw(colour, nullptr, 1);
  } else if (m_pQuestionText) {
    m_pQuestionText->Draw(colour, nullptr, 1);
  }
}

// ---- Pointer -----------------------------------------------------------------------------------

i32 CTutoManager::UpdateBubbleCursor(f32 x, f32 y, PickRecord* pick) {
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  if (!bubble || !pick) return ERR_FAILED;
  const bool skippable = (m_Step.m_nStepFlags & TUTO_SKIPPABLE) != 0;
  // The qualified call runs the base class version even if the bubble's class overrides it. Over
  // the close piece the cursor it chose is kept, so this returns before the reset below.
  if (!m_bQuestion && bubble->CObjectsBase::UpdateCursor(x, y, pick) >= 0 &&
      static_cast<i32>(pick->m_nElement) == PieceItem(bubble, TUTO_PIECE_CLOSE))
    return 0;
  // The cursor is cleared before the texts are asked, so one set by a text's hover survives and
  // one left by another bubble piece does not.
  if (CCursors* cursors = WorldCursors(m_pSharedInfos)) cursors->SetCursor(nullptr);
  const vec3 p = BubblePoint(bubble, x, y);
  if (!m_bQuestion || !skippable) {
    if (m_pStepText && m_pStepText->OnHover(p.x, p.y, 0) >= 0) return 0;
    if (skippable && m_pSkipText && m_pSkipText->OnHover(p.x, p.y, 0) >= 0) return 0;
    return ERR_FAILED;
  }
  return m_pQuestionText && m_pQuestionText->OnHover(p.x, p.y, 0) >= 0 ? 0 : ERR_FAILED;
}

// Clears all three left button flags, so code that reads them afterwards does not act on the press
// that opened the question.
void CTutoManager::ConsumePress() {
  m_pSharedInfos->m_bMouseLeftDown = 0;
  m_pSharedInfos->m_bMouseLeftUp = 0;
  m_pSharedInfos->m_bMouseLeftPressed = 0;
}

i32 CTutoManager::OnBubbleClick(f32 x, f32 y, PickRecord* pick) {
  (void)pick;
  CObjectsInterfaceTuto* bubble = AsBubble(Bubble());
  if (!bubble || m_Step.m_nTargetObject == OBJECT_NONE) return ERR_FAILED;
  const bool skippable = (m_Step.m_nStepFlags & TUTO_SKIPPABLE) != 0;
  const vec3 p = BubblePoint(bubble, x, y);
  if (!m_bQuestion || !skippable) {
    PickRecord press = {bubble->m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
    const i32 close = PieceItem(bubble, TUTO_PIECE_CLOSE);
    // The close piece is tested where the button went down, not at the x and y of the click, and
    // in screen coordinates. The texts below use the click point converted to the bubble's space.
    if (close >= 0 && bubble->PickElement(m_pSharedInfos->m_fMouseDownX, m_pSharedInfos->m_fMouseDownY, &press, 0.0f, -1,
                                          nullptr, nullptr) >= 0 &&
        static_cast<i32>(press.m_nElement) == close) {
      ConsumePress();
      m_bQuestion = 1;
      SetQuestionText();
      FadeBubbleIn();
      return 0;
    }
    // A click the step text accepts ends here, before the close test at the bottom, so it does not
    // dismiss the step.
    if (m_pStepText && m_pStepText->OnClick(p.x, p.y, 0) >= 0) return 0;
    if (skippable && m_pSkipText && m_pSkipText->OnClick(p.x, p.y, 0) >= 0) {
      auto* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
      ProfileRecord* record = world && world->m_pProfileManager ? world->m_pProfileManager->GetCurrentProfile() : nullptr;
      // With no current profile nothing is recorded, but the question still opens. The dirty mark
      // goes with the flag change.
      if (record) {
        record->m_nFlags |= PROFILE_FLAG_NO_TUTORIAL;
        record->m_bDirty = 1;
      }
      ConsumePress();
      m_bQuestion = 1;
      SetQuestionText();
      FadeBubbleIn();
      return 0;
    }
  } else {
    // The result is the value of the clicked line. A miss matches neither answer and reaches the
    // final return as a failure, because the open question also blocks the close test.
    const i32 answer = m_pQuestionText ? m_pQuestionText->OnClick(p.x, p.y, 0) : ERR_FAILED;
    if (answer == ANSWER_SKIP) {
      // Skipping only raises the two flags; the step is not closed in this call.
      m_bStepEnded = 1;
      m_bDisabled = 1;
      return 0;
    }
    if (answer == ANSWER_KEEP) {
      // The question is cleared first, then the step is closed and another is looked for. The
      // bubble is marked shown, with its value restarted at 0, only if Refresh succeeds.
      m_bQuestion = 0;
      CloseStep(0);
      if (Refresh() >= 0) {
        m_nState = TUTO_SHOWN;
        m_fValue = 0.0f;
      }
      return 0;
    }
  }
  // Reached when no text took the click. The step closes if the tutorial is disabled or the step
  // allows leaving by a click inside; otherwise the click is reported as not handled.
  if (!m_bQuestion && (m_bDisabled || (m_Step.m_nStepFlags & TUTO_EXIT_CLICK_IN))) {
    CloseCurrent();
    return 0;
  }
  return ERR_FAILED;
}
