// CManagedWorld: the toolbox's world, between the engine's CWorld and the game world.
//
// It adds what every game on the engine needs around the bare engine: the one top-level window
// and its messages (ManagedWorld_Window.cpp), the mapping of the virtual design resolution onto
// the real window, a global speed factor, the choice of resource source per file family with an
// external packer and an external parameter set (ManagedWorld_Resources.cpp), the main and extra
// fonts (ManagedWorld_Fonts.cpp) and one member each for the screenshot, gamma ramp, strings,
// sounds, music and mouse cursor (ManagedWorld_Members.cpp). One instance exists per process;
// the entry point creates it as the game world and drives it through its virtual operations.
//
// Ownership: the world owns both fonts (the extra font may be the main font itself), the six
// members, the external parameter set and the external packer's file (unless that file is the
// main packer's own). Each member is released with its own Release and then deleted.
#pragma once

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResPacker.h"

class CGammaRamp;
class CLumenFont;
class CScreenshot;
class CStringsManager;
class CSoundsManager;
class CMusicManager;
class CMouseCursor;
class CUtilsParameters;
class CUtilsStream;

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

// OpenRawStream's failure texts, left in the world data's m_szLastError.
extern const wchar* const RAW_TEXT_MISSING;
extern const wchar* const RAW_TEXT_VERSION;

// Window-placement state that lives as long as the world: the last capped size of
// AdjustGameWindowRect and the request it came from, the Alt+Enter toggle and the last cursor
// display count.
struct GameWindowState {
  u8 bCapped = 0;
  u16 nCappedWidth = 0xFFFF, nCappedHeight = 0xFFFF;
  u16 nStoredWidth = 0xFFFF, nStoredHeight = 0xFFFF;
  u8 bAltEnterArmed = 0;
  i32 nCursorCount = 0;
  // The client size the resolution factors were last made for (0 x 0: none yet).
  u16 nClientWidth = 0, nClientHeight = 0;
};

// ---- The window logic, apart from the platform calls ----------------------------------------

// Fits a requested client size to a screen of sw x sh (AdjustGameWindowRect steps 2-4): a
// fullscreen request larger than the screen becomes the screen; a windowed one beyond 90 % of
// it becomes 90 % of the screen's height at the screen's aspect. A request equal to the last
// capped size brings back the request that was capped then.
void FitGameWindowSize(GameWindowState& state, int sw, int sh, u8 fullscreen, u16* width, u16* height);
// Real client position to virtual coordinates: divided by the factors, floored, turned by the
// view's orientation (1 upright, 2 half turn, 3 and 4 quarter turns) within W x H.
void MapPointerToVirtual(int x, int y, f32 factorX, f32 factorY, u32 orientation, u16 virtualWidth,
                         u16 virtualHeight, f32* vx, f32* vy);
// Keeps the whole window rectangle at the virtual aspect (height / width) while the frame is
// dragged by edge (WMSZ_*); any other edge leaves the rectangle as it is.
void KeepWindowAspect(RECT* rect, WPARAM edge, u16 virtualWidth, u16 virtualHeight);

class CManagedWorld : public CWorld {
 public:
  CManagedWorld();
  ~CManagedWorld() override;

