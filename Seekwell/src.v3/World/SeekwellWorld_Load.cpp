// The world's load sequence: Load (once, from the entry point, before the first frame) and
// LoadWorld (the bulk of the game, from world state 5 while progress frames are drawn), with
// the language strings, the partner parameters, the loading-progress operations, the
// application set-up and the first screen fit.
#include <new>

#include "Objects/Abuse.h"
#include "Objects/Borders.h"
#include "Objects/Cursors.h"
#include "Objects/Obstruction.h"
#include "Objects/TouchScreen.h"
#include "Managers/PopupManager.h"
#include "Managers/ShaderManager.h"
#include "World/Transitions.h"
#include "Profiles/ProfileManager.h"
#include "Managers/CommandManager.h"
#include "Managers/DragDropManager.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/FadeManager.h"
#include "Managers/Groups.h"
#include "Objects/Flashlight.h"
#include "Managers/Particules.h"
#include "Managers/ObjectiveManager.h"
#include "Managers/PositionManager.h"
#include "Managers/RotationManager.h"
#include "Managers/ScalingManager.h"
#include "Managers/TimerManager.h"
#include "Managers/ToolboxManager.h"
#include "Managers/TutoManager.h"
#include "Orvane3D/Random.h"
#include "Orvane3D/TimerFactor.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/Dichotomy.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"
#include "Script/ScriptManager.h"
#include "World/SeekwellWorld.h"
#include "World/Loading.h"
#include "World/ProgressBar.h"
#include "World/SharedInfosEx.h"
#include "World/Splashscreens.h"
#include "Managers/SurroundManager.h"

