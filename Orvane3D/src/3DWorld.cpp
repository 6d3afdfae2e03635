/*
 * Owns the engine's shared state block and drives its life: start-up, window input, frames and
 * shutdown. SetParameters must come before Load, which reads its settings through the parameter
 * object stored there. Load creates the registered modules, the math object and the timer, reads
 * the settings into the block and then starts the modules. OnMessage gathers input into the block
 * between frames, and RunFrame updates, draws and finally clears the one-frame input flags.
 * Release takes the modules and helpers down, while the block itself lasts until the destructor.
 */
#include "Orvane3D/3DWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/Random.h"
#include "Orvane3D/TimerFactor.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"

namespace {
// Every log line of the engine world is issued with the log switch off.
constexpr u8 kWorldLog = 0;

// A run of neighbouring virtual keys, both ends included, that maps to a run of neighbouring
// codes. For example, F3 lies two after VK_F1 and gets 2 + 2 = 4, and 'C' gets 75 + 2 = 77.
struct KeyRange {
  u8 firstKey, lastKey, firstCode;
};

// Windows virtual keys with an internal code; every other key maps to 0.
constexpr KeyRange kKeyRanges[] = {
    {VK_ESCAPE, VK_ESCAPE, 1},    {VK_F1, VK_F12, 2},
    {VK_TAB, VK_TAB, 14},         {VK_CAPITAL, VK_CAPITAL, 15},
    {VK_SHIFT, VK_SHIFT, 16},     {VK_CONTROL, VK_CONTROL, 17},
    {VK_LWIN, VK_LWIN, 18},       {VK_SPACE, VK_SPACE, 20},
    {VK_RWIN, VK_RWIN, 22},       {VK_APPS, VK_APPS, 23},
    {VK_RETURN, VK_RETURN, 26},   {VK_BACK, VK_BACK, 27},
    {VK_INSERT, VK_INSERT, 28},   {VK_DELETE, VK_DELETE, 29},
    {VK_HOME, VK_HOME, 30},       {VK_END, VK_END, 31},
    {VK_PRIOR, VK_PRIOR, 32},     {VK_NEXT, VK_NEXT, 33},
    {VK_UP, VK_UP, 34},           {VK_RIGHT, VK_RIGHT, 35},
    {VK_DOWN, VK_DOWN, 36},       {VK_LEFT, VK_LEFT, 37},
    {VK_NUMLOCK, VK_NUMLOCK, 38}, {VK_DIVIDE, VK_DIVIDE, 39},
    {VK_MULTIPLY, VK_MULTIPLY, 40}, {VK_SUBTRACT, VK_SUBTRACT, 41},
    {VK_ADD, VK_ADD, 42},         {VK_DECIMAL, VK_DECIMAL, 44},
    {'0', '9', 45},               {VK_NUMPAD0, VK_NUMPAD9, 55},
    {VK_OEM_102, VK_OEM_102, 66}, {VK_OEM_6, VK_OEM_6, 67},
    {VK_OEM_1, VK_OEM_1, 68},     {VK_OEM_3, VK_OEM_3, 69},
    {VK_OEM_5, VK_OEM_5, 70},     {VK_OEM_COMMA, VK_OEM_COMMA, 71},
    {VK_OEM_PERIOD, VK_OEM_PERIOD, 72}, {VK_OEM_2, VK_OEM_2, 73},
    {VK_OEM_8, VK_OEM_8, 74},     {'A', 'Z', 75},
};

// Expands the ranges into a direct lookup at compile time. The zeroed array is what gives unlisted
// keys the code 0.
struct KeyTable {
  u8 codes[256] = {};
  constexpr KeyTable() {
    for (const KeyRange& r : kKeyRanges)
      for (u32 k = r.firstKey; k <= r.lastKey; ++k) codes[k] = static_cast<u8>(r.firstCode + (k - r.firstKey));
  }
};
constexpr KeyTable kKeyTable;

// Packs four settings into one number, the first key ending in the top byte. The fog defaults 255,
// 212, 221, 238 give 0xFFD4DDEE. Only the low 8 bits of a setting count, so 256 becomes 0 and -1
// becomes 255.
u32 ComposeColor(CUtilsParameters* p, const wchar* section, const wchar* const keys[4], const i32 defaults[4]) {
  u32 color = 0;
  for (int i = 0; i < 4; ++i) color = (color << 8) | (static_cast<u32>(p->GetInt(section, keys[i], defaults[i])) & 0xFF);
  return color;
}

// Starts the current and the configured value equal, so bConfigured still holds the setting if bOn
// is changed alone later.
void SetSwitch(RenderSwitch& s, u8 value) { s.bOn = s.bConfigured = value; }

// The light number n goes into the key names and counts from 1, while the light arrays count from
// 0. The nine defaults are position x, y, z, then the light's diffuse, specular and ambient, then
// the same three for the material.
void ReadLight(CUtilsParameters* p, LightInfo& light, int n, const f32 defaults[9]) {
  // Each formatted name is a temporary that lives only until the end of the statement using it, so
  // its pointer must not be kept.
  auto key = [n](const wchar* format) { return UtilsFormat(format, n); };
  light.bEnabled = light.bEnabledConfigured = p->GetBool(u"LIGHT", key(u"LIGHT_%d_ENABLE").c_str(), 1);
  light.nType = p->GetInt(u"LIGHT", key(u"LIGHT_%d_TYPE").c_str(), 1);
  light.fPosX = p->GetFloat(u"LIGHT", key(u"LIGHT_%d_POS_X").c_str(), defaults[0]);
  light.fPosY = p->GetFloat(u"LIGHT", key(u"LIGHT_%d_POS_Y").c_str(), defaults[1]);
  light.fPosZ = p->GetFloat(u"LIGHT", key(u"LIGHT_%d_POS_Z").c_str(), defaults[2]);
  light.fDiffuse = p->GetFloat(u"LIGHT", key(u"LIGHT_%d_DIFFUSE").c_str(), defaults[3]);
  light.fSpecular = p->GetFloat(u"LIGHT", key(u"LIGHT_%d_SPECULAR").c_str(), defaults[4]);
  light.fAmbient = p->GetFloat(u"LIGHT", key(u"LIGHT_%d_AMBIENT").c_str(), defaults[5]);
  light.fMaterialDiffuse = p->GetFloat(u"LIGHT", key(u"MATERIAL_%d_DIFFUSE").c_str(), defaults[6]);
  light.fMaterialSpecular = p->GetFloat(u"LIGHT", key(u"MATERIAL_%d_SPECULAR").c_str(), defaults[7]);
  light.fMaterialAmbient = p->GetFloat(u"LIGHT", key(u"MATERIAL_%d_AMBIENT").c_str(), defaults[8]);
}

// Gives null when the entry has no create function, which InstallModules treats like a failed
// creation.
CModuleObject* CreateFromEntry(const ModuleEntry& entry, CSharedInfos* s) {
  return entry.pfnCreate ? entry.pfnCreate(s) : nullptr;
}

// Prefers the destroy function registered beside the create function, so a module is freed by the
// side that made it. Callers run the module's own Release first.
void DestroyWithEntry(const ModuleEntry& entry, CModuleObject* module) {
  if (entry.pfnDestroy)
    entry.pfnDestroy(module);
  else
    DestroyModule(module);
}
}  // namespace

