#include "Orvane3D_ToolBox/ManagedWorld.h"

#include <new>


#include "Orvane3D/GammaRamp.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {
u32 DefaultWorldEventHook(u32, HWND) { return static_cast<u32>(ERR_FAILED); }

// No OS target row selected yet; the game picks its row.
constexpr u32 kNoPlatform = 16;
}  // namespace

CManagedWorld::CManagedWorld() : m_pfnTitleHook(DefaultWorldEventHook) {
  if (m_pSharedInfos) m_pSharedInfos->m_nPlatformIndex = kNoPlatform;
}

CManagedWorld::~CManagedWorld() { delete m_pGammaRamp; }

i32 CManagedWorld::Load(HWND window, u16 virtualWidth, u16 virtualHeight, u8 colorDepth, f32 screenDiagonal,
                        u8 fullscreen, u8 resizable, u8 vsync, u32 orientation, const wchar* dataPath,
                        u16 realWidth, u16 realHeight) {
  const i32 result = CWorld::Load(window, virtualWidth, virtualHeight, colorDepth, screenDiagonal, fullscreen,
                                  resizable, vsync, orientation, dataPath, realWidth, realHeight);
  if (result < 0) return result;
  if (!m_pGammaRamp) {
    m_pGammaRamp = new (std::nothrow) CGammaRamp(m_pSharedInfos);
    if (!m_pGammaRamp) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    m_pGammaRamp->Save();
  }
  return 0;
}

i32 CManagedWorld::Release() {
  if (m_pGammaRamp) {
    m_pGammaRamp->Restore();
    delete m_pGammaRamp;
    m_pGammaRamp = nullptr;
  }
  return CWorld::Release();
}

i32 CManagedWorld::OnMessage(const WindowMessage* message) {
  CSharedInfos* s = m_pSharedInfos;
  switch (message->message) {
    case WM_DESTROY:
      if (!s->m_bDisplayModeChanging) PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      Resize(LOWORD(static_cast<uintptr_t>(message->lParam)), HIWORD(static_cast<uintptr_t>(message->lParam)), false);
      return 0;
    case WM_SETFOCUS:
      if (m_pGammaRamp) m_pGammaRamp->SetGamma(GAMMA_KEEP_LEVEL);
      return 0;
    case WM_KILLFOCUS:
      if (m_pGammaRamp) m_pGammaRamp->Restore();
      return 0;
    default:
      CWorld::OnMessage(message);
      return 0;
  }
}

i32 CManagedWorld::Update() {
  m_pSharedInfos->m_dFrameFactor *= m_fSpeedFactor;
  m_bInputLocked = 0;
  return CWorld::Update();
}

i32 CManagedWorld::BuildTitle(const wchar* first, const wchar* second, wchar* out) {
  UtilsSprintf(out, 260, u"%s - %s", first ? first : u"", second ? second : u"");
  return 0;
}

void CManagedWorld::AdjustGameWindowRect(RECT* out, u16* width, u16* height, u8 fullscreen, u8 resizable,
                                         HMENU menu) {
  if (m_bFitWindowToScreen) {
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    if (fullscreen) {
      if (*width > sw || *height > sh) {
        *width = static_cast<u16>(sw);
        *height = static_cast<u16>(sh);
      }
    } else {
      const u32 maxWidth = static_cast<u32>(sw * 0.9f);
      const u32 maxHeight = static_cast<u32>(sh * 0.9f);
      if (*width > maxWidth || *height > maxHeight) {
        *height = static_cast<u16>(maxHeight);
        *width = static_cast<u16>((static_cast<f32>(sw) / static_cast<f32>(sh)) * *height);
      }
    }
  }
  const DWORD style = fullscreen ? GAME_WINDOW_STYLE_FULLSCREEN
                                 : (resizable ? GAME_WINDOW_STYLE_RESIZABLE : GAME_WINDOW_STYLE_FIXED);
  RECT rect;
  SetRect(&rect, 0, 0, *width, *height);
  AdjustWindowRect(&rect, style, menu != nullptr);
  *out = rect;
}

i32 CManagedWorld::CreateGameWindow(u16* width, u16* height, u8 fullscreen, u8 resizable, const wchar* className,
                                    const wchar* titlePart, WindowStartInfo* info, HMENU menu) {
  m_pWindowInfo = info;
  RECT rect;
  AdjustGameWindowRect(&rect, width, height, fullscreen, resizable, menu);
  wchar title[260];
  BuildTitle(className, titlePart, title);
  const DWORD style = fullscreen ? GAME_WINDOW_STYLE_FULLSCREEN
                                 : (resizable ? GAME_WINDOW_STYLE_RESIZABLE : GAME_WINDOW_STYLE_FIXED);
  info->hWnd = CreateWindowExW(0, className, title, style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, GetDesktopWindow(), menu, info->hInstance, nullptr);
  if (!info->hWnd) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_DEVICE);
    return ERR_DEVICE;
  }
  SetPropW(info->hWnd, u"pWorld", static_cast<CWorld*>(this));
  return 0;
}

i32 CManagedWorld::CenterGameWindow() {
  if (m_pSharedInfos->m_bFullscreen) return 0;
  RECT rect;
  if (!GetWindowRect(MainWindow(), &rect)) return 0;
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  const u16 w = static_cast<u16>(rect.right - rect.left);
  const u16 h = static_cast<u16>(rect.bottom - rect.top);
  if (w <= sw && h <= sh)
    SetWindowPos(MainWindow(), HWND_NOTOPMOST, rect.left + (sw - w) / 2, rect.top + (sh - h) / 2, w, h,
                 SWP_NOREDRAW);
  return 0;
}

i32 CManagedWorld::ShowGameWindow() {
  HWND window = MainWindow();
  SetForegroundWindow(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetFocus(window);
  return 0;
}

i32 CManagedWorld::DestroyGameWindow() {
  HWND window = MainWindow();
  if (!window) return 0;
  RemovePropW(window, u"pWorld");
  DestroyWindow(window);
  m_pWindowInfo->hWnd = nullptr;
  return 0;
}
