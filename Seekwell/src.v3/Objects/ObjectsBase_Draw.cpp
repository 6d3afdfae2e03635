// CObjectsBase: placement, layout and drawing of the items.
//
// Every frame a shown object draws its items in draw order. Each item's matrix is built at
// most once per frame (unless a caller forces it) from its position, offsets, named rows,
// running moves, rotations and scalings, drag and turn, and the values of its modifiers; the
// item is drawn with its colour and alpha, then its overlays. Layout runs only on Resize
// (after the model loads and after a change of resolution): full-screen backgrounds stretch to
// the visible screen, anchored items move to the edges or centres they are anchored to, bottom
// bars sit at the bottom. Picking inverts the matrices built here.
//
// Per frame and item, m_nDrawState goes 0 (ResetDrawStates) to 1 or 2 (matrix built, visible or
// not) to 3 (drawn).
//
// Everything read from the element file is checked before it indexes anything: draw
// positions, parents, named-row numbers and kinds out of range count as absent, and only
// the items that both the record array and the render mesh have are visited.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Objects/ObjectsBase.h"
#include "Managers/ExtraTextManager.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"

#include "Managers/CommandList.h"
#include "Managers/FadeManager.h"
#include "Managers/ShaderEffect.h"
#include "Managers/ShaderManager.h"
#include "Eases/TransitionFadeItemEase.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifierValue.h"
#include "Orvane3D/3DObjectModifierVertex.h"
#include "Orvane3D/3DTexture.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Type ids and bits read here.
constexpr u32 TYPE_LEVEL = 0x200;
constexpr u32 TYPE_MAIN_MENU = 257;

// Render flag of the highlight pass (the debug overlay's flags: ObjectsBase.h).
constexpr u32 RENDER_HIGHLIGHT_PASS = 0x8000;
// Flags of the first texture of an item's entry (its second flag word).
constexpr u32 TEXTURE_ITEM_FLAG = 0x80;
constexpr u32 TEXTURE_EFFECT_FLAGS = 0x3000;
constexpr u32 EFFECT_KIND_TEXTURE = 5;
// Depth compare indexes of the engine: the items' own pass and the pass after a highlight.
constexpr u32 DEPTH_COMPARE_ITEMS = 1;
constexpr u32 DEPTH_COMPARE_HIGHLIGHTED = 6;

bool HighlightIsCurrent(const CSharedInfos* shared) {
  return shared->m_pSharedInfosEx && shared->m_pSharedInfosEx->m_pHighlightObject;
}

// The screen quantities of the layout, in design units: visible width and height and their
// halves, the design size and its halves.
struct ScreenMetrics {
  f32 vw, vh, hw, hh, dw, dh, dw2, dh2;
};

ScreenMetrics Metrics(const CSharedInfos* shared) {
  const CSharedInfosEx* ex = shared->m_pSharedInfosEx;
  // A scale not yet computed (0) counts as 1: the layout then works in screen units.
  const f32 sx = ex && ex->m_vUiScale[0] > 0.0f ? ex->m_vUiScale[0] : 1.0f;
  const f32 sy = ex && ex->m_vUiScale[1] > 0.0f ? ex->m_vUiScale[1] : 1.0f;
  ScreenMetrics m{};
  m.vw = static_cast<f32>(shared->m_nVirtualWidth) / sx;
  m.vh = static_cast<f32>(shared->m_nVirtualHeight) / sy;
  m.hw = m.vw / 2.0f;
  m.hh = m.vh / 2.0f;
  m.dw = ex ? ex->m_fDefaultAppWidth : 0.0f;
  m.dh = ex ? ex->m_fDefaultAppHeight : 0.0f;
  m.dw2 = m.dw / 2.0f;
  m.dh2 = m.dh / 2.0f;
  return m;
}

u32 KindWord(const ElementInfo* e) { return e->m_nKind < ELEMENT_KIND_COUNT ? ElementKindFlags[e->m_nKind] : 0; }

// Named rows: a missing row 0 reads as the neutral value, a current row out of range as none.
vec3 PositionRow(const ElementInfo* e, u32 row) {
  if (row >= e->m_nPositionCount || !e->m_pPositions) return vec3{0, 0, 0};
  return vec3{e->m_pPositions[row].x, e->m_pPositions[row].y, e->m_pPositions[row].z};
}
f32 ScaleRow(const ElementInfo* e, u32 row) {
  if (!e->m_pScales || e->m_nScaleCount == 0) return 1.0f;
  return e->m_pScales[row < e->m_nScaleCount ? row : 0].m_fValue;
}
f32 RotationRow(const ElementInfo* e, u32 row) {
  return row < e->m_nRotationCount && e->m_pRotations ? e->m_pRotations[row].m_fValue : 0.0f;
}

void Add(vec3* v, const f32* d) {
  v->x += d[0];
  v->y += d[1];
  v->z += d[2];
}

u8 ClampByte(f32 value) {
  if (!(value > 0.0f)) return 0;  // also not-a-number
  return value >= 255.0f ? 255 : static_cast<u8>(value);
}

