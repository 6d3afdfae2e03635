#include "WinMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "World/BuiltinParameters.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/RegisterModule3DNULL.h"
#include "Orvane3D_DX90/RegisterModule3DDX9.h"
#include "Orvane3D_GL/RegisterModule3DGL.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/Wgl.h"
#include "OrvaneUtils/Dichotomy.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "World/UserFolder.h"

namespace {
constexpr int kVersion = 3;
constexpr int kBuild = 52;
constexpr wchar kDataPath[] = u"Data_full_Win32\\";
constexpr wchar kLoadError[] = u"An error occurred while loading.\n\nThe application will now exit.";
constexpr u32 kOrientationUpright = 1;
constexpr WORD kIconResource = 0x73;

// The renderers a run can select with SEEKWELL_RENDERER; the first is the default.
struct RendererChoice {
  const char* szName;
  const ModuleDescriptor* pDescriptor;
};
const RendererChoice kRendererChoices[] = {
    {"DX9", &g_aRendererDescriptors[RENDERER_DX9]},
    {"GL", &g_aRendererDescriptors[RENDERER_GL]},
    {"NULL", &g_rendererDescriptorNULL}};

struct BuiltinSets {
  CUtilsParameters* world = nullptr;
  CUtilsParameters* app = nullptr;
  ~BuiltinSets() {
    delete world;
    delete app;
  }
};

void ShowBox(const wchar* titleFormat, const wchar* text, UINT icon) {
  wchar title[260];
  UtilsSprintf(title, titleFormat, kVersion, kBuild);
  MessageBoxW(nullptr, text, title, MB_OK | icon | MB_SETFOREGROUND);
}

// The load error sentence, followed by the world's last error text when there is one.
void ComposeErrorText(const CSeekwellWorld* world, wchar* out, u32 capacity) {
  const wchar* last = world ? world->m_pSharedInfos->m_szLastError : u"";
  if (last[0])
    UtilsSprintf(out, capacity, u"%s%s%s%s", kLoadError, u"\n\n(", last, u")");
  else
    UtilsSprintf(out, capacity, u"%s%s%s%s", kLoadError, u"", u"", u"");
}

// Every start-up failure once the world exists: the box text is taken while the world still
// holds its last error, the window is detached from the world before the world is released (so
// no message can reach a released world), and the box is shown last.
int FailStartup(CSeekwellWorld* world, HWND window, bool withLastError, bool postQuit) {
  wchar text[1024];
  if (withLastError)
    ComposeErrorText(world, text, 1024);
  else
    UtilsStrCopyW(text, 1024, kLoadError);
  if (window) RemovePropW(window, u"pWorld");
  world->Release();
  delete world;
  if (postQuit) PostQuitMessage(0);
  ShowBox(u"Error (v%d,%03d)", text, MB_ICONERROR);
  return -1;
}

bool AnotherInstanceBroughtToFront(const wchar* commandLine) {
  if (commandLine && commandLine[0]) return false;
  HWND other = FindWindowW(SEEKWELL_APP_KEY, nullptr);
  if (!other) return false;
  SetForegroundWindow(other);
  ShowWindow(other, SW_SHOW);
  return true;
}

// A screen of unknown size (no display can be opened) counts as the design size: the start then
// fails where the cause is, at the window, rather than on the packer of the smallest pictures.
u32 AssetQualityRow(CUtilsParameters* app) {
  const u16 defaultWidth = static_cast<u16>(app->GetFloat(u"CAMERA", u"DEFAULT_APP_WIDTH", 1024.0f));
  const u16 defaultHeight = static_cast<u16>(app->GetFloat(u"CAMERA", u"DEFAULT_APP_HEIGHT", 768.0f));
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (screenWidth <= 0 || screenHeight <= 0) return 1;
  const u8 halvings = GetAssetQualityIndex(static_cast<u16>(screenWidth), static_cast<u16>(screenHeight),
                                           defaultWidth, defaultHeight);
  return halvings == 0 ? 1 : (halvings == 1 ? 2 : 3);
}

struct WindowSettings {
  u16 width, height;
  u8 colorDepth, fullscreen, resizable, vsync;
};

WindowSettings ReadWindowSettings(CUtilsParameters* world) {
  WindowSettings w;
  w.width = world->GetWord(u"WORLD", u"WIDTH", 2048);
  w.height = world->GetWord(u"WORLD", u"HEIGHT", 1536);
  w.colorDepth = world->GetByte(u"WORLD", u"COLOR_DEPTH", 32);
  w.vsync = world->GetBool(u"WORLD", u"V_SYNC_ENABLE", 1);
  w.resizable = world->GetBool(u"WORLD", u"RESIZABLE", 0);
  w.fullscreen = 1;
  return w;
}

// The design size and fullscreen choice of the application set for this OS row.
void ApplyDesignSize(CUtilsParameters* app, WindowSettings& w) {
  const wchar* os = g_aOsTargets[OS_TARGET_WIN32].szKey;
  wchar key[64];
  w.width = app->GetWord(u"CAMERA", u"DEFAULT_APP_WIDTH", w.width);
  UtilsSprintf(key, u"DEFAULT_%s_WIDTH", os);
  w.width = app->GetWord(u"CAMERA", key, w.width);
  w.height = app->GetWord(u"CAMERA", u"DEFAULT_APP_HEIGHT", w.height);
  UtilsSprintf(key, u"DEFAULT_%s_HEIGHT", os);
  w.height = app->GetWord(u"CAMERA", key, w.height);
  UtilsSprintf(key, u"DEFAULT_%s_FULLSCREEN", os);
  w.fullscreen = app->GetBool(u"CAMERA", key, 1);
}

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.style = 0;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = SEEKWELL_APP_KEY;
  return RegisterClassW(&wc) != 0;
}

