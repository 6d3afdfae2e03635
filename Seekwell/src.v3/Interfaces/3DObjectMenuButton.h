// C3DObjectMenuButton: the main menu's three-slice button (left end, stretchable body, right
// end). The menu sizes it with SetSize before every draw, places it at the item and draws it.
#pragma once

#include "Interfaces/3DObjectMenuMesh.h"

class C3DObjectMenuButton : public C3DObjectMenuMesh {
 public:
  explicit C3DObjectMenuButton(CSharedInfos* sharedInfos) : C3DObjectMenuMesh(sharedInfos) {}

  static constexpr u32 kSliceCount = 3;
  // "BTN_*" of "MENU_DIALOG": left end, body (repeats along u), right end.
  static const MenuSliceSet kSlices;

  // Three quads (12 vertices, 12 indices): textures[0] left end, [1] body, [2] right end.
  i32 BuildMesh(C3DTexture* const* textures) override;

  // Places the 12 vertices of a button of (width x height) centred on the origin, snapped to
  // whole units with r(v) = ceil(v - 0.5): the ends endWidth wide with u 0..1, the body between
  // them with u 0..uMax, where uMax = r(body width / body texture width) when repeat is set
  // (the body texture then wraps along u) and 1 otherwise; v runs 0..1 from the bottom y to the
  // top y. Every vertex has the colour. Stores width and height. Nothing is placed before
  // BuildMesh.
  void SetSize(f32 width, f32 height, f32 endWidth, u32 color, u8 repeat);
};

// r(v) = ceil(v - 0.5): the snapping of SetSize (halves go down).
f32 MenuSnap(f32 v);
