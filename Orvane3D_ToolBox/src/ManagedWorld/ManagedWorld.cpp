// Construction, load, frame and release of the managed world, and its small slots.
#include "Orvane3D_ToolBox/ManagedWorld.h"

#include <cmath>
#include <cstring>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"

namespace {
u32 DefaultWorldEventHook(u32, HWND) { return static_cast<u32>(ERR_FAILED); }

// No OS target row selected yet; the game picks its row.
constexpr u32 kNoPlatform = 16;
constexpr u16 kNoDesignSize = 0xFFFF;

// Copies at most capacity - 1 characters and always terminates.
template <typename C>
void CopyBounded(C* out, u32 capacity, const wchar* text) {
  u32 i = 0;
  for (; text && text[i] && i + 1 < capacity; ++i) out[i] = static_cast<C>(text[i]);
  out[i] = 0;
}
}  // namespace

CManagedWorld::CManagedWorld() : m_pfnTitleHook(DefaultWorldEventHook) {
  if (m_pSharedInfos) m_pSharedInfos->m_nPlatformIndex = kNoPlatform;
}

// A world deleted without Release still gives back what it owns.
CManagedWorld::~CManagedWorld() {
  if (!m_pSharedInfos) return;
  ReleaseFonts();
  ReleaseMembers();
  CloseExternalPacker();
  delete m_pParametersExternal;
}

i32 CManagedWorld::Load(HWND window, u16 width, u16 height, u8 colorDepth, f32 screenDiagonal, u8 fullscreen,
                        u8 resizable, u8 vsync, u32 orientation, const wchar* dataPath, u16 designWidth,
                        u16 designHeight) {
  CSharedInfos* s = m_pSharedInfos;
  if (designWidth != kNoDesignSize && designHeight != kNoDesignSize && designWidth && designHeight) {
    s->m_fFactorX = static_cast<f32>(width) / static_cast<f32>(designWidth);
    s->m_fFactorY = static_cast<f32>(height) / static_cast<f32>(designHeight);
    s->m_fFactorZ = 1.0f;
    // Rounded rather than floored: the float factor makes width / factor land just below the
    // design size for many pairs (971 / (971 / 768) gives 767.99...), which would lose a pixel.
    width = static_cast<u16>(std::lround(static_cast<f64>(width) / static_cast<f64>(s->m_fFactorX)));
    height = static_cast<u16>(std::lround(static_cast<f64>(height) / static_cast<f64>(s->m_fFactorY)));
  }
  if (CWorld::Load(window, width, height, colorDepth, screenDiagonal, fullscreen, resizable, vsync, orientation,
                   dataPath, designWidth, designHeight) < 0)
    return ERR_FAILED;
  // The resolution factors are made for the window's client size now rather than at the first
  // frame: what the world makes at the real size from here on (the screenshot's texture) is made
  // once, for the size it is drawn at, a fullscreen window's included.
  RemakeFactors();
  m_fSpeedFactor = s->m_pParametersApp ? s->m_pParametersApp->GetFloat(u"CAMERA", u"SPEED_FACTOR", 1.0f) : 1.0f;
  return 0;
}

i32 CManagedWorld::Update() {
  HandOnTypedCharacter();
  m_pSharedInfos->m_dFrameFactor *= m_fSpeedFactor;
  FollowClientSize();
  CWorld::Update();
  m_bInputLocked = 0;
  // Input objects would be updated here and feed the pointer operations; no input back end
  // exists, so m_pInputObject1 and m_pInputObject2 stay null.
  UpdateMouseCursor();
  return 0;
}

void CManagedWorld::Draw() { DrawMouseCursor(); }

i32 CManagedWorld::Release() {
  ReleaseFonts();
  ReleaseMembers();
  m_pInputObject1 = nullptr;
  m_pInputObject2 = nullptr;
  CloseExternalPacker();
  delete m_pParametersExternal;
  m_pParametersExternal = nullptr;
  return CWorld::Release() < 0 ? ERR_FAILED : 0;
}

i32 CManagedWorld::OnNotify(u32, u32) { return 0; }
i32 CManagedWorld::OnChar(u16 character) {
  const WindowMessage record{MainWindow(), WM_CHAR, character, 0, {0, 0, 0}};
  CWorld::OnMessage(&record);
  return 0;
}
i32 CManagedWorld::Reserved14(u32, u32) { return ERR_FAILED; }
i32 CManagedWorld::SaveAll() { return ERR_FAILED; }
i32 CManagedWorld::Reserved35(u32) { return ERR_FAILED; }

i32 CManagedWorld::CreateInputObject() { return ERR_FAILED; }
i32 CManagedWorld::CreateInputObject2() { return ERR_FAILED; }

i32 CManagedWorld::SetResources(u32 appFlags, const wchar* appKey, const wchar* signature, const wchar* dataPath,
                                i32 nameSkip) {
  CSharedInfos* s = m_pSharedInfos;
  m_nAppFlags = appFlags;
  CopyBounded(m_szAppKey, 32, appKey);
  CopyBounded(m_szRawSignature, 32, signature);
  CopyBounded(m_szRawSignatureA, 32, m_szRawSignature);
  CopyBounded(s->m_szDataPath, 260, dataPath);
  s->m_nNameSkip = nameSkip;
  return 0;
}

u32 CManagedWorld::GetRawSignature(char* out, u32 capacity) {
  if (!out || capacity == 0) return 0;
  u32 length = 0;
  while (m_szRawSignatureA[length] && length + 1 < capacity) {
    out[length] = m_szRawSignatureA[length];
    ++length;
  }
  out[length] = 0;
  return length;
}
