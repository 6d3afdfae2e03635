// CFlashlight: the light and shutter objects and the spot's state machine.
#include "Objects/Flashlight.h"

#include <algorithm>
#include <cmath>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {
constexpr const wchar* kFlashlightSection = u"FLASHLIGHT";
// The pointer flag of a light that is carried (the maze's token): it never blinks.
constexpr u8 kCarried = 0xFF;
}  // namespace

CFlashlight* WorldFlashlight(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pFlashlight : nullptr;
}

CFlashlight::CFlashlight(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CFlashlight::~CFlashlight() { Release(); }

i32 CFlashlight::Load() {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* app = s->m_pParametersApp;
  const f32 w = static_cast<u16>(app ? app->GetInt(kFlashlightSection, u"FLASHLIGHT_SIZE_WIDTH", 128) : 128);
  const f32 h = static_cast<u16>(app ? app->GetInt(kFlashlightSection, u"FLASHLIGHT_SIZE_HEIGHT", 128) : 128);
  const f32 seconds = app ? app->GetFloat(kFlashlightSection, u"FLASHLIGHT_SECONDS_SHOWED", 3.0f) : 3.0f;
  // A quarter of the larger side: 32 units for the default 128 by 128 spot.
  m_fMoveRadius = std::max(w, h) * 0.25f;
  // The activity starts at 1 and loses this much per frame unit, at 30 units a second. The default
  // 3 seconds give 1/90, so the spot rests for 90 units before it starts to close.
  m_fRestDecay = 1.0f / (seconds * 30.0f);

  C3DEngine* engine = EngineOf(s);
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  if (!engine || !ex) return ERR_FAILED;
  // Load may run again: the earlier objects go first. When a later step fails, what was built
  // stays in the members until the next Release, which the destructor also calls.
  Release();
  m_pLight = engine->CreateObject(0x8010, 0xC29);
  if (!m_pLight || m_pLight->InitConstruct(2, 14, 14) < 0) return ERR_FAILED;
  m_pLight->LockIndices();
  // A black frame from the spot out to 2.5 half screens, so that it covers the screen
  // wherever the spot is.
  const f32 hw = w / 2, hh = h / 2;
  // With the spot at one edge of the screen the opposite edge is 2 half screens away, so 2.5 still
  // covers it.
  const f32 Hw = 2.5f * (ex->m_fDefaultAppWidth / 2), Hh = 2.5f * (ex->m_fDefaultAppHeight / 2);
  // Inner and outer corners alternate around the spot, and the first pair is repeated at the end
  // to close the ring. Without it one side of the frame would stay open.
  const f32 frame[10][2] = {{-hw, -hh}, {-Hw, -Hh}, {hw, -hh}, {Hw, -Hh}, {hw, hh},
                            {Hw, Hh},   {-hw, hh},  {-Hw, Hh}, {-hw, -hh}, {-Hw, -Hh}};
  for (u32 v = 0; v < 10; ++v) m_pLight->SetVertex(v, frame[v][0], frame[v][1], 0.0f, VERTEX_BLACK, 0.0f, 0.0f);
  m_pLight->SetVertex(10, -hw, -hh, 0.0f, VERTEX_WHITE, 0.0f, 0.0f);
  m_pLight->SetVertex(11, hw, -hh, 0.0f, VERTEX_WHITE, 1.0f, 0.0f);
  m_pLight->SetVertex(12, -hw, hh, 0.0f, VERTEX_WHITE, 0.0f, 1.0f);
  m_pLight->SetVertex(13, hw, hh, 0.0f, VERTEX_WHITE, 1.0f, 1.0f);
  // A strip of n vertices makes n - 2 triangles: 8 for the ten frame vertices, two per side, and 2
  // for the four of the spot.
  m_pLight->SetEntry(0, 0, 10, 0, 10, 8, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pLight->SetEntry(1, 10, 4, 10, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pLight->SetIndexSequence(0, 10);
  m_pLight->SetIndexSequence(10, 4);
  m_pLight->Update(1);
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  if (AutoLoad3DObjectOneTextureFromParam(world ? ResourceModeTextures(world->m_nAppFlags) : 0, m_pLight, 1, 0x52, 1,
                                          0, kFlashlightSection, u"FLASHLIGHT_TEXTURE_FILE_NAME", u"flashlight.png", app,
                                          s) < 0)
    return ERR_FAILED;

  m_pShutter = engine->CreateObject(0x28010, 0x20429);
  if (!m_pShutter || m_pShutter->InitConstruct(1, 4, 4) < 0) return ERR_FAILED;
  m_pShutter->LockIndices();
  m_pShutter->ResetIndices();
  m_pShutter->SetIndexSequence(0, 4);
  // The shutter is a tenth larger than the spot, so its edge overlaps the black frame and no lit
  // seam shows between them. For a 128 unit spot the half size is 70.4 against 64.
  const f32 sw = 1.1f * hw, sh = 1.1f * hh;
  m_pShutter->SetVertex(0, -sw, -sh, 0.0f, VERTEX_BLACK, 0.0f, 0.0f);
  m_pShutter->SetVertex(1, sw, -sh, 0.0f, VERTEX_BLACK, 0.0f, 0.0f);
  m_pShutter->SetVertex(2, -sw, sh, 0.0f, VERTEX_BLACK, 0.0f, 0.0f);
  m_pShutter->SetVertex(3, sw, sh, 0.0f, VERTEX_BLACK, 0.0f, 0.0f);
  m_pShutter->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pShutter->Update(1);

  m_vPosition[0] = ex->m_fDefaultAppWidth / 2;
  m_vPosition[1] = ex->m_fDefaultAppHeight / 2;
  m_vPosition[2] = 0.0f;
  return Resize() < 0 ? ERR_FAILED : 0;
}

i32 CFlashlight::Release() {
  if (C3DEngine* engine = EngineOf(m_pSharedInfos)) {
    if (m_pShutter) engine->ReleaseObject(m_pShutter);
    if (m_pLight) engine->ReleaseObject(m_pLight);
  }
  // Cleared so that a second Release, from Load or the destructor, does not release the same
  // objects again.
  m_pShutter = m_pLight = nullptr;
  return 0;
}

void CFlashlight::Reset() {
  m_nState = FLASHLIGHT_CLOSED;
  m_fOpenness = 0.0f;
  m_fActivity = 0.0f;
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  m_vPosition[0] = ex ? ex->m_fDefaultAppWidth / 2 : 0.0f;
  m_vPosition[1] = ex ? ex->m_fDefaultAppHeight / 2 : 0.0f;
  m_vPosition[2] = 0.0f;
}

void CFlashlight::Update() {
  CSharedInfos* s = m_pSharedInfos;
  const f32 f = static_cast<f32>(s->m_dFrameFactor);
  // The spot is drawn in screen-fit units at the pointer.
  if (m_pLight && s->m_pSharedInfosEx && s->m_p3DMath) {
    m_pLight->SetMatrix(s->m_pSharedInfosEx->m_mScreenView);
    // The translation comes after the view matrix is stored, which would otherwise overwrite it.
    s->m_p3DMath->SetTranslation(m_pLight->m_pMatrix, m_vPosition[0], m_vPosition[1], m_vPosition[2]);
  }
  switch (m_nState) {
    case FLASHLIGHT_OPENING:
      // Opening takes about 10 frame units from dark, while closing at 0.01 takes about 100.
      m_fOpenness += 0.1f * f;
      if (m_fOpenness > 1.0f) {
        m_nState = FLASHLIGHT_OPEN;
        m_fOpenness = 1.0f;
      }
      break;
    case FLASHLIGHT_OPEN:
      m_fOpenness = 1.0f;
      break;
    case FLASHLIGHT_CLOSING:
      m_fOpenness -= 0.01f * f;
      if (m_fOpenness < 0.0f) {
        m_nState = FLASHLIGHT_CLOSED;
        m_fOpenness = 0.0f;
      }
      break;
    default:
      m_fOpenness = 0.0f;
      break;
  }
  // The rest clock stands still while the button is held.
  if (!s->m_bMouseLeftDown && m_fActivity != 0.0f) {
    m_fActivity -= m_fRestDecay * f;
    if (m_fActivity < 0.0f) {
      m_fActivity = 0.0f;
      // A spot caught while still opening closes from the openness it has reached; a fully open
      // one starts from 1. The openness itself first drops in the next Update, since the state
      // step has already run in this one.
      if (m_nState == FLASHLIGHT_OPENING) m_nState = FLASHLIGHT_CLOSING;
      if (m_nState == FLASHLIGHT_OPEN) {
        m_nState = FLASHLIGHT_CLOSING;
        m_fOpenness = 1.0f;
      }
    }
  }
  if (m_pShutter && m_pLight) {
    // Sharing the light's matrix keeps the shutter over the spot wherever it moves.
    m_pShutter->SetMatrixPointer(m_pLight->m_pMatrix);
    // The alpha sits in the top byte over black: openness 0.25 gives 0.75 * 255 = 191, so
    // 0xBF000000. Openness 1 makes the shutter fully transparent. The state step keeps openness
    // within 0 to 1, so the value fits the byte.
    m_pShutter->SetColor(static_cast<u32>(static_cast<u8>((1.0f - m_fOpenness) * 255.0f)) << 24);
  }
}

void CFlashlight::Draw() {
  if (m_pLight) m_pLight->Render();
  if (m_pShutter) m_pShutter->Render();
}

i32 CFlashlight::OnPointerDown(f32 x, f32 y, u8 flag) {
  m_fActivity = 1.0f;
  switch (m_nState) {
    case FLASHLIGHT_OPEN:
      // A press far from the light snaps it shut and reopens it there.
      if (flag != kCarried && std::hypot(x - m_vPosition[0], y - m_vPosition[1]) > m_fMoveRadius) {
        m_nState = FLASHLIGHT_OPENING;
        m_fOpenness = 0.0f;
      }
      break;
    case FLASHLIGHT_CLOSING:
      // The openness is kept, so a half-closed spot brightens again from where it is instead of
      // jumping to dark.
      m_nState = FLASHLIGHT_OPENING;
      break;
    case FLASHLIGHT_CLOSED:
      m_nState = FLASHLIGHT_OPENING;
      m_fOpenness = 0.0f;
      break;
    default:
      break;
  }
  // Stored after the switch, because the distance test above needs the old position.
  m_vPosition[0] = x, m_vPosition[1] = y, m_vPosition[2] = 0.0f;
  return ERR_FAILED;
}

i32 CFlashlight::OnPointerMove(f32 x, f32 y, u8) {
  // Restarts the rest clock but leaves the state alone, so a spot that is already closing goes on
  // closing until a press.
  m_fActivity = 1.0f;
  m_vPosition[0] = x, m_vPosition[1] = y, m_vPosition[2] = 0.0f;
  return ERR_FAILED;
}
