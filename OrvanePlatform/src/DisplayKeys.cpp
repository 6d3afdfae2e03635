/*
 * Turns raw X11 key messages into plain key events and puts two questions to the X server: its
 * repeat mode and its current key state. Both questions start from the SDL window's X connection
 * and give false without one. The key-state read goes through ReadDisplay, which copes with a
 * connection that breaks.
 */
#include "DisplayKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "DisplayLoss.h"

namespace platform {

namespace {

Display* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version, so it must be filled in first.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace

DisplayKeyEvent ReadDisplayKey(const SDL_SysWMmsg* message) {
  DisplayKeyEvent key;
  if (!message || message->subsystem != SDL_SYSWM_X11) return key;
  const XEvent& event = message->msg.x11.event;
  if (event.type != KeyPress && event.type != KeyRelease) return key;
  key.valid = true;
  key.code = event.xkey.keycode;
  key.press = event.type == KeyPress;
  key.shift = (event.xkey.state & ShiftMask) != 0;
  key.control = (event.xkey.state & ControlMask) != 0;
  key.alt = (event.xkey.state & Mod1Mask) != 0;
  return key;
}

bool ReportRepeatsAsPresses(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  if (!display || DisplayLost()) return false;
  Bool supported = False;
  return XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
}

bool ReadDisplayKeymap(SDL_Window* window, DisplayKeymap& keymap) {
  // ReadDisplay may leave the callback by a jump that runs no destructors, so only plain pointers
  // go in.
  struct Query {
    Display* display;
    DisplayKeymap* keymap;
  } query{X11DisplayOf(window), &keymap};
  if (!query.display) return false;
  // A round trip: a connection lost meanwhile comes back here (ReadDisplay).
  return ReadDisplay(
      [](void* context) {
        auto* q = static_cast<Query*>(context);
        XQueryKeymap(q->display, reinterpret_cast<char*>(q->keymap->data()));
      },
      &query);
}

bool KeymapHolds(const DisplayKeymap& keymap, unsigned code) {
  // Code 38 is bit 6 of byte 4; code 256 would be byte 32 and gives false.
  return code / 8 < keymap.size() && (keymap[code / 8] >> (code % 8)) & 1;
}

}  // namespace platform
