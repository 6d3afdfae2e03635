/*
 * Builds a tree of scene nodes. Update on a top node takes its own matrix as the world matrix, and
 * each visible child then combines its matrix with its parent's, so parents are always computed
 * before children. Drawing, colour, visibility, root and owner changes walk the same child lists
 * through EachChild, where a callback that returns true ends the walk. Hit tests and bounds read
 * the world position cached by the last update, so they need an update after a node moves.
 */
#include "Orvane3D/3DContainer.h"

#include <cstring>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

// A new node is its own root and its own owner until AddChild joins it to a tree. The low 24 bits
// of idWord are the id, and the kind is read from the same word by mask.
C3DContainer::C3DContainer(CSharedInfos* sharedInfos, u32 idWord, u8 owner)
    : C3DTransform(sharedInfos), m_nIdWord(idWord), m_bOwner(owner), m_pRoot(this), m_pOwner(this) {}

C3DContainer::~C3DContainer() = default;

// Elements 12 to 14 of the world matrix are its translation. Hidden children are skipped with
// everything below them, so their world matrices stay as they were until an update finds them
// visible.
void C3DContainer::PropagateWorld() {
  m_afWorldPosition[0] = m_matWorld[12];
  m_afWorldPosition[1] = m_matWorld[13];
  m_afWorldPosition[2] = m_matWorld[14];
  EachChild(false, [this](C3DContainer* child) {
    if (child->IsVisible()) child->UpdateWithParent(m_matWorld);
    return false;
  });
}

void C3DContainer::Update() {
  std::memcpy(m_matWorld, m_pMatrix, sizeof(m_matWorld));
  PropagateWorld();
}

void C3DContainer::UpdateWithParent(const f32* parent) {
  m_pSharedInfos->m_p3DMath->Multiply(m_matWorld, m_pMatrix, parent);
  PropagateWorld();
}

void C3DContainer::Draw(u32 argument) {
  EachChild(false, [argument](C3DContainer* child) {
    if (child->IsVisible()) child->Draw(argument);
    return false;
  });
}

// The same matrix goes unchanged to each visible descendant in place of its own world matrix.
void C3DContainer::DrawWithMatrix(f32* matrix) {
  EachChild(false, [matrix](C3DContainer* child) {
    if (child->IsVisible()) child->DrawWithMatrix(matrix);
    return false;
  });
}

// m_afRect holds distances from the position to the left, top, right and bottom edges, not
// coordinates. At position (100, 50) with {10, 5, 20, 15} a point hits for x between 90 and 120
// and y between 45 and 65, edges excluded, so a cleared rectangle is never hit.
bool C3DContainer::HitTest(const f32* point) {
  const f32 x = m_afWorldPosition[0];
  const f32 y = m_afWorldPosition[1];
  return x - m_afRect[0] < point[0] && point[0] < x + m_afRect[2] && y - m_afRect[1] < point[1] &&
         point[1] < y + m_afRect[3];
}

u32 C3DContainer::GetKind() { return m_nIdWord & CONTAINER_KIND_MASK; }

u32 C3DContainer::GetId() { return m_nIdWord & 0x00FFFFFF; }

void C3DContainer::GetPosition(f32* out) { std::memcpy(out, m_afWorldPosition, sizeof(m_afWorldPosition)); }

f32* C3DContainer::GetWorldMatrix() { return m_matWorld; }

// Visible descendants receive the whole new colour, not just the alpha, and only where theirs is
// still 0xFFFFFFFF, so a node with a tint of its own keeps it.
void C3DContainer::SetAlpha(u8 alpha) {
  m_nColor = (static_cast<u32>(alpha) << 24) | (m_nColor & 0x00FFFFFF);
  const u32 color = m_nColor;
  EachChild(false, [color](C3DContainer* child) {
    if (child->IsVisible()) child->SetColor(color, true, 0xFFFFFFFF);
    return false;
  });
}

// The comparison is made afresh in each node: one that fails it keeps its colour but still passes
// the call on to its visible children.
void C3DContainer::SetColor(u32 color, bool onlyIfEqual, u32 expected) {
  if (!onlyIfEqual || m_nColor == expected) m_nColor = color;
  EachChild(false, [=](C3DContainer* child) {
    if (child->IsVisible()) child->SetColor(color, onlyIfEqual, expected);
    return false;
  });
}

u32 C3DContainer::GetAlpha() { return m_nColor >> 24; }

u32 C3DContainer::GetColor() { return m_nColor; }

void C3DContainer::GetRect(f32* out) { std::memcpy(out, m_afRect, sizeof(m_afRect)); }

void C3DContainer::SetRect(const f32* extents) { std::memcpy(m_afRect, extents, sizeof(m_afRect)); }

i32 C3DContainer::ClearRect() {
  std::memset(m_afRect, 0, sizeof(m_afRect));
  return ERR_OK;
}

// Hidden children are reached too, unlike in the other walks; otherwise a hidden subtree could not
// be shown again from above. Settings made on single descendants are overwritten.
void C3DContainer::SetVisible(bool visible) {
  m_bVisible = visible ? 1 : 0;
  EachChild(false, [visible](C3DContainer* child) {
    child->SetVisible(visible);
    return false;
  });
}