// The debug overlay colour of a non-interactive item, shaded by its place among the entries
// (computed in double so that the shades come out as the exact factors give them).
u32 DebugShade(u32 entry, u32 count) {
  const f64 f = static_cast<f64>(entry) / static_cast<f64>(count);
  f64 a = 1.0, b = 1.0, c = 1.0;
  if (f < 1.0 / 3.0) {
    a = 3.0 * f, b = 0.0, c = 0.0;
  } else if (f < 2.0 / 3.0) {
    a = 1.0, b = 1.5 * f, c = 0.0;
  } else if (f < 1.0) {
    c = f;
  }
  const u32 r = std::min(static_cast<u32>(255.0 * (0.65 + 0.35 * a)), 255u);
  const u32 g = std::min(static_cast<u32>(255.0 * (0.39 + 0.41 * b)), 255u);
  const u32 bl = std::min(static_cast<u32>(255.0 * (0.19 + 0.61 * c)), 255u);
  return 0x80000000u | (r << 16) | (g << 8) | bl;
}

}  // namespace

// ---- Helpers over the object's tables --------------------------------------------------------

namespace {

// Items visited by the draw and layout loops: those that have both a record and a mesh entry.
u32 ItemCount(const CObjectsBase* o) {
  if (!o->m_pMesh || !o->m_pElements) return 0;
  return std::min(o->m_pMesh->m_nEntryCount, o->m_nElementCount);
}

// The item whose render-mesh entry is the parent entry of the item's entry; -1 none.
i32 MeshParent(const CObjectsBase* o, u32 item) {
  C3DObjectIndex* index = o->m_pMesh ? o->m_pMesh->m_pIndex : nullptr;
  const C3DObjectIndexEntry* entry = index ? index->GetEntry(item) : nullptr;
  if (!entry || entry->nLink == item || entry->nLink >= ItemCount(o)) return -1;
  return static_cast<i32>(entry->nLink);
}

// The item whose layout offsets the item copies; -1 none.
i32 LayoutParent(CObjectsBase* o, u32 item) {
  const i32 parent = o->GetElement(item)->m_nParent;
  if (parent < 0 || static_cast<u32>(parent) == item || static_cast<u32>(parent) >= ItemCount(o)) return -1;
  return parent;
}

// An item index read from the records (drag image, proxy); -1 when out of range or the item
// itself.
i32 ItemRef(const CObjectsBase* o, i32 ref, u32 item) {
  if (ref < 0 || static_cast<u32>(ref) == item || static_cast<u32>(ref) >= ItemCount(o)) return -1;
  return ref;
}

// A draggable, not consumed item that the pointer is dragging now.
bool IsBeingDragged(const CObjectsBase* o, u32 item, const ElementInfo* e) {
  return (e->m_nState & ITEM_DRAGGABLE) && !(e->m_nState & ITEM_CONSUMED) && o->m_nPressedElement >= 0 &&
         static_cast<u32>(o->m_nPressedElement) == item;
}

}  // namespace

// ---- Positions -----------------------------------------------------------------------------------

void CObjectsBase::GetObjectPosition(vec3* out) {
  *out = vec3{0, 0, 0};
  if (!m_pConstructPositions || m_nConstructPositionCount == 0) return;
  const ConstructPosition& base = m_pConstructPositions[0];
  *out = vec3{base.x, base.y, base.z};
  if (m_nCurrentConstructPosition != 0 && m_nCurrentConstructPosition < m_nConstructPositionCount) {
    const ConstructPosition& row = m_pConstructPositions[m_nCurrentConstructPosition];
    *out = vec3{out->x + row.x, out->y + row.y, out->z + row.z};
  }
  if (m_nMoveHandle) Add(out, m_vMoveOffset);
}

namespace {

// Whether an item's world position includes the object's base position: not for a full-screen
// background, nor for an alternate-view object on a small screen.
bool AddsObjectBase(const CObjectsBase* o, const ElementInfo* e) {
  if (e->m_nKind == ELEMENT_KIND_BACKGROUND) return false;
  const CSharedInfosEx* ex = o->m_pSharedInfos->m_pSharedInfosEx;
  if (o->m_bAlternateView && ex && ex->m_bSmallScreen) return false;
  return o->m_pConstructPositions && o->m_nConstructPositionCount > 0;
}

}  // namespace

void CObjectsBase::GetElementWorldPosition(vec3* out, u32 item) {
  const ElementInfo* e = GetElement(item);
  const vec3 row = PositionRow(e, 0);
  *out = vec3{e->m_vBase[0] + row.x + e->m_vFitScreen[0], e->m_vBase[1] + row.y + e->m_vFitScreen[1],
              e->m_vBase[2] + row.z + e->m_vFitScreen[2]};
  if (AddsObjectBase(this, e)) {
    const ConstructPosition& base = m_pConstructPositions[0];
    *out = vec3{out->x + base.x, out->y + base.y, out->z + base.z};
  }
}