// FRAME_TIMER <= 0 means no timer (frames from the idle loop); a positive rate gives the
// timer interval 1000 / rate ms, raised to the platform's shortest timer.
u32 FrameTimerInterval(i32 frameTimer) {
  if (frameTimer <= 0) return 0;
  const u32 interval = static_cast<u32>(1000.0 / static_cast<u32>(frameTimer));
  return interval < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : interval;
}

// Set when a frame failed (in the idle loop or from the frame timer).
bool g_frameFailed = false;

// The entry point's own log lines ("# STARTED...", the packer, "# ENDED.") are written only when
// the environment variable SEEKWELL_START_LOG is set to anything but "" or "0"; they then end
// with a line once the first frame of the running scene is drawn, so that a start can be timed
// from outside the program.
struct StartLog {
  u8 bEnabled = 0;
  bool bSceneReached = false;
  wchar szPath[UTILS_PATH_MAX] = {};
};
StartLog g_startLog;

u8 StartLogEnabled() {
  const char* value = std::getenv("SEEKWELL_START_LOG");
  return value && value[0] && std::strcmp(value, "0") != 0 ? 1 : 0;
}

// After each frame: the first one drawn in the running scene is logged, once.
void NoteSceneFrame(const CWorld* world) {
  if (!g_startLog.bEnabled || g_startLog.bSceneReached) return;
  const auto* game = dynamic_cast<const CSeekwellWorld*>(world);
  if (!game) return;
  const CSharedInfos* s = game->m_pSharedInfos;
  if (game->m_nWorldState != WORLD_STATE_GAME || game->SharedEx()->m_bBusy || s->m_bIconic || s->m_nRunState == 0)
    return;
  g_startLog.bSceneReached = true;
  UtilsLog(g_startLog.szPath, 1, u"# FIRST SCENE FRAME\n");
}

