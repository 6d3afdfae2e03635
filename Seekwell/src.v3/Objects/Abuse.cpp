// CAbuse: the penalty's quad and its state machine.
#include "Objects/Abuse.h"

#include <algorithm>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/ManagerState.h"
#include "Managers/SurroundManager.h"

namespace {
constexpr const wchar* kAbuseSection = u"ABUSE";
constexpr u32 kExplorationLevel = 513;
constexpr u32 kAbuseCreationFlags = 0x28011;
constexpr u32 kAbuseRenderFlags = 0x20C29;

// A number of seconds kept whole, within 0..65535.
constexpr f32 kMaxSeconds = 65535.0f;
// The clamp comes before the cast because a float outside the range of u32 has no defined
// conversion. The cast then drops the fraction: 2.9 gives 2, and -1 gives 0.
f32 WholeSeconds(f32 seconds) { return static_cast<f32>(static_cast<u32>(std::clamp(seconds, 0.0f, kMaxSeconds))); }
// The clocks count frame units, 30 a second.
constexpr f32 kFrameUnitsPerSecond = 30.0f;
// The longest clock or phase a save may hold: the longest time of the settings.
constexpr f32 kMaxSavedClock = kMaxSeconds * kFrameUnitsPerSecond;
// Only the low byte survives the cast: a key of 256 reads as 0 and 257 as 1.
u8 LowByte(CUtilsParameters* app, const wchar* key, i32 def) {
  return static_cast<u8>(app ? app->GetInt(kAbuseSection, key, def) : def);
}
}  // namespace

CAbuse* WorldAbuse(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pAbuse : nullptr;
}

CAbuse::CAbuse(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CAbuse::~CAbuse() { Release(); }

i32 CAbuse::Load() {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* app = s->m_pParametersApp;
  m_fShownSeconds = WholeSeconds(app ? app->GetFloat(kAbuseSection, u"ABUSE_SECONDS_SHOWED", 2.0f) : 2.0f);
  m_fWindowSeconds = WholeSeconds(app ? app->GetFloat(kAbuseSection, u"IS_ABUSING_UNDER_SECONDS", 2.0f) : 2.0f);
  // The limit is the last count that goes unpunished. The click that opens a window counts as 1,
  // so a limit of 2 makes the third click within the window start the penalty.
  m_nClickLimit = std::max<u8>(LowByte(app, u"ABUSE_OVER_CLICK", 2), 2);
  // Each byte is widened to u32 before its shift, as a u8 would become a signed int that 255 << 24
  // overflows. The defaults give 0xFF100000.
  m_nTint = static_cast<u32>(LowByte(app, u"ABUSE_COLOR_A", 255)) << 24 |
            static_cast<u32>(LowByte(app, u"ABUSE_COLOR_R", 16)) << 16 |
            static_cast<u32>(LowByte(app, u"ABUSE_COLOR_G", 0)) << 8 | LowByte(app, u"ABUSE_COLOR_B", 0);

  C3DEngine* engine = EngineOf(s);
  CSharedInfosEx* ex = s->m_pSharedInfosEx;
  // PlaceCorners reads the design size without a check of its own, so a missing m_pSharedInfosEx
  // has to stop here.
  if (!engine || !ex) return ERR_FAILED;
  Release();
  m_pQuad = engine->CreateObject(kAbuseCreationFlags, kAbuseRenderFlags);
  if (!m_pQuad || m_pQuad->InitConstruct(1, 4, 4) < 0) return ERR_FAILED;
  m_pQuad->LockIndices();
  PlaceCorners();
  m_pQuad->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  m_pQuad->ResetIndices();
  m_pQuad->SetIndexSequence(0, 4);
  m_pQuad->Update(1);
  m_pQuad->SetColor(m_nTint);

  // The image is scaled down like every interface picture; the shift goes back to 0 whatever
  // the load gave.
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  s->m_nTextureShift = ex->m_nScreenTextureShift;
  const i32 loaded = AutoLoad3DObjectTextureFromParam(world ? ResourceModeTextures(world->m_nAppFlags) : 0, m_pQuad,
                                                      1, 0x52, 0, kAbuseSection, u"ABUSE_TEXTURE_PATH", u"abuse.png", app, s);
  s->m_nTextureShift = 0;
  if (loaded < 0) return ERR_FAILED;
  return Resize() < 0 ? ERR_FAILED : 0;
}

i32 CAbuse::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && m_pQuad) engine->ReleaseObject(m_pQuad);
  m_pQuad = nullptr;
  return 0;
}

