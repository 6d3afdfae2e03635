// The objects manager's pointer routing: presses, moves and releases carried to the topmost
// object that takes them, the cursor re-check, the pan of a press on empty scene and the pinch.
#include <cmath>
#include <vector>

#include "Objects/Abuse.h"
#include "Objects/DragInertia.h"
#include "Objects/Flashlight.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Objects/TouchScreen.h"
#include "Managers/PopupManager.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "World/SeekwellWorld.h"
#include "Managers/SurroundManager.h"
#include "Managers/TutoManager.h"

namespace {

// A press is blocked under an alternate view only for levels; releases and hover for all.
enum class WalkKind { Press, Release };

bool IsLevelObject(const CObjectsBase* object) { return (object->m_nType & OBJECT_TYPE_LEVEL) != 0; }
bool IsInterface(const CObjectsBase* object) { return (object->m_nType & OBJECT_TYPE_INTERFACE) != 0; }

// Offers the eligible objects to visit, topmost first, until visit answers true (then true).
// The walk runs over a copy of the drawing order: what the visited objects do to m_listFocus
// or to its cursor (a tutorial refresh walks the same list) cannot end or derail it, and each
// object is tested when its turn comes, so an object hidden by an earlier one is passed over.
template <class F>
bool WalkPointer(CObjectsManager* manager, WalkKind kind, F visit) {
  const bool interfacesOnly = manager->IsPopupShown() || manager->IsToolboxOpen();
  const CObjectsBase* bubble = manager->GetObject(manager->m_nTutoObject);
  bool underAlternateView = false;
  for (CObjectsBase* object :
       CObjectListCopies::Walk(manager->m_focusWalks, manager->m_listFocus, ListOrder::LastFirst)) {
    const bool blocked = underAlternateView && (kind == WalkKind::Release || IsLevelObject(object));
    const bool eligible = object->m_bShown && object->m_bScriptActive && !object->m_bHidden;
    if (object != bubble && !blocked && eligible && (!interfacesOnly || IsInterface(object)) && visit(object)) return true;
    if (object == manager->m_pCurrentLevel && object->m_bAlternateView) underAlternateView = true;
  }
  return false;
}

// The drag inertia, absent when the manager was not loaded, measures the drag a press starts.
void InertiaPress(CDragInertia* inertia, f32 x, f32 y) {
  if (inertia) inertia->OnPress(x, y);
}
void InertiaMove(CDragInertia* inertia, f32 x, f32 y) {
  if (inertia) inertia->OnMove(x, y);
}
void InertiaRelease(CDragInertia* inertia, f32 x, f32 y) {
  if (inertia) inertia->OnRelease(x, y);
}

// The world's flashlight while the current level shows it, else null.
CFlashlight* LevelFlashlight(const CObjectsManager* manager) {
  const CObjectsBase* level = manager->m_pCurrentLevel;
  if (!level || !(level->m_nLevelFlags & LevelFlagFlashlight)) return nullptr;
  return WorldFlashlight(manager->m_pSharedInfos);
}

// Touch feedback point `point` centred where the pointer is. The pointer is already the
// cursor's hot-spot (the cursor is drawn that far up and left of it), so the ring is not moved
// by the hot-spot again: it shows where the press fell whatever the cursor.
void TouchAtPointer(CSharedInfos* shared, f32 x, f32 y, u8 point) {
  if (CTouchScreen* touch = WorldTouchScreen(shared)) touch->AddTouchPoint(x, y, point);
}

}  // namespace

CSeekwellWorld* CObjectsManager::GameWorld() const { return dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld); }

i32 CObjectsManager::OnPointerDown(f32 x, f32 y, u8 flag) {
  // The flashlight of a level that has it on sees the event first and lets it go on.
  if (CFlashlight* flashlight = LevelFlashlight(this)) flashlight->OnPointerDown(x, y, flag);
  m_pPressedObject = nullptr;
  CObjectsBase* bubble = GetObject(m_nTutoObject);
  const bool taken = WalkPointer(this, WalkKind::Press, [&](CObjectsBase* object) {
    if (bubble && IsTutoTarget(object)) {
      PickRecord pick = {bubble->m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
      if (bubble->PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) >= 0) {
        InertiaPress(m_pDragInertia, x, y);
        return true;
      }
    }
    if (object->OnPointerDown(x, y, flag) < 0) return false;
    InertiaPress(m_pDragInertia, x, y);
    m_pPressedObject = object;
    return true;
  });
  if (!taken) {
    StartPan(x, y);
    TouchAtPointer(m_pSharedInfos, x, y, flag);
  }
  return 0;
}

i32 CObjectsManager::OnPointerMove(f32 x, f32 y, u8 flag) {
  if (m_pSharedInfos->m_bMouseLeftDown) {
    if (CFlashlight* flashlight = LevelFlashlight(this)) flashlight->OnPointerMove(x, y, flag);
  }
  if (m_pPressedObject) {
    InertiaMove(m_pDragInertia, x, y);
    m_pPressedObject->OnPointerMove(x, y, flag);
  } else {
    PanMove(x, y);
  }
  if (m_pSharedInfos->m_bMouseLeftDown) TouchAtPointer(m_pSharedInfos, x, y, flag);
  return 0;
}

