// CMouseCursor: a software mouse cursor (a textured quad whose top-left corner follows the
// pointer) and, in windowed mode, a window-corner sprite in the bottom-right corner of the
// virtual screen. Both textures always come from the packer.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class CUtilsParameters;

constexpr u32 MOUSE_CURSOR_DRAW_CURSOR = 0x1;
constexpr u32 MOUSE_CURSOR_DRAW_CORNER = 0x2;

// Loads one texture of an object entry, named by a key of the parameters (default when the
// key is missing), from the resource mode's source: the toolbox's
// AutoLoad3DObjectOneTextureFromParam. 0, or a failure code.
using OneTextureLoader = i32 (*)(u8 mode, C3DObject* object, u32 flags, u32 format, i32 entry, u32 stage,
                                 const wchar* section, const wchar* key, const wchar* def,
                                 CUtilsParameters* parameters, CSharedInfos* sharedInfos);

class CMouseCursor : public CWorldElement {
 public:
  // loader: how the textures are loaded (the world's AutoLoad function); without one, Create
  // fails for any flag that needs a texture.
  CMouseCursor(CSharedInfos* sharedInfos, OneTextureLoader loader) : CWorldElement(sharedInfos), m_pfnLoadTexture(loader) {}
  ~CMouseCursor() override;

  // The engine releases the screen object. 0.
  i32 Release() override;
  // The corner (flag 2, windowed only), then the cursor at the pointer (flag 1).
  void Draw() override;

  // Makes the screen object: the cursor quad with flag 1 (sizes and texture from section
  // "EXTRA_PLATFORM": "MOUSE_CURSOR_SIZE_WIDTH"/"_HEIGHT", default 16 x 32, texture
  // "MOUSE_CURSOR_TEXTURE_FILE_NAME", default "mouse.png") and the corner quad with flag 2
  // ("WINDOW_CORNER_SIZE_WIDTH"/"_HEIGHT", 16 x 16, "WINDOW_CORNER_TEXTURE_FILE_NAME",
  // "corner.png") at the virtual size in force now. ERR_FAILED when the object or a texture
  // cannot be made.
  virtual i32 Create(u32 flags);

  u32 m_nCursorFlags = 0;
  C3DObject* m_pScreenObject = nullptr;
  // The cursor's placement, kept here so that the object never points at a matrix that has
  // gone; the object's own matrix is made active again at the start of each Draw.
  f32 m_matCursor[16] = {};

 private:
  OneTextureLoader m_pfnLoadTexture;
};
