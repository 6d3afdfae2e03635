// The project's own Windows-shaped platform layer.
//
// The engine and the game were designed against the Windows desktop API (USER32, GDI32,
// KERNEL32 and the C runtime's wide functions). This header offers the subset they call,
// with the same names, argument orders, numeric ids and results, implemented over SDL2 and
// POSIX (or over a scripted fake back end in tests, see Backend.h). Nothing here includes an
// SDL, X11 or GL header.
//
// Handles and message words are pointer-sized: WPARAM and LPARAM can carry pointers.
// Wide text is UTF-16 in char16_t; it is converted to UTF-8 only at the OS boundary.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using SHORT = int16_t;
using LONG = int32_t;
using ATOM = uint16_t;
using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;

struct HWND__;
using HWND = HWND__*;  // opaque id into the layer's window table, never dereferenced
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HBRUSH = HGDIOBJ;
struct HDC__;
using HDC = HDC__*;
struct HMENU__;
using HMENU = HMENU__*;
using HANDLE = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct POINT {
  LONG x, y;
};
struct RECT {
  LONG left, top, right, bottom;
};
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
union LARGE_INTEGER {
  int64_t QuadPart;
};

// ---- Window messages -------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;
constexpr WORD HTCLIENT = 1;
constexpr int WHEEL_DELTA = 120;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WORD HTNOWHERE = 0;
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// ---- Virtual-key codes -----------------------------------------------------------------
// Letters are 'A'..'Z' (0x41-0x5A) and digits '0'..'9' (0x30-0x39), as on Windows.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;
constexpr int VK_OEM_8 = 0xDF;
constexpr int VK_OEM_102 = 0xE2;

// ---- Other constants -------------------------------------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr int IDOK = 1;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int BLACK_BRUSH = 4;
constexpr UINT USER_TIMER_MINIMUM = 10;  // shortest timer interval, in ms
constexpr uintptr_t IDC_ARROW_ID = 32512;
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IDC_ARROW MAKEINTRESOURCEW(32512)

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

inline WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// Client coordinates packed in lParam are signed 16-bit (negative under mouse capture).
inline int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))); }
inline int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))); }

// ---- Process entry ---------------------------------------------------------------------
using WinMainFunction = int (*)(HINSTANCE, HINSTANCE, LPWSTR, int);

// The Linux main() calls this. It makes the executable's folder the working directory (so
// relative data paths resolve beside the program), builds the UTF-16 command line from
// argv[1..] joined by spaces, turns SIGINT/SIGTERM into WM_CLOSE for the process's windows,
// calls wWinMain with a pseudo instance handle and SW_SHOWDEFAULT, shuts the back end down
// (display mode and gamma restored) and returns wWinMain's exit code, or the status of a failed
// display (255 lost, 1 protocol error) when the display failed.
int RunWinMain(int argc, char** argv, WinMainFunction wWinMain);

// A flag that becomes non-zero once the process is asked to end (SIGINT, SIGTERM, a failed
// display) and then stays so: long work (a script's run) polls it to stop early. Never null.
const volatile std::sig_atomic_t* PlatformEndRequested();

// ---- Single instance, foreground -------------------------------------------------------
// Finds a window of the class: this process's own windows first (title null matches any
// title), then a window of the class in another process of the same user (announced on a
// per-user socket named after the class while that process has such a window; its title is
// unknown, so only a lookup with a null title finds it). Null when none.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
// Raises the window. For another process's window: asks that process to raise it (FALSE
// when it cannot be reached).
BOOL SetForegroundWindow(HWND hWnd);
// SW_SHOW / SW_SHOWNORMAL / SW_SHOWDEFAULT / SW_RESTORE, SW_MINIMIZE, SW_HIDE. Minimising and
// restoring send WM_SIZE (SIZE_MINIMIZED, SIZE_RESTORED) at once. Returns whether the window
// was visible before. For another process's window, showing is a request to that process.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL UpdateWindow(HWND hWnd);  // nothing to paint here: TRUE for a live window
// Asks the window system for the focus; WM_ACTIVATE and WM_SETFOCUS follow when it has moved
// (focus changes always come from the window system). Returns the window that had it.
HWND SetFocus(HWND hWnd);

// ---- Boxes, system information, keyboard -----------------------------------------------
// Modal message box; the caption and text also go to stderr. Without a display, and when the
// environment has SEEKWELL_NO_BOXES set (a run nobody watches), only stderr: IDOK at once.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int GetSystemMetrics(int index);  // SM_CXSCREEN / SM_CYSCREEN of the primary display
// Bit 15 set while held, bit 0 toggled, as of the key messages taken from the queue so far.
// Before any, Shift reads as held when it was held as the program started.
SHORT GetKeyState(int vk);