namespace {
// Step lines are issued with the log switch off: they mark the steps and can be enabled
// together.
constexpr u8 kLogSteps = 0;
constexpr wchar kStringsFolder[] = u"strings/";
constexpr u32 kResourceModes = 0x42422;
constexpr wchar kDefaultDataPath[] = u"Data_full_Win32\\";

const wchar* PlatformLabel() { return g_aOsTargets[OS_TARGET_WIN32].szLabel; }

// The performance counter in seconds, for the pace of the loading frames; 0 without a counter
// (only the steps that always draw then draw).
f64 LoadingClock() {
  // The frequency is tested as well as the counter because it is the divisor below.
  LARGE_INTEGER counter, frequency;
  if (!QueryPerformanceCounter(&counter) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
    return 0.0;
  // Both values become floating point before the division, which keeps the fraction: 25,000,000
  // counts at 10,000,000 per second give 2.5.
  return static_cast<f64>(counter.QuadPart) / static_cast<f64>(frequency.QuadPart);
}

// One colour of section "MAIN_FONT": the four integer components "<use>_FONT_COLOR_A" .. "_B",
// each cut to 8 bits, packed ARGB.
u32 ReadColor(CUtilsParameters* app, const char16_t* use, u32 a, u32 r, u32 g, u32 b) {
  // The defaults stand in the same order as the component letters, so one index picks both the key
  // and its fallback.
  const u32 defaults[4] = {a, r, g, b};
  const wchar* components[4] = {u"A", u"R", u"G", u"B"};
  u32 color = 0;
  for (u32 i = 0; i < 4; ++i) {
    wchar key[64];
    UtilsSprintf(key, u"%s_FONT_COLOR_%s", use, components[i]);
    const u32 value = static_cast<u32>(app->GetInt(u"MAIN_FONT", key, static_cast<i32>(defaults[i])));
    // Shifting before adding leaves the first component, A, in the top byte: 255, 0, 0, 0 packs to
    // 0xFF000000. The mask keeps an oversized value out of its neighbours, so 256 becomes 0 and -1
    // becomes 255.
    color = (color << 8) | (value & 0xFF);
  }
  return color;
}

// One size of section "MAIN_FONT": "<use>_FONT_SIZE_WIDTH" and "_HEIGHT" times the ratio.
FontSize ReadSize(CUtilsParameters* app, const char16_t* use, f32 width, f32 height, f32 ratio) {
  wchar key[64];
  FontSize size;
  UtilsSprintf(key, u"%s_FONT_SIZE_WIDTH", use);
  // The ratio scales the default as well as a configured value: with a ratio of 0.5 and no key, a
  // default of 30 gives 15.
  size.fWidth = app->GetFloat(u"MAIN_FONT", key, width) * ratio;
  UtilsSprintf(key, u"%s_FONT_SIZE_HEIGHT", use);
  size.fHeight = app->GetFloat(u"MAIN_FONT", key, height) * ratio;
  return size;
}

template <typename T>
T* CreateManager(CSharedInfos* shared) {
  // The allocation reports failure as null instead of throwing, so each caller has to test the
  // pointer. This runs the constructor alone; loading the manager and registering it stay with the
  // caller.
  T* manager = new (std::nothrow) T(shared);
  if (!manager) shared->m_nLastError = ERR_OUT_OF_MEMORY;
  return manager;
}
}  // namespace

// ---- Application set-up --------------------------------------------------------------------

void CSeekwellWorld::SetupApplication(const wchar* appName, const wchar* dataPath, u32, u32) {
  wchar path[UTILS_PATH_MAX];
  // A null data path falls back to the default folder, and a null application name to an empty
  // text in the call below. The two unnamed parameters have no effect.
  UtilsStrCopyW(path, UTILS_PATH_MAX, dataPath ? dataPath : kDefaultDataPath);
  SetResources(kResourceModes, SEEKWELL_APP_KEY, appName ? appName : u"", path, 0);
  // This gives "_raw.full.", the platform label and a slash. LoadRelease puts the result in front
  // of "_construct.raw", so the trailing slash is needed there.
  UtilsSprintf(SharedEx()->m_szRawFolder, SHARED_EX_TEXT_MAX, u"_raw.%s.%s/", u"full", PlatformLabel());
  SetFitWindowToScreen(1);
  m_pSharedInfos->m_bClipCursorFullscreen = 0;
  m_pSharedInfos->m_bClipCursorWindowed = 0;
}

// ---- Load ----------------------------------------------------------------------------------

void CSeekwellWorld::ReadFontSettings() {
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  FontSettings& f = SharedEx()->m_fonts;
  // The ratio is read first because each ReadSize below multiplies by it. Colours do not depend on
  // it.
  const f32 ratio = app->GetFloat(u"MAIN_FONT", u"GLOBAL_TEXT_RATIO", 1.0f);
  // The menu and extra fonts' own settings belong to the managed world's fonts; the rest, in
  // the order they are read:
  f.menuCreditsSize = ReadSize(app, u"MENU_CREDITS", 30, 30, ratio);
  f.toolbarSize = ReadSize(app, u"TOOLBAR", 30, 30, ratio);
  f.nToolbarColor = ReadColor(app, u"TOOLBAR", 255, 0, 0, 0);
  f.nToolbarDroppableColor = ReadColor(app, u"TOOLBAR_DROPPABLE", 255, 0, 0, 0);
  f.infosSize = ReadSize(app, u"INFOS", 30, 30, ratio);
  f.nInfosColor = ReadColor(app, u"INFOS", 255, 0, 0, 0);
  f.nInventoryColor = ReadColor(app, u"INVENTORY", 255, 0, 0, 0);
  f.inventorySize = ReadSize(app, u"INVENTORY", 30, 30, ratio);
  f.monitorSize = ReadSize(app, u"MONITOR", 40, 40, ratio);
  f.nPopupColor = ReadColor(app, u"POPUP", 255, 0, 0, 0);
  f.popupSize = ReadSize(app, u"POPUP", 40, 40, ratio);
  // This value is stored as read, without the global ratio that the sizes get.
  f.fPopupTextSizeBorder = app->GetFloat(u"MAIN_FONT", u"POPUP_TEXT_SIZE_BORDER", 0.9f);
  f.nNarratorColor = ReadColor(app, u"NARRATOR", 255, 0, 0, 0);
  f.narratorSize = ReadSize(app, u"NARRATOR", 40, 40, ratio);
  f.nMessageColor = ReadColor(app, u"MESSAGE", 255, 0, 0, 0);
  f.messageSize = ReadSize(app, u"MESSAGE", 40, 40, ratio);
  // From here the colours default to opaque white; those above default to opaque black.
  f.nTutoColor = ReadColor(app, u"TUTO", 255, 255, 255, 255);
  f.tutoSize = ReadSize(app, u"TUTO", 30, 30, ratio);
  f.extraSize = ReadSize(app, u"EXTRA", 60, 60, ratio);
  f.nExtraColor = ReadColor(app, u"EXTRA", 255, 255, 255, 255);
  f.menuSize = ReadSize(app, u"MENU", 60, 60, ratio);
  f.nMenuColor = ReadColor(app, u"MENU", 255, 255, 255, 255);
}

i32 CSeekwellWorld::LoadFonts() {
  CSharedInfosEx* ex = SharedEx();
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  // The section depends on the small-screen mark that FitVirtualResolution sets, so the screen
  // must have been fitted before the fonts load.
  const wchar* section = ex->m_bSmallScreen ? u"EMBEDDED_FONT" : u"DESKTOP_FONT";
  // Font textures are made at the scale they are shown.
  m_pSharedInfos->m_nTextureShift =
      GetQualityShift(m_pSharedInfos->m_nVirtualWidth, m_pSharedInfos->m_nVirtualHeight,
                      static_cast<u16>(ex->m_fDefaultAppWidth * ex->m_fTextScale),
                      static_cast<u16>(ex->m_fDefaultAppHeight * ex->m_fTextScale));
  // m_bGameFlag2 forces the charset font whatever the section says.
  i32 result = ReloadFont(m_bGameFlag2, section);
  if (result >= 0) {
    wchar glyphFile[UTILS_PATH_MAX];
    app->GetString(u"EXTRA_FONT", u"MAIN_FONT_GLYPH_FILE_PATH", u"", glyphFile, UTILS_PATH_MAX);
    if (m_pFontExtra && m_pFontExtra != m_pFont) {
      m_pFontExtra->Release();
      delete m_pFontExtra;
    }
    // With no glyph file configured the extra font is the main font itself: two pointers to one
    // object, which is why the release above first compares them.
    m_pFontExtra = glyphFile[0] ? CreateFont(FONT_TYPE_GLYPH, u"EXTRA_FONT") : m_pFont;
    if (!m_pFontExtra) result = ERR_FAILED;
  }
  // The shift is meant for the font textures alone. It returns to 0 on success and failure alike,
  // so that textures made later are not reduced by it.
  m_pSharedInfos->m_nTextureShift = 0;
  return result;
}

i32 CSeekwellWorld::LoadStringsManager() {
  // The steps build on each other: the manager is created, given the country's language, then its
  // symbols, punctuation and language list, and the strings come last.
  if (CreateStringsManager() < 0) return ERR_FAILED;
  CStringsManager* strings = m_pStringsManager;
  const u32 country = SharedEx()->m_nCountryIndex;
  // WORLD_NO_LANGUAGE means no country was chosen; the manager then keeps the language it was
  // created with.
  if (country != WORLD_NO_LANGUAGE) strings->m_nLanguage = country;
  // The font's type selects the mode of the string calls below, so the main font must be loaded
  // first.
  const u32 mode = m_pFont->m_nType;
  if (strings->OnRawSymbols(mode, kStringsFolder) < 0 || strings->InitPunctuation(mode) < 0 ||
      strings->DetectLanguages(mode, kStringsFolder, 0) < 0)
    return ERR_FAILED;
  return LoadLanguageStrings(WORLD_NO_LANGUAGE);
}

i32 CSeekwellWorld::Load(HWND window, u16 width, u16 height, u8 colorDepth, f32 screenDiagonal, u8 fullscreen,
                         u8 resizable, u8 vsync, u32 orientation, const wchar* dataPath, u16 designWidth,
                         u16 designHeight) {
  CSharedInfosEx* ex = SharedEx();
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  const wchar* log = m_pSharedInfos->m_szLogPath;
  // These ratios and design sizes are read before anything else because FitVirtualResolution and
  // UpdateScreenTransforms compute from them.
  ex->m_fSpecialTextRatio = app->GetFloat(u"MAIN_FONT", u"SPECIAL_TEXT_RATIO", 0.33f);
  ex->m_fMinizSpecialRatio = app->GetFloat(u"MAIN_FONT", u"MINIZ_SPECIAL_RATIO", 0.7f);
  ex->m_fDiagonalInchRef = app->GetFloat(u"MAIN_FONT", u"DIAGONAL_INCH_REF", 7.0f);
  ex->m_fDefaultAppWidth = app->GetFloat(u"CAMERA", u"DEFAULT_APP_WIDTH", 1024.0f);
  ex->m_fDefaultAppHeight = app->GetFloat(u"CAMERA", u"DEFAULT_APP_HEIGHT", 768.0f);

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"CManagedWorld::Load");
  // A screen not smaller than the design shows the design size.
  if (!FitVirtualResolution(width, height, screenDiagonal)) {
    designWidth = static_cast<u16>(ex->m_fDefaultAppWidth);
    designHeight = static_cast<u16>(ex->m_fDefaultAppHeight);
  }
  if (CManagedWorld::Load(window, width, height, colorDepth, screenDiagonal, fullscreen, resizable, vsync,
                          orientation, dataPath, designWidth, designHeight) < 0) {
    UtilsLog(log, kLogSteps, u"# CWorld::Load failed! internal error\n");
    return ERR_FAILED;
  }
  // This works from the shared virtual size rather than from the width and height arguments, and
  // uses the texture shift that FitVirtualResolution has just stored.
  UpdateScreenTransforms();

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"LoadResPackerDichotomy");
  if (LoadResPackerDichotomy(&m_pSharedInfos->m_packer, m_pSharedInfos) < 0) return ERR_FAILED;

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"LoadExternalParam");
  wchar externalPath[UTILS_PATH_MAX];
  // The name is the data path, the raw signature, "_external_", the platform label, the quality
  // row's suffix and ".pak".
  UtilsSprintf(externalPath, u"%s%s_external_%s%s.pak", m_pSharedInfos->m_szDataPath, m_szRawSignature,
               PlatformLabel(), g_aAssetQualities[m_nAssetQualityRow].szSuffix);
  if (SetExternalPacker(externalPath, 0, nullptr) < 0) return ERR_FAILED;
  // An external packer without an open file is no error here; its index is simply not loaded. With
  // an open file, a failed index ends the load.
  if (m_packerExternal.m_pFile && LoadResPackerDichotomy(&m_packerExternal, m_pSharedInfos) < 0) return ERR_FAILED;
  if (LoadExternalParam_FromPacker(u"Seekwell.External.ini") < 0) return ERR_FAILED;
  // Without external parameters these fields keep the values they had. With them, a missing key
  // yields an empty address or a disabled service.
  if (CUtilsParameters* external = m_pParametersExternal) {
    external->GetString(u"WEB_SCORING", u"MAIN_WEB_SITE_URL", u"", ex->m_szWebSiteUrl, SHARED_EX_TEXT_MAX);
    ex->m_bFacebookEnabled = external->GetBool(u"FACEBOOK", u"ENABLE_FACEBOOK", 0);
    external->GetString(u"FACEBOOK", u"FACEBOOK_URL", u"", ex->m_szFacebookUrl, SHARED_EX_TEXT_MAX);
    ex->m_bTwitterEnabled = external->GetBool(u"TWITTER", u"ENABLE_TWITTER", 0);
    external->GetString(u"TWITTER", u"TWITTER_URL", u"", ex->m_szTwitterUrl, SHARED_EX_TEXT_MAX);
  }
  const u32 seed = static_cast<u32>(UtilsRandomTime());
  // One seed starts both generators, but each has its own state, so numbers drawn for effects do
  // not shift the sequence of the other.
  UtilsRandomSeed(m_pSharedInfos, seed);
  RandomSourceSeed(&ex->m_effectRandom, seed);

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"LoadFont infos");
  ReadFontSettings();
  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"LoadFont");
  if (LoadFonts() < 0) return ERR_FAILED;

  // (The profile manager is built by LoadWorld, once the construction is read.)
  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"OnLoadPartners");
  // The result is not tested: OnLoadPartners returns 0 whether or not it finds a parameter file.
  OnLoadPartners();

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"LoadStringsManager");
  // LoadStringsManager reads the type of the main font, so it has to follow LoadFonts.
  if (LoadStringsManager() < 0) return ERR_FAILED;

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"LoadScreenshot");
  // The screenshot comes before the transitions, whose constructor receives it below.
  if (LoadScreenshot() < 0) return ERR_FAILED;
  if (RegisterElement(m_pScreenshot) < 0) return ERR_FAILED;

  // Without a splash screen to show the bulk load comes next.
  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"CSplashscreens");
  // The state is set before the splash screens load, so that a change made during their Load is
  // kept and not overwritten.
  m_nWorldState = WORLD_STATE_SPLASH;
  if (!(m_pSplashscreens = CreateManager<CSplashscreens>(m_pSharedInfos)) || m_pSplashscreens->Load() < 0)
    return ERR_FAILED;
  // The state is tested again for that reason: the first splash starts only if the world is still
  // in the splash state. A negative result here is not a failure of the load; it moves the world
  // on to the bulk load.
  if (m_nWorldState == WORLD_STATE_SPLASH && m_pSplashscreens->ShowNextSplash() < 0) m_nWorldState = WORLD_STATE_LOAD;
  if (RegisterElement(m_pSplashscreens) < 0) return ERR_FAILED;

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"CShaderManager");
  if (!(m_pShaderManager = new (std::nothrow) CShaderManager(m_pSharedInfos))) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_FAILED;
  }
  if (m_pShaderManager->Load() < 0) return ERR_FAILED;

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"CTransitions");
  if (!(m_pTransitions = new (std::nothrow) CTransitions(m_pSharedInfos, m_pScreenshot))) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_FAILED;
  }
  if (m_pTransitions->Load() < 0 || RegisterElement(m_pTransitions) < 0) return ERR_FAILED;

  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"CLoading");
  if (!(m_pLoading = CreateManager<CLoading>(m_pSharedInfos))) return ERR_FAILED;
  if (m_pLoading->Load() < 0 || RegisterElement(m_pLoading) < 0) return ERR_FAILED;
  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"CProgressBar");
  if (!(m_pProgressBar = CreateManager<CProgressBar>(m_pSharedInfos))) return ERR_FAILED;
  // The bar gets its loading screen before its own Load runs, so the loading screen has to be
  // created and loaded first.
  m_pProgressBar->m_pLoading = m_pLoading;
  if (m_pProgressBar->Load() < 0 || RegisterElement(m_pProgressBar) < 0) return ERR_FAILED;
  UtilsLog(log, kLogSteps, u"# CSeekwellWorld::Load - %s\n", u"ENDED.");
  return 0;
}

