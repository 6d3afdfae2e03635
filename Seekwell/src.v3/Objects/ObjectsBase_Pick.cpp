// CObjectsBase: picking and pointer handling.
//
// Picking finds the topmost interactive item under a screen point: items are tried in reverse
// draw order, each by its round area (when a radius is asked for), its hit rectangle, or a ray
// along -z through the item's entry of the collision mesh, in the item's local space. A press
// takes a draggable or rotatable item; moves then drag it (its drag offset follows the pointer,
// in design units) or turn it about its centre; the release drops, snaps or fades it and
// completes the scripts waiting on it. A click (a release that no object took) on a clickable
// item consumes it, starts its click fade and completes the scripts waiting for the click.
//
// Every item index used here comes from a record read from a file (collision references, hit
// rectangle rows, draw positions) or from a caller: each is checked against the table it
// indexes before use, so no damaged file or stale record reaches past an array.
//
// The managers that take part in a click (tutorial, drag and drop, surround sound, cursors,
// click-abuse penalty, rotation, click effects, extra texts): while the world has one of them
// not, its share of the work is skipped. A tutorial step in force may refuse a press or a click
// elsewhere than on its item, and ends when its item is clicked, dragged or dropped on.
#include <cmath>
#include <cstring>
#include <numbers>

#include "Objects/ObjectsBase.h"

#include "Objects/Abuse.h"
#include "Eases/ItemEase.h"
#include "Interfaces/ObjectsInterfaceEffects.h"
#include "Objects/Cursors.h"
#include "Managers/CommandList.h"
#include "Managers/DragDropManager.h"
#include "Managers/EffectManager.h"
#include "Managers/ExtraTextManager.h"
#include "Objects/ExtraDimTextString.h"
#include "Managers/FadeManager.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/SurroundManager.h"
#include "Managers/TutoManager.h"

