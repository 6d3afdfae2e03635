// The game window: its rectangle, creation, placement, display-mode changes and messages.
#include <cmath>
#include <cstring>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/GammaRamp.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"

namespace {
constexpr u8 kWindowLogOff = 0;
constexpr f32 kWindowedScreenShare = 0.9f;
constexpr f32 kWheelStep = 0.05f;
// ShowCursor is repeated until the count crosses zero; a display counter that never moves
// must not hold the window thread.
constexpr int kShowCursorTries = 64;
// Renderer class in the top byte of the descriptor flags, and the Direct3D family's bits.
constexpr u32 kRendererClass = 0x01000000;
constexpr u32 kDirect3DBits = 0x1 | 0x2 | 0x4 | 0x8;

DWORD WindowStyle(u8 fullscreen, u8 resizable) {
  if (fullscreen) return GAME_WINDOW_STYLE_FULLSCREEN;
  return resizable ? GAME_WINDOW_STYLE_RESIZABLE : GAME_WINDOW_STYLE_FIXED;
}

bool IsPointerMessage(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP;
}
}  // namespace

// ---- Logic without platform calls -----------------------------------------------------------

void FitGameWindowSize(GameWindowState& state, int sw, int sh, u8 fullscreen, u16* width, u16* height) {
  if (state.bCapped && *width == state.nCappedWidth && *height == state.nCappedHeight) {
    *width = state.nStoredWidth;
    *height = state.nStoredHeight;
  }
  state.bCapped = 0;
  if (sw <= 0 || sh <= 0) return;
  if (fullscreen) {
    if (*width > sw || *height > sh) {
      *width = static_cast<u16>(sw);
      *height = static_cast<u16>(sh);
    }
    return;
  }
  // The 32-bit 0.9 is slightly below 0.9: 1920 gives a limit of 1727, not 1728.
  const u32 maxWidth = static_cast<u32>(static_cast<f64>(sw) * static_cast<f64>(kWindowedScreenShare));
  const u32 maxHeight = static_cast<u32>(static_cast<f64>(sh) * static_cast<f64>(kWindowedScreenShare));
  if (*width <= maxWidth && *height <= maxHeight) return;
  state.nStoredWidth = *width;
  state.nStoredHeight = *height;
  *height = static_cast<u16>(maxHeight);
  *width = static_cast<u16>((static_cast<f32>(sw) / static_cast<f32>(sh)) * *height);
  state.nCappedWidth = *width;
  state.nCappedHeight = *height;
  state.bCapped = 1;
}

void MapPointerToVirtual(int x, int y, f32 factorX, f32 factorY, u32 orientation, u16 virtualWidth,
                         u16 virtualHeight, f32* vx, f32* vy) {
  const f32 fx = factorX != 0.0f ? factorX : 1.0f;
  const f32 fy = factorY != 0.0f ? factorY : 1.0f;
  const f32 px = static_cast<f32>(std::floor(static_cast<f64>(x) / static_cast<f64>(fx)));
  const f32 py = static_cast<f32>(std::floor(static_cast<f64>(y) / static_cast<f64>(fy)));
  const f32 w = virtualWidth, h = virtualHeight;
  switch (orientation) {
    case 2:
      *vx = w - px, *vy = h - py;
      break;
    case 3:
      *vx = py, *vy = w - px;
      break;
    case 4:
      *vx = h - py, *vy = px;
      break;
    default:
      *vx = px, *vy = py;
      break;
  }
}

void KeepWindowAspect(RECT* rect, WPARAM edge, u16 virtualWidth, u16 virtualHeight) {
  if (!rect || virtualWidth == 0 || virtualHeight == 0) return;
  const f32 ratio = static_cast<f32>(virtualHeight) / static_cast<f32>(virtualWidth);
  const u16 w = static_cast<u16>(rect->right - rect->left);
  const u16 h = static_cast<u16>(rect->bottom - rect->top);
  const LONG byWidth = static_cast<LONG>(w * ratio);
  switch (edge) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT:
    case WMSZ_BOTTOMLEFT:
    case WMSZ_BOTTOMRIGHT:
      rect->bottom = rect->top + byWidth;
      break;
    case WMSZ_TOP:
    case WMSZ_BOTTOM:
      rect->right = rect->left + static_cast<LONG>(h / ratio);
      break;
    case WMSZ_TOPLEFT:
    case WMSZ_TOPRIGHT:
      rect->top = rect->bottom - byWidth;
      break;
    default:
      break;
  }
}

// ---- Window operations ----------------------------------------------------------------------

