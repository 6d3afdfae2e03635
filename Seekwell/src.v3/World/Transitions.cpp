/*
 * Covers the change from one screen to the next with one of four timed transitions.
 * StartTransition captures the old frame, or reuses the last capture, and resets the clock; Update
 * then advances it and Draw paints the result over the scene. Types 1 and 2 leave the picture to
 * the screenshot object, while 3 and 4 have two halves: black shapes first hide the captured
 * frame, then uncover the new scene. The screenshot's fade level is shared state: IsIdle reads it
 * and End clears it.
 */
#include "World/Transitions.h"

#include <cmath>
#include <initializer_list>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

constexpr const wchar* kTransitionsSection = u"TRANSITIONS";
// The order follows the transition types: type t uses key and duration t - 1.
constexpr const wchar* kDurationKeys[4] = {u"TRANSITION_OBJECT_ZOOM_TIME_SEC", u"TRANSITION_SIMPLE_FADE_TIME_SEC",
                                           u"TRANSITION_DOUBLE_SQUARES_TIME_SEC",
                                           u"TRANSITION_FROM_LEFT_TO_RIGHT_TIME_SEC"};
constexpr f32 kTransitionFramesPerSecond = 30.0f;
constexpr u32 kQuadCreation = 0x28011, kQuadRender = 0x20C29;
constexpr u32 kFrameCreation = 0x8011, kFrameRender = 0xC29;

// A duration read as seconds; one that is not a number or not above 0 ends at the first update.
f32 ReadDuration(CUtilsParameters* app, const wchar* key) {
  const f32 seconds = app ? app->GetFloat(kTransitionsSection, key, 1.0f) : 1.0f;
  return std::isfinite(seconds) && seconds > 0.0f ? seconds * kTransitionFramesPerSecond : 0.0f;
}

}  // namespace

CTransitions::CTransitions(CSharedInfos* sharedInfos, CScreenshot* screenshot)
    : CWorldElement(sharedInfos), m_pScreenshot(screenshot) {}

CTransitions::~CTransitions() { CTransitions::Release(); }

f32 CTransitions::HalfWidth() const { return static_cast<f32>(m_pSharedInfos->m_nVirtualWidth) * 0.5f; }
f32 CTransitions::HalfHeight() const { return static_cast<f32>(m_pSharedInfos->m_nVirtualHeight) * 0.5f; }

i32 CTransitions::Load() {
  for (u32 i = 0; i < 4; ++i) m_afDuration[i] = ReadDuration(m_pSharedInfos->m_pParametersApp, kDurationKeys[i]);
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  // Drops the objects of an earlier Load before new ones are made. The screenshot was given to the
  // constructor and is not released by this class.
  Release();
  m_pQuad = engine->CreateObject(kQuadCreation, kQuadRender);
  if (!m_pQuad || m_pQuad->InitConstruct(1, 4, 4) < 0) return ERR_FAILED;
  m_pQuad->LockIndices();
  const f32 uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  for (u32 v = 0; v < 4; ++v) m_pQuad->SetVertex(v, 0.0f, 0.0f, 0.0f, VERTEX_BLACK, uv[v][0], uv[v][1]);
  m_pQuad->ResetIndices();
  m_pQuad->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pQuad->Update(0);
  m_pFrame = engine->CreateObject(kFrameCreation, kFrameRender);
  // Ten vertices make a closed ring of 8 triangles in one strip: four outer and inner pairs, then
  // the first pair again. Positions stay at 0 until SetFrame places them.
  if (!m_pFrame || m_pFrame->InitConstruct(1, 10, 10) < 0) return ERR_FAILED;
  m_pFrame->LockIndices();
  for (u32 v = 0; v < 10; ++v) m_pFrame->SetVertex(v, 0.0f, 0.0f, 0.0f, VERTEX_BLACK, 0.0f, 0.0f);
  m_pFrame->ResetIndices();
  m_pFrame->SetEntry(0, 0, 10, 0, 10, 8, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pFrame->Update(0);
  return Resize() < 0 ? ERR_FAILED : 0;
}

i32 CTransitions::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  for (C3DObject** object : {&m_pQuad, &m_pFrame}) {
    if (*object && engine) engine->ReleaseObject(*object);
    *object = nullptr;
  }
  return 0;
}

void CTransitions::PlaceQuad(f32 x) {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (!m_pQuad || !math) return;
  f32 matrix[16];
  math->Identity(matrix);
  // Elements 12 and 13 hold the translation. The quad's corners lie around its own centre, so x is
  // where that centre goes and half the width covers the screen.
  matrix[12] = x;
  matrix[13] = HalfHeight();
  m_pQuad->SetMatrix(matrix);
}