namespace {

// A pointer closer than this to an item's centre (virtual screen units) gives no usable angle:
// such a move leaves the turn as it is.
constexpr f32 TURN_DEAD_RADIUS = 0.001f;

CSeekwellWorld* Game(const CSharedInfos* shared) { return dynamic_cast<CSeekwellWorld*>(shared->m_pWorld); }

bool FinitePoint(const vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A divisor from the screen fit: a scale not computed yet (0) or damaged counts as 1, so that a
// drag can never put an infinite offset into an item.
f32 Divisor(f32 scale) { return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f; }

// Starts the item's click or drop fade with the fade manager's default length; the handle, or
// 0 when the world has no fade manager or the fade ended at once.
u32 AddItemFade(CSharedInfos* shared, u32 fadeFlags, u32 object, u32 item) {
  CFadeManager* fades = WorldFadeManager(shared);
  return fades ? fades->AddFade(fadeFlags, fades->m_fDefaultFadeSeconds, object, item) : 0;
}

// The item's own click sound (a position in the object's sound list), else the default one.
void PlayClickSound(CSharedInfos* shared, u32 object, const ElementInfo* item) {
  CSurroundManager* sounds = WorldSurroundManager(shared);
  if (!sounds) return;
  if (item->m_nClickSound != 0) {
    sounds->PlayItemClickSound(object, item->m_nClickSound);
  } else {
    sounds->PlayDefaultClickSound();
  }
}

}  // namespace

// ---- Hit tests -----------------------------------------------------------------------------------

namespace {

// What the pointer can find: an interactive item or a drop target (releases are tested against
// it; presses and clicks refuse it themselves), unless the item is faded out, when nothing of it
// shows.
bool IsElementPickable(const ElementInfo* e) {
  if (e->m_nState & ITEM_HIDDEN) return false;
  return IsElementInteractive(e) || ((e->m_nState & ITEM_DROP_TARGET) && !(e->m_nState & ITEM_CONSUMED));
}

// The item whose matrix, rectangle and collision entry picking uses for item: its collision
// reference when that names an item of the object, else the item itself.
u32 PickingItem(const CObjectsBase* o, const ElementInfo* e, u32 item) {
  const i32 ref = e->m_nCollisionRef;
  return ref >= 0 && static_cast<u32>(ref) < o->m_nElementCount ? static_cast<u32>(ref) : item;
}

// The point (x, y, 1) in the local space of the item's matrix.
vec3 ToItemLocal(C3DMath* math, const ElementInfo* e, f32 x, f32 y) {
  f32 inverse[16];
  std::memcpy(inverse, e->m_mFinal, sizeof(inverse));
  math->InvertInPlace(inverse);
  vec3 local;
  math->Vec3TransformCoord(&local, x, y, 1.0f, inverse);
  return local;
}

// Whether the item picks by its hit rectangle: it has one and no collision reference of its own.
bool UsesHitRect(const ElementInfo* e) { return e->m_nHitRect != -1 && e->m_nCollisionRef == -1; }

}  // namespace

// The hit rectangle test: the point through the inverse of the item's view matrix, shifted by
// the object's base position for an alternate-view object on a small screen.
i32 CObjectsBase::HitRectTest(u32 item, const ElementInfo* e, f32 x, f32 y) {
  if (e->m_nHitRect < 0) return ERR_FAILED;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  const f32* view = GetElementViewMatrix(item);
  if (!m_bPickViewSet || std::memcmp(view, m_mPickView, sizeof(m_mPickView)) != 0) {
    m_bPickViewSet = 1;
    std::memcpy(m_mPickView, view, sizeof(m_mPickView));
    std::memcpy(m_mPickViewInverse, view, sizeof(m_mPickViewInverse));
    math->InvertInPlace(m_mPickViewInverse);
  }
  vec3 p;
  math->Vec3TransformCoord(&p, x, y, 1.0f, m_mPickViewInverse);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (m_bAlternateView && ex && ex->m_bSmallScreen && m_pConstructPositions && m_nConstructPositionCount) {
    p.x += m_pConstructPositions[0].x;
    p.y += m_pConstructPositions[0].y;
  }
  return PointInHitRect(item, static_cast<u32>(e->m_nHitRect), &p);
}

i32 CObjectsBase::HitTestElement(f32 x, f32 y, u32 item, vec3* point, f32 radius, i32 excluded, f32* u, f32* v) {
  if (!m_pElements || item >= m_nElementCount) return ERR_FAILED;
  const ElementInfo* e = GetElement(item);
  if (!e->m_bEnabled || e->m_bHidden || static_cast<i32>(item) == excluded || !IsElementPickable(e)) {
    return ERR_FAILED;
  }
  const u32 used = PickingItem(this, e, item);
  const ElementInfo* ue = used == item ? e : GetElement(used);
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  // Without a radius a rectangle item needs its local point only for a hit: the rectangle goes
  // first, which spares the inversion of its matrix for every item a pick passes over.
  if (radius == 0.0f && UsesHitRect(ue)) {
    if (HitRectTest(used, ue, x, y) != 0) return ERR_FAILED;
    if (point) *point = ToItemLocal(math, ue, x, y);
    return 0;
  }
  const vec3 local = ToItemLocal(math, ue, x, y);
  if (point) *point = local;
  if (radius != 0.0f && math->Vec3Length(&local) < (radius + ue->m_fRadius) * 0.5f) return 0;
  if (UsesHitRect(ue)) return HitRectTest(used, ue, x, y);
  return RayHitsSubMesh(m_pCollisionMesh, used, &local, u, v);
}

i32 CObjectsBase::PickElement(f32 x, f32 y, PickRecord* pick, f32 radius, i32 excluded, f32* u, f32* v) {
  if (!pick || !m_pMesh || !m_pElements) return ERR_FAILED;
  // Draw positions index the item records as well as the mesh entries.
  const u32 count = m_pMesh->m_nEntryCount < m_nElementCount ? m_pMesh->m_nEntryCount : m_nElementCount;
  u32 start = 0;
  if (pick->m_nDrawPosition != -1 && pick->m_nObject == m_nIndex) {
    if (pick->m_nDrawPosition < 0) return ERR_FAILED;
    start = static_cast<u32>(pick->m_nDrawPosition) + 1;
  }
  for (u32 p = start; p < count; ++p) {
    const u32 item = GetDrawOrderElement(count - 1 - p);
    if (item >= m_nElementCount) continue;
    vec3 local{};
    if (HitTestElement(x, y, item, &local, radius, excluded, u, v) != 0) continue;
    *pick = PickRecord{m_nIndex, item, static_cast<i32>(p), local.x, local.y, local.z};
    return 0;
  }
  return ERR_FAILED;
}

bool CObjectsBase::RayHitsItem(u32 item, f32 x, f32 y) {
  if (!m_pElements || item >= m_nElementCount) return false;
  const vec3 local = ToItemLocal(m_pSharedInfos->m_p3DMath, GetElement(item), x, y);
  return RayHitsSubMesh(m_pCollisionMesh, item, &local, nullptr, nullptr) == 0;
}

i32 CObjectsBase::HitTestPick(f32 x, f32 y, PickRecord* pick) {
  // A record of another object names none of this object's items.
  if (!pick || pick->m_nObject != m_nIndex || !m_pElements || pick->m_nElement >= m_nElementCount) return ERR_FAILED;
  const ElementInfo* e = GetElement(pick->m_nElement);
  if (!e->m_bEnabled || e->m_bHidden) return ERR_FAILED;
  const u32 used = PickingItem(this, e, pick->m_nElement);
  const ElementInfo* ue = used == pick->m_nElement ? e : GetElement(used);
  if (UsesHitRect(ue)) return HitRectTest(used, ue, x, y);
  const vec3 local = ToItemLocal(m_pSharedInfos->m_p3DMath, ue, x, y);
  return RayHitsSubMesh(m_pCollisionMesh, pick->m_nElement, &local, nullptr, nullptr);
}

i32 CObjectsBase::RayHitsSubMesh(C3DObject* mesh, u32 entry, const vec3* origin, f32* u, f32* v) {
  // An item scaled to nothing has no inverse: its local point is not a number, and the ray test
  // would answer such a ray as a hit on every triangle.
  if (!mesh || !mesh->m_pIndex || !origin || entry >= mesh->m_nEntryCount || !FinitePoint(*origin)) return ERR_FAILED;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  mesh->LockIndices();
  u32 baseVertex = 0, startIndex = 0, indexCount = 0;
  mesh->GetEntryFields(entry, &baseVertex, nullptr, &startIndex, &indexCount, nullptr, nullptr, nullptr, nullptr);
  u64 end = static_cast<u64>(startIndex) + indexCount;
  if (end > mesh->m_pIndex->m_nIndexCount) end = mesh->m_pIndex->m_nIndexCount;
  const vec3 direction{0.0f, 0.0f, -1.0f};
  i32 result = ERR_FAILED;
  for (u64 i = startIndex; i + 2 < end; i += 3) {
    u32 corner[3];
    bool inside = true;
    for (u32 c = 0; c < 3; ++c) {
      const u64 vertex = static_cast<u64>(mesh->GetIndex(static_cast<u32>(i + c))) + baseVertex;
      inside = inside && vertex < mesh->m_nVertexCount;
      corner[c] = static_cast<u32>(vertex);
    }
    if (!inside) continue;
    vec3 a, b, c;
    mesh->GetVertexPosition(&a, corner[0]);
    mesh->GetVertexPosition(&b, corner[1]);
    mesh->GetVertexPosition(&c, corner[2]);
    f32 wb = 0.0f, wc = 0.0f;
    const f32 t = math->IntersectRayTriangle(origin, &direction, &a, &b, &c, &wb, &wc);
    if (t == 0.0f || std::isnan(t)) continue;
    if (u && v) {
      // The ray test answers the weights of the second and the third corner, in that order.
      vec2 ta, tb, tc;
      mesh->GetVertexUV(&ta, corner[0]);
      mesh->GetVertexUV(&tb, corner[1]);
      mesh->GetVertexUV(&tc, corner[2]);
      *u = ta.x + (tb.x - ta.x) * wb + (tc.x - ta.x) * wc;
      *v = ta.y + (tb.y - ta.y) * wb + (tc.y - ta.y) * wc;
    }
    result = 0;
    break;
  }
  mesh->Update(0);
  return result;
}

i32 CObjectsBase::PointInHitRect(u32 item, u32 row, const vec3* point) {
  if (!point || !m_pRects || row >= m_nRectCount || !m_pElements || item >= m_nElementCount) return ERR_FAILED;
  const HitRect& r = m_pRects[row];
  const ElementInfo* e = GetElement(item);
  // An item's text with navigation buttons grows the rectangle by their height, so that the
  // arrows below the text take clicks.
  f32 grow = 0.0f;
  if (e->m_nTextId != -1 && e->m_pText && e->m_pText->HasNavigation()) {
    if (const CExtraTextManager* texts = WorldExtraTextManager(m_pSharedInfos)) grow = texts->m_fButtonHeight;
  }
  const f32 left = r.m_fLeft + e->m_vFitScreen[0] - e->m_vFitDesign[0];
  const f32 top = r.m_fTop + e->m_vFitScreen[1] - e->m_vFitDesign[1];
  const f32 right = left + (r.m_fRight - r.m_fLeft);
  const f32 bottom = top + (r.m_fBottom - r.m_fTop) + grow;
  return left < point->x && point->x < right && top < point->y && point->y < bottom ? 0 : ERR_FAILED;
}

// ---- Press, move, release ------------------------------------------------------------------------

i32 CObjectsBase::OnPointerDown(f32 x, f32 y, u8 flag) {
  (void)flag;
  m_nPressedElement = -1;
  m_nTurnedElement = -1;
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) != 0) return ERR_FAILED;
  const u32 item = pick.m_nElement;
  ElementInfo* e = GetElement(item);
  if (IsPointOutsideDragArea(e, x, y)) return ERR_FAILED;
  if (e->m_nState & (ITEM_DROP_TARGET | ITEM_LOCKED)) return ERR_FAILED;
  const bool consumed = (e->m_nState & ITEM_CONSUMED) != 0;

  if ((e->m_nState & ITEM_DRAGGABLE) && !consumed) {
    // The press is taken, but an object on the move lets nothing be dragged.
    if (m_nMoveHandle) return 0;
    // A tutorial step that forces an item to be used takes the press and lets nothing be
    // dragged, unless the drag is what ends it.
    CTutoManager* tuto = TutoInForce(m_pSharedInfos);
    const bool stepItem = tuto && IsTutoStepItem(tuto->GetShownStep(), m_nIndex, item);
    if (tuto && HasTutoFlags(tuto->GetShownStep().m_nItemFlags, TUTO_FORCE_CONSUME_ITEM)) {
      const u32 flags = tuto->GetShownStep().m_nItemFlags;
      if (!(stepItem && HasTutoFlags(flags, TUTO_EXIT_DRAG_ITEM)) && !HasTutoFlags(flags, TUTO_EXIT_DROP_ITEM)) return 0;
    }
    if ((e->m_nState & ITEM_DRAG_AND_DROP) && e->m_nDropRule) {
      e->m_vDragOffset[0] = pick.x;
      e->m_vDragOffset[1] = pick.y;
      e->m_vDragOffset[2] = 0.0f;
    }
    if (stepItem) tuto->CloseCurrent();
    // An item still sliding back from an earlier drop lands at once.
    if (CDragDropManager* drops = WorldDragDropManager(m_pSharedInfos)) drops->CancelDrag();
    m_nPressedElement = static_cast<i32>(item);
    StopElementFade(item);
    return 0;
  }
  if ((e->m_nState & ITEM_ROTATABLE) && !consumed) {
    if (m_nMoveHandle) return 0;
    m_nTurnedElement = static_cast<i32>(item);
    StopElementRotation(item);
    return 0;
  }
  // A clickable item answers the release, through OnClick.
  return ERR_FAILED;
}