void CManagedWorld::AdjustGameWindowRect(RECT* out, u16* width, u16* height, u8 fullscreen, u8 resizable,
                                         HMENU menu) {
  if (m_bFitWindowToScreen)
    FitGameWindowSize(m_windowState, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), fullscreen,
                      width, height);
  RECT rect;
  SetRect(&rect, 0, 0, *width, *height);
  AdjustWindowRect(&rect, WindowStyle(fullscreen, resizable), menu != nullptr);
  *out = rect;
}

i32 CManagedWorld::CreateGameWindow(u16* width, u16* height, u8 fullscreen, u8 resizable, const wchar* className,
                                    const wchar* titlePart, WindowStartInfo* info, HMENU menu) {
  // No library can be loaded here, so the DPI awareness call is never found; its failure line
  // is issued with the log off, as the line is everywhere.
  if (HMODULE user32 = LoadLibraryW(u"user32.dll")) {
    using SetAwareFunction = BOOL (*)();
    auto setAware = reinterpret_cast<SetAwareFunction>(GetProcAddress(user32, "SetProcessDPIAware"));
    if (setAware && !setAware())
      UtilsLog(m_pSharedInfos->m_szLogPath, kWindowLogOff,
               u"# SetProcessDPIAware failed !!! (Can't sets the current process as dots per inch (dpi) aware)\n");
    FreeLibrary(user32);
  }
  m_pWindowInfo = info;
  RECT rect;
  AdjustGameWindowRect(&rect, width, height, fullscreen, resizable, menu);
  wchar title[260];
  BuildTitle(className, titlePart, title);
  info->hWnd = CreateWindowExW(0, className, title, WindowStyle(fullscreen, resizable), rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, GetDesktopWindow(), menu,
                               info->hInstance, nullptr);
  if (!info->hWnd) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_DEVICE);
    return ERR_DEVICE;
  }
  SetPropW(info->hWnd, u"pWorld", static_cast<CWorld*>(this));
  // A fullscreen window covers its display from the start: the device and everything made at
  // the window's size are made once, at their final size, and not again when the window is
  // first activated.
  if (fullscreen) CoverDisplay(*width, *height);
  return 0;
}

