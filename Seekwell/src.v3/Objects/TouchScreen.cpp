// CTouchScreen: the ring object and the fade of the two feedback points.
#include "Objects/TouchScreen.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "World/SeekwellWorld.h"

namespace {
constexpr u32 kTouchScreenCreationFlags = 0x28010;
constexpr u32 kTouchScreenRenderFlags = 0x20C09;
// Alpha lost per frame unit.
constexpr f32 kFadeSpeed = 0.075f;

// Truncates, so 0.5 gives 127. The alpha must lie in 0 to 1, because converting a negative float
// to unsigned is undefined; AddTouchPoint starts at 1 and Update clamps at 0.
u32 AlphaByte(f32 alpha) { return static_cast<u32>(alpha * 255.0f); }
}  // namespace

CTouchScreen* WorldTouchScreen(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pTouchScreen : nullptr;
}

CTouchScreen::CTouchScreen(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
// The qualified name fixes the call to this class's Release, which is also what virtual dispatch
// would reach inside a destructor.
CTouchScreen::~CTouchScreen() { CTouchScreen::Release(); }

i32 CTouchScreen::Load(f32 halfSide, u32 tint, const wchar* section, const wchar* key) {
  CSharedInfos* s = m_pSharedInfos;
  C3DEngine* engine = EngineOf(s);
  if (!engine) return ERR_FAILED;
  Release();
  m_pRing = engine->CreateObject(kTouchScreenCreationFlags, kTouchScreenRenderFlags);
  if (!m_pRing || m_pRing->InitConstruct(1, 4, 4) < 0) return ERR_FAILED;
  m_pRing->LockIndices();
  const f32 h = halfSide;
  // The square is centred on the origin, so SetPosition in Draw puts its middle on the touched
  // point. The top left corner takes the image's top right (1, 0), which makes the quarter turn.
  m_pRing->SetVertex(0, -h, -h, 0.0f, VERTEX_WHITE, 1.0f, 0.0f);
  m_pRing->SetVertex(1, h, -h, 0.0f, VERTEX_WHITE, 1.0f, 1.0f);
  m_pRing->SetVertex(2, -h, h, 0.0f, VERTEX_WHITE, 0.0f, 0.0f);
  m_pRing->SetVertex(3, h, h, 0.0f, VERTEX_WHITE, 0.0f, 1.0f);
  m_pRing->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pRing->ResetIndices();
  m_pRing->Update(1);
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  if (AutoLoad3DObjectTextureFromParam(world ? ResourceModeTextures(world->m_nAppFlags) : 0, m_pRing, 1, 0x52, 0,
                                       section, key, u"touch.png", s->m_pParametersApp, s) < 0)
    return ERR_FAILED;
  // Reached only once the image has loaded. Draw sets the alpha anew for each point afterwards.
  m_pRing->SetColor(tint);
  return 0;
}

i32 CTouchScreen::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pRing) engine->ReleaseObject(m_pRing);
  // The points keep their state: Update goes on fading them without a ring, while Draw returns at
  // once.
  m_pRing = nullptr;
  return 0;
}

void CTouchScreen::AddTouchPoint(f32 x, f32 y, u8 index) {
  // Folding every non-zero index onto 1 keeps the access inside the two-entry array. Placing a
  // point that is still fading moves it and restarts its fade from full alpha.
  TouchPoint& p = m_aPoints[index == 0 ? 0 : 1];
  p.x = x, p.y = y, p.z = 0.0f;
  p.fAlpha = 1.0f;
  p.bActive = 1;
}

void CTouchScreen::Update() {
  const f32 f = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  for (TouchPoint& p : m_aPoints) {
    if (!p.bActive || p.fAlpha == 0.0f) continue;
    // Scaling by the frame factor ties the fade to elapsed frame units, not to the number of
    // calls. At factor 1, thirteen calls bring alpha from 1 to about 0.025; the fourteenth takes
    // it below 0, where it is clamped and the point switched off.
    p.fAlpha -= kFadeSpeed * f;
    if (p.fAlpha < 0.0f) {
      p.fAlpha = 0.0f;
      p.bActive = 0;
    }
  }
}

// The points share the ring, so each sets the ring's alpha just before it is drawn.
void CTouchScreen::Draw() {
  if (!m_pRing) return;
  for (const TouchPoint& p : m_aPoints) {
    if (p.fAlpha == 0.0f || !p.bActive) continue;
    m_pRing->SetPosition(p.x, p.y, p.z);
    m_pRing->SetAlpha(AlphaByte(p.fAlpha));
    m_pRing->Render();
  }
}
