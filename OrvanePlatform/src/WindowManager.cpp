/*
 * Reads the window-manager property from the X server's root window and accepts it if it is one
 * well-formed window id.
 */
#include "WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own before filling the record, so it must be set first.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return false;
  if (info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // The atom exists once any manager has announced itself on this display.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool announced = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                            &format, &count, &after, &data) == Success &&
                         type == XA_WINDOW && format == 32 && count == 1;
  // Xlib can hand back memory even when the checks above fail, so freeing depends on the pointer.
  if (data) XFree(data);
  return announced;
}

}  // namespace platform