i32 CObjectsBase::OnPointerMove(f32 x, f32 y, u8 flag) {
  (void)x, (void)y, (void)flag;
  const CSharedInfos* s = m_pSharedInfos;
  if (m_nPressedElement >= 0 && m_pElements && static_cast<u32>(m_nPressedElement) < m_nElementCount) {
    ElementInfo* e = GetElement(static_cast<u32>(m_nPressedElement));
    // The pointer's own move since the last one, in the design units of the item's layout.
    f32 dx = s->m_fMousePrevX - s->m_fMouseX;
    f32 dy = s->m_fMousePrevY - s->m_fMouseY;
    const CSharedInfosEx* ex = s->m_pSharedInfosEx;
    if (m_nType & OBJECT_TYPE_INTERFACE) {
      if (ex) {
        dx /= Divisor(ex->m_vUiScale[0]);
        dy /= Divisor(ex->m_vUiScale[1]);
      }
    } else {
      const CSeekwellWorld* game = Game(s);
      const f32 zoom = game && game->m_pObjectsManager ? Divisor(game->m_pObjectsManager->m_fZoom) : 1.0f;
      dx /= zoom;
      dy /= zoom;
      if (ex) {
        const f32* fit = m_bAlternateView && ex->m_bSmallScreen ? ex->m_xfFitReduced : ex->m_xfFit;
        dx /= Divisor(fit[2]);
        dy /= Divisor(fit[3]);
      }
    }
    e->m_vDragOffset[2] = 0.0f;
    if (IsDragOutsideArea(e, dx, dy)) return ERR_FAILED;
    if (!(e->m_nFadeSpec & ITEM_FADE_Y_ONLY)) {
      e->m_vDragOffset[0] -= dx;
      if (e->m_nFadeSpec & ITEM_FADE_X_ONLY) WrapElementScroll(e);
    }
    if (!(e->m_nFadeSpec & ITEM_FADE_X_ONLY)) {
      e->m_vDragOffset[1] -= dy;
      if (e->m_nFadeSpec & ITEM_FADE_Y_ONLY) WrapElementScroll(e);
    }
    return 0;
  }
  if (m_nTurnedElement >= 0 && m_pElements && static_cast<u32>(m_nTurnedElement) < m_nElementCount) {
    ElementInfo* e = GetElement(static_cast<u32>(m_nTurnedElement));
    // The angle the pointer swept about the item's screen centre since the last move. atan2
    // with the step brought into (-pi, pi] keeps the angle continuous wherever the pointer
    // crosses the vertical through the centre, and a pointer on the centre gives no angle at all.
    const f32 cx = e->m_mFinal[12], cy = e->m_mFinal[13];
    const f32 ax = s->m_fMousePrevX - cx, ay = s->m_fMousePrevY - cy;
    const f32 bx = s->m_fMouseX - cx, by = s->m_fMouseY - cy;
    if (std::hypot(ax, ay) < TURN_DEAD_RADIUS || std::hypot(bx, by) < TURN_DEAD_RADIUS) return 0;
    f32 step = std::atan2(by, bx) - std::atan2(ay, ax);
    constexpr f32 pi = std::numbers::pi_v<f32>;
    if (step > pi) step -= 2.0f * pi;
    if (step <= -pi) step += 2.0f * pi;
    if (std::isfinite(step)) e->m_fTurnAngle += step;
  }
  return 0;
}

