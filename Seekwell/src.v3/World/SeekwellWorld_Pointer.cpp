// CSeekwellWorld: the pointer routing. The managed world turns the window's mouse messages into
// these calls; the world decides which layer owns the pointer (nothing while a transition
// covers the screen, the game scene, the click-abuse penalty, an open text popup), hands each
// event to that layer and chooses the cursor for what lies under the pointer every frame.
#include "Objects/Abuse.h"
#include "Objects/Cursors.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/PopupManager.h"
#include "Managers/SurroundManager.h"
#include "Managers/ToolboxManager.h"

namespace {

enum PointerLayer : u32 {
  POINTER_LAYER_NONE = 0,
  POINTER_LAYER_GAME = 1,
  POINTER_LAYER_PENALTY = 2,
  POINTER_LAYER_POPUP = 3,
};

}  // namespace

u32 CSeekwellWorld::GetPointerLayer(u32) {
  if (!IsTransitionIdle()) return POINTER_LAYER_NONE;
  // A message popup alone leaves the pointer to the game.
  if (IsTextPopupOpen()) return POINTER_LAYER_POPUP;
  if (m_pObjectsManager && m_nWorldState == WORLD_STATE_GAME)
    return IsAbuseActive() ? POINTER_LAYER_PENALTY : POINTER_LAYER_GAME;
  return POINTER_LAYER_NONE;
}

i32 CSeekwellWorld::OnPointerDown(f32 x, f32 y, u32 pointer) {
  if (pointer != 0 || SharedEx()->m_bBusy) return 0;
  m_nPointerLayer = GetPointerLayer(0);
  if (m_pObjectsManager) m_nPressOpenings = m_pObjectsManager->m_nLevelOpenings;
  if (m_nPointerLayer == POINTER_LAYER_GAME) {
    m_pObjectsManager->OnPointerDown(x, y, 0);
  } else if (m_nPointerLayer == POINTER_LAYER_POPUP && m_pPopupManager) {
    m_pPopupManager->OnPointerDown(x, y, 0);
  }
  return 0;
}

i32 CSeekwellWorld::OnPointerMove(f32 x, f32 y, u32 pointer) {
  if (pointer != 0 || SharedEx()->m_bBusy) return 0;
  DropPressOfALevelLeft();
  if (m_nPointerLayer == POINTER_LAYER_GAME && m_pObjectsManager) {
    m_pObjectsManager->OnPointerMove(x, y, 0);
  } else if (m_nPointerLayer == POINTER_LAYER_POPUP && m_pPopupManager) {
    m_pPopupManager->OnPointerMove(x, y, 0);
  }
  return 0;
}

i32 CSeekwellWorld::OnPointerUp(f32 x, f32 y, u32 pointer) {
  if (pointer != 0 || SharedEx()->m_bBusy) return 0;
  DropPressOfALevelLeft();
  switch (m_nPointerLayer) {
    case POINTER_LAYER_GAME: {
      if (!m_pObjectsManager) break;
      // A release over no object may be for an open message popup or toolbox; one that they
      // refuse still reaches the game.
      const bool pressHitNothing = m_pObjectsManager->m_pPressedObject == nullptr;
      CWorldElement* first = nullptr;
      if (pressHitNothing && IsMessagePopupOpen()) {
        first = m_pPopupManager;
      } else if (pressHitNothing && IsToolboxOpen()) {
        first = m_pToolboxManager;
      }
      if (!first || first->OnPointerUp(x, y, 0) < 0) m_pObjectsManager->OnPointerUp(x, y, 0);
      break;
    }
    case POINTER_LAYER_POPUP:
      if (m_pPopupManager) m_pPopupManager->OnPointerUp(x, y, 0);
      break;
    case POINTER_LAYER_PENALTY:
      OnPenaltyRelease();
      break;
    default:
      break;
  }
  return 0;
}

void CSeekwellWorld::DropPressOfALevelLeft() {
  if (m_pObjectsManager && m_nPressOpenings != m_pObjectsManager->m_nLevelOpenings)
    m_nPointerLayer = POINTER_LAYER_NONE;
}