// Whether the run ended on a failed frame that is no request to end: a level, a picture or a
// construction that could not be loaded. The main menu's quit (the world's exit flag) and a
// request to end the program (a signal, a failed display) end the run as a normal quit.
bool EndedOnFailure(const CSeekwellWorld* world) {
  return g_frameFailed && !world->SharedEx()->m_bExitRequested && !*PlatformEndRequested();
}

// Peeks and dispatches; runs a frame whenever the queue is empty (or, with a frame timer,
// waits for the next message instead of spinning). A display-mode change makes the window anew
// (info.hWnd changes): the frame timer is set again on the new window. Returns whether it
// ended on a message.
bool RunMainLoop(CSeekwellWorld* world, const WindowStartInfo& info, u32 interval, u32 sleepMs) {
  HWND timerWindow = info.hWnd;
  MSG msg;
  for (;;) {
    if (interval && info.hWnd != timerWindow) {
      timerWindow = info.hWnd;
      if (timerWindow) SetTimer(timerWindow, 0, interval, nullptr);
    }
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (msg.message == WM_QUIT || msg.message == WM_CLOSE) return true;
      continue;
    }
    if (interval) {
      WaitMessage();
      continue;
    }
    world->m_pSharedInfos->m_bIconic = IsIconic(info.hWnd) ? 1 : 0;
    if (world->RunFrame() < 0) {
      g_frameFailed = true;
      return false;
    }
    NoteSceneFrame(world);
    if (sleepMs) Sleep(sleepMs);
  }
}
}  // namespace

// An unset or empty SEEKWELL_RENDERER selects the default quietly; an unknown value is
// reported, so a mistyped name is not mistaken for a run of the renderer it meant.
const ModuleDescriptor* SelectedRenderer() {
  const char* name = std::getenv("SEEKWELL_RENDERER");
  if (!name || !name[0]) return kRendererChoices[0].pDescriptor;
  for (const RendererChoice& choice : kRendererChoices) {
    if (std::strcmp(name, choice.szName) == 0) return choice.pDescriptor;
  }
  std::fprintf(stderr, "SEEKWELL_RENDERER=\"%s\" is not a renderer (DX9, GL or NULL): %s is used\n", name,
               kRendererChoices[0].szName);
  return kRendererChoices[0].pDescriptor;
}

u8 GetAssetQualityIndex(u16 screenWidth, u16 screenHeight, u16 defaultWidth, u16 defaultHeight) {
  const u8 x = CountDoublings(NextPowerOfTwo(screenWidth), NextPowerOfTwo(defaultWidth));
  const u8 y = CountDoublings(NextPowerOfTwo(screenHeight), NextPowerOfTwo(defaultHeight));
  return x < y ? x : y;
}

CSeekwellWorld* CreateGameWorld() {
  CSeekwellWorld* world = new (std::nothrow) CSeekwellWorld();
  if (world && (!world->m_pSharedInfos || !world->m_pSharedInfos->m_pSharedInfosEx)) {
    delete world;
    return nullptr;
  }
  return world;
}

u32 OnWorldEvent(u32 event, HWND window) {
  if (event != WORLD_EVENT_TITLE) return 0;
  auto* world = dynamic_cast<CManagedWorld*>(static_cast<CWorld*>(GetPropW(window, u"pWorld")));
  if (!world) return 0;
  wchar title[260];
  world->BuildTitle(SEEKWELL_APP_KEY, u"", title);
  SetWindowTextW(window, title);
  return 0;
}

LRESULT MainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWorld* world = static_cast<CWorld*>(GetPropW(hWnd, u"pWorld"));
  if (!world) return DefWindowProcW(hWnd, message, wParam, lParam);
  if (message == WM_TIMER) {
    world->m_pSharedInfos->m_bIconic = IsIconic(hWnd) ? 1 : 0;
    if (world->RunFrame() < 0) {
      g_frameFailed = true;
      PostQuitMessage(0);
    } else {
      NoteSceneFrame(world);
    }
  }
  const WindowMessage record{hWnd, message, wParam, lParam, {0, 0, 0}};
  if (world->OnMessage(&record) < 0) return -1;
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

