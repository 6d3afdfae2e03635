// C3DObjectMenuMesh: the base of the main menu's slice meshes (C3DObjectMenuButton,
// C3DObjectMenuDialog). A transform that owns one engine screen object holding one textured
// quad per slice; the quad of slice i is entry i and shows texture i. The slice textures are
// loaded from section "MENU_DIALOG" of the application parameters (LoadMenuSliceTextures).
//
// Life: construct, BuildMesh once with the loaded textures (the render object then holds them),
// place and Draw, Release (also done by the destructor) hands the object and its textures back
// to the engine.
#pragma once

#include "Orvane3D/3DTransform.h"
#include "OrvaneUtils/Types.h"

class C3DObject;
class C3DTexture;

// The application parameters' section of the menu dialogs' settings.
constexpr const wchar* MENU_DIALOG_SECTION = u"MENU_DIALOG";
constexpr u32 MENU_MESH_CREATION_FLAGS = 0x28010;
constexpr u32 MENU_MESH_RENDER_FLAGS = 0x20c29;
// Texture flags of the slices: load flags and format flags, with the repeat bits of the format.
constexpr u32 MENU_SLICE_LOAD_FLAGS = 0x10000001;
constexpr u32 MENU_SLICE_FORMAT = 0x52;
constexpr u32 MENU_SLICE_REPEAT_U = 0x1000;
constexpr u32 MENU_SLICE_REPEAT_V = 0x2000;

// One slice texture of "MENU_DIALOG": its key, its default file and the repeat bits it takes
// when the mesh's repeat setting is on.
struct MenuSliceKey {
  const wchar* szKey;
  const wchar* szDefault;
  u32 nRepeat;
};

// The ratios and the repeat switch read with the slices. A ratio that is not a finite number
// keeps its default 1.0, so no size made from it is ever NaN or infinite.
struct MenuSliceSettings {
  f32 fWidthRatio = 1.0f;
  f32 fHeightRatio = 1.0f;
  u8 bRepeat = 0;
};

class C3DObjectMenuMesh : public C3DTransform {
 public:
  explicit C3DObjectMenuMesh(CSharedInfos* sharedInfos) : C3DTransform(sharedInfos) {}
  ~C3DObjectMenuMesh() override;

  // The engine releases the render object (and the textures it holds); the pointer becomes
  // null. 0.
  virtual i32 Release();
  // Gives the render object the stored colour and this transform's matrix in force, and renders
  // it. Nothing before BuildMesh.
  virtual void Draw();
  // The stored colour's alpha byte / the whole colour, used by the next Draw.
  virtual void SetAlpha(u32 alpha);
  virtual void SetColor(u32 argb);
  // Builds the render object from the slice textures (3 for a button, 9 for a dialog; null
  // entries draw untextured). 0, or ERR_FAILED when the engine gives no object or no geometry
  // (nothing is kept then; the textures stay the caller's).
  virtual i32 BuildMesh(C3DTexture* const* textures) = 0;

  u32 m_nColor = 0xFFFFFFFF;
  f32 m_fWidth = 0.0f;   // last width given to SetSize (buttons)
  f32 m_fHeight = 0.0f;  // last height given to SetSize (buttons)
  C3DObject* m_pObject = nullptr;

 protected:
  // count quads as triangle strips, quad i over vertices and indices 4i..4i+3, texture i on
  // entry i at stage 0; vertex positions stay unset.
  i32 BuildSlices(C3DTexture* const* textures, u32 count);
};

// The slice keys of one mesh kind in "MENU_DIALOG": "<prefix>_WIDTH_RATIO" and
// "<prefix>_HEIGHT_RATIO", the repeat key, and the slices in texture order.
struct MenuSliceSet {
  const wchar* szPrefix;
  const wchar* szRepeatKey;
  const MenuSliceKey* pSlices;
  u32 nCount;  // at most MENU_MAX_SLICES
};
constexpr u32 MENU_MAX_SLICES = 9;

// Reads the set's ratios and repeat switch and loads each slice texture with
// AutoLoadTextureFromParamEx in the textures' resource mode, load flags MENU_SLICE_LOAD_FLAGS,
// format MENU_SLICE_FORMAT plus the slice's repeat bits when the repeat switch is on. The
// world's texture shift is the screen's extra down-scale shift during the loads and 0 after,
// also on failure. 0; ERR_FAILED when a texture is missing (those already loaded are given
// back and every out texture is null).
i32 LoadMenuSliceTextures(CSharedInfos* sharedInfos, const MenuSliceSet& set, C3DTexture** out,
                          MenuSliceSettings* settings);

// LoadMenuSliceTextures for the set, then the mesh's BuildMesh with them. 0, or ERR_FAILED
// (then no texture is kept and the mesh is not built).
i32 LoadMenuMesh(C3DObjectMenuMesh* mesh, const MenuSliceSet& set, MenuSliceSettings* settings);