i32 CObjectsBase::OnPointerUp(f32 x, f32 y, u8 flag) {
  (void)x, (void)y, (void)flag;
  if (m_nPressedElement >= 0 && m_pElements && static_cast<u32>(m_nPressedElement) < m_nElementCount) {
    const u32 item = static_cast<u32>(m_nPressedElement);
    const ElementInfo* e = GetElement(item);
    if ((e->m_nState & ITEM_DRAG_AND_DROP) && !(e->m_nState & ITEM_CONSUMED) && e->m_nDropRule) {
      // Without a drag and drop manager the drop fails and the item stays where it was let go;
      // a refused drop slides it back. The tutorial step of an accepted drop's target closes
      // here.
      if (CDragDropManager* drops = WorldDragDropManager(m_pSharedInfos)) {
        DropMatch match{};
        if (drops->TestDrop(x, y, e->m_nDropRule, m_nIndex, item, &match) == 0) drops->ApplyDrop(m_nIndex, item, &match);
      }
    } else {
      OnItemDragged(item);
    }
    if (m_ppItemClickedWaiters && item < m_nWaiterArrayCount && m_ppItemClickedWaiters[item]) {
      m_ppItemClickedWaiters[item]->CompleteAll(1, m_nIndex, item);
    }
  } else if (m_nTurnedElement >= 0 && m_pElements && static_cast<u32>(m_nTurnedElement) < m_nElementCount) {
    OnItemTurned(static_cast<u32>(m_nTurnedElement));
  }
  m_nPressedElement = -1;
  m_nTurnedElement = -1;
  return 0;
}

