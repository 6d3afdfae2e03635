/*
 * Draws a loading bar as three quads held in one 3D object: vertices 0-3 and 8-11 are the plates,
 * 4-7 the fill between them. Load builds the quads at the origin, then has Resize place them with
 * the rectangle from Bounds. SetRange changes only the counters, so the picture follows at the
 * next Step or Resize. Both of these lock the object, rewrite the fill through UpdateFill and then
 * call Update.
 */
#include "World/ProgressBar.h"

#include <algorithm>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/Loading.h"
#include "World/SharedInfosEx.h"

namespace {
constexpr const wchar* kProgressBarSection = u"PROGRESS_BAR";
constexpr u32 kProgressBarCreationFlags = 0x8011;
constexpr u32 kProgressBarRenderFlags = 0xC29;
}  // namespace

CProgressBar::CProgressBar(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CProgressBar::~CProgressBar() { Release(); }

i32 CProgressBar::Load() {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* app = s->m_pParametersApp;
  // Without application parameters the position and size keep the values they already have.
  if (app) {
    m_fPosX = app->GetFloat(kProgressBarSection, u"PROGRESS_BAR_POS_X", 512.0f);
    m_fPosY = app->GetFloat(kProgressBarSection, u"PROGRESS_BAR_POS_Y", 650.0f);
    m_fWidth = app->GetFloat(kProgressBarSection, u"PROGRESS_BAR_WIDTH", 256.0f);
    m_fHeight = app->GetFloat(kProgressBarSection, u"PROGRESS_BAR_HEIGHT", 80.0f);
  }
  C3DEngine* engine = EngineOf(s);
  CSharedInfosEx* ex = s->m_pSharedInfosEx;
  if (!engine || !ex) return ERR_FAILED;
  // Load can run again: the earlier object is given back before its pointer is overwritten.
  Release();
  m_pObject = engine->CreateObject(kProgressBarCreationFlags, kProgressBarRenderFlags);
  if (!m_pObject || m_pObject->InitConstruct(3, 12, 12) < 0) return ERR_FAILED;
  m_pObject->LockIndices();
  m_pObject->ResetIndices();
  for (u32 k = 0; k < 3; ++k) {
    for (u32 corner = 0; corner < 4; ++corner) {
      // Bit 0 of the corner picks right, bit 1 bottom, so corner 2 is bottom left with u 0, v 1.
      // Resize and UpdateFill write their corners in this same strip order.
      const f32 u = corner & 1 ? 1.0f : 0.0f, v = corner & 2 ? 1.0f : 0.0f;
      m_pObject->SetVertex(4 * k + corner, 0.0f, 0.0f, 0.0f, VERTEX_WHITE, u, v);
    }
    m_pObject->SetEntry(k, 4 * k, 4, 4 * k, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
    m_pObject->SetIndexSequence(4 * k, 4);
  }
  m_pObject->Update(0);

  // The plates are scaled down like every interface picture; the shift goes back to 0 whatever
  // the load gave.
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  const u8 mode = world ? ResourceModeTextures(world->m_nAppFlags) : 0;
  const wchar* keys[3] = {u"PROGRESS_BAR_1_TEXTURE_PATH", u"PROGRESS_BAR_2_TEXTURE_PATH",
                          u"PROGRESS_BAR_3_TEXTURE_PATH"};
  const wchar* names[3] = {u"progress_bar.1.png", u"progress_bar.2.png", u"progress_bar.3.png"};
  s->m_nTextureShift = ex->m_nScreenTextureShift;
  i32 loaded = 0;
  for (u32 k = 0; k < 3 && loaded >= 0; ++k)
    loaded = AutoLoad3DObjectOneTextureFromParam(mode, m_pObject, 1, 0x52, static_cast<i32>(k), 0, kProgressBarSection, keys[k],
                                                 names[k], app, s);
  s->m_nTextureShift = 0;
  if (loaded < 0) return ERR_FAILED;
  return Resize() < 0 ? ERR_FAILED : 0;
}

i32 CProgressBar::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pObject) engine->ReleaseObject(m_pObject);
  m_pObject = nullptr;
  return 0;
}