void CObjectsBase::GetElementRect(u32 item, i32 row, f32 rect[4]) {
  if (row >= 0 && m_pRects && static_cast<u32>(row) < m_nRectCount) {
    const HitRect& r = m_pRects[row];
    rect[0] = r.m_fLeft, rect[1] = r.m_fTop, rect[2] = r.m_fRight, rect[3] = r.m_fBottom;
    return;
  }
  const ElementInfo* e = GetElement(item);
  vec3 at;
  GetElementWorldPosition(&at, item);
  rect[0] = e->m_rcDesign[0] + at.x, rect[1] = e->m_rcDesign[1] + at.y;
  rect[2] = e->m_rcDesign[2] + at.x, rect[3] = e->m_rcDesign[3] + at.y;
}

void CObjectsBase::SetElementWorldPosition(u32 item, const vec3* position) {
  ElementInfo* e = GetElement(item);
  if (!e->m_pPositions || e->m_nPositionCount == 0) return;  // no row to hold it
  vec3 p{position->x - (e->m_vBase[0] + e->m_vFitScreen[0]), position->y - (e->m_vBase[1] + e->m_vFitScreen[1]),
         position->z - (e->m_vBase[2] + e->m_vFitScreen[2])};
  if (AddsObjectBase(this, e)) {
    const ConstructPosition& base = m_pConstructPositions[0];
    p = vec3{p.x - base.x, p.y - base.y, p.z - base.z};
  }
  e->m_pPositions[0].x = p.x;
  e->m_pPositions[0].y = p.y;
  e->m_pPositions[0].z = p.z;
}

void CObjectsBase::AlignElementToAnchor(u32 item, u32 reference) {
  const ElementInfo* r = GetElement(reference);
  vec3 p;
  GetElementWorldPosition(&p, reference);
  p = vec3{p.x - r->m_vBase[0] + r->m_vAnchor[0], p.y - r->m_vBase[1] + r->m_vAnchor[1],
           p.z - r->m_vBase[2] + r->m_vAnchor[2]};
  SetElementWorldPosition(item, &p);
}

void CObjectsBase::ScreenToElementLocal(vec3* out, f32 x, f32 y, f32 z, u32 item) {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  f32 inverse[16];
  std::memcpy(inverse, GetElementViewMatrix(item), sizeof(inverse));
  math->InvertInPlace(inverse);
  math->Vec3TransformCoord(out, x, y, z, inverse);
  vec3 p;
  GetElementWorldPosition(&p, item);
  *out = vec3{out->x - p.x, out->y - p.y, out->z - p.z};
}

// ---- View matrices ---------------------------------------------------------------------------------

namespace {

const f32* SceneOrScreen(const CObjectsBase* o, const CSharedInfosEx* ex) {
  return o->m_bAlternateView ? ex->m_mScreenView : ex->m_mSceneView;
}

// A level and the title screen are scenes: their items are drawn through the scene's view.
bool IsScene(const CObjectsBase* o) { return (o->m_nType & TYPE_LEVEL) || o->m_nType == TYPE_MAIN_MENU; }

}  // namespace

const f32* CObjectsBase::GetObjectViewMatrix() {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!ex) return kIdentity;
  if ((m_nType & OBJECT_TYPE_INTERFACE) && m_nType != TYPE_MAIN_MENU) return ex->m_mUiScale;
  return SceneOrScreen(this, ex);
}

const f32* CObjectsBase::GetElementViewMatrix(u32 item) {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!ex) return kIdentity;
  const ElementInfo* e = GetElement(item);
  const u32 word = KindWord(e);
  // A scene's full-screen background is the picture its items stand on: it goes through the
  // same view as they do, so a screen of another shape crops (or frames) both alike.
  if (IsScene(this) && (word == 0 || e->m_nKind == ELEMENT_KIND_BACKGROUND)) return SceneOrScreen(this, ex);
  return (word & KIND_SCENE) ? SceneOrScreen(this, ex) : ex->m_mUiScale;
}

// ---- Layout --------------------------------------------------------------------------------------

i32 CObjectsBase::Resize() {
  const u32 count = ItemCount(this);
  if (count == 0) return 0;
  m_pMesh->LockIndices();
  // A parent is laid out before its children, whatever their order; a chain of parents is laid
  // out from its top, and a loop in the chain ends where it meets an item already on the way.
  std::vector<u8> done(count, 0);
  std::vector<u32> chain;
  for (u32 i = 0; i < count; ++i) {
    chain.clear();
    for (i32 at = static_cast<i32>(i); at >= 0 && !done[at]; at = LayoutParent(this, static_cast<u32>(at))) {
      done[at] = 1;
      chain.push_back(static_cast<u32>(at));
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) UpdateElementBounds(*it);
  }
  m_pMesh->Update(1);
  return 0;
}

