/*
 * Builds and draws two screen quads, a plain coloured one beneath a textured one. Load creates
 * both, textures the image quad, takes the design size from the texture's name and ends in Resize,
 * which writes the vertices and the image's transform; Draw then just renders the result. Resize
 * relies on that design size, so it fails until a Load has parsed one, and can be repeated
 * whenever the virtual size changes. A failed Load may leave quads in the members, which the next
 * Release gives back.
 */
#include "World/Loading.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "World/PictureNames.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {
constexpr u32 kLoadingCreationFlags = 0x8011;
constexpr u32 kBackgroundRenderFlags = 0x429;  // untextured, coloured
constexpr u32 kImageRenderFlags = 0xC29;

// A screen quad of one entry: four vertices drawn as a strip of two triangles.
C3DObject* CreateQuad(C3DEngine* engine, u32 renderFlags) {
  C3DObject* quad = engine->CreateObject(kLoadingCreationFlags, renderFlags);
  if (!quad) return nullptr;
  if (quad->InitConstruct(1, 4, 4) < 0) {
    engine->ReleaseObject(quad);
    return nullptr;
  }
  // The vertices get no values here: Resize writes them through SetCorners once the sizes are
  // known.
  quad->LockIndices();
  quad->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  quad->ResetIndices();
  quad->SetIndexSequence(0, 4);
  quad->Update(0);
  return quad;
}

// The corners run (0,0), (w,0), (0,h), (w,h), because the strip forms triangles 0-1-2 and 1-2-3
// that share the diagonal 1-2; going round the outline instead would not fill the rectangle.
void SetCorners(C3DObject* quad, f32 w, f32 h, u32 color) {
  quad->SetVertex(0, 0.0f, 0.0f, 0.0f, color, 0.0f, 0.0f);
  quad->SetVertex(1, w, 0.0f, 0.0f, color, 1.0f, 0.0f);
  quad->SetVertex(2, 0.0f, h, 0.0f, color, 0.0f, 1.0f);
  quad->SetVertex(3, w, h, 0.0f, color, 1.0f, 1.0f);
}
}  // namespace

CLoading::CLoading(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CLoading::~CLoading() { Release(); }

i32 CLoading::Load() {
  CSharedInfos* s = m_pSharedInfos;
  C3DEngine* engine = EngineOf(s);
  CSharedInfosEx* ex = s->m_pSharedInfosEx;
  if (!engine || !ex) return ERR_FAILED;
  // Lets Load run again without leaking the quads of an earlier call.
  Release();
  m_pBackground = CreateQuad(engine, kBackgroundRenderFlags);
  m_pImage = CreateQuad(engine, kImageRenderFlags);
  if (!m_pBackground || !m_pImage) return ERR_FAILED;

  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  s->m_nTextureShift = ex->m_nScreenTextureShift;
  const i32 loaded = AutoLoad3DObjectTextureFromParam(world ? ResourceModeTextures(world->m_nAppFlags) : 0, m_pImage,
                                                      1, 0x52, 0, u"LOADING", u"LOADING_TEXTURE_PATH", u"loading.png",
                                                      s->m_pParametersApp, s);
  // Reset before the result is checked, so that the shift applies to this one texture even when
  // the load fails.
  s->m_nTextureShift = 0;
  if (loaded < 0) return ERR_FAILED;
  const C3DTexture* texture = m_pImage->GetEntryTexture(0, 0);
  const PictureSize size = ParseSizeFromFileName(texture ? texture->m_szName : nullptr);
  if (!size.Present()) return ERR_FAILED;
  m_nDesignWidth = size.nWidth;
  m_nDesignHeight = size.nHeight;
  return Resize() < 0 ? ERR_FAILED : 0;
}

i32 CLoading::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  for (C3DObject** quad : {&m_pBackground, &m_pImage}) {
    if (engine && *quad) engine->ReleaseObject(*quad);
    *quad = nullptr;
  }
  return 0;
}

i32 CLoading::Resize() {
  CSharedInfos* s = m_pSharedInfos;
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  if (!m_pBackground || !m_pImage || !ex || m_nDesignWidth <= 0 || m_nDesignHeight <= 0) return ERR_FAILED;
  const f32 w = static_cast<f32>(m_nDesignWidth), h = static_cast<f32>(m_nDesignHeight);
  f32 fit[4];
  FitDesignToScreen(s->m_nVirtualWidth, s->m_nVirtualHeight, w, h, ex->m_nScreenTextureShift, 0, fit, nullptr,
                    nullptr);
  m_pImage->LockIndices();
  // The vertices stay in design units; fit moves and scales them to the screen through the
  // transform set below.
  SetCorners(m_pImage, w, h, 0xFFFFFFFF);
  m_pImage->Update(1);
  const C3DTexture* texture = m_pImage->GetEntryTexture(0, 0);
  m_pBackground->LockIndices();
  SetCorners(m_pBackground, static_cast<f32>(s->m_nVirtualWidth), static_cast<f32>(s->m_nVirtualHeight),
             texture ? texture->m_nFirstPixel : 0xFF000000);
  m_pBackground->Update(1);
  // Starts from a clean transform, otherwise each change of resolution would add to the previous
  // fit.
  m_pImage->Identity();
  m_pImage->Translate(fit[0], fit[1], 0.0f);
  m_pImage->ScaleXYZ(fit[2], fit[3], 1.0f);
  return 0;
}

void CLoading::Draw() {
  if (m_pBackground) m_pBackground->Render();
  if (m_pImage) m_pImage->Render();
}