// Needs m_pSharedInfosEx, which both callers check first. With a 1024x768 design, a 2048x768
// screen and a scale of 1, the default bar is centred at (1024, 650) and gives {896, 610, 1152,
// 690}: moved, but not widened.
void CProgressBar::Bounds(f32* rect) const {
  const CSharedInfos* s = m_pSharedInfos;
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  const f32 dw = ex->m_fDefaultAppWidth, dh = ex->m_fDefaultAppHeight;
  // Positions follow the screen on each axis; the size keeps the interface's uniform scale.
  const f32 fx = dw > 0.0f ? s->m_nVirtualWidth / dw : 1.0f;
  const f32 fy = dh > 0.0f ? s->m_nVirtualHeight / dh : 1.0f;
  const f32 size = ex->m_vUiScale[0];
  const f32 cx = m_fPosX * fx, cy = m_fPosY * fy;
  const f32 hw = m_fWidth * size * 0.5f, hh = m_fHeight * size * 0.5f;
  rect[0] = cx - hw, rect[1] = cy - hh, rect[2] = cx + hw, rect[3] = cy + hh;
}

i32 CProgressBar::Resize() {
  if (!m_pObject || !m_pSharedInfos->m_pSharedInfosEx) return ERR_FAILED;
  f32 r[4];
  Bounds(r);
  m_pObject->LockIndices();
  // Only the plates move here; the fill's right edge also depends on the progress, so UpdateFill
  // sets it.
  for (u32 base : {0u, 8u}) {
    m_pObject->SetVertexPosition(base + 0, r[0], r[1], 0.0f);
    m_pObject->SetVertexPosition(base + 1, r[2], r[1], 0.0f);
    m_pObject->SetVertexPosition(base + 2, r[0], r[3], 0.0f);
    m_pObject->SetVertexPosition(base + 3, r[2], r[3], 0.0f);
  }
  UpdateFill();
  m_pObject->Update(1);
  return 0;
}

void CProgressBar::Draw() {
  if (m_pLoading) m_pLoading->Draw();
  if (m_pObject) m_pObject->Render();
}

void CProgressBar::SetRange(u32 step, u32 total) {
  // A total of 0 would leave the fill without a ratio.
  if (total == 0) return;
  m_nPosition = 0;
  m_nStep = step;
  m_nTotal = total;
}

void CProgressBar::Step() {
  // The sum is made in 64 bits so that it cannot wrap before the clamp: 90 plus a step of 20 with
  // a total of 100 gives 100.
  m_nPosition = static_cast<u32>(std::min<u64>(static_cast<u64>(m_nPosition) + m_nStep, m_nTotal));
  // The position has advanced even without an object, so a later Load shows the right fill.
  if (!m_pObject) return;
  m_pObject->LockIndices();
  UpdateFill();
  m_pObject->Update(1);
}

// The caller locks the object before this and calls Update after it.
void CProgressBar::UpdateFill() {
  if (!m_pObject || !m_pSharedInfos->m_pSharedInfosEx) return;
  f32 r[4];
  Bounds(r);
  const f32 ratio = m_nTotal ? static_cast<f32>(static_cast<f64>(m_nPosition) / m_nTotal) : 0.0f;
  const f32 fillRight = r[0] + ratio * (r[2] - r[0]);
  // The fill picture is uncovered from the left, not stretched.
  m_pObject->SetVertex(4, r[0], r[1], 0.0f, VERTEX_WHITE, 0.0f, 0.0f);
  // Edge and texture coordinate share one ratio: at 25 of 100, a bar from 896 to 1152 fills to 960
  // and shows the picture up to u 0.25.
  m_pObject->SetVertex(5, fillRight, r[1], 0.0f, VERTEX_WHITE, ratio, 0.0f);
  m_pObject->SetVertex(6, r[0], r[3], 0.0f, VERTEX_WHITE, 0.0f, 1.0f);
  m_pObject->SetVertex(7, fillRight, r[3], 0.0f, VERTEX_WHITE, ratio, 1.0f);
}