i32 CObjectsBase::UpdateElementBounds(u32 item) {
  if (item >= ItemCount(this)) return 0;
  ElementInfo* e = GetElement(item);
  const ScreenMetrics m = Metrics(m_pSharedInfos);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  f32* fs = e->m_vFitScreen;
  f32* fd = e->m_vFitDesign;
  fs[0] = fs[1] = fs[2] = 0.0f;
  fd[0] = fd[1] = fd[2] = 0.0f;
  const i32 parentIndex = LayoutParent(this, item);
  const ElementInfo* parent = parentIndex >= 0 ? GetElement(static_cast<u32>(parentIndex)) : nullptr;
  const f32 bx = e->m_vBase[0], by = e->m_vBase[1];
  const f32 w = e->m_fWidth, h = e->m_fHeight;
  const u32 word = KindWord(e);

  if (e->m_nKind == ELEMENT_KIND_BACKGROUND) {
    // The quad's corners go to the edges of the design screen in a scene (its view fits the
    // design to the screen), else to those of the visible screen, around its centre.
    const f32 hw = IsScene(this) ? m.dw2 : m.hw, hh = IsScene(this) ? m.dh2 : m.hh;
    e->m_vBase[0] = hw;
    e->m_vBase[1] = hh;
    u32 baseVertex = 0, startIndex = 0, indexCount = 0;
    m_pMesh->GetEntryFields(item, &baseVertex, nullptr, &startIndex, &indexCount, nullptr, nullptr, nullptr, nullptr);
    // Only the index positions the list holds: an entry reaching past them stops there.
    const u32 listed = m_pMesh->m_pIndex ? m_pMesh->m_pIndex->m_nIndexCount : 0;
    const u32 end = startIndex < listed ? startIndex + std::min(indexCount, listed - startIndex) : startIndex;
    for (u32 p = startIndex; p < end; ++p) {
      const u32 vertex = m_pMesh->GetIndex(p) + baseVertex;
      if (vertex >= m_pMesh->m_nVertexCount) continue;
      vec3 v;
      m_pMesh->GetVertexPosition(&v, vertex);
      m_pMesh->SetVertexPosition(vertex, v.x < 0.0f ? -hw : hw, v.y < 0.0f ? -hh : hh, v.z);
    }
  } else if (e->m_nKind == ELEMENT_KIND_BOTTOM_BAR) {
    if (parent) {
      std::memcpy(fs, parent->m_vFitScreen, sizeof(e->m_vFitScreen));
      std::memcpy(fd, parent->m_vFitDesign, sizeof(e->m_vFitDesign));
    } else {
      // The level's reference item sits under the bar; no level class keeps one yet.
      const f32 r = 0.0f;
      fs[1] = m.vh - r - h / 2.0f - by;
      fd[1] = m.dh - r - h / 2.0f - by;
      vec3 p;
      GetElementWorldPosition(&p, item);
      const f32 top = p.y - h / 2.0f;
      if (top < 0.0f) {
        fs[1] -= top;
        fd[1] -= top;
      }
      fs[1] = std::ceil(fs[1] + 0.5f);
      fd[1] = std::ceil(fd[1] + 0.5f);
    }
  } else if (word & KIND_ANCHORED) {
    if (parent) {
      std::memcpy(fs, parent->m_vFitScreen, sizeof(e->m_vFitScreen));
      std::memcpy(fd, parent->m_vFitDesign, sizeof(e->m_vFitDesign));
    } else {
      f32 left = 0.0f, top = 0.0f, right = m.vw, bottom = m.vh;
      if ((word & KIND_SCENE) && ex) {
        left = ex->m_rcVisible[0], top = ex->m_rcVisible[1], right = ex->m_rcVisible[2], bottom = ex->m_rcVisible[3];
      }
      const bool centred = (word & (KIND_CENTRED | KIND_ANCHORED)) == (KIND_CENTRED | KIND_ANCHORED);
      if ((word & (KIND_TOP | KIND_ANCHORED)) == (KIND_TOP | KIND_ANCHORED)) {
        fs[1] = top + h / 2.0f - by;
        fd[1] = h / 2.0f - by;
        if (centred) fs[0] = m.hw - bx, fd[0] = m.dw2 - bx;
      } else if ((word & (KIND_BOTTOM | KIND_ANCHORED)) == (KIND_BOTTOM | KIND_ANCHORED)) {
        fs[1] = bottom - h / 2.0f - by;
        fd[1] = m.dh - h / 2.0f - by;
        if (centred) fs[0] = m.hw - bx, fd[0] = m.dw2 - bx;
      }
      if ((word & (KIND_LEFT | KIND_ANCHORED)) == (KIND_LEFT | KIND_ANCHORED)) {
        fs[0] = left + w / 2.0f - bx;
        fd[0] = w / 2.0f - bx;
        if (centred) fs[1] = m.hh - by, fd[1] = m.dh2 - by;
      } else if ((word & (KIND_RIGHT | KIND_ANCHORED)) == (KIND_RIGHT | KIND_ANCHORED)) {
        fs[0] = right - w / 2.0f - bx;
        fd[0] = m.dw - w / 2.0f - bx;
        if (centred) fs[1] = m.hh - by, fd[1] = m.dh2 - by;
      }
      if (e->m_nKind == 7 || e->m_nKind == 21) {
        fs[0] = (left + right) / 2.0f - bx;
        fd[0] = m.dw2 - bx;
        fs[1] = (top + bottom) / 2.0f - by;
        fd[1] = m.dh2 - by;
      }
      for (u32 c = 0; c < 2; ++c) {
        fs[c] = std::floor(fs[c]);
        fd[c] = std::floor(fd[c]);
      }
    }
  }
  ReleaseElementTexts(item);
  return 0;
}