// The corners depend on the design size alone: the image maps one texel to one design pixel
// whatever the window.
void CAbuse::PlaceCorners() {
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // Both sides are rounded up to a power of two, so the quad can reach past the design screen: a
  // 1366 x 768 design gives 2048 x 1024.
  const f32 w = static_cast<f32>(NextPowerOfTwo(static_cast<u32>(ex->m_fDefaultAppWidth)));
  const f32 h = static_cast<f32>(NextPowerOfTwo(static_cast<u32>(ex->m_fDefaultAppHeight)));
  // The corners run in Z order, as the strip needs: triangles 0-1-2 and 1-2-3 together fill the
  // rectangle.
  m_pQuad->SetVertex(0, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f);
  m_pQuad->SetVertex(1, w, 0.0f, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f);
  m_pQuad->SetVertex(2, 0.0f, h, 0.0f, 0xFFFFFFFF, 0.0f, 1.0f);
  m_pQuad->SetVertex(3, w, h, 0.0f, 0xFFFFFFFF, 1.0f, 1.0f);
}

i32 CAbuse::Resize() {
  if (!m_pQuad || !m_pSharedInfos->m_pSharedInfosEx) return ERR_FAILED;
  m_pQuad->LockIndices();
  PlaceCorners();
  m_pQuad->Update(1);
  return 0;
}

// m_fPhase changes meaning with the state: an alpha of 0..1 in the fades, frame units left while
// shown. Each move between a fade and the shown state therefore has to set it anew.
void CAbuse::Update() {
  const f32 f = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  const f32 speed = FadeSpeed();
  u8 alpha = 255;
  switch (m_nState) {
    case ABUSE_FADING_IN:
      m_fPhase += speed * f;
      if (m_fPhase <= 1.0f) {
        alpha = static_cast<u8>(m_fPhase * 255.0f);
      } else {
        m_nState = ABUSE_SHOWN;
        m_fPhase = m_fShownSeconds * kFrameUnitsPerSecond;
      }
      break;
    case ABUSE_SHOWN:
      // Two seconds shown start at 60 units; with a frame factor of 1 the 61st step goes below 0
      // and the fade-out begins at full alpha.
      m_fPhase -= f;
      if (m_fPhase < 0.0f) {
        m_fPhase = 1.0f;
        m_nState = ABUSE_FADING_OUT;
      }
      break;
    case ABUSE_FADING_OUT:
      m_fPhase -= speed * f;
      // Reset puts the phase back to 0, so the cast below gets 0 and not a negative number.
      if (m_fPhase < 0.0f) Reset();
      alpha = static_cast<u8>(m_fPhase * 255.0f);
      break;
    default:
      // The window clock runs only while idle and stops at the window's length. CountMisclick
      // tests for that end value, and the cap keeps a long idle time within what LoadAbuseState
      // accepts.
      m_fWindowClock = std::min(m_fWindowClock + f, m_fWindowSeconds * kFrameUnitsPerSecond);
      break;
  }
  if (!m_pQuad) return;
  // The image zooms and pans with the scene.
  if (const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx) m_pQuad->SetMatrix(ex->m_mSceneView);
  m_pQuad->SetAlpha(alpha);
}

void CAbuse::Draw() {
  if (m_pQuad && m_nState != ABUSE_IDLE) m_pQuad->Render();
}