  // ---- Slots 1-6 (CWorld's) ----
  // width, height: the real (window) size; designWidth, designHeight: the virtual size, or
  // 0xFFFF for "same as the real size". With a design size the resolution factors become real /
  // design and the engine world is loaded with the design size. Then the factors are made for
  // the window's client size (FollowClientSize) and the speed factor is read ("SPEED_FACTOR" of
  // "CAMERA"). 0, or ERR_FAILED when the engine world fails.
  i32 Load(HWND window, u16 width, u16 height, u8 colorDepth, f32 screenDiagonal, u8 fullscreen, u8 resizable,
           u8 vsync, u32 orientation, const wchar* dataPath, u16 designWidth, u16 designHeight) override;
  // Fonts, members, input objects, the external packer's file and parameter set, then the
  // engine world. 0, or ERR_FAILED when the engine world's release fails.
  i32 Release() override;
  // The game window's messages (fullscreen protocol, focus gamma, cursor, Alt+Enter, sizing,
  // pointer and wheel in virtual coordinates). 0 lets the default handling run; ERR_FAILED
  // (the window procedure answers -1) only when the engine cannot give up its display mode on
  // deactivation.
  i32 OnMessage(const WindowMessage* message) override;
  // Hands the next typed character on (OnChar), scales the frame factor by the speed factor,
  // runs the engine world's frame update, unlocks the input and updates the mouse cursor. 0.
  i32 Update() override;
  // Draws the mouse cursor when there is one.
  void Draw() override;

  // ---- Slots 7-19 ----
  // Called once by the entry point with 25, before LoadOptions.
  virtual void Initialize(u32 value) = 0;
  // Reads the user's stored options before the window exists; on success m_bFullscreen of the
  // world data holds the stored fullscreen choice.
  virtual i32 LoadOptions(const wchar* appName, const wchar* dataPath, u32 reserved1, u32 reserved2,
                          u32 assetQualityRow) = 0;
  // Writes the user's options.
  virtual i32 SaveOptions() = 0;
  virtual void Reserved10(u32) {}
  virtual void Reserved11(u32, u32, u32) {}
  virtual i32 OnNotify(u32 code, u32 value);
  // One typed character (WM_CHAR), handed on at the start of a frame: the engine world keeps
  // it as the frame's last character (m_wLastChar). 0.
  virtual i32 OnChar(u16 character);
  virtual i32 Reserved14(u32, u32);
  virtual i32 SaveAll();
  // Clears / sets m_bIconic of the world data (frames then only advance the timer). 0.
  virtual i32 Resume();
  virtual i32 Pause();
  // Destroys and re-creates the window in the given mode and hands it to the engine.
  // ERR_FAILED when any step fails (the desktop mode is then put back; when no window is left,
  // the quit message is posted).
  virtual i32 ChangeDisplayMode(const wchar* className, const wchar* titlePart, u8 fullscreen, HMENU menu);
  // Asks for the window mode (fullscreen or not) from inside a frame: the window and its
  // drawing surface cannot be replaced while the frame is drawn, so the change runs once the
  // frame is presented, as Alt+Enter's does (a failure then posts the quit message). A later
  // request of the same frame replaces an earlier one.
  void RequestDisplayMode(u8 fullscreen);
  // Runs the requested display-mode change, if any.
  void AfterFrame() override;
  // Writes the window title "%s - %s" into out (260 characters); always 0.
  virtual i32 BuildTitle(const wchar* first, const wchar* second, wchar* out);

