/*
 * Copies the screen into a texture and lays it over the following frames with an alpha that runs
 * down to zero. Create makes the texture and a four-entry object, and Resize fits both to the
 * current screen size and orientation. Capture fills the texture and sets the fade to 1, Update
 * lowers it by the frame factor, and Draw renders the entry for the view's orientation until the
 * fade reaches 0. The engine owns the making and releasing of both objects, so they go back
 * through it.
 */
#include "Orvane3D_ToolBox/Screenshot.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/TimerFactor.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

constexpr u32 kEntries = 4;
constexpr u32 kOpenGLFamily = 0x01000000;
constexpr u32 kOpenGLBackEnds = 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400 | 0x800 | 0x1000;

// Needs the family bit and at least one back-end bit; without a descriptor the real size is used
// as it is.
bool NeedsPowerOfTwo(const CSharedInfos* s) {
  const ModuleDescriptor* d = s->m_module3D.pDescriptor;
  return d && (d->nFlags & kOpenGLFamily) && (d->nFlags & kOpenGLBackEnds);
}

struct QuadUV {
  f32 u[4];
  f32 v[4];
};

}  // namespace

CScreenshot::~CScreenshot() { Release(); }

// On failure some objects may already exist, which is why Capture calls Release after a failed
// Create.
i32 CScreenshot::Create(u32 modeWord) {
  m_nModeWord = modeWord;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  if (CUtilsParameters* app = m_pSharedInfos->m_pParametersApp) {
    m_fFadeSpeed = app->GetFloat(u"TEXTURES", u"SCREENSHOT_FADE_RATIO_SPEED", SCREENSHOT_DEFAULT_FADE_SPEED);
  }
  m_pCaptureTexture = engine->CreateTexture(1, 82);
  m_pScreenObject = engine->CreateObject(0x28010, 0x20C29);
  if (!m_pCaptureTexture || !m_pScreenObject) return ERR_FAILED;
  m_pScreenObject->InitConstruct(kEntries, 16, 16);
  m_pScreenObject->LockIndices();
  // Four vertices and four indices per entry: entry 2 starts at 8 in both. Resize writes the
  // vertices in the same layout.
  for (u32 i = 0; i < kEntries; ++i) {
    m_pScreenObject->SetEntry(i, 4 * i, 4, 4 * i, 4, 2, 0, 1, -1);
    m_pScreenObject->SetIndexSequence(4 * i, 4);
  }
  m_pScreenObject->Update(0);
  m_pScreenObject->SetTexture(m_pCaptureTexture, 0);
  return Resize() < 0 ? ERR_FAILED : 0;
}

i32 CScreenshot::Release() {
  if (C3DEngine* engine = EngineOf(m_pSharedInfos)) {
    if (m_pScreenObject) engine->ReleaseObject(m_pScreenObject);
    if (m_pCaptureTexture) engine->ReleaseTexture(m_pCaptureTexture, 1);
  }
  m_pScreenObject = nullptr;
  m_pCaptureTexture = nullptr;
  return 0;
}