bool C3DContainer::IsVisible() { return m_bVisible != 0; }

bool C3DContainer::Contains(C3DContainer* container) {
  if (container == this) return true;
  return EachChild(false, [container](C3DContainer* child) { return child->Contains(container); }) != nullptr;
}

i32 C3DContainer::AddChild(C3DContainer* child, bool visible) {
  // A cycle would make every walk of the tree recurse without end.
  if (!child || child->Contains(this)) return ERR_FAILED;
  if (m_listChildren.AddTail(child, true) < 0) return ERR_FAILED;
  child->SetRoot(m_pRoot);
  // An owner keeps its own m_pOwner and is only counted by the owner above it; another child is
  // placed under that owner.
  if (child->IsOwner()) {
    m_pOwner->AddOwnedRef();
  } else {
    child->SetOwner(m_pOwner);
  }
  child->SetVisible(visible);
  child->AddParentRef();
  return ERR_OK;
}

// Undoes AddChild: the child becomes its own root again and, unless it is an owner, its own owner.
// It is not deleted, and nothing changes when it was not in the list.
i32 C3DContainer::RemoveChild(C3DContainer* child) {
  if (!child || child == this) return ERR_FAILED;
  if (m_listChildren.Remove(child) < 0) return ERR_FAILED;
  child->SetRoot(child);
  if (child->IsOwner()) {
    m_pOwner->ReleaseOwnedRef();
  } else {
    child->SetOwner(child);
  }
  child->ReleaseParentRef();
  return ERR_OK;
}

// Searches depth first with children before the node itself, hidden ones included, so among
// duplicate ids a descendant wins over its ancestor. The top byte of id is ignored.
C3DContainer* C3DContainer::FindById(u32 id) {
  id &= 0x00FFFFFF;
  C3DContainer* found = nullptr;
  EachChild(false, [&](C3DContainer* child) {
    found = child->FindById(id);
    if (!found && child->GetId() == id) found = child;
    return found != nullptr;
  });
  if (found) return found;
  return GetId() == id ? this : nullptr;
}

// Children are asked before the node, so one lying outside its parent's rectangle can still be
// found. The node's own visibility is not tested here; a parent does that before descending.
C3DContainer* C3DContainer::FindAt(const f32* point) {
  C3DContainer* found = nullptr;
  EachChild(true, [&](C3DContainer* child) {
    if (!child->IsVisible()) return false;
    found = child->FindAt(point);
    if (!found && child->HitTest(point)) found = child;
    return found != nullptr;
  });
  if (found) return found;
  return HitTest(point) ? this : nullptr;
}

// Starts from the node's own rectangle and widens it to the positions, not the rectangles, of
// direct visible children of the given kind. With right at 120, a child at x = 150 moves it to 150
// whatever the child's size.
void C3DContainer::GetBounds(f32* out, u32 kind) {
  const f32 x = m_afWorldPosition[0];
  const f32 y = m_afWorldPosition[1];
  f32 left = x - m_afRect[0], top = y - m_afRect[1], right = x + m_afRect[2], bottom = y + m_afRect[3];
  EachChild(false, [&](C3DContainer* child) {
    if (!child->IsVisible() || child->GetKind() != kind) return false;
    f32 p[3];
    child->GetPosition(p);
    if (p[0] < left) {
      left = p[0];
    } else if (p[0] > right) {
      right = p[0];
    }
    if (p[1] < top) {
      top = p[1];
    } else if (p[1] > bottom) {
      bottom = p[1];
    }
    return false;
  });
  out[0] = left;
  out[1] = top;
  out[2] = right;
  out[3] = bottom;
}

void C3DContainer::SetRoot(C3DContainer* root) {
  m_pRoot = root;
  EachChild(false, [root](C3DContainer* child) {
    child->SetRoot(root);
    return false;
  });
}

void C3DContainer::SetOwner(C3DContainer* owner) {
  m_pOwner = owner;
  EachChild(false, [owner](C3DContainer* child) {
    child->SetOwner(owner);
    return false;
  });
}

u32 C3DContainer::AddParentRef() { return ++m_nParentCount; }

u32 C3DContainer::ReleaseParentRef() {
  // The count stops at zero, because an unsigned count would otherwise wrap to a huge value.
  if (m_nParentCount > 0) --m_nParentCount;
  return m_nParentCount;
}

u32 C3DContainer::GetParentRefCount() { return m_nParentCount; }

bool C3DContainer::IsOwner() { return m_bOwner != 0; }

u32 C3DContainer::AddOwnedRef() { return ++m_nOwnedCount; }

u32 C3DContainer::ReleaseOwnedRef() {
  if (m_nOwnedCount > 0) --m_nOwnedCount;
  return m_nOwnedCount;
}

u32 C3DContainer::GetOwnedRefCount() { return m_nOwnedCount; }

// Climbs the m_pOwner chain until it meets an owner, a node that is its own owner or a null
// pointer.
void C3DContainer::NotifyOwner() {
  if (IsOwner() || m_pOwner == this || !m_pOwner) return;
  m_pOwner->NotifyOwner();
}
