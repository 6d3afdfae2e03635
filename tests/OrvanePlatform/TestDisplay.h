// The X display the window tests run under (xvfb-run): its settings, a window opened on it with
// retries, and the OpenGL driver kept loaded for the leak checker.
#pragma once

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/Win32.h"

// SDL on X11 without gamma changes; SDL keeps buffers of its session-bus connection until exit,
// which the leak checker would report, and the window needs no bus.
inline void UseTestDisplay() {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SEEKWELL_NO_GAMMA", "1", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
}

// open() made again on a fresh platform back end when it fails: Xvfb now and then refuses a
// connection made right after another one closed. Null after five attempts.
template <class Open>
HWND OpenOnTestDisplay(Open open) {
  HWND window = nullptr;
  for (int attempt = 0; attempt < 5 && !window; ++attempt) {
    if (attempt) {
      PlatformSetBackend(nullptr);
      usleep(50000);
    }
    window = open();
  }
  return window;
}

// Keeps the OpenGL driver (".../dri/*_dri.so") mapped until the process ends. It is unloaded
// when the display closes at exit, before the leak checker runs, which then no longer sees the
// driver's own data that still holds a few blocks, and would report them as leaks.
inline void PinOpenGLDriver() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
