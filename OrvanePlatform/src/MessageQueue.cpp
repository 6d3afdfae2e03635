// The message queue, timers and default message handling.
//
// Order of retrieval, as the loop of the entry point relies on: posted and input messages
// first, oldest first; then WM_QUIT once PostQuitMessage was called; then WM_TIMER, at most
// one pending per timer (no backlog), the next one due an interval after it was taken.
// Sent messages (size, focus, close) reach the window procedure during the pump, before.
#include <algorithm>
#include <climits>

#include "PlatformState.h"

using namespace platform;

namespace {

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

bool Matches(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax) {
  return (!filter || msg.hwnd == filter) && InRange(msg.message, filterMin, filterMax);
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const State& s = GetState();
  MSG msg{hwnd, message, wParam, lParam, MessageTime(), s.cursor};
  return msg;
}

// The timer due first among those the filter admits, or null when none is due yet.
Timer* DueTimer(HWND filter, int64_t now) {
  Timer* due = nullptr;
  for (Timer& t : GetState().timers) {
    if ((filter && t.hwnd != filter) || t.dueNs > now) continue;
    if (!due || t.dueNs < due->dueNs) due = &t;
  }
  return due;
}

bool TakeMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  State& s = GetState();
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    if (it->input && IsKeyMessage(it->msg.message)) {
      it->msg.hwnd = KeyboardWindow(it->msg.hwnd);
      if (!it->msg.hwnd) {
        it = s.queue.erase(it);
        continue;
      }
    }
    if (!Matches(it->msg, filter, filterMin, filterMax)) {
      ++it;
      continue;
    }
    *msg = it->msg;
    if (remove) {
      QueuedMessage entry = std::move(*it);
      s.queue.erase(it);
      if (entry.input) OnInputRemoved(entry);
    }
    return true;
  }
  if (s.quitPending && InRange(WM_QUIT, filterMin, filterMax)) {
    *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
    if (remove) s.quitPending = false;
    return true;
  }
  if (!InRange(WM_TIMER, filterMin, filterMax)) return false;
  const int64_t now = platform::NowNs();
  if (Timer* t = DueTimer(filter, now)) {
    *msg = MakeMessage(t->hwnd, WM_TIMER, t->id, 0);
    if (remove) t->dueNs = now + t->intervalNs;
    return true;
  }
  return false;
}

// Puts a translated character right behind its key-down, ahead of later input.
void QueueCharacters(HWND hwnd, UINT message, const std::u16string& text, LPARAM lParam) {
  State& s = GetState();
  for (size_t i = text.size(); i-- > 0;) {
    QueuedMessage entry;
    entry.msg = MakeMessage(hwnd, message, text[i], lParam);
    s.queue.push_front(entry);
  }
}

}  // namespace

BOOL PeekMessageW(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  PumpEvents();
  return TakeMessage(msg, filter, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL PeekMessageA(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags) {
  return PeekMessageW(msg, filter, filterMin, filterMax, removeFlags);
}

BOOL WaitMessage() {
  State& s = GetState();
  for (;;) {
    PumpEvents();
    if (!s.queue.empty() || s.quitPending) return TRUE;
    const int64_t now = platform::NowNs();
    int64_t timeoutMs = -1;
    for (const Timer& t : s.timers) {
      const int64_t leftMs = t.dueNs <= now ? 0 : (t.dueNs - now + 999999) / 1000000;
      if (timeoutMs < 0 || leftMs < timeoutMs) timeoutMs = leftMs;
    }
    if (timeoutMs == 0) return TRUE;
    if (!PlatformGetBackend().WaitEvents(timeoutMs)) return FALSE;
  }
}

BOOL GetMessageW(MSG* msg, HWND filter, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  for (;;) {
    if (PeekMessageW(msg, filter, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!WaitMessage()) return -1;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  State& s = GetState();
  PendingChars pending = std::move(s.pendingChars);
  s.pendingChars = PendingChars();
  const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  if (!pending.text.empty() && pending.hwnd == msg->hwnd && pending.lParam == msg->lParam) {
    QueueCharacters(msg->hwnd, charMessage, pending.text, msg->lParam);
    return TRUE;
  }
  // Keys that type a control character but no text; with Ctrl held, Enter types a line feed
  // and Backspace a delete, as on Windows.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  char16_t typed = 0;
  switch (msg->wParam) {
    case VK_BACK:
      typed = control ? 127 : 8;
      break;
    case VK_RETURN:
      typed = control ? 10 : 13;
      break;
    case VK_TAB:
    case VK_ESCAPE:
      typed = static_cast<char16_t>(msg->wParam);
      break;
  }
  if (typed) QueueCharacters(msg->hwnd, charMessage, std::u16string(1, typed), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProc(hWnd, message, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !FindLocal(hWnd)) return FALSE;
  QueuedMessage entry;
  entry.msg = MakeMessage(hWnd, message, wParam, lParam);
  GetState().queue.push_back(entry);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  State& s = GetState();
  s.quitPending = true;
  s.quitCode = exitCode;
}

LRESULT DefWindowProcW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!FindLocal(hWnd)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window when no window manager took the key first.
      if (wParam == VK_F4 && (static_cast<uintptr_t>(lParam) & (1u << 29))) SendMessageW(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETCURSOR:
      // The class cursor of every class is the arrow, which is the window's default cursor.
      return LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT ? TRUE : FALSE;
    default:
      return 0;
  }
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, void* timerProc) {
  // Timers belong to a window and arrive as WM_TIMER; timer callbacks are not offered.
  if (!FindLocal(hWnd) || timerProc) return 0;
  State& s = GetState();
  const UINT interval = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, static_cast<UINT>(INT_MAX));
  auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; });
  if (it == s.timers.end()) it = s.timers.insert(s.timers.end(), Timer{hWnd, id, 0, 0});
  it->intervalNs = static_cast<int64_t>(interval) * 1000000;
  it->dueNs = platform::NowNs() + it->intervalNs;
  return id ? id : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id) {
  auto& timers = GetState().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}