i32 CObjectsManager::OnPointerUp(f32 x, f32 y, u8 flag) {
  if (CFlashlight* flashlight = LevelFlashlight(this)) flashlight->OnPointerUp(x, y, flag);
  bool taken = false;
  if (m_pPressedObject) {
    InertiaRelease(m_pDragInertia, x, y);
    taken = m_pPressedObject->OnPointerUp(x, y, flag) >= 0;
  } else {
    CObjectsBase* bubble = GetObject(m_nTutoObject);
    taken = WalkPointer(this, WalkKind::Release, [&](CObjectsBase* object) {
      if (bubble && IsTutoTarget(object) && bubble->OnClick(x, y, flag) >= 0) return true;
      return object->OnClick(x, y, flag) >= 0;
    });
  }
  if (!taken) {
    // A click that nothing took ends a step that asks so, unless it is closing already.
    CTutoManager* tuto = TutoInForce(m_pSharedInfos);
    if (tuto && (tuto->GetShownStep().m_nStepFlags & TUTO_EXIT_CLICK_OUT)) tuto->CloseCurrent();
    if (!(IsPopupShown() && IsToolboxOpen())) {
      PlayNullClickSound();
      if (m_pCurrentLevel && m_pCurrentLevel->m_bNotInterface) CountMisclick();
    }
  }
  m_pPressedObject = nullptr;
  return 0;
}

i32 CObjectsManager::UpdateHover(f32 x, f32 y) {
  CObjectsBase* bubble = GetObject(m_nTutoObject);
  const bool answered = WalkPointer(this, WalkKind::Release, [&](CObjectsBase* object) {
    PickRecord pick = {object->m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
    if (bubble && IsTutoTarget(object)) {
      PickRecord bubblePick = {bubble->m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
      if (bubble->UpdateCursor(x, y, &bubblePick) >= 0) return true;
    }
    return object->UpdateCursor(x, y, &pick) >= 0;
  });
  return answered ? 0 : ERR_FAILED;
}

i32 CObjectsManager::OnTwoPointMove(f32 x1, f32 y1, f32 x2, f32 y2) {
  if (m_pPressedObject) OnPointerUp(0.0f, 0.0f, 0);
  m_pSharedInfos->m_fMouseX = (x1 + x2) * 0.5f;
  m_pSharedInfos->m_fMouseY = (y1 + y2) * 0.5f;
  const f32 dx = x1 - x2, dy = y1 - y2;
  const f32 distance = std::sqrt(dx * dx + dy * dy);
  if (m_fPinchDistance != 0.0f) OnZoom((distance - m_fPinchDistance) * 0.005f);
  m_fPinchDistance = distance;
  TouchAtPointer(m_pSharedInfos, x1, y1, 0);
  TouchAtPointer(m_pSharedInfos, x2, y2, 1);
  return 0;
}

i32 CObjectsManager::OnTwoPointUp(f32, f32, u8) {
  m_fPinchDistance = 0.0f;
  return 0;
}

// The camera pass spends the request once per frame; several wheel notches or pinch steps
// in one frame add up instead of keeping only the last.
void CObjectsManager::OnZoom(f32 step) { m_fZoomSpeed += step; }

void CObjectsManager::StartPan(f32 x, f32 y) {
  m_vPanAnchor[0] = x, m_vPanAnchor[1] = y, m_vPanAnchor[2] = 0.0f;
}

// Like the zoom, the pan request sums the moves of a frame, so that no distance dragged is
// lost when several moves arrive before the camera pass.
void CObjectsManager::PanMove(f32 x, f32 y) {
  if (!m_pSharedInfos->m_bMouseLeftDown) return;
  m_vPanStep[0] += x - m_vPanAnchor[0];
  m_vPanStep[1] += y - m_vPanAnchor[1];
  StartPan(x, y);
}

// ---- The state of the managers the walks consult ---------------------------------------------

// A popup is shown while the popup manager has a text popup open.
bool CObjectsManager::IsPopupShown() {
  const CPopupManager* popups = WorldPopupManager(m_pSharedInfos);
  return popups && popups->m_szText;
}

bool CObjectsManager::IsToolboxOpen() {
  const CSeekwellWorld* world = GameWorld();
  return world && world->IsToolboxOpen();
}

bool CObjectsManager::IsTutoTarget(const CObjectsBase* object) {
  const CTutoManager* tuto = WorldTutoManager(m_pSharedInfos);
  return tuto && object && tuto->IsBubbleTarget(object->m_nIndex);
}

void CObjectsManager::PlayNullClickSound() {
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNullClickSound();
}

void CObjectsManager::CountMisclick() {
  if (CAbuse* penalty = WorldAbuse(m_pSharedInfos)) penalty->CountMisclick();
}

i32 CObjectsManager::PickInFocus(f32 x, f32 y, PickRecord* record, f32 radius, i32 excluded, f32* u, f32* v) {
  // Over a copy of the drawing order, as the pointer walks: an object asked may change the list.
  for (CObjectsBase* object : CObjectListCopies::Walk(m_focusWalks, m_listFocus, ListOrder::LastFirst)) {
    if (object->PickElement(x, y, record, radius, excluded, u, v) >= 0) return 0;
  }
  return ERR_FAILED;
}