// The bound check keeps larger values out of the 256-entry table; they get 0, the same code as an
// unlisted key.
u8 WorldKeyCode(WPARAM virtualKey) { return virtualKey < 256 ? kKeyTable.codes[virtualKey] : 0; }

CWorld::CWorld(void*) {
  // Zeroed memory is the starting state for the whole block, so only fields with another initial
  // value are set below. If the allocation fails the pointer stays null, and the caller must test
  // it before using the other methods.
  m_pSharedInfos = static_cast<CSharedInfos*>(UTILS_CALLOC(1, sizeof(CSharedInfos)));
  if (!m_pSharedInfos) return;
  CSharedInfos* s = m_pSharedInfos;
  s->m_nNameSkip = -1;
  // Load multiplies the real size by these factors, so starting from 0 would give a window size of
  // 0.
  s->m_fFactorX = s->m_fFactorY = s->m_fFactorZ = 1.0f;
  s->m_bClipCursorFullscreen = 1;
  s->m_bClipCursorWindowed = 1;
  s->m_pWorld = this;
}

// Frees only the shared block. Modules, math object, timer and resource file belong to Release,
// which has to run before this.
CWorld::~CWorld() { UTILS_FREE(m_pSharedInfos); }

i32 CWorld::SetParameters(CUtilsParameters* parametersWorld, CUtilsParameters* parametersApp,
                          FindStaticFunction findStatic, const wchar* packerPath, u32 packerBaseOffset,
                          OpenPackedFunction openPacked, const wchar* logPath) {
  CSharedInfos* s = m_pSharedInfos;
  s->m_pParametersWorld = parametersWorld;
  s->m_pParametersApp = parametersApp;
  s->m_pfnFindStatic = findStatic;
  s->m_pfnOpenPacked = openPacked;
  if (logPath) UtilsStrCopyW(s->m_szLogPath, logPath);
  // Without both a path and an open function there is no resource file to set up, and that counts
  // as success.
  if (!packerPath || !openPacked) return 0;

  ResPacker& packer = s->m_packer;
  if (!packer.m_pFile || UtilsStrEqualW(packer.m_szPath, packerPath) != 0) OpenResPacker(&packer, packerPath, 0);
  // Set on every pass through here, so a file that is already open can be used with a new offset.
  packer.m_nBaseOffset = packerBaseOffset;
  if (!packer.m_pFile) {
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::SetParameters failed! (\"%s\")\n", packerPath);
    UtilsSprintf(s->m_szLastError, u"Missing file: %s", packerPath);
    s->m_nLastError = static_cast<u32>(ERR_PACKER_NOT_FOUND);
    return ERR_PACKER_NOT_FOUND;
  }
  return 0;
}