// ---- Per-frame matrices ------------------------------------------------------------------------------

void CObjectsBase::ResetDrawStates(bool layered) {
  m_bLayeredPass = layered ? 1 : 0;
  const u32 count = ItemCount(this);
  for (u32 i = 0; i < count; ++i) {
    ElementInfo* e = GetElement(i);
    e->m_nDrawState = 0;
    e->m_bAnimationDone = 0;
  }
}

i32 CObjectsBase::UpdateElementMatrix(u32 item, f32 alpha, bool force) {
  if (item >= ItemCount(this)) return ERR_FAILED;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  ElementInfo* e = GetElement(item);
  const i32 parentIndex = MeshParent(this, item);
  const ElementInfo* parent = parentIndex >= 0 ? GetElement(static_cast<u32>(parentIndex)) : nullptr;

  // Position: a child is placed relative to its parent's base, not to the object.
  vec3 pos;
  if (parent) {
    std::memcpy(e->m_mLocal, parent->m_mLocal, sizeof(e->m_mLocal));
    const vec3 row = PositionRow(e, 0);
    pos = vec3{e->m_vBase[0] - parent->m_vBase[0] + row.x, e->m_vBase[1] - parent->m_vBase[1] + row.y,
               e->m_vBase[2] - parent->m_vBase[2] + row.z};
  } else {
    math->Identity(e->m_mLocal);
    GetElementWorldPosition(&pos, item);
  }
  if (e->m_nCurrentPosition != 0) {
    const vec3 row = PositionRow(e, e->m_nCurrentPosition);
    pos = vec3{pos.x + row.x, pos.y + row.y, pos.z + row.z};
  }
  if (e->m_nMoveHandle) Add(&pos, e->m_vMoveOffset);
  if (!parent) {
    if (m_nCurrentConstructPosition != 0 && m_nCurrentConstructPosition < m_nConstructPositionCount &&
        m_pConstructPositions && e->m_nKind != ELEMENT_KIND_BACKGROUND) {
      const ConstructPosition& row = m_pConstructPositions[m_nCurrentConstructPosition];
      pos = vec3{pos.x + row.x, pos.y + row.y, pos.z + row.z};
    }
    if (m_nMoveHandle) Add(&pos, m_vMoveOffset);
  }
  Add(&pos, e->m_vDragOffset);

  // Modifiers. A vertex-position animation moves the vertices itself, so the position
  // modifier's offset and the scale modifier are then left out.
  C3DObjectModifier* const* mods = m_pModifiers && item < m_nModifierCount ? m_pModifiers[item].m_apKinds : nullptr;
  auto slot = [mods](u32 kind) { return mods ? mods[kind] : nullptr; };
  bool finished = true, motion = true;
  if (C3DObjectModifier* mod = slot(MODIFIER_VERTEX_POSITION)) {
    static_cast<C3DObjectModifierVertexPosition*>(mod)->Apply();
    finished = mod->IsFinished();
    motion = false;
  }
  if (C3DObjectModifier* mod = slot(MODIFIER_VERTEX_TEXTURE)) {
    static_cast<C3DObjectModifierVertexTexture*>(mod)->Apply();
    if (!(e->m_bTextureAnimMode && e->m_bTextureAnimModeEnable)) finished = mod->IsFinished() && finished;
  }
  if (C3DObjectModifier* mod = slot(MODIFIER_POSITION)) {
    f32 v[3];
    static_cast<C3DObjectModifierPosition*>(mod)->Apply(v);
    if (motion) Add(&pos, v);
    finished = mod->IsFinished() && finished;
  }
  math->Translate(e->m_mLocal, pos.x, pos.y, pos.z);
  math->Translate(e->m_mLocal, -e->m_vPivot[0], -e->m_vPivot[1], 0.0f);

  // Scale and angle: the named rows and the running scaling, rotation and turn apply to every
  // item, animated or not; the modifiers add theirs.
  f32 scale = ScaleRow(e, e->m_nCurrentScale);
  if (e->m_nScaleHandle) scale += e->m_fScaleOffset;
  if (C3DObjectModifier* mod = slot(MODIFIER_SCALE)) {
    const f32 animated = static_cast<C3DObjectModifierScale*>(mod)->Apply() * scale;
    if (motion) scale = animated;
    finished = mod->IsFinished() && finished;
  }
  math->Scale(e->m_mLocal, scale);
  f32 angle = e->m_fTurnAngle + RotationRow(e, 0);
  if (C3DObjectModifier* mod = slot(MODIFIER_ROTATION)) {
    f32 v[3];
    static_cast<C3DObjectModifierRotation*>(mod)->Apply(v);
    angle += v[2];
    finished = mod->IsFinished() && finished;
  }
  if (e->m_nCurrentRotation != 0) angle += RotationRow(e, e->m_nCurrentRotation);
  if (e->m_nRotationHandle) angle += e->m_fRotationOffset;
  math->RotateZ(e->m_mLocal, angle);
  math->Translate(e->m_mLocal, e->m_vPivot[0], e->m_vPivot[1], 0.0f);

  // Colour and alpha of the frame.
  u32 rgb = e->m_nColor & 0xFFFFFF;
  if (C3DObjectModifier* mod = slot(MODIFIER_DIRECT_COLOR)) {
    rgb = static_cast<C3DObjectModifierDirectColor*>(mod)->Apply() & 0xFFFFFF;
    finished = mod->IsFinished() && finished;
  }
  e->m_nDrawnColor = rgb;
  u32 a = e->m_nColor >> 24;
  if (C3DObjectModifier* mod = slot(MODIFIER_DIRECT_ALPHA)) {
    a = static_cast<C3DObjectModifierDirectAlpha*>(mod)->Apply();
    finished = mod->IsFinished() && finished;
  }
  e->m_nDrawnAlpha =
      ClampByte(static_cast<f32>(a) * (1.0f / 255.0f) * e->m_fAlphaFactor * e->m_fEffectAlpha * m_fAlpha * alpha * 255.0f);

  if (finished && m_ppItemAnimationWaiters && item < m_nWaiterArrayCount && m_ppItemAnimationWaiters[item]) {
    m_ppItemAnimationWaiters[item]->CompleteAll(1, m_nIndex, item);
  }

  math->Multiply(e->m_mFinal, e->m_mLocal, GetElementViewMatrix(item));
  e->m_bAnimationDone = finished ? 1 : 0;
  e->m_nDrawState = 2;
  if (!e->m_bHidden && (force || !(e->m_nState & ITEM_HIDDEN) || e->m_fAlpha != 0.0f)) {
    e->m_nDrawState = 1;
    return 0;
  }
  return ERR_FAILED;
}