StartupData BuiltinStartupData() {
  static constexpr ModuleRegistrar kRegistrars[] = {RegisterModule3DDX9, RegisterModule3DGL, RegisterModule3DNULL,
                                                    RegisterModuleAudioDX81, RegisterModuleNetworkOS};
  return {g_abBuiltinWorldParameters, g_nBuiltinWorldParametersSize, g_abBuiltinAppParameters,
          g_nBuiltinAppParametersSize, kRegistrars};
}

int wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine, int showCommand) {
  return RunGame(BuiltinStartupData(), hInstance, hPrevInstance, commandLine, showCommand);
}

int RunGame(const StartupData& startup, HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine,
            int showCommand) {
  if (AnotherInstanceBroughtToFront(commandLine)) return -1;

  BuiltinSets sets;
  sets.world = new (std::nothrow)
      CUtilsParametersStatic(startup.pWorldParameters, startup.nWorldParametersSize, UTILS_PARAM_KEY);
  sets.app = new (std::nothrow)
      CUtilsParametersStatic(startup.pAppParameters, startup.nAppParametersSize, UTILS_PARAM_KEY);
  if (!sets.world || !sets.app) {
    ShowBox(u"Error (v%d,%03d)", kLoadError, MB_ICONERROR);
    return -1;
  }

  wchar appName[32];
  sets.app->GetString(u"PATH", u"APP_NAME", u"", appName, 32);
  if (!appName[0]) {
    ShowBox(u"Warning (v%d,%03d)", u"The Data path is unreachable.\n\nThe application will now exit.",
            MB_ICONEXCLAMATION);
    return -1;
  }

  // The log holds the player's folder paths: it is the player's own, in the game's folder (an
  // empty path, when that folder is refused or unknown, leaves the lines to stderr).
  wchar logPath[UTILS_PATH_MAX];
  std::string logRefusal;
  if (MakeUserLogPath(appName, logPath, &logRefusal) < 0 && !logRefusal.empty())
    UtilsLog(nullptr, 1, u"# The log is not written! %S\n", logRefusal.c_str());
  g_startLog.bEnabled = StartLogEnabled();
  g_startLog.bSceneReached = false;
  UtilsStrCopyW(g_startLog.szPath, UTILS_PATH_MAX, logPath);
  const u8 log = g_startLog.bEnabled;
  UtilsLog(logPath, log, u"# STARTED...\n");

  const u32 qualityRow = AssetQualityRow(sets.app);
  const wchar* qualitySuffix = g_aAssetQualities[qualityRow].szSuffix;
  UtilsLog(logPath, log, u"# ASSETS DEF: \"%s\"\n", qualitySuffix);

  CSeekwellWorld* world = CreateGameWorld();
  if (!world) {
    ShowBox(u"Error (v%d,%03d)", kLoadError, MB_ICONERROR);
    return -1;
  }
  world->m_pfnTitleHook = OnWorldEvent;
  world->m_pSharedInfos->m_nPlatformIndex = OS_TARGET_WIN32;

  wchar packerPath[UTILS_PATH_MAX];
  UtilsSprintf(packerPath, u"%s%s%s%s%s.pak", kDataPath, appName, u"_full_", g_aOsTargets[OS_TARGET_WIN32].szLabel,
               qualitySuffix);
  UtilsLog(logPath, log, u"# RES__PACKER build : \"%s\"\n", packerPath);
  if (world->SetParameters(sets.world, sets.app, nullptr, packerPath, 0, OpenResPackerEntry, logPath) < 0)
    return FailStartup(world, nullptr, true, false);

  for (ModuleRegistrar registrar : startup.registrars) registrar(world);

  WindowSettings settings = ReadWindowSettings(sets.world);
  const ModuleDescriptor* renderer = SelectedRenderer();
  if (ValidPlatform(static_cast<u16>(renderer->nId), AUDIO_DX81, INPUT_NONE, NETWORK_OS, world->m_pSharedInfos) < 0) {
    UtilsLog(logPath, log, u"# ValidPlatform RENDERER failed! (\"%s\", \"%s\")\n", kDataPath, renderer->szLabel);
    return FailStartup(world, nullptr, false, false);
  }
  ApplyDesignSize(sets.app, settings);
  // The Direct3D 9 layer draws into a back buffer of its own and copies only its colours to the
  // window: the window's depth and stencil would never be used. The OpenGL renderer draws into
  // the window itself when it gets no frame buffer object.
  PlatformSetWindowDepthBuffer(renderer != &g_aRendererDescriptors[RENDERER_DX9]);

  world->Initialize(25);
  if (world->LoadOptions(appName, kDataPath, 0, 0, qualityRow) >= 0)
    settings.fullscreen = world->m_pSharedInfos->m_bFullscreen;
  if (GetKeyState(VK_SHIFT) < 0) settings.fullscreen = 0;

  if (!RegisterWindowClass(hInstance)) return FailStartup(world, nullptr, false, true);

  WindowStartInfo info{hInstance, hPrevInstance, commandLine, showCommand, nullptr};
  if (world->CreateGameWindow(&settings.width, &settings.height, settings.fullscreen, settings.resizable, SEEKWELL_APP_KEY,
                              appName, &info, nullptr) < 0)
    return FailStartup(world, info.hWnd, true, true);
  if (world->Load(info.hWnd, settings.width, settings.height, settings.colorDepth, 0.0f, settings.fullscreen,
                  settings.resizable, settings.vsync, kOrientationUpright, kDataPath, 0xFFFF, 0xFFFF) < 0)
    return FailStartup(world, info.hWnd, true, true);

  wchar title[260];
  world->BuildTitle(SEEKWELL_APP_KEY, appName, title);
  SetWindowTextW(info.hWnd, title);
  if (world->CenterGameWindow() < 0 || world->ShowGameWindow() < 0) return FailStartup(world, info.hWnd, true, true);

  const u32 interval = FrameTimerInterval(sets.world->GetInt(u"WORLD", u"FRAME_TIMER", 0));
  u32 sleepMs = static_cast<u32>(sets.world->GetInt(u"WORLD", u"SLEEP_TIMER", 0));
  if (interval) {
    SetTimer(info.hWnd, 0, interval, nullptr);
    // The first frame (the first the player sees) does not wait a whole interval for the timer.
    PostMessageW(info.hWnd, WM_TIMER, 0, 0);
    sleepMs = 0;
  }

  g_frameFailed = false;
  const bool endedOnMessage = RunMainLoop(world, info, interval, sleepMs);

  // A failed load ends the game as a failed start does: the cause is logged and shown.
  const bool failed = EndedOnFailure(world);
  wchar failure[1024];
  if (failed) {
    const CSharedInfos* s = world->m_pSharedInfos;
    UtilsLog(logPath, 1, u"# CSeekwellWorld::RunFrame failed! world state %d, error 0x%08X (\"%s\")\n",
             world->m_nWorldState, s->m_nLastError, s->m_szLastError);
    ComposeErrorText(world, failure, 1024);
  }

  if (interval && endedOnMessage) KillTimer(info.hWnd, 0);
  // The window no longer reaches the world once it starts releasing.
  if (info.hWnd) RemovePropW(info.hWnd, u"pWorld");
  world->Release();
  if (world->DestroyGameWindow() < 0) {
    wchar text[1024];
    ComposeErrorText(world, text, 1024);
    ShowBox(u"Error (v%d,%03d)", text, MB_ICONERROR);
  }
  UnregisterClassW(SEEKWELL_APP_KEY, hInstance);
  delete world;
  UtilsLog(logPath, log, u"# ENDED.\n");
  if (!failed) return 0;
  ShowBox(u"Error (v%d,%03d)", failure, MB_ICONERROR);
  return -1;
}
