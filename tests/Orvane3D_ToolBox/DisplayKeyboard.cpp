/*
 * Types on an X display by faking key events through XTEST, and keeps the codes of pressed keys in
 * m_held. Press and Release change the display's own key state, while Repeat takes only a code
 * found in m_held and sends a lone KeyPress event to the focus window. If the display did not open
 * or has no XTEST, m_ready stays false and all three do nothing.
 */
#include "DisplayKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

DisplayKeyboard::DisplayKeyboard(const std::string& name) : m_display(XOpenDisplay(name.c_str())) {
  if (!m_display) return;
  int event = 0, error = 0, major = 0, minor = 0;
  m_ready = XTestQueryExtension(m_display, &event, &error, &major, &minor);
  XAutoRepeatOff(m_display);
  XSync(m_display, False);
}

DisplayKeyboard::~DisplayKeyboard() {
  if (!m_display) return;
  // Keys left down would stay down on the display after this connection closes.
  for (unsigned code : m_held) XTestFakeKeyEvent(m_display, code, False, CurrentTime);
  XCloseDisplay(m_display);
}

unsigned DisplayKeyboard::Code(const char* key) const { return XKeysymToKeycode(m_display, XStringToKeysym(key)); }

void DisplayKeyboard::Press(const char* key) {
  if (!m_ready) return;
  const unsigned code = Code(key);
  XTestFakeKeyEvent(m_display, code, True, CurrentTime);
  XSync(m_display, False);
  m_held.push_back(code);
}

void DisplayKeyboard::Release(const char* key) {
  if (!m_ready) return;
  const unsigned code = Code(key);
  XTestFakeKeyEvent(m_display, code, False, CurrentTime);
  XSync(m_display, False);
  std::erase(m_held, code);
}

bool DisplayKeyboard::Repeat(const char* key) {
  // When not ready, m_held is empty, so the search fails and returns before the null display could
  // be used.
  const unsigned code = m_ready ? Code(key) : 0;
  if (std::find(m_held.begin(), m_held.end(), code) == m_held.end()) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  XkbStateRec state{};
  if (focus == None || focus == PointerRoot || XkbGetState(m_display, XkbUseCoreKbd, &state) != Success) return false;
  XEvent event{};
  XKeyEvent& press = event.xkey;
  press.type = KeyPress;
  press.display = m_display;
  press.window = focus;
  press.root = DefaultRootWindow(m_display);
  press.time = CurrentTime;
  press.state = state.mods;
  press.keycode = code;
  press.same_screen = True;
  const bool sent = XSendEvent(m_display, focus, False, KeyPressMask, &event) != 0;
  XSync(m_display, False);
  return sent;
}