// ---- Classes, resources, windows, properties -------------------------------------------
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR name);
HGDIOBJ GetStockObject(int object);
ATOM RegisterClassW(const WNDCLASSW* wc);  // 0 when the class exists already or has no name/procedure
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE hInstance);  // FALSE while windows of it live
// Creates an SDL window of the class (OpenGL-capable, hidden unless the style has WS_VISIBLE)
// and sends WM_CREATE (lParam 0), WM_SIZE and WM_MOVE to the class procedure before
// returning. Null for an unknown class, when the window cannot be made, or when WM_CREATE
// answers -1 (the window is then destroyed). WS_THICKFRAME makes it resizable by the user,
// WS_POPUP frameless. The parent may be null or GetDesktopWindow().
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE hInstance, void* param);
// Sends WM_DESTROY (the properties are still there), then drops the window's timers,
// properties, queued messages and capture. Every later call with the handle fails.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
HWND GetDesktopWindow();
BOOL SetWindowTextW(HWND hWnd, LPCWSTR text);
int GetWindowTextW(HWND hWnd, LPWSTR text, int maxCount);
BOOL IsIconic(HWND hWnd);
// The window manager draws the frames here, so a window rectangle is its client area on the
// screen and AdjustWindowRect leaves a rectangle unchanged. Sizes are drawable pixels.
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL GetClientRect(HWND hWnd, RECT* rect);
// Moves (WM_MOVE) and sizes (WM_SIZE) the window; the Z order stays the window manager's.
// While the window covers the display (ChangeDisplaySettingsW) the new place and size are
// kept for when it leaves fullscreen.
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
HANDLE GetPropW(HWND hWnd, LPCWSTR name);
BOOL SetPropW(HWND hWnd, LPCWSTR name, HANDLE data);
HANDLE RemovePropW(HWND hWnd, LPCWSTR name);
// While captured, mouse input keeps coming from outside the window, with negative or too
// large client coordinates, and without WM_SETCURSOR. Returns the previous capture.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
int ShowCursor(BOOL show);  // display counter; the cursor shows while it is >= 0
// Any rectangle keeps the cursor inside the process's first window; null frees it.
BOOL ClipCursor(const RECT* rect);
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;

// ---- Message queue and timers ----------------------------------------------------------
// Queue order as on Windows: sent messages run at once; posted and input messages in order;
// then WM_QUIT once PostQuitMessage was called and nothing else is queued; then WM_TIMER,
// one per due timer (coalesced). Input is taken from SDL at every peek: size, focus
// (WM_ACTIVATE, then WM_SETFOCUS / WM_KILLFOCUS) and close (WM_CLOSE) messages are sent to
// the window procedure during the peek; key, character and mouse messages are queued.
// A user's frame drag sends WM_SIZING (edge WMSZ_RIGHT, or WMSZ_BOTTOM when only the height
// changed; lParam a RECT* the procedure may correct) before WM_SIZE. Taking a mouse message
// first sends WM_SETCURSOR (HTCLIENT) unless the mouse is captured; taking a key message
// updates GetKeyState. WM_CANCELMODE and WM_PAINT are never produced.
BOOL PeekMessageA(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PeekMessageW(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags);
// FALSE on WM_QUIT; -1 when nothing can ever arrive (see WaitMessage).
BOOL GetMessageW(MSG* msg, HWND filter, UINT filterMin, UINT filterMax);
// Returns at once when a message or a due timer is waiting, else blocks until input, a
// posted message or the next timer. FALSE only when nothing can ever arrive (the test back
// end with nothing scripted and no timer), so that no test hangs.
BOOL WaitMessage();
// A taken key-down queues, right behind itself, WM_CHAR (WM_SYSCHAR after WM_SYSKEYDOWN) for
// each UTF-16 unit it typed (two for a surrogate pair), with the key-down's lParam;
// Backspace, Tab, Enter and Escape type their control character (with Ctrl held, Enter types
// 10 and Backspace 127). TRUE for key-downs.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE and Alt+F4 (WM_SYSKEYDOWN) become
// WM_CLOSE; WM_SETCURSOR in the client area keeps the class cursor (the arrow) and answers
// TRUE; everything else answers 0.
LRESULT DefWindowProcW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sets or replaces timer id of the window; the interval is raised to USER_TIMER_MINIMUM.
// Returns the id (1 for id 0); 0 without a live window or with a timer procedure (timers
// arrive only as WM_TIMER here).
UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, void* timerProc);
BOOL KillTimer(HWND hWnd, UINT_PTR id);

// ---- KERNEL32 --------------------------------------------------------------------------
// The clock is the back end's (the test back end's moves only when told, or by Sleep).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);      // monotonic clock, nanoseconds
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);  // 1'000'000'000
DWORD GetTickCount();                                      // monotonic ms, wraps at 2^32
void Sleep(DWORD ms);
void OutputDebugStringW(LPCWSTR text);  // the debugger sink; silent unless a sink is installed
// Installs the receiver of OutputDebugStringW text (null: silent again). For tests and tools.
using DebugOutputSink = void (*)(const char16_t* text);
void SetDebugOutputSink(DebugOutputSink sink);

// Dynamic libraries: there are no Windows libraries to load here, so LoadLibraryW always
// fails (null); callers treat the features they look up as optional.
using HMODULE = HINSTANCE;
using FARPROC = void (*)();
HMODULE LoadLibraryW(LPCWSTR fileName);
FARPROC GetProcAddress(HMODULE module, const char* procName);  // null for every name
BOOL FreeLibrary(HMODULE module);