// ---- Drawing -------------------------------------------------------------------------------------

void CObjectsBase::Draw() {
  ResetDrawStates(false);
  DrawElements(0xFFFFFFFFu);
}

void CObjectsBase::DrawElements(u32 layerMask) {
  const u32 count = ItemCount(this);
  i32 heldBack = -1;
  for (u32 i = 0; i < count; ++i) {
    const u32 item = GetDrawOrderElement(i);
    if (item >= count) continue;
    ElementInfo* e = GetElement(item);
    if (e->m_bHidden) continue;
    if (m_bLayeredPass && (e->m_nState & ITEM_LAYER_MASKED) && (e->m_nLayerMask & layerMask) != layerMask) continue;
    if (!IsBeingDragged(this, item, e)) {
      DrawElementMesh(item);
      continue;
    }
    // The dragged item is drawn over everything else of the object, except a looped scroller,
    // which stays in its place; a proxy stands in the dragged item's draw position.
    const bool held = !(e->m_nFadeSpec & ITEM_FADE_LOOPED);
    if (held) heldBack = static_cast<i32>(item);
    if (e->m_nDrawState == 0) UpdateElementMatrix(item, e->m_fAlpha, false);
    const i32 proxy = ItemRef(this, e->m_nDragProxy, item);
    if (proxy >= 0) {
      ElementInfo* p = GetElement(static_cast<u32>(proxy));
      if (p->m_nDrawState == 0) UpdateElementMatrix(static_cast<u32>(proxy), e->m_fAlpha, false);
      p->m_nDrawState = e->m_nDrawState;
      DrawElementMesh(static_cast<u32>(proxy));
    }
    if (!held) DrawElementMesh(item);
  }
  if (heldBack >= 0) DrawElementMesh(static_cast<u32>(heldBack));
  if (HighlightIsCurrent(m_pSharedInfos)) ResetHighlightedElement();
}