// Only devices that report two points make these; the mouse never does. The game world keeps
// those points in the first two pointer slots.
i32 CSeekwellWorld::OnTwoPointMove() {
  return OnTwoPointMove(m_aPointerSlots[0].x, m_aPointerSlots[0].y, m_aPointerSlots[1].x, m_aPointerSlots[1].y);
}

i32 CSeekwellWorld::OnTwoPointUp() { return OnTwoPointUp(m_aPointerSlots[0].x, m_aPointerSlots[0].y, 0); }

i32 CSeekwellWorld::OnTwoPointMove(f32 x1, f32 y1, f32 x2, f32 y2) {
  if (SharedEx()->m_bBusy) return 0;
  DropPressOfALevelLeft();
  if (m_nPointerLayer == POINTER_LAYER_GAME && m_pObjectsManager) m_pObjectsManager->OnTwoPointMove(x1, y1, x2, y2);
  return 0;
}

i32 CSeekwellWorld::OnTwoPointUp(f32 x, f32 y, u8 flag) {
  if (SharedEx()->m_bBusy) return 0;
  DropPressOfALevelLeft();
  if (m_nPointerLayer == POINTER_LAYER_GAME && m_pObjectsManager) m_pObjectsManager->OnTwoPointUp(x, y, flag);
  return 0;
}

i32 CSeekwellWorld::OnWheel(f32 step) {
  if (m_pObjectsManager) m_pObjectsManager->OnZoom(step);
  return 0;
}

// Each choice starts from the default cursor; what lies under the pointer may ask for another.
// The pointer is taken where the cursor is drawn. Checking at moves only (at most every tenth
// of a second of moving, and at releases) left a pointer that came to rest, or under which a
// dialog closed or a drag ended, with the cursor of what lay there before.
void CSeekwellWorld::UpdateHoverCursor() {
  if (m_pCursors) m_pCursors->SetCursor(nullptr);
  if (!IsAbuseActive()) RecheckHover(m_pSharedInfos->m_fMouseX, m_pSharedInfos->m_fMouseY);
}

void CSeekwellWorld::RecheckHover(f32 x, f32 y) {
  if (!m_pObjectsManager) return;
  // Nothing is picked yet: the object fills the record when the pointer is over one of its items.
  PickRecord pick = {0xFFFFFFFF, 0xFFFFFFFF, -1, 0.0f, 0.0f, 0.0f};
  const bool messagePopup = IsMessagePopupOpen();
  if (IsTextPopupOpen() || messagePopup) {
    CObjectsBase* popups = m_pObjectsManager->GetObject(m_pObjectsManager->m_nPopupsObject);
    const bool answered = popups && popups->UpdateCursor(x, y, &pick) >= 0;
    if (!answered && messagePopup) m_pObjectsManager->UpdateHover(x, y);
  } else if (IsToolboxOpen()) {
    CObjectsBase* toolbox = m_pObjectsManager->GetObject(m_pObjectsManager->m_nToolboxObject);
    if (!toolbox || toolbox->UpdateCursor(x, y, &pick) < 0) m_pObjectsManager->UpdateHover(x, y);
  } else {
    m_pObjectsManager->UpdateHover(x, y);
  }
}

// ---- The managers' state ----------------------------------------------------------------------
// While a member is absent its answer is "none". Without a penalty or a surround manager a
// penalty release costs nothing.

bool CSeekwellWorld::IsTextPopupOpen() const {
  const auto* popups = dynamic_cast<const CPopupManager*>(m_pPopupManager);
  return popups && popups->m_szText;
}

bool CSeekwellWorld::IsMessagePopupOpen() const {
  const auto* popups = dynamic_cast<const CPopupManager*>(m_pPopupManager);
  return popups && popups->m_nMessageOwner != -1;
}

bool CSeekwellWorld::IsToolboxOpen() const { return m_pToolboxManager && m_pToolboxManager->IsOpen(); }

bool CSeekwellWorld::IsAbuseActive() const { return m_pAbuse && m_pAbuse->IsAbusing(); }

// A click on the penalty is a click on nothing: it sounds so and prolongs the penalty.
void CSeekwellWorld::OnPenaltyRelease() {
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNullClickSound();
  if (m_pAbuse) m_pAbuse->CountMisclick();
}
