/*
 * Sets up the game's world on top of the managed world and keeps the game's extension block alive
 * for as long as the world. LoadOptions comes before Load: it passes on the resource settings and
 * picks the asset quality row from which Load builds the external packer's name. Load then runs in
 * a fixed order and stops at the first step it finds failed. The pointer and wheel handlers accept
 * their input without acting on it.
 */
#include "SeekwellWorld.h"

#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "SharedInfosEx.h"

// A failed allocation leaves the pointer null; CreateGameWorld tests for that and discards the
// world.
CSeekwellWorld::CSeekwellWorld() {
  if (!m_pSharedInfos) return;
  m_pSharedInfos->m_pSharedInfosEx = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
}

// Frees the block alone, not the managers its pointers refer to.
CSeekwellWorld::~CSeekwellWorld() {
  if (m_pSharedInfos) UTILS_FREE(m_pSharedInfos->m_pSharedInfosEx);
}

void CSeekwellWorld::Initialize(u32) {}

namespace {
// The resource-mode word of the game: textures, fonts and streams from the packer.
constexpr u32 kGameResourceModes = 0x42422;
}  // namespace

i32 CSeekwellWorld::LoadOptions(const wchar* appName, const wchar* dataPath, u32, u32, u32 assetQualityRow) {
  // The settings are applied once; a later call changes nothing and only returns the result.
  if (!m_bResourcesSet) {
    m_bResourcesSet = true;
    SetResources(kGameResourceModes, SEEKWELL_APP_KEY, appName ? appName : u"",
                 dataPath && dataPath[0] ? dataPath : u"Data_full_Win32\\", 0);
    // A row outside the quality table is ignored and the preset row 1 stays.
    if (assetQualityRow < ASSET_QUALITY_COUNT) m_nAssetQualityRow = assetQualityRow;
    SetFitWindowToScreen(1);
    m_pSharedInfos->m_bClipCursorFullscreen = 0;
    m_pSharedInfos->m_bClipCursorWindowed = 0;
  }
  return ERR_FAILED;
}

i32 CSeekwellWorld::Load(HWND window, u16 width, u16 height, u8 colorDepth, f32 screenDiagonal, u8 fullscreen,
                         u8 resizable, u8 vsync, u32 orientation, const wchar* dataPath, u16 designWidth,
                         u16 designHeight) {
  if (CManagedWorld::Load(window, width, height, colorDepth, screenDiagonal, fullscreen, resizable, vsync,
                          orientation, dataPath, designWidth, designHeight) < 0)
    return ERR_FAILED;
  wchar externalPath[UTILS_PATH_MAX];
  UtilsSprintf(externalPath, u"%s%s_external_%s%s.pak", m_pSharedInfos->m_szDataPath, m_szRawSignature,
               g_aOsTargets[OS_TARGET_WIN32].szLabel, g_aAssetQualities[m_nAssetQualityRow].szSuffix);
  SetExternalPacker(externalPath, 0, nullptr);
  // The packer has to be set before this, as the parameters are read from it.
  if (LoadExternalParam_FromPacker(u"Seekwell.External.ini") < 0) return ERR_FAILED;
  // Both fonts share one type, 0 when the parameter is absent.
  const u32 fontType = static_cast<u32>(m_pSharedInfos->m_pParametersApp->GetInt(u"MAIN_FONT", u"LOAD_FONT_TYPE", 0));
  m_pFont = CreateFont(fontType, u"MAIN_FONT");
  m_pFontExtra = CreateFont(fontType, u"EXTRA_FONT");
  if (!m_pFont || !m_pFontExtra) return ERR_FAILED;
  if (CreateStringsManager() < 0) return ERR_FAILED;
  if (LoadScreenshot() < 0) return ERR_FAILED;
  return 0;
}

i32 CSeekwellWorld::SaveOptions() { return ERR_FAILED; }
i32 CSeekwellWorld::OnPointerDown(f32, f32, u32) { return 0; }
i32 CSeekwellWorld::OnPointerMove(f32, f32, u32) { return 0; }
i32 CSeekwellWorld::OnTwoPointUp() { return 0; }
i32 CSeekwellWorld::OnPointerUp(f32, f32, u32) { return 0; }
i32 CSeekwellWorld::OnTwoPointMove() { return 0; }
i32 CSeekwellWorld::OnWheel(f32) { return 0; }

// Only a null second part falls back to the signature; an empty one is copied as it is. The buffer
// must hold 260 characters, since no capacity is passed.
i32 CSeekwellWorld::BuildTitle(const wchar*, const wchar* second, wchar* out) {
  UtilsStrCopyW(out, 260, second ? second : m_szRawSignature);
  return 0;
}