i32 CObjectsBase::DrawElementMesh(u32 item) {
  if (item >= ItemCount(this)) return ERR_FAILED;
  ElementInfo* e = GetElement(item);

  // The parent entry's matrix comes first, and before it those of the parent's own parents
  // that have none this frame, from the top down, so that a nested item never sits on last
  // frame's placement. A walk stops at a frozen or computed item and after as many steps as
  // there are items (a loop of parents); each round computes one matrix.
  const u32 count = ItemCount(this);
  for (u32 round = 0; round < count; ++round) {
    i32 top = -1;
    u32 steps = 0;
    for (i32 at = MeshParent(this, item); at >= 0 && steps < count;
         at = MeshParent(this, static_cast<u32>(at)), ++steps) {
      const ElementInfo* ancestor = GetElement(static_cast<u32>(at));
      if (ancestor->m_nDrawState != 0 || ancestor->m_bFrozen) break;
      top = at;
    }
    if (top < 0) break;
    UpdateElementMatrix(static_cast<u32>(top), GetElement(static_cast<u32>(top))->m_fAlpha, false);
  }
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  m_pMesh->m_nRenderFlags &= ~RENDER_HIGHLIGHT_PASS;
  if (engine) engine->SetDepthFunc(DEPTH_COMPARE_ITEMS);

  // The item's obstruction area and highlight item go first; the item itself then draws in the
  // depth-tested pass over them. An item that is its own highlight ends the current highlight.
  const i32 highlight = e->m_nHighlightRef;
  const bool obstructed = e->m_nObstructionRef >= 0;
  const bool highlighted = highlight >= 0 && static_cast<u32>(highlight) != item && static_cast<u32>(highlight) < count;
  if (obstructed) DrawElementObstruction(static_cast<u32>(e->m_nObstructionRef));
  if (highlighted) {
    ElementInfo* h = GetElement(static_cast<u32>(highlight));
    if (h->m_nDrawState == 0) UpdateElementMatrix(static_cast<u32>(highlight), e->m_fAlpha, false);
    DrawHighlightedElement(static_cast<u32>(highlight));
  }
  if (obstructed || highlighted) {
    m_pMesh->m_nRenderFlags |= RENDER_HIGHLIGHT_PASS;
    if (engine) engine->SetDepthFunc(DEPTH_COMPARE_HIGHLIGHTED);
  } else if (highlight >= 0 && static_cast<u32>(highlight) == item && HighlightIsCurrent(m_pSharedInfos)) {
    ResetHighlightedElement();
  }

  if (e->m_nDrawState == 0) {
    if (!e->m_bFrozen) {
      UpdateElementMatrix(item, e->m_fAlpha, false);
    } else {
      // A frozen item keeps the matrix, colour and alpha it had; it is still drawn while it
      // is visible.
      e->m_nDrawState = !e->m_bHidden && (!(e->m_nState & ITEM_HIDDEN) || e->m_fAlpha != 0.0f) ? 1 : 2;
    }
  }

  if (e->m_nDrawState == 1) {
    u32 drawn = item;
    const i32 image = ItemRef(this, e->m_nDragImage, item);
    if (image >= 0 && IsBeingDragged(this, item, e)) {
      ElementInfo* im = GetElement(static_cast<u32>(image));
      if (im->m_nDrawState == 0 && !e->m_bFrozen) UpdateElementMatrix(static_cast<u32>(image), im->m_fAlpha, false);
      std::memcpy(im->m_mFinal, e->m_mFinal, sizeof(im->m_mFinal));
      im->m_nDrawnColor = e->m_nDrawnColor;
      im->m_nDrawnAlpha = e->m_nDrawnAlpha;
      drawn = static_cast<u32>(image);
    }
    if (!e->m_bNoDraw) DrawElement(drawn);
  }

  // Overlays: the caption (an extra text after the item texts of the table) and the number.
  // One that cannot be laid out is not drawn and fails the call, after the rest of the item's
  // drawing.
  i32 result = 0;
  const CSharedInfosEx* shared = m_pSharedInfos->m_pSharedInfosEx;
  if (e->m_nTextId != -1) {
    const u32 base = ItemTextBase(WorldExtraTextManager(m_pSharedInfos));
    if (SetElementText(item, base + static_cast<u32>(e->m_nTextId), false) < 0) {
      result = ERR_FAILED;
    } else {
      const u32 rgb = e->m_bTextColor ? e->m_nTextColor : shared ? shared->m_fonts.nPopupColor : 0;
      e->m_pText->Draw((static_cast<u32>(e->m_nDrawnAlpha) << 24) | (rgb & 0xFFFFFF), nullptr, 1);
    }
  }
  if (e->m_nNumberValue != -1) {
    if (SetElementNumber(item, e->m_nNumberValue, 0.0f) < 0) {
      result = ERR_FAILED;
    } else {
      e->m_pNumber->Update();
      if (UpdateElementNumber(item) < 0) {
        result = ERR_FAILED;
      } else {
        const u32 rgb = e->m_bTextColor ? e->m_nTextColor : shared ? shared->m_fonts.nExtraColor : 0xFFFFFF;
        e->m_pNumber->Draw((static_cast<u32>(e->m_nDrawnAlpha) << 24) | (rgb & 0xFFFFFF), nullptr, 1);
      }
    }
  }

  // Debug overlay: every item (or only the interactive ones) once more in a flat colour.
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!m_bCovered && ex && ex->m_bDebugMode && ex->m_bDebugLevelName && !e->m_bHidden) {
    const bool interactive = IsElementInteractive(e);
    if (interactive || ex->m_bDebugExtraText) {
      u32 color;
      if (interactive) {
        color = (e->m_nState & ITEM_MARKED) ? 0xFFFF00FFu : 0xFF00FF00u;
      } else {
        color = DebugShade(item, m_pMesh->m_nEntryCount);
      }
      const u32 savedColor = m_pMesh->m_nColor;
      m_pMesh->m_nRenderFlags = (m_pMesh->m_nRenderFlags | RENDER_DEBUG_OVERLAY) & ~RENDER_LOCALIZED;
      m_pMesh->SetColor(color);
      m_pMesh->SetMatrixPointer(e->m_mFinal);
      m_pMesh->RenderEntry(item);
      m_pMesh->ResetMatrixPointer();
      m_pMesh->m_nRenderFlags = (m_pMesh->m_nRenderFlags & ~RENDER_DEBUG_OVERLAY) | RENDER_LOCALIZED;
      m_pMesh->SetColor(savedColor);
    }
  }
  return result;
}

