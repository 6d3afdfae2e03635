// The keys held on the keyboard, as the display's own key events tell them.
//
// SDL forgets its key state whenever its focused window ends or loses the focus: it reports
// every held key released at once, takes the display's next auto-repeat of a key still held for
// a fresh press, and drops the key's real release when it comes. A window made anew while a key
// is held (a switch between windowed and fullscreen on Alt+Enter) would so hear the key let go
// and pressed again, once per repeat. The display (X11) tells each press and release of the
// keys of the program's windows just before SDL translates it; the keys follow those, and SDL's
// events serve to name the key:
// - a press is a repeat when the display had the key held already;
// - a release is reported when the display releases the key, whether SDL reports it or not;
// - SDL's own presses and releases, with no event of the display before them (its forgetting,
//   its reconciling on focus), are left out for a key the display holds;
// - when a window of the program gains the focus, a key the display no longer holds is
//   released: it was let go while no window of the program had the focus.
// The events of a key the display told nothing of (one an input method took) pass as SDL gives
// them.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "OrvanePlatform/Backend.h"

namespace platform {

class HeldKeys {
 public:
  // The display's key event: its key code, and the modifiers as they were before it.
  void DisplayKey(unsigned code, bool press, const PlatformEvent& modifiers, std::vector<PlatformEvent>& out);
  // SDL's key event e, translated, of SDL's key usage (scancode); appended to out when reported.
  void LibraryKey(int usage, PlatformEvent e, std::vector<PlatformEvent>& out);
  // Any other event: the display's key event pairs only with SDL's event right after it.
  void Unpair() { m_pending = {}; }
  // focus: the focus event (window and modifiers); heldOnDisplay(code): whether the display holds
  // the key now. Releases of the keys let go meanwhile are appended to out.
  void FocusGained(const PlatformEvent& focus, const std::function<bool(unsigned)>& heldOnDisplay,
                   std::vector<PlatformEvent>& out);

 private:
  struct Held {
    unsigned code = 0;  // the display's key code; 0 for a key only SDL told of
    PlatformEvent press;
  };
  struct Pending {
    bool set = false;
    unsigned code = 0;
    bool press = false;
    bool reported = false;  // a release already reported from the display's event
  };

  std::map<int, Held>::iterator FindCode(unsigned code);
  static PlatformEvent Release(const Held& held, const PlatformEvent& modifiers);

  std::map<int, Held> m_held;  // by SDL's key usage
  Pending m_pending;
};

}  // namespace platform
