/*
 * Opens its own connection to the named X display and destroys the first child of the root window
 * whose _NET_WM_PID equals the given process id.
 */
#include "Seekwell/OtherXClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool OwnedBy(Display* display, Window window, Atom pidAtom, int pid) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* value = nullptr;
  // Xlib returns format-32 data as longs, even where a long has 64 bits, hence the cast; a window
  // without the property yields format 0 and does not match.
  const bool owned = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                        &left, &value) == Success &&
                     value && format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid);
  if (value) XFree(value);
  return owned;
}

Window WindowOfProcess(Display* display, int pid) {
  // True only looks the atom up: None means it does not exist on this server, so no window can
  // carry it.
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (pidAtom == None || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (OwnedBy(display, children[i], pidAtom, pid)) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool DestroyWindowOfProcess(const std::string& displayName, int pid) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  const Window window = WindowOfProcess(display, pid);
  if (window) XDestroyWindow(display, window);
  // Waits until the server has processed the destroy request before the connection closes.
  XSync(display, False);
  XCloseDisplay(display);
  return window != 0;
}
