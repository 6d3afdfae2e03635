// CManagedWorld: the toolbox's world, between the engine's CWorld and the game world. It owns
// the one top-level window (creation, placement, title, destruction), maps the window's
// messages onto the world, scales the frame factor by a global speed factor and keeps the
// desktop's gamma ramp.
#pragma once

#include "Orvane3D/3DWorld.h"

class CGammaRamp;

// What the entry point hands to window creation; creation fills in the window handle.
struct WindowStartInfo {
  HINSTANCE hInstance;
  HINSTANCE hPrevInstance;
  LPWSTR szCommandLine;
  int nShowCmd;
  HWND hWnd;
};

// World events raised through the title hook: 21 asks for the window title to be rebuilt.
constexpr u32 WORLD_EVENT_TITLE = 21;
using WorldEventHook = u32 (*)(u32 event, HWND window);

// Window style words of the two modes.
constexpr DWORD GAME_WINDOW_STYLE_FULLSCREEN = 0x96080000;
constexpr DWORD GAME_WINDOW_STYLE_RESIZABLE = 0x06CF0000;
constexpr DWORD GAME_WINDOW_STYLE_FIXED = 0x06CA0000;

class CManagedWorld : public CWorld {
 public:
  CManagedWorld();
  ~CManagedWorld() override;

  i32 Load(HWND window, u16 virtualWidth, u16 virtualHeight, u8 colorDepth, f32 screenDiagonal, u8 fullscreen,
           u8 resizable, u8 vsync, u32 orientation, const wchar* dataPath, u16 realWidth,
           u16 realHeight) override;
  i32 Release() override;
  // Closing and sizing of the window; everything else goes to the engine world's input state.
  // 0 lets the default handling run; a negative result makes the window procedure answer -1.
  i32 OnMessage(const WindowMessage* message) override;
  // Scales the frame factor by the speed factor, unlocks the input, updates the view.
  i32 Update() override;

  virtual void Initialize(u32 value) = 0;
  // Reads the user's stored options; on success m_bFullscreen of the world data holds the
  // stored fullscreen choice.
  virtual i32 LoadOptions(const wchar* appName, const wchar* dataPath, u32 reserved1, u32 reserved2,
                          u32 assetQualityRow) = 0;
  // Writes the window title "%s - %s" into out (260 characters); always 0.
  virtual i32 BuildTitle(const wchar* first, const wchar* second, wchar* out);
  void SetFitWindowToScreen(u8 fit) { m_bFitWindowToScreen = fit; }

  // Window rectangle for a client size; may fit *width and *height to the screen.
  void AdjustGameWindowRect(RECT* out, u16* width, u16* height, u8 fullscreen, u8 resizable, HMENU menu);
  // Creates the window for the client size (possibly fitted) and hangs the world on its
  // "pWorld" property. ERR_DEVICE (also in m_nLastError) when the window cannot be created.
  i32 CreateGameWindow(u16* width, u16* height, u8 fullscreen, u8 resizable, const wchar* className,
                       const wchar* titlePart, WindowStartInfo* info, HMENU menu);
  i32 CenterGameWindow();
  i32 ShowGameWindow();
  // Detaches the world from the window ("pWorld" removed) and destroys the window.
  i32 DestroyGameWindow();

  u32 m_nAppFlags = 0x40400;
  f32 m_fSpeedFactor = 1.0f;
  u8 m_bInputLocked = 0;
  u8 m_bFitWindowToScreen = 0;
  CGammaRamp* m_pGammaRamp = nullptr;
  wchar m_szAppKey[32] = {};
  wchar m_szRawSignature[32] = {};
  WorldEventHook m_pfnTitleHook;
  WindowStartInfo* m_pWindowInfo = nullptr;

 private:
  HWND MainWindow() const { return m_pWindowInfo ? m_pWindowInfo->hWnd : nullptr; }
};