// ---- Clicks --------------------------------------------------------------------------------------

i32 CObjectsBase::OnClick(f32 x, f32 y, u8 flag) {
  (void)flag;
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) != 0) {
    // A click on none of the items: an object without pulsing effects lets it pass to the next
    // object; one with them takes it (and ends the tutorial step on it that asks so), answers
    // with the default click sound, restarts their pulse and, when it counts misclicks, counts
    // one for the click-abuse penalty.
    if (!m_pEffects || m_pEffects->GetPulseCount() == 0) return ERR_FAILED;
    if (CTutoManager* tuto = TutoInForce(m_pSharedInfos)) {
      const TutoStep& step = tuto->GetShownStep();
      if (step.m_nTargetObject == m_nIndex && (step.m_nStepFlags & TUTO_EXIT_CLICK_OUT)) tuto->CloseCurrent();
    }
    if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayDefaultClickSound();
    RestartEffectPulse();
    if (m_bNotInterface) {
      if (CAbuse* abuse = WorldAbuse(m_pSharedInfos)) abuse->CountMisclick();
    }
    return 0;
  }
  // A tutorial step that forces another item to be used refuses the click, with the null click
  // sound and, for an object that counts misclicks, a misclick.
  const u32 item = pick.m_nElement;
  if (const CTutoManager* tuto = TutoInForce(m_pSharedInfos); tuto && m_nType != TUTO_BUBBLE_TYPE) {
    const TutoStep& step = tuto->GetShownStep();
    if (HasTutoFlags(step.m_nItemFlags, TUTO_FORCE_CONSUME_ITEM) &&
        !(IsTutoStepItem(step, m_nIndex, item) && HasTutoFlags(step.m_nItemFlags, TUTO_EXIT_CLICK_ITEM))) {
      if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNullClickSound();
      if (m_bNotInterface) {
        if (CAbuse* abuse = WorldAbuse(m_pSharedInfos)) abuse->CountMisclick();
      }
      return 0;
    }
  }
  const u32 state = GetElement(item)->m_nState;
  const bool dragDrop = (state & ITEM_DRAG_AND_DROP) && !(state & ITEM_CONSUMED);
  if (!(state & (ITEM_DROP_TARGET | ITEM_LOCKED)) && !dragDrop) {
    // Press and release must both be on the item.
    PickRecord press = pick;
    if (HitTestPick(m_pSharedInfos->m_fMouseDownX, m_pSharedInfos->m_fMouseDownY, &press) != 0) return ERR_FAILED;
    if (m_nMoveHandle) return 0;
    OnItemClicked(item);
    // The item's caption hears the click in the object's space (its arrows turn its lines).
    if (CExtraDimTextString* text = GetElement(item)->m_pText) {
      f32 inverse[16];
      std::memcpy(inverse, GetObjectViewMatrix(), sizeof(inverse));
      m_pSharedInfos->m_p3DMath->InvertInPlace(inverse);
      vec3 local;
      m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&local, x, y, 0.0f, inverse);
      text->OnClick(local.x, local.y, flag);
    }
  }
  if (m_nMoveHandle) return 0;
  if (m_ppItemClickedWaiters && item < m_nWaiterArrayCount && m_ppItemClickedWaiters[item]) {
    m_ppItemClickedWaiters[item]->CompleteAll(1, m_nIndex, item);
  }
  // The click on the step's item ends the step; an item a step waits for may let it show now
  // (the completions above may have changed the lists: the item is looked up again).
  if (CTutoManager* tuto = TutoInForce(m_pSharedInfos); tuto && IsTutoStepItem(tuto->GetShownStep(), m_nIndex, item))
    tuto->CloseCurrent();
  if (m_pElements && item < m_nElementCount && (GetElement(item)->m_nState & ITEM_TUTO_WAITING)) {
    if (CTutoManager* tuto = WorldTutoManager(m_pSharedInfos)) tuto->Refresh();
  }
  return 0;
}

