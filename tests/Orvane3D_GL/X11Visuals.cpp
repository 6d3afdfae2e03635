// Kept apart from the tests: Xlib's macros (None, Bool, Status) would clash with their names.
#include "X11Visuals.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

std::string VisualWithoutStencil() {
  // The connection stays open: closing it would unload the OpenGL driver under the leak checker.
  static Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  XVisualInfo pattern{};
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualNoMask, &pattern, &count);
  std::string found;
  for (int i = 0; i < count && found.empty(); ++i) {
    auto value = [&](int attribute) {
      int v = -1;
      return glXGetConfig(display, &visuals[i], attribute, &v) == 0 ? v : -1;
    };
    if (value(GLX_USE_GL) == 1 && value(GLX_RGBA) == 1 && value(GLX_DOUBLEBUFFER) == 1 && value(GLX_RED_SIZE) == 8 &&
        value(GLX_GREEN_SIZE) == 8 && value(GLX_BLUE_SIZE) == 8 && value(GLX_DEPTH_SIZE) >= 24 &&
        value(GLX_STENCIL_SIZE) == 0) {
      char id[32];
      std::snprintf(id, sizeof id, "0x%lx", visuals[i].visualid);
      found = id;
    }
  }
  if (visuals) XFree(visuals);
  return found;
}