  // ---- Slots 20-40 ----
  // Mode word, application key, raw-file signature (its narrow copy too), data path and name
  // skip of the world data. Texts longer than their fields are cut.
  virtual i32 SetResources(u32 appFlags, const wchar* appKey, const wchar* signature, const wchar* dataPath,
                           i32 nameSkip);
  virtual void SetOptionFlag1(u8 value) { m_bOptionFlag1 = value; }
  virtual void SetOptionFlag2(u8 value) { m_bOptionFlag2 = value; }
  virtual void SetFitWindowToScreen(u8 fit) { m_bFitWindowToScreen = fit; }
  // Replaces the main font by CreateFont (type 2 when forceCharset, else "LOAD_FONT_TYPE" of
  // the section). 0, or ERR_FAILED when no font came back.
  virtual i32 ReloadFont(u8 forceCharset, const wchar* section);
  // A font of the type (0 TrueType, 1 glyph sheet, 2 charset) from the keys of the section of
  // the application set; null on failure (nothing is left behind).
  virtual CLumenFont* CreateFont(u32 type, const wchar* section);
  // Loads or unloads the charset font's page textures for the language row's scripts.
  virtual i32 ReloadTextures(CLumenFont* font, u32 languageRow);
  // Member factories: the current member is released and deleted, a new one made and its first
  // operation run. 0; ERR_OUT_OF_MEMORY (also in m_nLastError); ERR_FAILED when the first
  // operation fails.
  virtual i32 LoadScreenshot();
  virtual i32 CreateGammaRamp();
  virtual i32 CreateStringsManager();
  virtual i32 CreateSoundsManager();
  virtual i32 CreateMusicManager();
  virtual i32 CreateMouseCursor(u32 mode);
  // There is no input back end here: ERR_FAILED without an input engine, and with one as well
  // (no engine offers input objects).
  virtual i32 CreateInputObject();
  virtual i32 CreateInputObject2();
  virtual i32 Reserved35(u32);
  // Opens the external packer at path (or takes file when given). A packer that cannot be
  // opened is silently absent: lookups then use the main packer. 0.
  virtual i32 SetExternalPacker(const wchar* path, u32 baseOffset, FILE* file);
  // The external parameter set from a packer entry (only with stream mode 2; the external
  // packer alone when it is open, else the main packer), from a memory block (only with stream
  // mode 1) or from a file. 0; ERR_FAILED; ERR_OUT_OF_MEMORY.
  virtual i32 LoadExternalParam_FromPacker(const wchar* name);
  virtual i32 LoadExternalParam_FromStatic(const wchar* name);
  virtual i32 LoadExternalParam_FromFile(const wchar* path);
  // Copies the narrow raw-file signature into out (capacity characters, terminator included;
  // nothing when capacity is 0) and returns the length of what was copied.
  virtual u32 GetRawSignature(char* out, u32 capacity);

  // ---- Slots 41-46: pointer operations the game world supplies ----
  // Positions are virtual coordinates (whole numbers). Results are ignored.
  virtual i32 OnPointerDown(f32 x, f32 y, u32 reserved) = 0;
  virtual i32 OnPointerMove(f32 x, f32 y, u32 reserved) = 0;
  virtual i32 OnTwoPointUp() = 0;
  virtual i32 OnPointerUp(f32 x, f32 y, u32 reserved) = 0;
  virtual i32 OnTwoPointMove() = 0;
  // +0.05 for a wheel turned away from the user, else -0.05.
  virtual i32 OnWheel(f32 step) = 0;

  // ---- Window operations ----
  // Window rectangle for a client size; may fit *width and *height to the screen.
  void AdjustGameWindowRect(RECT* out, u16* width, u16* height, u8 fullscreen, u8 resizable, HMENU menu);
  // Creates the window for the client size (possibly fitted) and hangs the world on its
  // "pWorld" property; a fullscreen window then covers its display at once (CoverDisplay), so
  // that its client size is final before anything is made for it. ERR_DEVICE (also in
  // m_nLastError) when the window cannot be created.
  i32 CreateGameWindow(u16* width, u16* height, u8 fullscreen, u8 resizable, const wchar* className,
                       const wchar* titlePart, WindowStartInfo* info, HMENU menu);
  // Centres a windowed window that fits on the screen. 0.
  i32 CenterGameWindow();
  // Foreground, shown, updated, focused. 0.
  i32 ShowGameWindow();
  // Detaches the world from the window ("pWorld" removed) and destroys the window. 0.
  i32 DestroyGameWindow();

  // ---- Streams ----
  // A stream on the named resource from the source of bits 12-15 of m_nAppFlags (packer:
  // the external packer first; externalOnly 2 with an external packer open tries nothing
  // else), opened for reading. Null when absent or unopenable. The caller deletes it.
  CUtilsStream* OpenStream(const wchar* name, i32 externalOnly);
  // OpenStream, then checks the raw-file header {u16 version, u32 length, signature with its
  // zero}. Positioned after the header, or null: a missing file or a different version leave
  // their text in m_szLastError; a different or malformed signature fails without text.
  CUtilsStream* OpenRawStream(const wchar* name, u16 version, const char* signature, i32 externalOnly);