i32 CObjectsBase::OnItemClicked(u32 item) {
  if (!m_pElements || item >= m_nElementCount) return 0;
  ElementInfo* e = GetElement(item);
  const u32 fadeFlags = e->m_nFadeSpec;
  if (fadeFlags != 0 && !(fadeFlags & ITEM_FADE_LOOPED)) {
    e->m_nState |= ITEM_CONSUMED;
    StopElementFade(item);
    GetElement(item)->m_nFadeHandle = AddItemFade(m_pSharedInfos, fadeFlags, m_nIndex, item);
    // An item that vanishes through the transition fade leaves a click effect over it.
    const u32 handle = GetElement(item)->m_nFadeHandle;
    CFadeManager* fades = WorldFadeManager(m_pSharedInfos);
    const CItemEase* fade = fades && handle ? fades->GetFade(handle) : nullptr;
    if (fade && fade->m_nKind == FADE_EASE_TRANSITION) {
      if (CObjectsInterfaceEffects* effects = WorldClickEffects(m_pSharedInfos)) effects->AddClickEffect(m_nIndex, item);
    }
  } else if (m_pClickedWaiters) {
    m_pClickedWaiters->CompleteAll(1, m_nIndex, item);
  }
  PlayClickSound(m_pSharedInfos, m_nIndex, GetElement(item));
  return 0;
}

i32 CObjectsBase::OnItemDragged(u32 item) {
  if (!m_pElements || item >= m_nElementCount) return 0;
  ElementInfo* e = GetElement(item);
  const u32 fadeFlags = e->m_nFadeSpec;
  if (fadeFlags != 0) {
    if ((fadeFlags & ITEM_FADE_HIDE) && !(fadeFlags & ITEM_FADE_LOOPED)) e->m_nState |= ITEM_CONSUMED;
    StopElementFade(item);
    GetElement(item)->m_nFadeHandle = AddItemFade(m_pSharedInfos, fadeFlags, m_nIndex, item);
  } else {
    SnapElementToGrid(e);
    if (m_pDraggedWaiters) m_pDraggedWaiters->CompleteAll(1, m_nIndex, item);
  }
  PlayClickSound(m_pSharedInfos, m_nIndex, GetElement(item));
  return 0;
}