// Can be called again on existing objects: it remakes the texture's pixels and rewrites all
// sixteen vertices. It needs both objects from Create.
i32 CScreenshot::Resize() {
  CSharedInfos* s = m_pSharedInfos;
  if (!m_pScreenObject || !m_pCaptureTexture) return ERR_FAILED;
  const u32 rw = s->m_nRealWidth;
  const u32 rh = s->m_nRealHeight;
  // Recorded before the checks that can fail, so Capture does not try to rebuild again on each
  // call while the size stays the same.
  m_nCaptureWidth = static_cast<u16>(rw);
  m_nCaptureHeight = static_cast<u16>(rh);
  // A minimised window has no size to capture.
  if (rw == 0 || rh == 0) return ERR_FAILED;
  const bool pow2 = NeedsPowerOfTwo(s);
  const u32 tw = pow2 ? NextPowerOfTwo(rw) : rw;
  const u32 th = pow2 ? NextPowerOfTwo(rh) : rh;
  // The texture's sides are passed as 16-bit values, and a larger one would be cut short.
  if (tw > 0xFFFF || th > 0xFFFF) return ERR_FAILED;

  // Made black: without pixels, each renderer fills it with zeros where it keeps its texels.
  m_pCaptureTexture->Release();
  const i32 made = m_pCaptureTexture->CreateTexture(static_cast<u16>(tw), static_cast<u16>(th), 24, nullptr, nullptr);
  if (made < 0) {
    UtilsLog(s->m_szLogPath, 0, u"# CScreenshot::Load failed! Can't make from raw texture %dx%d\n", tw, th);
    return ERR_FAILED;
  }

  const bool turned = s->m_nOrientation == 3 || s->m_nOrientation == 4;
  f32 u = 1.0f;
  f32 v0 = 0.0f;
  // The padded texture is larger than the picture, so the coordinates stop at the picture's edge.
  // An upright 1280 x 720 screen in 2048 x 1024 gives u = 0.625 and v0 = 1 - 0.703125 = 0.296875;
  // the picture lies at the v = 1 side. Turned layouts swap the roles of width and height.
  if (pow2) {
    u = turned ? static_cast<f32>(rh) / static_cast<f32>(th) : static_cast<f32>(rw) / static_cast<f32>(tw);
    v0 = 1.0f - (turned ? static_cast<f32>(rw) / static_cast<f32>(tw) : static_cast<f32>(rh) / static_cast<f32>(th));
  }
  // Half sizes, because the quads are centred on the origin; SetPosition below moves them by the
  // same halves. A virtual width of 1280 gives -640 to 640, then 0 to 1280 on screen.
  const f32 w = static_cast<f32>(s->m_nVirtualWidth / 2);
  const f32 h = static_cast<f32>(s->m_nVirtualHeight / 2);
  const f32 quadA[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
  // Swapped half sizes, for entries drawn under a quarter turn.
  const f32 quadB[4][2] = {{-h, -w}, {h, -w}, {-h, w}, {h, w}};
  // Texture corners in vertex order for each entry: the upright and the turned layouts.
  const QuadUV straight = {{0, u, 0, u}, {v0, v0, 1, 1}};
  // Both axes run backwards compared with the straight layout, which is a half turn.
  const QuadUV mirrored = {{u, 0, u, 0}, {1, 1, v0, v0}};
  const QuadUV turnedA = {{0, 0, u, u}, {1, v0, 1, v0}};
  const QuadUV turnedB = {{u, u, 0, 0}, {v0, 1, v0, 1}};
  const QuadUV* uv[kEntries];
  const f32(*pos[kEntries])[2];
  // The shared orientation chooses the table here, while DrawFaded chooses the entry by the view's
  // orientation. Both tables therefore fill all four entries.
  if (!turned) {
    const QuadUV* table[kEntries] = {&straight, &mirrored, &straight, &turnedB};
    const f32(*quads[kEntries])[2] = {quadA, quadA, quadA, quadB};
    for (u32 e = 0; e < kEntries; ++e) uv[e] = table[e], pos[e] = quads[e];
  } else {
    const QuadUV* table[kEntries] = {&turnedA, &turnedB, &turnedA, &turnedB};
    const f32(*quads[kEntries])[2] = {quadA, quadA, quadB, quadB};
    for (u32 e = 0; e < kEntries; ++e) uv[e] = table[e], pos[e] = quads[e];
  }
  for (u32 e = 0; e < kEntries; ++e) {
    for (u32 k = 0; k < 4; ++k) {
      m_pScreenObject->SetVertex(4 * e + k, pos[e][k][0], pos[e][k][1], 0.0f, 0xFFFFFFFF, uv[e]->u[k], uv[e]->v[k]);
    }
  }
  m_pScreenObject->Update(1);
  m_pScreenObject->Identity();
  m_pScreenObject->SetPosition(w, h, 0.0f);
  return 0;
}

void CScreenshot::Update() {
  if (m_fFade == 0.0f) return;
  // The result is clamped to exactly 0, the value that Update and Draw test for to stop.
  m_fFade -= static_cast<f32>(m_pSharedInfos->m_dFrameFactor * m_fFadeSpeed);
  if (m_fFade < 0.0f) m_fFade = 0.0f;
}

void CScreenshot::Draw() {
  // A fade of 0.5 gives an alpha of 127.
  if (m_fFade != 0.0f) DrawFaded(static_cast<u32>(m_fFade * 255.0f));
}

void CScreenshot::DrawFaded(u32 alpha) {
  if (!m_pScreenObject) return;
  m_pScreenObject->SetAlpha(alpha);
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  const u32 orientation = engine && engine->m_pView ? engine->m_pView->m_nOrientation : 0;
  // Orientations 3 and 4 map to entries 3 and 2, in that crossed order. Index 0 is a filler that
  // the range check keeps from being used; with no view the orientation is 0 and nothing is drawn.
  static constexpr i32 kEntryOfOrientation[5] = {-1, 0, 1, 3, 2};
  if (orientation >= 1 && orientation <= 4) m_pScreenObject->RenderEntry(static_cast<u32>(kEntryOfOrientation[orientation]));
}

// The next frame's time starts now, so that the capture's own cost is not counted; the frame
// under way keeps its factor, or everything updated after a capture would stand still for a
// frame.
void CScreenshot::RestartTimer() {
  if (CTimerFactor* timer = m_pSharedInfos->m_pTimerFactor) {
    const f64 factor = m_pSharedInfos->m_dFrameFactor;
    const f64 framesPerSecond = m_pSharedInfos->m_dFramesPerSecond;
    timer->Update();
    timer->Update();
    // Put back after the two timer updates, so code later in this frame still reads the values it
    // started with.
    m_pSharedInfos->m_dFrameFactor = factor;
    m_pSharedInfos->m_dFramesPerSecond = framesPerSecond;
  }
}

// The objects are rebuilt first if the real size has changed since Resize. If that fails, both are
// released and the call returns without starting a fade.
void CScreenshot::Capture(u8 subImage, u8 screenSize, u8 luminance, i32 level) {
  const CSharedInfos* s = m_pSharedInfos;
  if (s->m_nRealWidth != m_nCaptureWidth || s->m_nRealHeight != m_nCaptureHeight) {
    Release();
    if (Create(m_nModeWord) < 0) Release();
  }
  if (!m_pCaptureTexture || !m_pScreenObject) return;
  m_pCaptureTexture->CopyFromScreen(subImage, screenSize, luminance, level);
  RestartTimer();
  m_fFade = 1.0f;
}

// Fades the picture already in the texture again, without a new copy of the screen.
void CScreenshot::StartFade() {
  RestartTimer();
  m_fFade = 1.0f;
}