// ---- Display modes -----------------------------------------------------------------------
// The fields of the display-mode record that the callers fill; the rest is reserved.
struct DEVMODEW {
  WORD dmSize;
  DWORD dmFields;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
};
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
// With a mode and CDS_FULLSCREEN: the process's popup (WS_POPUP) windows cover their display
// (the monitor's own mode is kept and the picture is scaled, which the window sees as a
// WM_SIZE of the display's size). With null: those windows return to their own size.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags);

// ---- GDI32 gamma -----------------------------------------------------------------------
// One screen context: the ramp is that of the display under the process's first window.
// The calls fail (FALSE) without a window, when the display refuses (Wayland, virtual X
// servers), and always when the environment has SEEKWELL_NO_GAMMA=1. The display's own ramp
// is put back when the window is destroyed.
HDC GetDC(HWND hWnd);  // GetDC(nullptr) or a live window: the screen
int ReleaseDC(HWND hWnd, HDC hdc);
BOOL GetDeviceGammaRamp(HDC hdc, void* ramp);  // WORD[3][256]
BOOL SetDeviceGammaRamp(HDC hdc, const void* ramp);

// ---- C runtime replacements ------------------------------------------------------------
// Opens a UTF-16 path (UTF-8 on disk): '\\' becomes '/', ".." is resolved by text (so a
// missing folder may be stepped out of), and a file opened in an "r" mode that is missing
// under its exact case is looked up without case, segment by segment. Modes are fopen's
// ("t" and ",ccs=" are dropped); "wx" makes a new file only: a name already taken, by a
// symbolic link too, fails with errno EEXIST (nothing is followed or truncated). Null for a bad
// mode, a missing file, and anything that is not a regular file (a folder, a FIFO, a device):
// those are refused without waiting.
FILE* _wfopen(LPCWSTR path, LPCWSTR mode);
FILE* _wfsopen(LPCWSTR path, LPCWSTR mode, int shareFlag);  // the share flag is ignored
constexpr int _SH_DENYNO = 0x40;
// FALSE when the folder cannot be made; GetLastError then tells why: ERROR_ALREADY_EXISTS when
// something of that name exists, ERROR_PATH_NOT_FOUND when a parent folder is missing.
BOOL CreateDirectoryW(LPCWSTR path, void* security);
// The 0..32767 generator the game's random choices were tuned for.
void crt_srand(unsigned seed);
int crt_rand();

// ---- KERNEL32: last error, environment, replacing and flushing files -----------------------
// The error codes the callers tell apart; any other failure reads as ERROR_GEN_FAILURE.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
// The code of the calling thread's last failed call of this section (and CreateDirectoryW).
DWORD GetLastError();
void SetLastError(DWORD error);
// Copies the variable's value (UTF-8 in the environment) into buffer (size characters) and
// answers its length without the zero. When it does not fit, the size it needs (zero
// included) is answered and buffer is left alone. 0 with ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
// Renames a file; an existing target is replaced only with MOVEFILE_REPLACE_EXISTING, in one
// step (a reader sees the old file or the new one, never a mix). MOVEFILE_WRITE_THROUGH also
// flushes the folder to disk, so the new name survives a power loss.
BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);
BOOL DeleteFileW(LPCWSTR path);
// Flushes what the system holds of an open file to disk (fflush the stream first). 0 or -1.
int _commit(int fd);

// ---- Shell ------------------------------------------------------------------------------
constexpr DWORD SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr DWORD SEE_MASK_FLAG_NO_UI = 0x00000400;
struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  DWORD fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  HANDLE hProcess;  // always null here: the browser is not the game's to wait for
};
// Only the "open" verb of a web address: lpFile must be an http:// or https:// address (the
// scheme in any case) without blanks or control characters. It is handed to the desktop's
// opener ("xdg-open") as one argument, without a shell, and not waited for. Anything else (a
// local path, a file: address, other verbs, parameters) is refused with ERROR_ACCESS_DENIED,
// so data can never make the game start a program.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
// true for an address ShellExecuteExW opens.
bool PlatformIsWebAddress(const char16_t* address);
// Tests: receives the address (UTF-8) in place of starting the opener; null starts it again.
using ShellOpenHook = void (*)(const char* address);
void PlatformSetShellOpenHook(ShellOpenHook hook);

// ---- System language --------------------------------------------------------------------
using LANGID = WORD;
// The user's language as a Windows language id (primary language in bits 0-9, sublanguage
// above), taken from the POSIX locale: LC_ALL, then LC_MESSAGES, then LANG. 0x0409 (English)
// when none is set or the language is not one the table knows.
LANGID GetSystemDefaultLangID();
// The language id of one POSIX locale name ("fr_FR.UTF-8", "pt_BR", "zh_TW@euro"); 0x0409
// for null, "C", "POSIX" and unknown languages.
LANGID PlatformLangIdFromLocale(const char* locale);
// Tests: makes GetSystemDefaultLangID answer id whatever the locale; 0 goes back to the locale.
void PlatformSetSystemLangIdOverride(LANGID id);