i32 CObjectsBase::OnItemTurned(u32 item) {
  if (!m_pElements || item >= m_nElementCount) return 0;
  if (GetElement(item)->m_nRotationSpec != 0) {
    StopElementRotation(item);
    // The rotation manager starts the item's rotation here.
  } else if (m_pTurnedWaiters) {
    m_pTurnedWaiters->CompleteAll(1, m_nIndex, item);
  }
  PlayClickSound(m_pSharedInfos, m_nIndex, GetElement(item));
  return 0;
}

// ---- Cursor --------------------------------------------------------------------------------------

// Asks the world's cursors for the named cursor; a data set without it keeps the cursor.
static void AskCursor(CSharedInfos* shared, const wchar* name) {
  if (CCursors* cursors = WorldCursors(shared)) cursors->SetCursor(name);
}

// The live drop rule of the item this object is dragging now, else null.
static const DropRule* DraggedItemRule(CObjectsBase* object) {
  const CDragDropManager* drops = WorldDragDropManager(object->m_pSharedInfos);
  const i32 pressed = object->m_nPressedElement;
  if (!drops || pressed < 0 || !object->m_pElements || static_cast<u32>(pressed) >= object->m_nElementCount)
    return nullptr;
  const u32 number = object->GetElement(static_cast<u32>(pressed))->m_nDropRule;
  const DropRule* rule = number ? drops->GetRule(number) : nullptr;
  return rule && rule->m_nObject == object->m_nIndex && rule->m_nItem == static_cast<u32>(pressed) ? rule : nullptr;
}

// Whether the drag under way (in whichever object) may end on that item: its rule names it
// with a use left (a target used up refuses every drop).
static bool DragAccepts(CSharedInfos* shared, u32 objectIndex, u32 item) {
  const CSeekwellWorld* game = Game(shared);
  CObjectsBase* source = game && game->m_pObjectsManager ? game->m_pObjectsManager->m_pPressedObject : nullptr;
  const DropRule* rule = source ? DraggedItemRule(source) : nullptr;
  for (u32 t = 0; rule && t < rule->m_nTargetCount; ++t) {
    const DropTarget& target = rule->m_pTargets[t];
    if (target.m_nUses && target.m_pick.m_nObject == objectIndex && target.m_pick.m_nElement == item) return true;
  }
  return false;
}

// While this object drags an item, the targets of its rule come first: the first one under the
// point (that wants the cursor and has a use left) fills the record and sets the cursor
// "droppable", wherever its item lies in the draw order; the target's caption hears the
// pointer. Without a drag a drop target is no place to drop anything: it shows the cursor of
// what else it is.
static bool HitDropTarget(CObjectsBase* object, f32 x, f32 y, PickRecord* pick) {
  CDragDropManager* drops = WorldDragDropManager(object->m_pSharedInfos);
  const DropRule* rule = DraggedItemRule(object);
  for (u32 t = 0; rule && t < rule->m_nTargetCount; ++t) {
    const DropTarget& target = rule->m_pTargets[t];
    const ElementInfo* e = target.m_nUses ? drops->HitTarget(target, x, y) : nullptr;
    if (!e || e->m_bNoCursor || !(e->m_nState & ITEM_DROP_TARGET)) continue;
    *pick = target.m_pick;
    AskCursor(object->m_pSharedInfos, u"droppable");
    // The target's caption hears the pointer in this object's space (over its arrows it asks
    // for the hand).
    if (e->m_pText) {
      f32 inverse[16];
      std::memcpy(inverse, object->GetObjectViewMatrix(), sizeof(inverse));
      object->m_pSharedInfos->m_p3DMath->InvertInPlace(inverse);
      vec3 local;
      object->m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&local, x, y, 0.0f, inverse);
      e->m_pText->OnHover(local.x, local.y, 0);
    }
    return true;
  }
  return false;
}

