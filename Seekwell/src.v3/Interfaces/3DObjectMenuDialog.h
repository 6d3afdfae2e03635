// C3DObjectMenuDialog: the main menu's nine-slice dialog frame (corners, edges, body). The menu
// loads and builds it with its other meshes; it has no size of its own.
#pragma once

#include "Interfaces/3DObjectMenuMesh.h"

class C3DObjectMenuDialog : public C3DObjectMenuMesh {
 public:
  explicit C3DObjectMenuDialog(CSharedInfos* sharedInfos) : C3DObjectMenuMesh(sharedInfos) {}

  static constexpr u32 kSliceCount = 9;
  // "DLG_*" of "MENU_DIALOG", row by row from the upper left: the upper and lower edges repeat
  // along u, the left and right edges along v, the body both ways; corners never repeat.
  static const MenuSliceSet kSlices;

  // Nine quads (36 vertices, 36 indices), texture i on quad i.
  i32 BuildMesh(C3DTexture* const* textures) override;
};