// ---- LoadWorld -----------------------------------------------------------------------------

i32 CSeekwellWorld::LoadWorld() {
  // The three parts below call StepLoading 16, 12 and 10 times themselves, and the final call in
  // this method makes 39. Adding or removing a step changes where the bar stands against
  // WORLD_LOAD_STEPS.
  SetLoadingRange(1, WORLD_LOAD_STEPS);
  // The parts log their failures and settle the code through LoadWorldFailed, so the result is
  // passed on as it is.
  if (const i32 loaded = LoadWorldManagers(); loaded < 0) return loaded;
  if (const i32 loaded = LoadWorldOverlays(); loaded < 0) return loaded;
  if (const i32 loaded = LoadWorldRelease(); loaded < 0) return loaded;

  LoadWorldStep(u"OnMain");
  // The state goes to idle before the main script runs; set afterwards, it would overwrite any
  // state the script had chosen.
  m_nWorldState = WORLD_STATE_IDLE;
  m_pScriptManager->OnMain();
  PlayWithoutMenu();
  // The load's last step always draws: its frame is the first to update what the main script
  // started.
  StepLoading(true);

  LoadWorldStep(u"CSurroundManager::PrepareForRun");
  if (m_pSurroundManager->PrepareForRun() < 0) return LoadWorldFailed(ERR_FAILED);
  LoadWorldStep(u"ENDED.");
  // This comes last, so that the time spent in the steps above is left behind before normal frames
  // begin.
  SkipLoadTime();
  return 0;
}

