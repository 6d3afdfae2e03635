#include "DisplayKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

DisplayKeyboard::DisplayKeyboard(const std::string& name, unsigned delayMs, unsigned intervalMs)
    : m_display(XOpenDisplay(name.c_str())) {
  if (!m_display) return;
  int event = 0, error = 0, major = 0, minor = 0;
  m_ready = XTestQueryExtension(m_display, &event, &error, &major, &minor) &&
            XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, delayMs, intervalMs);
  XAutoRepeatOn(m_display);
  XSync(m_display, False);
}

DisplayKeyboard::~DisplayKeyboard() {
  if (!m_display) return;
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