i32 CWorld::Load(HWND window, u16 virtualWidth, u16 virtualHeight, u8 colorDepth, f32 screenDiagonal,
                 u8 fullscreen, u8 resizable, u8 vsync, u32 orientation, const wchar*, u16 realWidth,
                 u16 realHeight) {
  CSharedInfos* s = m_pSharedInfos;
  s->m_nVirtualWidth = virtualWidth;
  s->m_nVirtualHeight = virtualHeight;
  // 0xFFFF stands for "same as the virtual size", decided for each axis on its own.
  const u16 width = realWidth == 0xFFFF ? virtualWidth : realWidth;
  const u16 height = realHeight == 0xFFFF ? virtualHeight : realHeight;
  s->m_nRealWidth = static_cast<u16>(std::floor(width * s->m_fFactorX));
  s->m_nRealHeight = static_cast<u16>(std::floor(height * s->m_fFactorY));
  s->m_bFullscreen = fullscreen;
  s->m_bResizable = resizable;
  s->m_bVSync = vsync;
  s->m_nColorDepth = colorDepth;
  s->m_fScreenDiagonal = screenDiagonal;
  s->m_nOrientation = orientation;
  s->m_bDisplayModeChanging = 0;
  // A value above 0 lets RunFrame draw, and a nonzero value also keeps Resize from setting its own
  // 2.
  s->m_nRunState = 1;
  s->m_hWnd = window;
  UtilsLog(s->m_szLogPath, kWorldLog,
           u"# Resolutions: virtual (%dx%d:%d [%.02f]) / real (%dx%d [%.02f]) / factor (%.02f x %.02f) / "
           u"resizable=%d / vsync=%d\n",
           virtualWidth, virtualHeight, colorDepth, virtualHeight ? f32(virtualWidth) / virtualHeight : 0.0f,
           s->m_nRealWidth, s->m_nRealHeight, s->m_nRealHeight ? f32(s->m_nRealWidth) / s->m_nRealHeight : 0.0f,
           s->m_fFactorX, s->m_fFactorY, resizable, vsync);

  // The create functions receive the shared block, so the sizes, flags and window handle above are
  // filled in first. When a later step fails, whatever was created stays in the members for
  // Release to free.
  i32 result = InstallModules();
  if (result < 0) return result;

  // Out of memory here must reach the caller as a result (the start-up error box), not end
  // the process.
  m_p3DMath = new (std::nothrow) C3DMath(s);
  if (!m_p3DMath) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // The view code reaches the math object through the shared block, so it must be published before
  // any view method runs.
  s->m_p3DMath = m_p3DMath;
  m_pTimerFactor = new (std::nothrow) CTimerFactor(s);
  if (!m_pTimerFactor) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (m_pTimerFactor->Init() < 0) {
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! m_pTimerFactor failed !!!\n");
    return ERR_FAILED;
  }
  // Published only once Init has succeeded, so the block does not point to a timer that failed to
  // start.
  s->m_pTimerFactor = m_pTimerFactor;

  m_p3DMath->Identity(s->m_matProjection);
  m_p3DMath->Identity(s->m_matProjectionScreen);
  m_p3DMath->Identity(s->m_matCamera);
  std::memcpy(s->m_matView, s->m_matCamera, sizeof(s->m_matView));
  m_p3DMath->InvertInPlace(s->m_matView);

  // Has to precede the engine's Load and the fog, sprite and lighting set-up, so that the block
  // already holds the configured values when they run.
  ReadSettings();

  if (m_p3DEngine->Load(window) < 0) {
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! m_p3DEngine failed !!!\n");
    return ERR_FAILED;
  }
  // Returns nothing because a missing audio, input or network device does not stop the start.
  LoadOptionalModules(window);

  if (m_p3DEngine->FogingInit() < 0) {
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! m_p3DEngine->FogingInit failed !!!\n");
    return ERR_FAILED;
  }
  if (m_p3DEngine->PointSpriteInit() < 0) {
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! m_p3DEngine->PointSpriteInit failed !!!\n");
    return ERR_FAILED;
  }
  if (m_p3DEngine->LightingInit(-1) < 0) {
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! m_p3DEngine->LightingInit failed !!!\n");
    return ERR_FAILED;
  }

  C3DView* view = m_p3DEngine->m_pView;
  if (view && s->m_pParametersWorld->GetBool(u"GAMMA_CORRECTION", u"GAMMA_CORRECTION_ENABLE", 0))
    view->SetGammaRamp();
  m_p3DMath->Identity(s->m_matViewScreen);
  if (view) {
    view->RefreshView();
    // Rebuilds both projections from the camera settings read earlier. It does not touch the
    // viewport, so the fit to the picture follows as a separate step.
    view->SetOrientationAngle(s->m_nOrientation);
    view->FitViewportToPicture();
  }
  UtilsRandomSeed(s, 0);
  return 0;
}