i32 CObjectsBase::DrawElement(u32 item) {
  if (item >= ItemCount(this)) return ERR_FAILED;
  ElementInfo* e = GetElement(item);
  const f32 f = e->m_fBrightness * m_fBrightness;
  const u32 c = e->m_nDrawnColor;
  const u32 r = ClampByte(static_cast<f32>((c >> 16) & 0xFF) * f);
  const u32 g = ClampByte(static_cast<f32>((c >> 8) & 0xFF) * f);
  const u32 b = ClampByte(static_cast<f32>(c & 0xFF) * f);
  m_pMesh->SetColor((c & 0xFF000000u) | (r << 16) | (g << 8) | b);
  m_pMesh->SetAlpha(e->m_nDrawnAlpha);

  if (C3DTexture* texture = m_pMesh->GetEntryTexture(item, 0)) {
    if (e->m_bTextureFlag) {
      texture->m_nOptions |= TEXTURE_ITEM_FLAG;
    } else {
      texture->m_nOptions &= ~TEXTURE_ITEM_FLAG;
    }
    if (e->m_nEffectKind == EFFECT_KIND_TEXTURE) {
      texture->m_nOptions |= TEXTURE_EFFECT_FLAGS;
    } else {
      texture->m_nOptions &= ~TEXTURE_EFFECT_FLAGS;
    }
  }
  // The mesh draws with the item's matrix only for this call: it never keeps a pointer into the
  // item records, which a reload replaces.
  m_pMesh->SetMatrixPointer(e->m_mFinal);
  CShaderTransition* dissolve = nullptr;
  const f32 progress = TransitionProgress(e, &dissolve);
  if (!dissolve) {
    m_pMesh->RenderEntry(item);
  } else if (BeginDissolve(e, dissolve, progress)) {
    m_pMesh->RenderEntry(item);
    dissolve->Apply();
  }
  m_pMesh->ResetMatrixPointer();
  e->m_nDrawState = 3;
  return 0;
}

f32 CObjectsBase::TransitionProgress(const ElementInfo* e, CShaderTransition** effect) const {
  *effect = nullptr;
  if (!e->m_nFadeHandle) return 0.0f;
  CFadeManager* fades = WorldFadeManager(m_pSharedInfos);
  CItemEase* ease = fades ? fades->GetFade(e->m_nFadeHandle) : nullptr;
  if (!ease || ease->m_nKind != FADE_EASE_TRANSITION) return 0.0f;
  CShaderManager* shaders = WorldShaderManager(m_pSharedInfos);
  CShaderTransition* transition = shaders ? shaders->GetTransitionShader() : nullptr;
  // Without a loaded shader the item is drawn as it is until the fade hides it.
  if (!transition || !transition->GetShader()) return 0.0f;
  *effect = transition;
  return static_cast<CTransitionFadeItemEase*>(ease)->m_fProgress;
}

bool CObjectsBase::BeginDissolve(const ElementInfo* e, CShaderTransition* effect, f32 progress) const {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const f32 vw = static_cast<f32>(m_pSharedInfos->m_nVirtualWidth);
  const f32 vh = static_cast<f32>(m_pSharedInfos->m_nVirtualHeight);
  const f32 dw = ex ? ex->m_fDefaultAppWidth : 0.0f;
  const f32 dh = ex ? ex->m_fDefaultAppHeight : 0.0f;
  if (!(vw > 0.0f) || !(vh > 0.0f) || !(dw > 0.0f) || !(dh > 0.0f)) return false;
  const CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  f32 zoom = objects ? objects->m_fZoom : 1.0f;
  if (m_bAlternateView && ex->m_bSmallScreen && ex->m_xfFit[2] != 0.0f)
    zoom *= ex->m_xfFitReduced[2] / ex->m_xfFit[2] * 1.1f;
  const f32 u = e->m_mFinal[12] / vw;
  const f32 v = e->m_mFinal[13] / vh;
  const f32 minCorner[2] = {u + zoom * e->m_rcDesign[0] / dw, v + zoom * e->m_rcDesign[1] / dh};
  const f32 maxCorner[2] = {u + zoom * e->m_rcDesign[2] / dw, v + zoom * e->m_rcDesign[3] / dh};
  return effect->SetUniforms(progress, minCorner, maxCorner);
}

i32 CObjectsBase::UpdateAndDrawElement(u32 item, f32 alpha) {
  if (UpdateElementMatrix(item, alpha, true) != 0) return ERR_FAILED;
  return DrawElement(item);
}
