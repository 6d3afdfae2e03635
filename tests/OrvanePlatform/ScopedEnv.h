// Sets (or, with null, removes) an environment variable for the life of the object.
#pragma once

#include <cstdlib>
#include <string>

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

// The environment of a window opened on a real X display by a test: SDL's X11 driver, no gamma
// ramps, and no session or system bus (SDL keeps a bus connection's buffers until exit, which
// the leak checker would report; the window needs no bus).
struct RealDisplayEnv {
  ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
  ScopedEnv gamma{"SEEKWELL_NO_GAMMA", "1"};
  ScopedEnv sessionBus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
  ScopedEnv systemBus{"DBUS_SYSTEM_BUS_ADDRESS", "disabled:"};
};
