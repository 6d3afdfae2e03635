// C3DContainer: a node of a scene tree on top of 3D objects. Each container has its own
// transform (C3DTransform), a world matrix computed from its parents, a colour, a visibility
// flag, a hit rectangle around its world position and a list of child containers. The engine
// makes containers (CreateContainer and the object and text kinds), lists them and releases
// them with their children.
//
// Children are not owned: removing a container does not delete its children. A container may
// be the child of several parents (its parent count says how many times it is attached); the
// tree never holds a cycle (AddChild refuses one). The root and owner pointers name the root of
// the tree and the nearest container flagged as owner; both are the container itself when it is
// not attached. Walks over the child lists keep their place by node, so a child's own walk does
// not disturb its parent's.
#pragma once

#include "Orvane3D/3DTransform.h"
#include "OrvaneUtils/FIFOList.h"

class C3DContainer : public C3DTransform {
 public:
  // idWord: the kind in the top byte, the caller's identifier in the low 24 bits. owner: the
  // container counts the owner-flagged containers attached below it.
  C3DContainer(CSharedInfos* sharedInfos, u32 idWord, u8 owner);
  // Frees the child list's nodes (not the children).
  ~C3DContainer() override;

  // 11: world matrix = the matrix in force; world position = its translation; then
  // UpdateWithParent(world matrix) on every visible child.
  virtual void Update();
  // 12: passed to Draw of every visible child (the argument is not read by the containers).
  virtual void Draw(u32 argument);
  // 13: passed to DrawWithMatrix of every visible child.
  virtual void DrawWithMatrix(f32* matrix);
  // 14: true when the point lies strictly inside the hit rectangle (world position minus the
  // left and top extents, plus the right and bottom extents).
  virtual bool HitTest(const f32* point);
  // 15 / 16: the kind (top byte of the id word) / the identifier (low 24 bits).
  virtual u32 GetKind();
  virtual u32 GetId();
  // 17 / 18: the world position (three floats) / the world matrix.
  virtual void GetPosition(f32* out);
  virtual f32* GetWorldMatrix();
  // 19: replaces the alpha of the colour, then SetColor(new colour, true, 0xFFFFFFFF) on every
  // visible child (children still opaque white follow the fade).
  virtual void SetAlpha(u8 alpha);
  // 20: stores the colour unless onlyIfEqual is set and the current colour differs from
  // expected; then the same call on every visible child.
  virtual void SetColor(u32 color, bool onlyIfEqual, u32 expected);
  // 21 / 22: alpha (colour >> 24) / colour 0xAARRGGBB.
  virtual u32 GetAlpha();
  virtual u32 GetColor();
  // 23 / 24 / 25: the hit rectangle extents (left, top, right, bottom): read, store, zero (0).
  virtual void GetRect(f32* out);
  virtual void SetRect(const f32* extents);
  virtual i32 ClearRect();
  // 26: stores the flag, then SetVisible on every child (visible or not).
  virtual void SetVisible(bool visible);
  // 27: the visible flag.
  virtual bool IsVisible();
  // 28: appends the child (it shares this root and owner, or counts as an owned container of
  // this owner when it is owner-flagged), sets its visibility and one more parent use. 0;
  // ERR_FAILED for null, for this container itself or any container above it (a cycle), or when
  // the node cannot be allocated.
  virtual i32 AddChild(C3DContainer* child, bool visible);
  // 29: removes the child: it becomes its own root and owner again (or this owner counts one
  // owned container less) and loses one parent use. 0; ERR_FAILED for this container itself or
  // a container that is not a child.
  virtual i32 RemoveChild(C3DContainer* child);
  // 30: the first container with this identifier (cut to 24 bits), children depth first, then
  // this one; visibility is not looked at. Null when none.
  virtual C3DContainer* FindById(u32 id);
  // 31: the container hit at the point: visible children from the last added, each one's own
  // subtree before itself, then this one. Null when none.
  virtual C3DContainer* FindAt(const f32* point);
  // 32: left, top, right, bottom of this container's rectangle, widened to the world positions
  // of its visible direct children of the kind.
  virtual void GetBounds(f32* out, u32 kind);
  // 33: world matrix = the matrix in force x parent; world position = its translation; the same
  // on every visible child with this world matrix.
  virtual void UpdateWithParent(const f32* parent);
  // 34 / 35: store the root / owner here and in every child.
  virtual void SetRoot(C3DContainer* root);
  virtual void SetOwner(C3DContainer* owner);
  // 36 to 38: parent count + 1 / - 1 (not below 0), both giving the new count / the count.
  virtual u32 AddParentRef();
  virtual u32 ReleaseParentRef();
  virtual u32 GetParentRefCount();
  // 39: the owner flag.
  virtual bool IsOwner();
  // 40 to 42: owned count + 1 / - 1 (not below 0) / read.
  virtual u32 AddOwnedRef();
  virtual u32 ReleaseOwnedRef();
  virtual u32 GetOwnedRefCount();
  // 43: passes the notice up the owner chain (stops at an owner-flagged container or one that
  // is its own owner); no container acts on it.
  virtual void NotifyOwner();

  u32 m_nIdWord;
  u8 m_bOwner;
  u32 m_nOwnedCount = 0;
  u32 m_nParentCount = 0;
  C3DContainer* m_pRoot;
  C3DContainer* m_pOwner;
  f32 m_afWorldPosition[3] = {0.0f, 0.0f, 0.0f};
  f32 m_matWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  u32 m_nColor = 0xFFFFFFFF;
  f32 m_afRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  u8 m_bVisible = 1;
  CFIFOList m_listChildren;

 protected:
  // Calls fn(child) for every child from the first (or from the last), keeping the place by
  // node so that nested walks of other lists do not disturb this one. fn returns true to stop;
  // the result is the child it stopped at, or null.
  template <class Fn>
  C3DContainer* EachChild(bool fromLast, Fn fn);

 private:
  // True when container is this one or lies anywhere below it.
  bool Contains(C3DContainer* container);
  // world position = translation of the world matrix; UpdateWithParent on visible children.
  void PropagateWorld();
};

template <class Fn>
C3DContainer* C3DContainer::EachChild(bool fromLast, Fn fn) {
  auto* child = static_cast<C3DContainer*>(fromLast ? m_listChildren.GetLast() : m_listChildren.GetFirst());
  while (child) {
    FIFONode* node = m_listChildren.GetCurrentNode();
    if (fn(child)) return child;
    m_listChildren.SetCurrentNode(node);
    child = static_cast<C3DContainer*>(fromLast ? m_listChildren.GetPrev() : m_listChildren.GetNext());
  }
  return nullptr;
}