// One step of the load, named in the log.
void CSeekwellWorld::LoadWorldStep(const wchar* name) {
  UtilsLog(m_pSharedInfos->m_szLogPath, kLogSteps, u"# CSeekwellWorld::LoadWorld - %s\n", name);
}

// The load's failure, logged: out of memory stays so, any other failure is ERR_FAILED.
i32 CSeekwellWorld::LoadWorldFailed(i32 code) {
  UtilsLog(m_pSharedInfos->m_szLogPath, kLogSteps, u"# CSeekwellWorld::LoadWorld failed! internal error\n");
  // Returning the code lets callers log and leave in one statement. For example, ERR_INVALID_DATA
  // from a manager comes out as ERR_FAILED.
  return code == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;
}

// The managers the game's objects and scripts stand on, the tutorial and the music.
i32 CSeekwellWorld::LoadWorldManagers() {
  CSharedInfosEx* ex = SharedEx();
  LoadWorldStep(u"CObjectsManager");
  // The objects manager leads the sequence: ReadConstruction needs it, and the managers that
  // follow serve its objects.
  if (CreateObjectsManager() < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();

  LoadWorldStep(u"CTimerManager");
  // The managers follow one pattern: create, load, then step the bar. The pointer is stored before
  // Load runs, and a failed Load leaves the manager in its member, since nothing is torn down
  // here.
  if (!(m_pTimerManager = CreateManager<CTimerManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pTimerManager->Load(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();

  LoadWorldStep(u"CPositionManager");
  if (!(m_pPositionManager = CreateManager<CPositionManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pPositionManager->Load(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();

  LoadWorldStep(u"CRotationManager");
  if (!(m_pRotationManager = CreateManager<CRotationManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pRotationManager->Load(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();

  LoadWorldStep(u"CScalingManager");
  if (!(m_pScalingManager = CreateManager<CScalingManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pScalingManager->Load(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();

  LoadWorldStep(u"CScriptManager");
  // The script manager reaches the objects, chapters and world state through the world.
  ex->m_pGameServices = this;
  if (!(m_pScriptManager = CreateManager<CScriptManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (m_pScriptManager->Load() < 0) return LoadWorldFailed(ERR_FAILED);
  // The shared pointer is filled after Load has succeeded, so code that reaches the script manager
  // through it does not meet one whose load failed. The command manager below is published in the
  // same way.
  ex->m_pScriptManager = m_pScriptManager;  // the objects make their script holders through it
  StepLoading();

  LoadWorldStep(u"CCommandManager");
  if (!(m_pCommandManager = CreateManager<CCommandManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (m_pCommandManager->Load() < 0) return LoadWorldFailed(ERR_FAILED);
  ex->m_pCommandManager = m_pCommandManager;
  StepLoading();

  LoadWorldStep(u"CFadeManager");
  if (!(m_pFadeManager = CreateManager<CFadeManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pFadeManager->Load(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();

  LoadWorldStep(u"CDragDropManager");
  if (!(m_pDragDropManager = CreateManager<CDragDropManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pDragDropManager->Load(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();

  LoadWorldStep(u"CSurroundManager");
  if (!(m_pSurroundManager = CreateManager<CSurroundManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  // Loading comes before the volume is set, and PrepareForRun waits until LoadWorld has run the
  // main script.
  if (m_pSurroundManager->Load() < 0) return LoadWorldFailed(ERR_FAILED);
  // The player's sound setting holds from the first sound on.
  m_pSurroundManager->SetVolume(ex->m_fSoundsVolume);
  StepLoading();

  // Tutorial.
  LoadWorldStep(u"CTutoManager");
  auto* tuto = CreateManager<CTutoManager>(m_pSharedInfos);
  if (!(m_pTutoManager = tuto)) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (tuto->Load() < 0 || RegisterElement(tuto) < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();

  LoadWorldStep(u"LoadMusicManager");
  // Without an audio engine there is no music manager, and this is not an error. With an engine,
  // failing to create one ends the load and leaves a text in the last-error field.
  if (m_pAudioEngine) {
    if (CreateMusicManager() < 0) {
      UtilsStrCopyW(m_pSharedInfos->m_szLastError, 260, u"Missing music file");
      return LoadWorldFailed(ERR_FAILED);
    }
    // The pointer is tested even after a successful creation, so success does not promise a
    // manager.
    if (m_pMusicManager) m_pMusicManager->SetVolume(ex->m_fMusicsVolume, 0);
  }
  // These steps stand outside the audio test, so the bar advances equally with and without sound.
  for (u32 i = 0; i < 5; ++i) StepLoading();
  return 0;
}

// What is drawn over the rooms and the managers of texts, objectives and chapters.
i32 CSeekwellWorld::LoadWorldOverlays() {
  // Particles, flashlight, borders, click-abuse penalty, cursors.
  LoadWorldStep(u"CParticules");
  // Each drawn part here is created, loaded and then registered. A step may run a whole frame, so
  // registration comes after Load to keep a half-loaded element out of it.
  if (!(m_pParticules = CreateManager<CParticules>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (LoadParticules() < 0 || RegisterElement(m_pParticules) < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CFlashlight");
  if (!(m_pFlashlight = CreateManager<CFlashlight>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (m_pFlashlight->Load() < 0 || RegisterElement(m_pFlashlight) < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CBorders");
  if (!(m_pBorders = CreateManager<CBorders>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (m_pBorders->Load() < 0 || RegisterElement(m_pBorders) < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CAbuse");
  if (!(m_pAbuse = CreateManager<CAbuse>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (m_pAbuse->Load() < 0 || RegisterElement(m_pAbuse) < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CCursors");
  if (!(m_pCursors = CreateManager<CCursors>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (m_pCursors->Load() < 0 || RegisterElement(m_pCursors) < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CTouchScreen");
  if (!(m_pTouchScreen = CreateManager<CTouchScreen>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  // Unlike the tests around it, this one takes any result other than 0 as a failure, positive ones
  // included.
  if (LoadTouchScreen() != 0 || RegisterElement(m_pTouchScreen) < 0) return LoadWorldFailed(ERR_FAILED);
  for (u32 i = 0; i < 3; ++i) StepLoading();
  // Obstruction, extra texts, objectives.
  LoadWorldStep(u"CObstruction");
  auto* obstruction = CreateManager<CObstruction>(m_pSharedInfos);
  if (!(m_pObstruction = obstruction)) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  // The obstruction is loaded but not registered as an element; the same holds for the objective
  // manager below.
  if (obstruction->Load() < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CExtraTextManager");
  if (!(m_pExtraTextManager = CreateManager<CExtraTextManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  // The manager is loaded here without its texts, which LoadWorldRelease reads through
  // LoadExtraTexts after the construction.
  if (m_pExtraTextManager->Load() < 0 || RegisterElement(m_pExtraTextManager) < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CObjectiveManager");
  if (!(m_pObjectiveManager = CreateManager<CObjectiveManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (m_pObjectiveManager->Load() < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  LoadWorldStep(u"CChaptersManager");
  // ReadConstruction fails without both the chapters and the objects manager, so this has to be
  // done before LoadWorldRelease.
  if (CreateChaptersManager() < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  return 0;
}

// The construction, the profiles, and what names or saves the construction's items.
i32 CSeekwellWorld::LoadWorldRelease() {
  CSharedInfosEx* ex = SharedEx();
  LoadWorldStep(u"LoadRelease");
  // The slots are counted before the construction's objects load (the main menu lists them);
  // the profiles' headers are checked against the construction once it is read.
  if (const i32 created = CreateProfileManager(); created < 0) return LoadWorldFailed(created);
  if (LoadConstructionFile() < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  if (const i32 loaded = LoadProfiles(); loaded < 0) return LoadWorldFailed(loaded);

  // Groups and labels name items of the construction's objects.
  LoadWorldStep(u"LoadGroups");
  // Groups and labels come after the construction because the items they refer to must be there.
  if (!(m_pGroups = CreateManager<CGroups>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pGroups->LoadGroups(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();
  LoadWorldStep(u"CLabels");
  if (!(m_pLabels = CreateManager<CLabels>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pLabels->LoadLabels(); loaded < 0) return LoadWorldFailed(loaded);
  StepLoading();

  // Popups, toolbox. The profiles were read before they existed; their states go with every
  // save from now.
  LoadWorldStep(u"CPopupManager");
  auto* popups = CreateManager<CPopupManager>(m_pSharedInfos);
  if (!(m_pPopupManager = popups)) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (popups->Load() < 0 || RegisterElement(popups) < 0) return LoadWorldFailed(ERR_FAILED);
  // The popups join the saved parts once they are loaded and registered, so a save does not reach
  // them half-built. Without a profile manager the link is skipped. The toolbox below follows the
  // same rule.
  if (m_pProfileManager) m_pProfileManager->m_parts.popups = popups;
  StepLoading();
  LoadWorldStep(u"CToolboxManager");
  if (!(m_pToolboxManager = CreateManager<CToolboxManager>(m_pSharedInfos))) return LoadWorldFailed(ERR_OUT_OF_MEMORY);
  if (const i32 loaded = m_pToolboxManager->Load(); loaded < 0) return LoadWorldFailed(loaded);
  if (RegisterElement(m_pToolboxManager) < 0) return LoadWorldFailed(ERR_FAILED);
  if (m_pProfileManager) m_pProfileManager->m_parts.toolbox = m_pToolboxManager;
  StepLoading();

  LoadWorldStep(u"UniqueIdentifier");
  // The text goes into the shared buffer and its length is kept beside it, so the two must be
  // updated together.
  ex->m_nRawSignatureLength = GetRawSignature(ex->m_szRawSignature, SHARED_EX_TEXT_MAX);
  for (u32 i = 0; i < 3; ++i) StepLoading();

  LoadWorldStep(u"CExtraTextManager datas");
  // This fills the manager that LoadWorldOverlays created, so that method has to have run first.
  if (m_pExtraTextManager->LoadExtraTexts() < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();

  LoadWorldStep(u"AutoLoadReleaseModel");
  if (AutoLoadModels() < 0) return LoadWorldFailed(ERR_FAILED);
  StepLoading();
  return 0;
}

// The touch feedback's settings, read here and handed to its Load.
i32 CSeekwellWorld::LoadTouchScreen() {
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  constexpr const wchar* kSection = u"TOUCH_SCREEN";
  // Values are cut to 8 bits so that one component cannot spill into the next: 256 becomes 0 and
  // -1 becomes 255. Without application parameters the default is used.
  auto low = [&](const wchar* key, i32 def) { return static_cast<u32>(static_cast<u8>(app ? app->GetInt(kSection, key, def) : def)); };
  const f32 width = app ? app->GetFloat(kSection, u"TOUCH_WIDTH", 32.0f) : 32.0f;
  // The defaults pack to 0xFFFFFF00 in ARGB order, an opaque yellow.
  const u32 tint = low(u"TOUCH_COLOR_A", 255) << 24 | low(u"TOUCH_COLOR_R", 255) << 16 | low(u"TOUCH_COLOR_G", 255) << 8 |
                   low(u"TOUCH_COLOR_B", 0);
  // Half the configured width is passed on: the default 32 becomes 16. The raw result is returned,
  // and the caller accepts nothing but 0.
  return m_pTouchScreen->Load(width * 0.5f, tint, kSection, u"TOUCH_TEXTURE_FILE_NAME");
}

// ---- Language strings and partners ---------------------------------------------------------

i32 CSeekwellWorld::LoadLanguageStrings(u32 languageRow) {
  CStringsManager* strings = m_pStringsManager;
  // Both the strings manager and the main font are required, since the font's type decides how
  // strings are selected.
  if (!strings || !m_pFont) return ERR_FAILED;
  const u32 mode = m_pFont->m_nType;
  if (strings->SetLanguage(mode, kStringsFolder, languageRow, 0, 0) < 0) return ERR_FAILED;
  // A charset font needs textures for the new language. The language is taken from the manager
  // after SetLanguage, not from the argument, because the argument may be WORLD_NO_LANGUAGE, as it
  // is when LoadStringsManager calls.
  if (mode == FONT_TYPE_CHARSET && ReloadTextures(m_pFont, strings->m_nLanguage) < 0) return ERR_FAILED;
  // The hook runs last, when strings and textures are already in place, and is skipped if no
  // language is set or no hook is installed.
  if (strings->m_nLanguage != WORLD_NO_LANGUAGE && m_pfnTitleHook) m_pfnTitleHook(WORLD_EVENT_TITLE, MainWindow());
  return 0;
}

i32 CSeekwellWorld::OnLoadPartners() {
  // The name is built in the shared path buffer, so whatever path was there is lost.
  wchar* name = m_pSharedInfos->m_szPathBuffer;
  UtilsSprintf(name, 4096, u"Seekwell.Partners.%s.ini", PlatformLabel());
  ResPacker* packer = nullptr;
  // The external packer is asked first, so its entry wins over one of the same name in the main
  // packer. A packer without an open file is passed over.
  if (m_packerExternal.m_pFile && OpenResPackerEntry(name, &m_packerExternal) >= 0)
    packer = &m_packerExternal;
  else if (m_pSharedInfos->m_packer.m_pFile && OpenResPackerEntry(name, &m_pSharedInfos->m_packer) >= 0)
    packer = &m_pSharedInfos->m_packer;
  // Nothing is read from the partner parameters; only their presence is looked at.
  if (packer) delete new (std::nothrow) CUtilsParametersPacker(name, OpenResPackerEntry, packer, UTILS_PARAM_KEY);
  return 0;
}

// ---- Loading progress ----------------------------------------------------------------------

void CSeekwellWorld::SetLoadingRange(u32 step, u32 total) {
  // The bar is optional, but the pace restarts either way, so a new range does not inherit the
  // timing of the previous one.
  if (m_pProgressBar) m_pProgressBar->SetRange(step, total);
  m_loadingPace.Restart();
}

void CSeekwellWorld::StepLoading(bool lastStep) {
  bool fills = false;
  if (CProgressBar* bar = m_pProgressBar) {
    // Fullness is taken before and after the step, so fills is true just for the step that carries
    // the bar from below its total to it or past it. Further steps on a full bar do not ask for a
    // frame again.
    const bool wasFull = bar->m_nPosition >= bar->m_nTotal;
    bar->Step();
    fills = !wasFull && bar->m_nPosition >= bar->m_nTotal;
  }
  // The frame draws the loading screen with its bar.
  if (!m_loadingPace.Due(LoadingClock(), fills || lastStep)) return;
  // The frame runs in the middle of the load, so it can meet a world in which later managers have
  // not been created yet.
  RunFrame();
  // The clock is read again after the frame, so the pace receives the time at which drawing ended,
  // not when it began.
  m_loadingPace.Drawn(LoadingClock());
}

void CSeekwellWorld::ResetLoadingBar(bool drawFrame) {
  // The range is a single step from 0, so with drawFrame set the step below can fill the bar and
  // thereby ask for its frame.
  SetLoadingRange(0, 1);
  if (drawFrame) StepLoading();
}

void CSeekwellWorld::SkipLoadTime() {
  if (!m_pTimerFactor) return;
  // Two updates in a row leave just the instant between these calls as the latest interval,
  // instead of the whole load.
  m_pTimerFactor->Update();
  m_pTimerFactor->Update();
}

// ---- Screen fitting ------------------------------------------------------------------------

u8 GetQualityShift(u16 width, u16 height, u16 designWidth, u16 designHeight) {
  // Sizes are rounded up to powers of two, then the doublings from screen to design are counted.
  // For a 480 x 600 screen and a 1000 x 700 design, 512 to 1024 is one doubling across and 1024 to
  // 1024 none down.
  const u8 x = CountDoublings(NextPowerOfTwo(width), NextPowerOfTwo(designWidth));
  const u8 y = CountDoublings(NextPowerOfTwo(height), NextPowerOfTwo(designHeight));
  // The smaller count wins, 0 in that example, so textures keep enough detail for the axis that
  // needs more.
  return x < y ? x : y;
}

bool FitDesignToScreen(u16 screenWidth, u16 screenHeight, f32 designWidth, f32 designHeight, u8 shift,
                       u8 bottomAlign, f32* transform, f32* safeArea, f32* overflow) {
  const f32 w = static_cast<f32>(screenWidth), h = static_cast<f32>(screenHeight);
  // A design of exactly 1024 x 768 has its full width as safe width. Any other keeps 0.9375 of it:
  // 1920 of 2048.
  const f32 k = designWidth == 1024.0f && designHeight == 768.0f ? 1.0f : 0.9375f;
  // The shift halves the design size per unit: 2048 with a shift of 1 gives 1024, and so a base
  // scale of 0.5.
  const u16 shiftedWidth = static_cast<u16>(static_cast<u16>(designWidth) >> shift);
  const u16 shiftedHeight = static_cast<u16>(static_cast<u16>(designHeight) >> shift);
  const f32 safeWidth = static_cast<f32>(static_cast<u32>(shiftedWidth * k));
  // The safe height is 0.703125 of the shifted height, cut to a whole number: 1536 gives 1080 and
  // 768 gives 540.
  const f32 safeHeight = static_cast<f32>(static_cast<u32>(shiftedHeight * 0.703125f));
  // A zero design or safe size has nothing to fit: the design keeps its own scale.
  const f32 rx = designWidth > 0.0f ? shiftedWidth / designWidth : 1.0f;
  const f32 ry = designHeight > 0.0f ? shiftedHeight / designHeight : 1.0f;
  f32 sx = rx, sy = ry;
  // If the screen is lower than the safe height, the design shrinks until that height fits.
  if (safeHeight > 0.0f && h < safeHeight) sx = rx * (h / safeHeight), sy = ry * (h / safeHeight);
  // The width is tested second and replaces the height's result instead of combining with it. On
  // 1440 x 900 with a 2048 x 1536 design, the height gives 0.833 and the width then sets 0.75.
  if (safeWidth > 0.0f && w < safeWidth) sx = rx * (w / safeWidth), sy = ry * (w / safeWidth);
  // If the scaled design still does not cover the screen's height, the safe width is stretched to
  // the screen's width. On 2000 x 1600 with a 2048 x 1536 design, 1536 is too low, so the scale
  // becomes 2000 / 1920, about 1.042.
  if (safeWidth > 0.0f && static_cast<f32>(static_cast<i32>(sy * designHeight)) < h)
    sx = rx * (w / safeWidth), sy = ry * (w / safeWidth);
  const f32 fw = sx * designWidth, fh = sy * designHeight;
  // The design is centred, so an offset is negative where it is larger than the screen: on 1920 x
  // 1080 a 2048 x 1536 design starts at -64, -228.
  f32 x = (w - fw) * 0.5f, y = (h - fh) * 0.5f;
  const f32 ox = fw - w, oy = fh - h;
  if (bottomAlign && oy > 0.0f) {
    // The picture moves up to show more of its bottom, by half the overflow at most and no further
    // than the margin above the safe band. On 1440 x 900 at scale 0.75 the overflow is 252 and the
    // margin 45, so y goes from -126 to -171, which puts the band's top at the screen's top.
    const f32 t = (h - 0.703125f * fh) * 0.5f;
    y -= oy * 0.5f < t ? oy * 0.5f : t;
  }
  if (transform) transform[0] = x, transform[1] = y, transform[2] = sx, transform[3] = sy;
  // These edges are fixed and do not follow the arguments: they enclose 1920 x 1080, centred in
  // 2048 x 1536. Each of the three outputs may be null.
  if (safeArea) safeArea[0] = 64.0f, safeArea[1] = 228.0f, safeArea[2] = 1984.0f, safeArea[3] = 1308.0f;
  if (overflow) overflow[0] = ox, overflow[1] = oy;
  return true;
}

bool CSeekwellWorld::FitVirtualResolution(u16 width, u16 height, f32 diagonal) {
  CSharedInfosEx* ex = SharedEx();
  const f32 dw = ex->m_fDefaultAppWidth, dh = ex->m_fDefaultAppHeight;
  const u16 designWidth = static_cast<u16>(dw), designHeight = static_cast<u16>(dh);
  // A screen larger than the design on either axis, or with a zero side, gets neutral scales and
  // no texture shift. The zero test also protects the division by width further down. A screen
  // equal to the design goes on and returns true.
  if (width > designWidth || height > designHeight || width == 0 || height == 0) {
    ex->m_fScaleX = ex->m_fScaleY = ex->m_fTextScaleBase = ex->m_fTextScale = 1.0f;
    ex->m_vUiScale[0] = ex->m_vUiScale[1] = ex->m_vUiScale[2] = 1.0f;
    ex->m_nScreenTextureShift = 0;
    return false;
  }
  ex->m_fScaleX = width / dw;
  ex->m_fScaleY = height / dh;
  const f32 mean = (ex->m_fScaleX + ex->m_fScaleY) * 0.5f;
  // Text takes the mean of both scales but no more than the width's own, so lines do not outgrow
  // the screen. For a 1024 x 768 design, 640 x 640 gives 0.625 and 0.833, so 0.625 is used; 800 x
  // 480 gives 0.781 and 0.625, so the mean 0.703 is used.
  ex->m_fTextScaleBase = ex->m_fScaleX < mean ? ex->m_fScaleX : mean;
  ex->m_fTextScale = ex->m_fTextScaleBase;
  // A diagonal of 0 means unknown and does not count as small. Both the physical size and the
  // resolution must be under their limits, with 960 x 640 itself included.
  if (diagonal != 0.0f && diagonal < ex->m_fDiagonalInchRef && width <= 960 && height <= 640) {
    // Text on a small screen regains part of what it lost: from a base of 0.5 and a ratio of 0.33
    // it rises to 0.665. The base value is kept apart, unraised.
    ex->m_fTextScale += (1.0f - ex->m_fTextScaleBase) * ex->m_fSpecialTextRatio;
    ex->m_bSmallScreen = 1;
  }
  const i32 qualityShift = ex->m_nAssetQuality < ASSET_QUALITY_COUNT
                               ? static_cast<i32>(g_aAssetQualities[ex->m_nAssetQuality].nShift)
                               : 0;
  // The reduction the asset quality row already stands for is taken off, so it is not applied
  // twice: a screen shift of 1 with a row shift of 1 leaves 0. The difference is signed so that it
  // can go below zero and be clamped.
  const i32 shift = GetQualityShift(width, height, designWidth, designHeight) - qualityShift;
  ex->m_nScreenTextureShift = static_cast<u8>(shift > 0 ? shift : 0);
  const bool taller = static_cast<f32>(height) / width > dh / dw;
  const f32 small = ex->m_fScaleX < ex->m_fScaleY ? ex->m_fScaleX : ex->m_fScaleY;
  const f32 large = ex->m_fScaleX < ex->m_fScaleY ? ex->m_fScaleY : ex->m_fScaleX;
  // Both cases come to the horizontal scale: a screen taller than the design has the smaller scale
  // across, and any other has the larger one across. At 800 x 480 with a 1024 x 768 design this is
  // 0.781.
  const f32 u = taller ? small : large;
  ex->m_vUiScale[0] = ex->m_vUiScale[1] = u;
  ex->m_vUiScale[2] = 1.0f;
  return true;
}

void CSeekwellWorld::UpdateScreenTransforms() {
  CSharedInfosEx* ex = SharedEx();
  const u16 w = m_pSharedInfos->m_nVirtualWidth, h = m_pSharedInfos->m_nVirtualHeight;
  const f32 dw = ex->m_fDefaultAppWidth, dh = ex->m_fDefaultAppHeight;
  FitDesignToScreen(w, h, dw, dh, ex->m_nScreenTextureShift, 1, ex->m_xfFit, ex->m_rcSafeArea, ex->m_vOverflow);
  f32* reduced = ex->m_xfFitReduced;
  // The reduced fit starts as a copy, so on a screen that is not small it equals the normal fit.
  for (u32 i = 0; i < 4; ++i) reduced[i] = ex->m_xfFit[i];
  if (ex->m_bSmallScreen) {
    const f32 a = ex->m_fMinizSpecialRatio * dw * (1.0f / 960.0f) * reduced[2];
    const f32 b = dh * ex->m_fMinizSpecialRatio * (1.0f / 640.0f) * reduced[3];
    // One scale serves both axes, the smaller of the two candidates. On 960 x 640 with a 1024 x
    // 768 design and a ratio of 0.7, the fit is 0.9375, the candidates are 0.7 and 0.7875, and 0.7
    // is taken.
    const f32 m = a < b ? a : b;
    // The offsets move by half the change in size, which keeps the centre in place: in that
    // example x goes from 0 to 121.6, and 121.6 plus half of 716.8 is still 480. They need the old
    // scales, so they are computed before those are replaced.
    reduced[0] -= (m - reduced[2]) * dw * 0.5f;
    reduced[1] -= (m - reduced[3]) * dh * 0.5f;
    reduced[2] = reduced[3] = m;
  }
  // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix. It starts as identity, and the
  // first three entries then take the interface scale.
  for (u32 i = 0; i < 16; ++i) ex->m_mUiScale[i] = i % 5 == 0 ? 1.0f : 0.0f;
  ex->m_mUiScale[0] = ex->m_vUiScale[0];
  ex->m_mUiScale[5] = ex->m_vUiScale[1];
  ex->m_mUiScale[10] = ex->m_vUiScale[2];
  const f32 x = ex->m_xfFit[0], y = ex->m_xfFit[1], sx = ex->m_xfFit[2], sy = ex->m_xfFit[3];
  // FitDesignToScreen yields a zero scale for a screen of zero width. The visible rectangle then
  // keeps its earlier values instead of being divided by zero.
  if (sx == 0.0f || sy == 0.0f) return;
  // This inverts the fit, turning the screen's edges into design coordinates. With offsets -64,
  // -228 and scale 1 on 1920 x 1080, the visible part runs from 64, 228 to 1984, 1308.
  ex->m_rcVisible[0] = -x / sx;
  ex->m_rcVisible[1] = -y / sy;
  ex->m_rcVisible[2] = (w - x) / sx;
  ex->m_rcVisible[3] = (h - y) / sy;
}

// ---- Particles ----------------------------------------------------------------------------

namespace {
// A score text of the particle system, in the world's main font.
void DrawParticleText(const vec3* position, u32 color, const f32* size, u16 flags, const wchar* text, void* context) {
  // The context is the world pointer that LoadParticules registers; a different type stored there
  // would break this cast.
  auto* world = static_cast<CSeekwellWorld*>(context);
  // A missing font or argument drops the text silently, as there is nobody to report to during
  // drawing.
  if (!world || !world->m_pFont || !text || !position || !size) return;
  vec3 end;
  world->m_pFont->DrawText(&end, text, position->x, position->y, position->z, flags, color, size[0], size[1], nullptr,
                           nullptr, 0);
}
}  // namespace

i32 CSeekwellWorld::LoadParticules() {
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  // A blend flag is on unless the parameters turn it off, so a missing key or missing parameters
  // both leave its bit set.
  auto blendOne = [app](const wchar* key, u32 bit) { return (!app || app->GetBool(u"PARTICULES", key, 1)) ? bit : 0u; };
  // The drawing function and its context belong together and are set before the textures load.
  m_pParticules->SetTextDrawFunction(DrawParticleText);
  m_pParticules->SetTextDrawContext(this);
  m_pParticules->SetEnabledKinds(PARTICULES_WORLD_KINDS);
  // With no settings the three bits combine to 0x26.
  const u32 flags = blendOne(u"BLEND_ONE_ON_STARS", 0x02) | blendOne(u"BLEND_ONE_ON_PULSE", 0x04) |
                    blendOne(u"BLEND_ONE_ON_EXTRA", 0x20);
  return m_pParticules->LoadTextures(kParticuleAtlas, flags);
}