void CManagedWorld::CoverDisplay(u16 width, u16 height) {
  DEVMODEW mode{};
  mode.dmSize = 212;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = m_pSharedInfos->m_nColorDepth;
  mode.dmPelsWidth = width;
  mode.dmPelsHeight = height;
  ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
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

i32 CManagedWorld::BuildTitle(const wchar* first, const wchar* second, wchar* out) {
  UtilsSprintf(out, 260, u"%s - %s", first ? first : u"", second ? second : u"");
  return 0;
}

i32 CManagedWorld::Resume() {
  m_pSharedInfos->m_bIconic = 0;
  return 0;
}

i32 CManagedWorld::Pause() {
  m_pSharedInfos->m_bIconic = 1;
  return 0;
}

// The change flag stays set only while the change runs: a failed change must not leave
// WM_DESTROY unable to end the program. A failure that leaves no window ends the program.
i32 CManagedWorld::ChangeDisplayMode(const wchar* className, const wchar* titlePart, u8 fullscreen, HMENU menu) {
  CSharedInfos* s = m_pSharedInfos;
  if (!m_pWindowInfo) return ERR_FAILED;
  s->m_bDisplayModeChanging = 1;
  const u32 changed = fullscreen != s->m_bFullscreen ? 1 : 0;
  const auto fail = [this, s] {
    s->m_bDisplayModeChanging = 0;
    if (!MainWindow()) {
      ChangeDisplaySettingsW(nullptr, 0);
      PostQuitMessage(0);
    }
    return ERR_FAILED;
  };
  if (m_p3DEngine && m_p3DEngine->ReleaseDisplayMode(changed) < 0) return fail();
  DestroyGameWindow();
  u16 width = s->m_nVirtualWidth, height = s->m_nVirtualHeight;
  if (CreateGameWindow(&width, &height, fullscreen, s->m_bResizable, className, titlePart, m_pWindowInfo, menu) < 0)
    return fail();
  s->m_nVirtualWidth = width;
  s->m_nVirtualHeight = height;
  // A size message heard while the window was made (a fullscreen window covering its display)
  // was taken with the old virtual size.
  RemakeFactors();
  if (m_p3DEngine &&
      m_p3DEngine->ChangeDisplayMode(MainWindow(), width, height, fullscreen, s->m_nColorDepth, changed) < 0)
    return fail();
  if (CenterGameWindow() < 0 || ShowGameWindow() < 0) return fail();
  s->m_bDisplayModeChanging = 0;
  PostMessageW(MainWindow(), WM_SETCURSOR, 0, 0);
  return 0;
}

void CManagedWorld::RequestDisplayMode(u8 fullscreen) { m_nRequestedFullscreen = fullscreen ? 1 : 0; }

void CManagedWorld::AfterFrame() {
  if (m_nRequestedFullscreen < 0) return;
  const u8 fullscreen = static_cast<u8>(m_nRequestedFullscreen);
  m_nRequestedFullscreen = -1;
  if (ChangeDisplayMode(m_szAppKey, m_szRawSignature, fullscreen, nullptr) < 0) PostQuitMessage(0);
}

void CManagedWorld::FollowClientSize() {
  RECT client;
  if (!GetClientRect(MainWindow(), &client)) return;
  const LONG width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
  if (width == m_windowState.nClientWidth && height == m_windowState.nClientHeight) return;
  m_windowState.nClientWidth = static_cast<u16>(width);
  m_windowState.nClientHeight = static_cast<u16>(height);
  Resize(static_cast<u16>(width), static_cast<u16>(height), false);
}

void CManagedWorld::RemakeFactors() {
  m_windowState.nClientWidth = m_windowState.nClientHeight = 0;
  FollowClientSize();
}

// ---- Messages -------------------------------------------------------------------------------

bool CManagedWorld::IsDirect3DRenderer() const {
  const ModuleDescriptor* d = m_pSharedInfos->m_module3D.pDescriptor;
  return d && (d->nFlags & 0xFF000000) == kRendererClass && (d->nFlags & kDirect3DBits) != 0;
}

// Activation takes the display to the virtual size and puts the window back on top of it;
// deactivation gives the desktop its mode back and minimises the game.
i32 CManagedWorld::OnActivate(WPARAM wParam) {
  CSharedInfos* s = m_pSharedInfos;
  HWND window = MainWindow();
  // WA_CLICKACTIVE is an activation too: a click into the minimised game brings it back.
  if (LOWORD(wParam) != WA_INACTIVE) {
    CoverDisplay(s->m_nVirtualWidth, s->m_nVirtualHeight);
    ShowWindow(window, SW_RESTORE);
    u16 width = s->m_nVirtualWidth, height = s->m_nVirtualHeight;
    RECT rect;
    AdjustGameWindowRect(&rect, &width, &height, s->m_bFullscreen, s->m_bResizable, nullptr);
    SetWindowPos(window, HWND_TOP, rect.left, rect.top, rect.right, rect.bottom, 0);
  } else {
    if (IsDirect3DRenderer() && m_p3DEngine && m_p3DEngine->ReleaseDisplayMode(1) < 0) return ERR_FAILED;
    ChangeDisplaySettingsW(nullptr, 0);
    ShowWindow(window, SW_MINIMIZE);
  }
  PostMessageW(window, WM_SETCURSOR, 0, 0);
  return 0;
}

// With the mode's clip flag the system cursor stays shown (confined to a fullscreen window);
// without it the system cursor shows outside the client area only, as the game draws its own.
void CManagedWorld::OnSetCursor(LPARAM lParam) {
  CSharedInfos* s = m_pSharedInfos;
  const u8 clip = s->m_bFullscreen ? s->m_bClipCursorFullscreen : s->m_bClipCursorWindowed;
  i32& count = m_windowState.nCursorCount;
  if (clip) {
    RECT rect;
    if (s->m_bFullscreen && GetWindowRect(MainWindow(), &rect))
      ClipCursor(&rect);
    else
      ClipCursor(nullptr);
    count = ShowCursor(TRUE);
    return;
  }
  ClipCursor(nullptr);
  if (LOWORD(static_cast<uintptr_t>(lParam)) != HTCLIENT) {
    for (int i = 0; count <= 0 && i < kShowCursorTries; ++i) count = ShowCursor(TRUE);
  } else {
    for (int i = 0; count >= 0 && i < kShowCursorTries; ++i) count = ShowCursor(FALSE);
  }
}

// Button and move positions become virtual coordinates before the engine world records them.
void CManagedWorld::DispatchPointer(const WindowMessage* message) {
  CSharedInfos* s = m_pSharedInfos;
  u32 orientation = s->m_nOrientation;
  if (m_p3DEngine && m_p3DEngine->m_pView) orientation = m_p3DEngine->m_pView->m_nOrientation;
  f32 x = 0, y = 0;
  // Signed: under capture a release left of or above the window has negative coordinates.
  // Counted from the picture's corner: bars may lie beside it.
  MapPointerToVirtual(GET_X_LPARAM(message->lParam) - s->m_nPictureLeft, GET_Y_LPARAM(message->lParam) - s->m_nPictureTop,
                      s->m_fFactorX, s->m_fFactorY,
                      orientation, s->m_nVirtualWidth, s->m_nVirtualHeight, &x, &y);
  WindowMessage mapped = *message;
  mapped.lParam = MAKELPARAM(static_cast<WORD>(static_cast<i32>(x) & 0xFFFF), static_cast<WORD>(static_cast<i32>(y)));
  switch (message->message) {
    case WM_LBUTTONDOWN:
      CWorld::OnMessage(&mapped);
      OnPointerDown(x, y, 0);
      break;
    case WM_MOUSEMOVE:
      // The first column and row are inside the screen; the far border is not.
      if (x >= 0 && x < s->m_nVirtualWidth && y >= 0 && y < s->m_nVirtualHeight) {
        CWorld::OnMessage(&mapped);
        OnPointerMove(x, y, 0);
      }
      break;
    default:
      CWorld::OnMessage(&mapped);
      OnPointerUp(x, y, 0);
      break;
  }
}

void CManagedWorld::QueueTypedCharacter(u16 character) {
  if (m_nTypedCount == TYPED_CHARACTERS_MAX) return;
  m_awTyped[(m_nTypedFirst + m_nTypedCount) % TYPED_CHARACTERS_MAX] = character;
  ++m_nTypedCount;
}

void CManagedWorld::HandOnTypedCharacter() {
  if (m_nTypedCount == 0) return;
  const u16 character = m_awTyped[m_nTypedFirst];
  m_nTypedFirst = (m_nTypedFirst + 1) % TYPED_CHARACTERS_MAX;
  --m_nTypedCount;
  OnChar(character);
}

i32 CManagedWorld::OnMessage(const WindowMessage* message) {
  CSharedInfos* s = m_pSharedInfos;
  const UINT id = message->message;
  if (m_bInputLocked && (IsPointerMessage(id) || id == WM_MOUSEWHEEL || id == WM_KEYDOWN || id == WM_RBUTTONDOWN))
    return 0;
  if (IsPointerMessage(id)) {
    DispatchPointer(message);
    return 0;
  }
  switch (id) {
    case WM_DESTROY:
      if (!s->m_bDisplayModeChanging) PostQuitMessage(0);
      return 0;
    case WM_SIZE: {
      // A minimised window reports 0 x 0, which would make the resolution factors 0.
      const WORD width = LOWORD(static_cast<uintptr_t>(message->lParam));
      const WORD height = HIWORD(static_cast<uintptr_t>(message->lParam));
      if (width && height) {
        m_windowState.nClientWidth = width;
        m_windowState.nClientHeight = height;
        Resize(width, height, false);
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (!s->m_bFullscreen || s->m_bDisplayModeChanging) return 0;
      return OnActivate(message->wParam);
    case WM_SETFOCUS:
      if (m_pGammaRamp) m_pGammaRamp->SetGamma(GAMMA_KEEP_LEVEL);
      return 0;
    case WM_KILLFOCUS:
      if (m_pGammaRamp) m_pGammaRamp->Restore();
      return 0;
    case WM_CANCELMODE:
      if (s->m_bFullscreen) ShowWindow(MainWindow(), SW_MINIMIZE);
      return 0;
    case WM_SETCURSOR:
      OnSetCursor(message->lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (message->wParam == VK_RETURN && (message->lParam & 1)) {
        // A fresh press (the key was up before it) toggles even while armed: the key-up that
        // disarms may have been meant for the window the last toggle replaced.
        const bool fresh = !(static_cast<uintptr_t>(message->lParam) & (1u << 30));
        if ((!m_windowState.bAltEnterArmed || fresh) &&
            ChangeDisplayMode(m_szAppKey, m_szRawSignature, s->m_bFullscreen ? 0 : 1, nullptr) < 0)
          PostQuitMessage(0);
        m_windowState.bAltEnterArmed = 1;
      }
      return 0;
    case WM_SYSKEYUP:
      m_windowState.bAltEnterArmed = 0;
      return 0;
    case WM_CHAR:
      QueueTypedCharacter(static_cast<u16>(message->wParam & 0xFFFF));
      return 0;
    case WM_MOUSEWHEEL:
      CWorld::OnMessage(message);
      OnWheel(static_cast<SHORT>(HIWORD(message->wParam)) > 0 ? kWheelStep : -kWheelStep);
      return 0;
    case WM_SIZING:
      if (!(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000))
        KeepWindowAspect(reinterpret_cast<RECT*>(message->lParam), message->wParam, s->m_nVirtualWidth,
                         s->m_nVirtualHeight);
      return 0;
    default:
      CWorld::OnMessage(message);
      return 0;
  }
}