// The member in each row refers to the CWorld field itself, so assigning through a row changes
// m_pAudioEngine, m_pInputEngine or m_pNetworkEngine. InstallModules and LoadOptionalModules both
// rely on this.
std::array<CWorld::OptionalModule, 3> CWorld::OptionalModules() {
  CSharedInfos* s = m_pSharedInfos;
  return {{{s->m_moduleAudio, m_pAudioEngine, u"MODULE_AUDIO", u"No audio device was found"},
           {s->m_moduleInput, m_pInputEngine, u"MODULE_INPUT", u"No input device was found"},
           {s->m_moduleNetwork, m_pNetworkEngine, u"MODULE_NETWORK", u"No network device was found"}}};
}

// Only creates the modules; their Load calls come later. The 3D module is required, so a missing
// registration is an error, while an unregistered optional module is skipped. An optional module
// that is registered but cannot be created still ends the start-up.
i32 CWorld::InstallModules() {
  CSharedInfos* s = m_pSharedInfos;
  if (!s->m_module3D.pDescriptor) {
    UtilsStrCopyW(s->m_szLastError, u"The main module is not correctly registered");
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! %s\n", s->m_szLastError);
    s->m_nLastError = static_cast<u32>(ERR_NO_WINDOW);
    return ERR_NO_WINDOW;
  }
  m_p3DEngine = static_cast<C3DEngine*>(CreateFromEntry(s->m_module3D, s));
  if (!m_p3DEngine) {
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! Can't install MODULE_3D !!!\n");
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  for (const OptionalModule& m : OptionalModules()) {
    if (!m.entry.pDescriptor) continue;
    m.member = CreateFromEntry(m.entry, s);
    if (!m.member) {
      UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load failed! Can't install %s !!!\n", m.name);
      return ERR_FAILED;
    }
  }
  return 0;
}

void CWorld::LoadOptionalModules(HWND window) {
  CSharedInfos* s = m_pSharedInfos;
  for (const OptionalModule& m : OptionalModules()) {
    // Passes over modules that were not created and those that load well; the rest of the loop is
    // the failure path.
    if (!m.member || m.member->Load(window) >= 0) continue;
    UtilsStrCopyW(s->m_szLastError, m.missingText);
    UtilsLog(s->m_szLogPath, kWorldLog, u"# CWorld::Load warning! %s\n", s->m_szLastError);
    m.member->Release();
    DestroyWithEntry(m.entry, m.member);
    // A cleared m_pInputEngine makes OnMessage take the keyboard from window messages, so this
    // also switches on the fallback when no input device is found.
    m.member = nullptr;
  }
}

// Fills the shared block from the world parameters, with a default for each key. Values that can
// be switched at run time are stored twice, once as the working value and once as the configured
// or saved one.
void CWorld::ReadSettings() {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* p = s->m_pParametersWorld;

  FogInfo& fog = s->m_fog;
  fog.bEnabled = fog.bEnabledConfigured = p->GetBool(u"FOG", u"FOG_ENABLE", 1);
  fog.fStart = p->GetFloat(u"FOG", u"FOG_START", 1000.0f);
  fog.fEnd = p->GetFloat(u"FOG", u"FOG_END", 2000.0f);
  fog.fDensity = p->GetFloat(u"FOG", u"FOG_DENSITY", 1.0f);
  static const wchar* const kFogColor[4] = {u"FOG_COLOR_A", u"FOG_COLOR_R", u"FOG_COLOR_G", u"FOG_COLOR_B"};
  static const i32 kFogColorDefaults[4] = {255, 212, 221, 238};
  fog.nColor = ComposeColor(p, u"FOG", kFogColor, kFogColorDefaults);
  s->m_fogSaved = fog;

  s->m_fViewNear = p->GetFloat(u"CAMERA", u"VIEW_NEAR_DISTANCE", 1.0f);
  s->m_fViewFar = p->GetFloat(u"CAMERA", u"VIEW_FAR_DISTANCE", 20000.0f);
  // The negative near distance puts depth 0, which SetScissorOnScreen uses for its corners, in the
  // middle of the default screen range.
  s->m_fViewNearScreen = p->GetFloat(u"CAMERA", u"VIEW_NEAR_DISTANCE_SCREEN", -1000.0f);
  s->m_fViewFarScreen = p->GetFloat(u"CAMERA", u"VIEW_FAR_DISTANCE_SCREEN", 1000.0f);
  s->m_fViewFieldDeg = p->GetFloat(u"CAMERA", u"VIEW_DEG_FIELD", 45.0f);

  // The order is the one ReadLight expects: 12.0 is the eighth value and so the default of
  // MATERIAL_1_SPECULAR.
  static const f32 kLight1[9] = {-5000.0f, 0.0f, -2000.0f, 1.0f, 0.6f, 0.3f, 1.0f, 12.0f, 1.0f};
  static const f32 kLight2[9] = {-10000.0f, 8000.0f, -10000.0f, 1.0f, 0.6f, 0.3f, 1.0f, 1.0f, 1.0f};
  ReadLight(p, s->m_aLights[0], 1, kLight1);
  s->m_aLightsSaved[0] = s->m_aLights[0];
  ReadLight(p, s->m_aLights[1], 2, kLight2);
  s->m_aLightsSaved[1] = s->m_aLights[1];

  SetSwitch(s->m_bLighting, p->GetBool(u"LIGHT", u"LIGHTING_ENABLE", 1));
  static const wchar* const kClear[4] = {u"COLOR_CLEAR_A", u"COLOR_CLEAR_R", u"COLOR_CLEAR_G", u"COLOR_CLEAR_B"};
  static const i32 kClearDefaults[4] = {0, 150, 150, 150};
  s->m_nColorClear = ComposeColor(p, u"LIGHT", kClear, kClearDefaults);
  static const wchar* const kAmbient[4] = {u"AMBIENT_COLOR_A", u"AMBIENT_COLOR_R", u"AMBIENT_COLOR_G",
                                           u"AMBIENT_COLOR_B"};
  static const i32 kAmbientDefaults[4] = {0, 127, 127, 127};
  s->m_nColorAmbient = ComposeColor(p, u"LIGHT", kAmbient, kAmbientDefaults);
  SetSwitch(s->m_bSpecular, p->GetBool(u"LIGHT", u"SPECULAR_ENABLE", 1));
  SetSwitch(s->m_bAlphaBlend, p->GetBool(u"LIGHT", u"ALPHA_ENABLE", 1));

  s->m_bWireframe = p->GetBool(u"WIREFRAME", u"RENDER_WIREFRAME_ENABLE", 0);
  static const wchar* const kWire[4] = {u"WIREFRAME_COLOR_A", u"WIREFRAME_COLOR_R", u"WIREFRAME_COLOR_G",
                                        u"WIREFRAME_COLOR_B"};
  static const i32 kWireDefaults[4] = {0, 0, 150, 0};
  // The defaults 0, 0, 150, 0 give 0x00009600, a medium green.
  s->m_nColorWireframe = ComposeColor(p, u"WIREFRAME", kWire, kWireDefaults);

  s->m_bText = p->GetBool(u"TEXT", u"TEXT_ENABLE", 0);
  static const wchar* const kText[4] = {u"COLOR_TEXT_A", u"COLOR_TEXT_R", u"COLOR_TEXT_G", u"COLOR_TEXT_B"};
  static const i32 kTextDefaults[4] = {0, 0, 255, 255};
  s->m_nColorText = ComposeColor(p, u"TEXT", kText, kTextDefaults);

  // Read whether or not correction is enabled; GAMMA_CORRECTION_ENABLE is tested in Load, which
  // then calls SetGammaRamp.
  s->m_nGammaInitial = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_INITIAL", 128);
  s->m_anGammaCorrect[0] = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_RED", 0);
  s->m_anGammaCorrect[1] = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_GREEN", 0);
  s->m_anGammaCorrect[2] = p->GetInt(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_BLUE", 0);

  s->m_fPointSpriteMinSize = p->GetFloat(u"POINT_SPRITE", u"MIN_SIZE", 0.0f);
  s->m_fPointSpriteMaxSize = p->GetFloat(u"POINT_SPRITE", u"MAX_SIZE", 100.0f);
  s->m_afPointSpriteAttenuation[0] = p->GetFloat(u"POINT_SPRITE", u"ATTENUATION_0", 1.0f);
  s->m_afPointSpriteAttenuation[1] = p->GetFloat(u"POINT_SPRITE", u"ATTENUATION_1", 0.0f);
  s->m_afPointSpriteAttenuation[2] = p->GetFloat(u"POINT_SPRITE", u"ATTENUATION_2", 0.00001f);

  // These three are fixed rather than configured, and they are set after the copy to m_fogSaved,
  // so they reach only the working fog values.
  fog.bFogTable = 1;
  fog.nTableFogMode = 0;
  fog.bReserved = 1;
  SetSwitch(s->m_bStencilShadow, p->GetBool(u"STENCIL_SHADOW", u"STENCIL_SHADOW", 1));
  SetSwitch(s->m_bDepthWrite, 1);
}

i32 CWorld::Release() {
  CSharedInfos* s = m_pSharedInfos;
  struct Installed {
    const ModuleEntry& entry;
    CModuleObject* module;
  };
  // Takes the pointers before the members are cleared. The 3D engine goes first, then audio, input
  // and network.
  const Installed modules[] = {{s->m_module3D, m_p3DEngine},
                               {s->m_moduleAudio, m_pAudioEngine},
                               {s->m_moduleInput, m_pInputEngine},
                               {s->m_moduleNetwork, m_pNetworkEngine}};
  for (const Installed& m : modules) {
    if (!m.module) continue;
    m.module->Release();
    DestroyWithEntry(m.entry, m.module);
  }
  // Cleared pointers make a second Release skip the modules, and Update, DrawFrame and Resize test
  // for them.
  m_p3DEngine = nullptr;
  m_pAudioEngine = m_pInputEngine = m_pNetworkEngine = nullptr;

  // Closed whenever open: a later SetParameters without the open-packed function keeps the file.
  CloseResPacker(&s->m_packer);
  // The timer and the math object go after the modules, which can reach them through the shared
  // block during their own Release.
  delete m_pTimerFactor;
  m_pTimerFactor = nullptr;
  delete m_p3DMath;
  m_p3DMath = nullptr;
  // Must follow the loop above, which still reads the destroy functions from the registered
  // entries.
  UnregisterModules(s);
  return 0;
}

// Records input in the shared block for the next frame. The result is ERR_FAILED for every
// message, handled or not, so it does not tell whether a message was used.
i32 CWorld::OnMessage(const WindowMessage* message) {
  CSharedInfos* s = m_pSharedInfos;
  // With an input module present, key messages are ignored here so that keys are not recorded from
  // two sources. WM_CHAR and the mouse are still taken from the window.
  const bool keyboardByWindow = m_pInputEngine == nullptr;
  // Positions are signed: under capture the pointer may be left of or above the window.
  const auto takePosition = [s, message] {
    s->m_fMouseX = static_cast<f32>(GET_X_LPARAM(message->lParam));
    s->m_fMouseY = static_cast<f32>(GET_Y_LPARAM(message->lParam));
  };
  switch (message->message) {
    case WM_KEYDOWN:
      if (keyboardByWindow) {
        const u8 code = WorldKeyCode(message->wParam);
        s->m_abKeyDown[code] = 1;
        // Windows repeats WM_KEYDOWN while a key is held, so the pressed flag and the count can be
        // set again in later frames. Keys without a code share slot 0.
        s->m_abKeyPressed[code] = 1;
        s->m_nKeyPressedCount++;
      }
      break;
    case WM_KEYUP:
      if (keyboardByWindow) {
        const u8 code = WorldKeyCode(message->wParam);
        // A release counts only if its press was seen, so a key already held when the window
        // gained focus raises no up flag. The count below goes up either way.
        if (s->m_abKeyDown[code]) s->m_abKeyUp[code] = 1;
        s->m_abKeyDown[code] = 0;
        s->m_nKeyUpCount++;
      }
      break;
    case WM_CHAR:
      // Holds one character, so the last of several arriving within a frame wins.
      s->m_wLastChar = static_cast<u16>(message->wParam & 0xFFFF);
      break;
    case WM_MOUSEMOVE:
      // The previous position is that of the last mouse message, not of the last frame; two moves
      // in one frame leave only the second step.
      s->m_fMousePrevX = s->m_fMouseX;
      s->m_fMousePrevY = s->m_fMouseY;
      takePosition();
      break;
    case WM_LBUTTONDOWN:
      // Capture brings the button release to this window even when the pointer has left it, so the
      // down flag does not stay set.
      SetCapture(message->hWnd);
      s->m_fMousePrevX = s->m_fMouseX;
      s->m_fMousePrevY = s->m_fMouseY;
      takePosition();
      s->m_fMouseDownX = s->m_fMouseX;
      s->m_fMouseDownY = s->m_fMouseY;
      s->m_bMouseLeftDown = 1;
      s->m_bMouseLeftPressed = 1;
      break;
    case WM_LBUTTONUP:
      // Capture is shared by the three buttons and ends with the last one. With left and right
      // held, letting go of left keeps it and letting go of right then frees it.
      if (!s->m_bMouseMiddleDown && !s->m_bMouseRightDown) ReleaseCapture();
      if (s->m_bMouseLeftDown) s->m_bMouseLeftUp = 1;
      s->m_bMouseLeftDown = 0;
      break;
    case WM_RBUTTONDOWN:
      SetCapture(message->hWnd);
      s->m_bMouseRightDown = 1;
      s->m_bMouseRightPressed = 1;
      break;
    case WM_MBUTTONDOWN:
      SetCapture(message->hWnd);
      s->m_bMouseMiddleDown = 1;
      s->m_bMouseMiddlePressed = 1;
      break;
    case WM_RBUTTONUP:
      if (!s->m_bMouseLeftDown && !s->m_bMouseMiddleDown) ReleaseCapture();
      if (s->m_bMouseRightDown) s->m_bMouseRightUp = 1;
      s->m_bMouseRightDown = 0;
      break;
    case WM_MBUTTONUP:
      if (!s->m_bMouseLeftDown && !s->m_bMouseRightDown) ReleaseCapture();
      if (s->m_bMouseMiddleDown) s->m_bMouseMiddleUp = 1;
      s->m_bMouseMiddleDown = 0;
      break;
    default:
      break;
  }
  return ERR_FAILED;
}

// Takes the new client size and refits the picture inside it. It may run before Load, when there
// is neither a virtual size nor a view.
i32 CWorld::Resize(u16 realWidth, u16 realHeight, bool applyViewport) {
  CSharedInfos* s = m_pSharedInfos;
  s->m_nRealWidth = realWidth;
  s->m_nRealHeight = realHeight;
  // Before Load the virtual size is 0: the factors keep their value instead of becoming infinite.
  if (s->m_nVirtualWidth && s->m_nVirtualHeight) {
    // One factor for both axes, so the picture keeps its proportions in a client area of
    // another shape; what is left over on the other axis becomes two equal black bars.
    const f32 factor = std::min(static_cast<f32>(realWidth) / s->m_nVirtualWidth,
                                static_cast<f32>(realHeight) / s->m_nVirtualHeight);
    // For a virtual 800x600 in 1920x1200 the ratios are 2.4 and 2.0, so the factor is 2.0. The
    // picture is 1600x1200, with left (1920 - 1600) / 2 = 160 and top 0.
    s->m_fFactorX = s->m_fFactorY = factor;
    const u32 width = static_cast<u32>(std::floor(s->m_nVirtualWidth * factor));
    const u32 height = static_cast<u32>(std::floor(s->m_nVirtualHeight * factor));
    s->m_nPictureLeft = static_cast<u16>(realWidth > width ? (realWidth - width) / 2 : 0);
    s->m_nPictureTop = static_cast<u16>(realHeight > height ? (realHeight - height) / 2 : 0);
  }
  s->m_fFactorZ = 1.0f;
  if (applyViewport && m_p3DEngine && m_p3DEngine->m_pView) m_p3DEngine->m_pView->FitViewportToPicture();
  // Leaves the 1 set by Load alone; only a world whose state is still 0 moves to 2, which also
  // permits drawing.
  if (s->m_nRunState == 0) s->m_nRunState = 2;
  return 0;
}

// Having no engine or view is not an error: there is simply nothing to update.
i32 CWorld::Update() {
  if (m_p3DEngine && m_p3DEngine->m_pView) return m_p3DEngine->m_pView->UpdateView();
  return 0;
}

i32 CWorld::UpdateFrame() {
  if (m_pTimerFactor) m_pTimerFactor->Update();
  return Update() < 0 ? ERR_FAILED : 0;
}

// Draw runs only inside a scene that was opened. A failure here makes RunFrame skip EndFrame,
// which keeps BeginScene and EndScene paired.
i32 CWorld::DrawFrame() {
  if (!m_p3DEngine || m_p3DEngine->BeginScene() < 0) return ERR_FAILED;
  Draw();
  return 0;
}

// Uses the engine without a test, so it may be called only after DrawFrame has succeeded.
i32 CWorld::EndFrame() { return m_p3DEngine->EndScene() < 0 ? ERR_FAILED : 0; }

i32 CWorld::RunFrame() {
  CSharedInfos* s = m_pSharedInfos;
  // A minimised window updates only the timer. Input flags are not cleared on this path and wait
  // for the next full frame.
  if (s->m_bIconic) {
    if (m_pTimerFactor) m_pTimerFactor->Update();
    return 0;
  }
  if (UpdateFrame() < 0) return ERR_FAILED;
  // A failed draw does not fail the frame: AfterFrame and the input clearing still take place and
  // the result is 0.
  if (s->m_nRunState > 0 && DrawFrame() >= 0) EndFrame();
  AfterFrame();
  // Last, so that Draw and AfterFrame can still see the presses and releases of this frame.
  ClearFrameInput();
  return 0;
}

// Clears only what lasts one frame. The down flags stay until their release message, and the mouse
// position is kept too. A click that starts and ends between two frames leaves its down flag at 0
// but its pressed and up flags at 1, so the frame still notices it.
void CWorld::ClearFrameInput() {
  CSharedInfos* s = m_pSharedInfos;
  std::memset(s->m_abKeyUp, 0, sizeof(s->m_abKeyUp));
  std::memset(s->m_abKeyPressed, 0, sizeof(s->m_abKeyPressed));
  s->m_nKeyUpCount = 0;
  s->m_nKeyPressedCount = 0;
  s->m_wLastChar = 0;
  s->m_bMouseLeftUp = s->m_bMouseMiddleUp = s->m_bMouseRightUp = 0;
  s->m_bMouseLeftPressed = s->m_bMouseMiddlePressed = s->m_bMouseRightPressed = 0;
}
