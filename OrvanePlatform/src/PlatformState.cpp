/*
 * Holds the one process-wide State and the lookups built on it. A window handle is a key into its
 * window map, resolved afresh on each call. The back end sits in the same State and is created on
 * first use, so even reading the time can start the SDL one.
 */
#include "PlatformState.h"

#include "SdlBackend.h"

namespace platform {

volatile std::sig_atomic_t g_closeRequested = 0;
volatile std::sig_atomic_t g_modalBoxShown = 0;
volatile std::sig_atomic_t g_endRequested = 0;

State& GetState() {
  static State state;
  return state;
}

HWND DesktopHandle() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10)); }
HDC ScreenDC() { return reinterpret_cast<HDC>(static_cast<uintptr_t>(0x20)); }

Window* FindAny(HWND hwnd) {
  // Map entries do not move, so the pointer holds until that window is erased or the State is
  // replaced.
  State& s = GetState();
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == s.windows.end() ? nullptr : &it->second;
}

Window* FindLocal(HWND hwnd) {
  Window* w = FindAny(hwnd);
  return w && !w->remote ? w : nullptr;
}

HWND MainWindow() {
  for (auto& [id, w] : GetState().windows) {
    if (!w.remote && !w.destroying) return reinterpret_cast<HWND>(id);
  }
  return nullptr;
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

HWND KeyboardWindow(HWND hwnd) {
  if (FindLocal(hwnd)) return hwnd;
  if (FindLocal(GetState().focus)) return GetState().focus;
  return MainWindow();
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindLocal(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

int64_t NowNs() { return PlatformGetBackend().NowNs(); }

DWORD MessageTime() { return static_cast<DWORD>(NowNs() / 1000000); }

LPARAM PackPoint(int x, int y) {
  // Clamped because a plain cast would wrap: 40000 becomes 32767, not -25536.
  auto clamp16 = [](int v) { return static_cast<WORD>(static_cast<SHORT>(v < -32768 ? -32768 : v > 32767 ? 32767 : v)); };
  return MAKELPARAM(clamp16(x), clamp16(y));
}

}  // namespace platform

using namespace platform;

void PlatformSetBackend(PlatformBackend* backend) {
  State& s = GetState();
  // Moved out first, since resetting the State would otherwise destroy the old back end before its
  // Shutdown. A null argument makes the next PlatformGetBackend create the SDL one.
  std::unique_ptr<PlatformBackend> old = std::move(s.backend);
  s = State();
  s.backend.reset(backend);
  if (old) old->Shutdown();
}

PlatformBackend& PlatformGetBackend() {
  State& s = GetState();
  if (!s.backend) s.backend = CreateSdlBackend();
  return *s.backend;
}