i32 CAbuse::CountMisclick() {
  CSeekwellWorld* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
  const CObjectsBase* level = world && world->m_pObjectsManager ? world->m_pObjectsManager->m_pCurrentLevel : nullptr;
  if (!level || level->m_nType != kExplorationLevel) return ERR_FAILED;
  // A click after the window closed opens a new one and is its first click.
  if (m_fWindowClock >= m_fWindowSeconds * kFrameUnitsPerSecond) {
    Reset();
    return ERR_FAILED;
  }
  ++m_nClickCount;
  if (m_nClickCount <= m_nClickLimit) return ERR_FAILED;
  switch (m_nState) {
    case ABUSE_IDLE:
      // A new penalty starts from transparent; one that is fading out enters below this line and
      // keeps its phase.
      m_fPhase = 0.0f;
      [[fallthrough]];
    case ABUSE_FADING_OUT:  // the fade-in goes on from the alpha reached
      m_nState = ABUSE_FADING_IN;
      if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayAbuseClickSound();
      break;
    case ABUSE_SHOWN:
      // The full time is set again, not added, so repeated clicks cannot pile it up.
      m_fPhase = m_fShownSeconds * kFrameUnitsPerSecond;
      break;
    default:
      break;
  }
  return 0;
}

// The count starts at 1 because CountMisclick calls this for the click that opens a window. The
// end of a fade-out leaves the same count, so at a limit of 2 two more clicks within the window
// start the next penalty.
i32 CAbuse::Reset() {
  m_nClickCount = 1;
  m_fWindowClock = 0.0f;
  m_fPhase = 0.0f;
  m_nState = ABUSE_IDLE;
  return 0;
}

u8 CAbuse::IsAbusing() { return m_nState != ABUSE_IDLE; }

i32 CAbuse::SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk* chunk) const {
  if (!chunk) return ERR_FAILED;
  // The order must match the reads in LoadAbuseState; the && chain stops at the first write that
  // fails.
  const bool written = ChunkPut(chunk, m_nState) && ChunkPut(chunk, m_nClickCount) &&
                       ChunkPut(chunk, m_fWindowClock) && ChunkPut(chunk, m_fPhase);
  return written ? 0 : ERR_FAILED;
}

// Only upper limits are applied here, as LoadAbuseState has already refused negative values. A
// phase of 60 saved while shown becomes 30 if the time shown is now 1 second.
void CAbuse::TakeState(u32 state, u8 clickCount, f32 windowClock, f32 phase) {
  const f32 shown = m_fShownSeconds * kFrameUnitsPerSecond;
  const f32 phaseLimit = state == ABUSE_SHOWN ? shown : state == ABUSE_IDLE ? 0.0f : 1.0f;
  m_nState = state;
  m_nClickCount = clickCount;
  m_fWindowClock = std::min(windowClock, m_fWindowSeconds * kFrameUnitsPerSecond);
  m_fPhase = std::min(phase, phaseLimit);
}

i32 LoadAbuseState(CUtilsStreamChunk* chunk, CAbuse* penalty) {
  if (!chunk) return ERR_FAILED;
  if (chunk->GetDataLength() == 0) return 0;
  u32 state = 0;
  u8 count = 0;
  f32 clock = 0.0f, phase = 0.0f;
  // Everything goes into locals first, so a short record leaves the penalty untouched. The range
  // tests that follow are negated because a NaN fails both comparisons and is thus refused; their
  // upper bound is 65535 x 30 = 1966050.
  if (!ChunkGet(chunk, &state) || !ChunkGet(chunk, &count) || !ChunkGet(chunk, &clock) || !ChunkGet(chunk, &phase))
    return ERR_FAILED;
  // Every click count is one the game reaches (it runs on past 255 to 0).
  if (state > ABUSE_IDLE || !(clock >= 0.0f && clock <= kMaxSavedClock) || !(phase >= 0.0f && phase <= kMaxSavedClock))
    return ERR_FAILED;
  if (penalty) penalty->TakeState(state, count, clock, phase);
  return 0;
}

// The phase gained or lost per frame unit: 0.1 makes a fade last about ten steps at a frame factor
// of 1.
f32 CAbuse::FadeSpeed() const {
  const auto* world = dynamic_cast<const CManagedWorld*>(m_pSharedInfos->m_pWorld);
  return world && world->m_pScreenshot ? world->m_pScreenshot->m_fFadeSpeed : SCREENSHOT_DEFAULT_FADE_SPEED;
}