i32 CTransitions::Resize() {
  if (!m_pQuad || !m_pFrame) return 0;
  const f32 hw = HalfWidth(), hh = HalfHeight();
  const f32 corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
  for (u32 v = 0; v < 4; ++v) m_pQuad->SetVertexPosition(v, corners[v][0], corners[v][1], 0.0f);
  m_pQuad->Update(1);
  PlaceQuad(hw);
  if (C3DMath* math = m_pSharedInfos->m_p3DMath) {
    f32 matrix[16];
    math->Identity(matrix);
    matrix[12] = hw;
    matrix[13] = hh;
    m_pFrame->SetMatrix(matrix);
  }
  return 0;
}

// Both arguments are fractions of the half screen, and the band between the two rectangles is
// black. At 1000 x 600, outer 0.5 and inner 1 put the rectangles at 250, 150 and 500, 300 from the
// centre. Equal values leave an empty band.
void CTransitions::SetFrame(f32 outer, f32 inner) {
  if (!m_pFrame) return;
  const f32 hw = HalfWidth(), hh = HalfHeight();
  const f32 X = outer * hw, Y = outer * hh, x = inner * hw, y = inner * hh;
  const f32 positions[10][2] = {{-X, -Y}, {-x, -y}, {X, -Y}, {x, -y}, {X, Y},
                                {x, y},   {-X, Y},  {-x, y}, {-X, -Y}, {-x, -y}};
  for (u32 v = 0; v < 10; ++v) m_pFrame->SetVertexPosition(v, positions[v][0], positions[v][1], 0.0f);
  m_pFrame->Update(1);
}

void CTransitions::StartTransition(i32 type, u8 reuse) {
  // Durations are indexed by type - 1, so other values are ignored and a running transition goes
  // on.
  if (type < 1 || type > 4) return;
  if (m_pQuad) m_pQuad->SetColor(0xFFFFFFFF);
  if (m_pScreenshot) {
    if (reuse) {
      m_pScreenshot->StartFade();
    } else {
      m_pScreenshot->Capture(0, 0, 0, 0);
    }
  }
  m_nTransition = static_cast<u32>(type);
  m_fClock = 0.0f;
  m_nPhase = 0;
}

// Looks at the screenshot's fade, not at m_nTransition, which is why End has to set that fade to
// 0.
bool CTransitions::IsIdle() const { return !m_pScreenshot || m_pScreenshot->m_fFade == 0.0f; }

void CTransitions::End() {
  m_nTransition = 0;
  m_fClock = 0.0f;
  // The captured frame is gone with the transition: the two-phase transitions never lower
  // its fade, and a fade shorter than the screenshot's own would leave it above 0, either of
  // which would keep the world waiting and the pointer blocked.
  if (m_pScreenshot) m_pScreenshot->m_fFade = 0.0f;
}

// Returns the rest of the current half, from 1 down to 0. A duration of 30 gives halves of 15, so
// a clock of 7.5 returns 0.5. Time beyond the half is dropped, and a duration of 0 takes one
// update for each half.
f32 CTransitions::StepPhase() {
  const f32 half = m_afDuration[m_nTransition - 1] * 0.5f;
  m_fClock += static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  f32 v = half > 0.0f ? 1.0f - m_fClock / half : 0.0f;
  if (m_fClock > half) {
    v = 0.0f;
    if (m_nPhase == 0) {
      m_nPhase = 1;
      m_fClock = 0.0f;
    } else {
      End();
    }
  }
  return v;
}

void CTransitions::Update() {
  switch (m_nTransition) {
    case 1:
    case 2:
      m_fClock += static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
      if (m_pScreenshot) m_pScreenshot->Update();
      if (m_fClock > m_afDuration[m_nTransition - 1]) End();
      break;
    case 3: {
      // StepPhase may move to the next phase, so the old one is kept for this frame's shape. At
      // the switch v is 0 and phase 0 draws full black; the new phase with that v would draw
      // nothing.
      const u32 phase = m_nPhase;
      const f32 v = StepPhase();
      // First the black closes in from the edges to the centre, then a full black rectangle
      // shrinks into the centre.
      if (phase == 0) {
        SetFrame(v, 1.0f);
      } else {
        SetFrame(0.0f, v);
      }
      break;
    }
    case 4: {
      const u32 phase = m_nPhase;
      const f32 v = StepPhase();
      const f32 hw = HalfWidth();
      // With a width of 1000 the quad's centre runs from 1500 to 500, covering the screen, and
      // then on to -500, so it enters at the right and leaves at the left.
      PlaceQuad(phase == 0 ? hw + 2.0f * v * hw : hw - 2.0f * (1.0f - v) * hw);
      break;
    }
    default:
      break;
  }
}

void CTransitions::Draw() {
  switch (m_nTransition) {
    case 1:
    case 2:
      if (m_pScreenshot) m_pScreenshot->Draw();
      break;
    case 3:
    case 4:
      // The captured frame goes under the black shape and only in the first half; in the second
      // the new scene shows around the shape.
      if (m_nPhase == 0 && m_pScreenshot) m_pScreenshot->DrawFaded(255);
      if (m_nTransition == 3 && m_pFrame) m_pFrame->Render();
      if (m_nTransition == 4 && m_pQuad) m_pQuad->RenderEntry(0);
      break;
    default:
      break;
  }
}
