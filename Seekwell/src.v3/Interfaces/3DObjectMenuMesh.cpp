// C3DObjectMenuMesh: the main menu's slice meshes, their quads and their textures.
#include "Interfaces/3DObjectMenuMesh.h"

#include <cmath>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/SharedInfosEx.h"

namespace {

// The key is the prefix, an underscore and the name, so BTN and WIDTH_RATIO read BTN_WIDTH_RATIO;
// it has to fit in 64 characters with its terminator.
f32 ReadRatio(CUtilsParameters* app, const wchar* prefix, const wchar* name) {
  wchar key[64];
  UtilsSprintf(key, 64, u"%s_%s", prefix, name);
  const f32 ratio = app ? app->GetFloat(MENU_DIALOG_SECTION, key, 1.0f) : 1.0f;
  return std::isfinite(ratio) ? ratio : 1.0f;
}

// Each distinct texture is released at its first place in the array: for A, B, A the third entry
// is passed over.
void GiveBack(CSharedInfos* s, C3DTexture** textures, u32 count) {
  C3DEngine* engine = EngineOf(s);
  for (u32 i = 0; i < count; ++i) {
    // Slices naming one file share one texture, given back once.
    bool first = true;
    for (u32 j = 0; j < i; ++j) first = first && textures[j] != textures[i];
    if (textures[i] && first && engine) engine->ReleaseTexture(textures[i], 0);
  }
  // Cleared in a loop of its own, because the loop above compares each entry with the earlier ones
  // and needs their pointers intact.
  for (u32 i = 0; i < count; ++i) textures[i] = nullptr;
}
}  // namespace

// The call is qualified because the derived part is already gone when a base destructor runs.
C3DObjectMenuMesh::~C3DObjectMenuMesh() { C3DObjectMenuMesh::Release(); }

i32 C3DObjectMenuMesh::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (m_pObject && engine) engine->ReleaseObject(m_pObject);
  m_pObject = nullptr;
  return 0;
}

void C3DObjectMenuMesh::Draw() {
  if (!m_pObject) return;
  // Colour and matrix are handed over on each draw, so a change made through SetAlpha, SetColor or
  // the transform shows at the next one without a rebuild.
  m_pObject->SetColor(m_nColor);
  m_pObject->SetMatrixPointer(m_pMatrix);
  m_pObject->Render();
}

// Alpha 0x80 over 0xFFFFFFFF gives 0x80FFFFFF. The shift drops bits above the lowest eight, so
// 0x180 acts like 0x80.
void C3DObjectMenuMesh::SetAlpha(u32 alpha) { m_nColor = (alpha << 24) | (m_nColor & 0x00FFFFFF); }

void C3DObjectMenuMesh::SetColor(u32 argb) { m_nColor = argb; }

i32 C3DObjectMenuMesh::BuildSlices(C3DTexture* const* textures, u32 count) {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  // An earlier mesh is given up before the new one is made, so a failure from here on leaves no
  // mesh and Draw does nothing.
  Release();
  C3DObject* object = engine->CreateObject(MENU_MESH_CREATION_FLAGS, MENU_MESH_RENDER_FLAGS);
  if (!object) return ERR_FAILED;
  // One entry per slice with four vertices and four indices each: a button's three slices need 12
  // of both.
  if (object->InitConstruct(count, 4 * count, 4 * count) < 0) {
    engine->ReleaseObject(object);
    return ERR_FAILED;
  }
  object->LockIndices();
  object->ResetIndices();
  for (u32 i = 0; i < count; ++i) {
    // Fill mode 1: drawn whichever way the quad turns.
    object->SetEntry(i, 4 * i, 4, 4 * i, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
    object->SetIndexSequence(4 * i, 4);
    object->SetEntryTexture(textures[i], i, 0);
  }
  object->Update(1);
  // Stored only once it is complete, so Draw cannot meet a half-built object.
  m_pObject = object;
  return 0;
}

i32 LoadMenuSliceTextures(CSharedInfos* s, const MenuSliceSet& set, C3DTexture** out, MenuSliceSettings* settings) {
  CUtilsParameters* app = s->m_pParametersApp;
  MenuSliceSettings read;
  read.fWidthRatio = ReadRatio(app, set.szPrefix, u"WIDTH_RATIO");
  read.fHeightRatio = ReadRatio(app, set.szPrefix, u"HEIGHT_RATIO");
  read.bRepeat = app && app->GetBool(MENU_DIALOG_SECTION, set.szRepeatKey, 0) ? 1 : 0;
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  const u8 mode = world ? ResourceModeTextures(world->m_nAppFlags) : 0;
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  // The shift lives in the shared infos, where other texture loads could pick it up too, so it is
  // set just for this loop and put back to 0 before the result is looked at.
  s->m_nTextureShift = ex ? ex->m_nScreenTextureShift : 0;
  bool loaded = true;
  // The whole array is cleared first, since loading stops at the first missing texture and
  // GiveBack then walks all entries.
  for (u32 i = 0; i < set.nCount; ++i) out[i] = nullptr;
  for (u32 i = 0; i < set.nCount && loaded; ++i) {
    const MenuSliceKey& slice = set.pSlices[i];
    const u32 format = MENU_SLICE_FORMAT | (read.bRepeat ? slice.nRepeat : 0);
    out[i] = AutoLoadTextureFromParamEx(mode, MENU_SLICE_LOAD_FLAGS, format, MENU_DIALOG_SECTION, slice.szKey, slice.szDefault,
                                        app, s);
    loaded = out[i] != nullptr;
  }
  s->m_nTextureShift = 0;
  if (!loaded) {
    GiveBack(s, out, set.nCount);
    return ERR_FAILED;
  }
  // The caller's settings are written only when all textures loaded; after a failure they keep
  // their old values.
  if (settings) *settings = read;
  return 0;
}

i32 LoadMenuMesh(C3DObjectMenuMesh* mesh, const MenuSliceSet& set, MenuSliceSettings* settings) {
  C3DTexture* textures[MENU_MAX_SLICES] = {};
  // The limit protects the fixed array above, which LoadMenuSliceTextures fills up to the set's
  // count.
  if (!mesh || set.nCount > MENU_MAX_SLICES) return ERR_FAILED;
  if (LoadMenuSliceTextures(mesh->m_pSharedInfos, set, textures, settings) < 0) return ERR_FAILED;
  // Until this succeeds the textures belong to this function, which is why a failed build gives
  // them back here.
  if (mesh->BuildMesh(textures) < 0) {
    GiveBack(mesh->m_pSharedInfos, textures, set.nCount);
    return ERR_FAILED;
  }
  // The textures were loaded as held by object stages: the render object gives them back when
  // it is released.
  return 0;
}