  // ---- Members, in the order of the world's layout ----
  u8 m_bGameFlag1 = 0;  // owned by the game world
  u8 m_bGameFlag2 = 1;  // owned by the game world
  u32 m_nAppFlags = 0x40400;
  f32 m_fSpeedFactor = 1.0f;
  // While set, pointer, wheel, right-button and key-down messages are dropped; every Update
  // clears it.
  u8 m_bInputLocked = 0;
  u8 m_bOptionFlag1 = 0;
  u8 m_bOptionFlag2 = 0;
  u8 m_bFitWindowToScreen = 0;
  CLumenFont* m_pFont = nullptr;
  CLumenFont* m_pFontExtra = nullptr;  // may be m_pFont itself
  u16 m_nGameWord = 0;                 // owned by the game world
  struct PointerSlot {
    f32 x, y;
    i32 id;
  };
  PointerSlot m_aPointerSlots[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};  // owned by the game world
  CScreenshot* m_pScreenshot = nullptr;
  CGammaRamp* m_pGammaRamp = nullptr;
  CStringsManager* m_pStringsManager = nullptr;
  CSoundsManager* m_pSoundsManager = nullptr;
  CMusicManager* m_pMusicManager = nullptr;
  CMouseCursor* m_pMouseCursor = nullptr;
  ResPacker m_packerExternal{};  // a null file: no external packer
  CUtilsParameters* m_pParametersExternal = nullptr;
  // Input objects of the input engine; none exists here, so they stay null.
  CModuleObject* m_pInputObject1 = nullptr;
  CModuleObject* m_pInputObject2 = nullptr;
  wchar m_szAppKey[32] = {};
  char m_szRawSignatureA[32] = {};
  wchar m_szRawSignature[32] = {};
  WorldEventHook m_pfnTitleHook;
  WindowStartInfo* m_pWindowInfo = nullptr;
  GameWindowState m_windowState;
  i8 m_nRequestedFullscreen = -1;  // the mode RequestDisplayMode asked for, -1 none
  // Typed characters (WM_CHAR) not yet handed on. A frame reads one character, but a paste, an
  // input method or a fast typist at a low frame rate brings several between two frames: they
  // wait here and each Update hands the oldest on. Characters beyond the capacity are dropped.
  static constexpr u32 TYPED_CHARACTERS_MAX = 256;
  u16 m_awTyped[TYPED_CHARACTERS_MAX] = {};
  u32 m_nTypedFirst = 0;
  u32 m_nTypedCount = 0;

 protected:
  HWND MainWindow() const { return m_pWindowInfo ? m_pWindowInfo->hWnd : nullptr; }
  // Makes the resolution factors (Resize) for the window's client size when it differs from the
  // one they were last made for: a window may change size without a WM_SIZE reaching the world
  // (a window made anew by a display change hears of its size before it holds the world).
  void FollowClientSize();
  // Makes the resolution factors for the window's client size even when it is the size they were
  // last made for: the virtual size they also depend on was set anew.
  void RemakeFactors();
  // Asks the display for the mode of width x height (ChangeDisplaySettingsW with CDS_FULLSCREEN):
  // the fullscreen windows then cover it.
  void CoverDisplay(u16 width, u16 height);

 private:
  // ManagedWorld_Window.cpp
  i32 OnActivate(WPARAM wParam);
  void OnSetCursor(LPARAM lParam);
  void DispatchPointer(const WindowMessage* message);
  void QueueTypedCharacter(u16 character);
  void HandOnTypedCharacter();
  bool IsDirect3DRenderer() const;
  // ManagedWorld_Members.cpp / ManagedWorld_Fonts.cpp: the parts that need the member classes.
  void ReleaseMembers();
  void ReleaseFonts();
  void UpdateMouseCursor();
  void DrawMouseCursor();
  // ManagedWorld_Resources.cpp
  void CloseExternalPacker();
};
