// The X display's own key events and key state, beside SDL's translation of them (HeldKeys).
#pragma once

#include <array>
#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform {

struct DisplayKeyEvent {
  bool valid = false;  // the message was a key event
  unsigned code = 0;   // the display's key code
  bool press = false;
  bool shift = false, control = false, alt = false;  // held before the event
};

// The key event of one of SDL's window-system messages (SDL_SYSWMEVENT); SDL keeps a message
// only until its next event read, so it is read at once.
DisplayKeyEvent ReadDisplayKey(const SDL_SysWMmsg* message);

// Asks the display of the window to report a held key's auto-repeat as presses alone, without a
// release between them (as SDL asks too). False when it cannot, or on a display other than X11:
// its key events are then not followed.
bool ReportRepeatsAsPresses(SDL_Window* window);

// The keys the display holds now, one bit per key code; false when it cannot be asked.
using DisplayKeymap = std::array<uint8_t, 32>;
bool ReadDisplayKeymap(SDL_Window* window, DisplayKeymap& keymap);
bool KeymapHolds(const DisplayKeymap& keymap, unsigned code);

}  // namespace platform