// Under a tutorial step that forces its item to be used, the cursor changes only over what the
// step lets the player use: its own item when the step holds one of ownExits, another item when
// it holds otherExit (0: none).
static bool TutoLetsUse(CSharedInfos* shared, u32 objectIndex, u32 objectType, u32 item,
                        std::initializer_list<u32> ownExits, u32 otherExit) {
  const CTutoManager* tuto = TutoInForce(shared);
  if (!tuto || objectType == TUTO_BUBBLE_TYPE) return true;
  const TutoStep& step = tuto->GetShownStep();
  if (!HasTutoFlags(step.m_nItemFlags, TUTO_FORCE_CONSUME_ITEM)) return true;
  if (!IsTutoStepItem(step, objectIndex, item)) return otherExit && HasTutoFlags(step.m_nItemFlags, otherExit);
  for (u32 exit : ownExits) {
    if (HasTutoFlags(step.m_nItemFlags, exit)) return true;
  }
  return false;
}

i32 CObjectsBase::UpdateCursor(f32 x, f32 y, PickRecord* pick) {
  if (!pick) return ERR_FAILED;
  if (HitDropTarget(this, x, y, pick)) return 0;
  // Each round goes further down the draw order, so the walk ends.
  for (;;) {
    if (PickElement(x, y, pick, 0.0f, -1, nullptr, nullptr) != 0) return ERR_FAILED;
    const ElementInfo* e = GetElement(pick->m_nElement);
    if (e->m_bNoCursor) return 0;
    const u32 state = e->m_nState;
    const bool consumed = (state & ITEM_CONSUMED) != 0;
    const u32 item = pick->m_nElement;
    if ((state & ITEM_DRAGGABLE) && !consumed) {
      if (!TutoLetsUse(m_pSharedInfos, m_nIndex, m_nType, item, {TUTO_EXIT_DRAG_ITEM, TUTO_EXIT_DROP_ITEM},
                       TUTO_EXIT_DROP_ITEM)) {
        return 0;
      }
      if (!(state & ITEM_LOCKED)) AskCursor(m_pSharedInfos, u"draggable");
      // While the button is held the item under the dragged one decides.
      if (!m_pSharedInfos->m_bMouseLeftDown) return 0;
      continue;
    }
    if ((state & ITEM_DROP_TARGET) && DragAccepts(m_pSharedInfos, m_nIndex, item)) {
      if (TutoLetsUse(m_pSharedInfos, m_nIndex, m_nType, item, {TUTO_EXIT_DROP_ITEM}, 0)) {
        AskCursor(m_pSharedInfos, u"droppable");
      }
    } else if ((state & ITEM_CLICKABLE) && !consumed && !(state & ITEM_IN_TOOLBAR)) {
      if (TutoLetsUse(m_pSharedInfos, m_nIndex, m_nType, item, {TUTO_EXIT_CLICK_ITEM}, 0)) {
        AskCursor(m_pSharedInfos, u"clickable");
      }
    }
    return 0;
  }
}

// ---- Debug skip ----------------------------------------------------------------------------------

i32 CObjectsBase::OnSkip() {
  for (u32 item = 0; m_pElements && item < m_nElementCount; ++item) {
    const ElementInfo* e = GetElement(item);
    if (e->m_bClickLoads || !IsElementInteractive(e) || (e->m_nState & (ITEM_DROP_TARGET | ITEM_LOCKED))) continue;
    if (!m_ppItemClickedWaiters || item >= m_nWaiterArrayCount || !m_ppItemClickedWaiters[item]) continue;
    // The skip finds the items the scripts wait for; an item whose click would load a level or
    // run a click function is left to the player.
    const CCommandList* list = m_ppItemClickedWaiters[item];
    bool skip = false;
    for (u32 h = 0; h < list->m_nHandles; ++h) skip = skip || list->m_pHandles[h].kind == 1 || list->m_pHandles[h].kind == 2;
    if (skip) continue;
    const u32 fadeFlags = e->m_nFadeSpec;
    if (fadeFlags != 0 && !(fadeFlags & ITEM_FADE_LOOPED)) {
      GetElement(item)->m_nState |= ITEM_CONSUMED;
      StopElementFade(item);
      GetElement(item)->m_nFadeHandle = AddItemFade(m_pSharedInfos, fadeFlags | ITEM_FADE_FORCE, m_nIndex, item);
    } else if (m_pClickedWaiters) {
      m_pClickedWaiters->CompleteAll(1, m_nIndex, item);
    }
    // Completions may have released the lists (a script stopped): look the list up again.
    if (m_ppItemClickedWaiters && item < m_nWaiterArrayCount && m_ppItemClickedWaiters[item]) {
      m_ppItemClickedWaiters[item]->CompleteAll(1, m_nIndex, item);
    }
  }
  return 0;
}
