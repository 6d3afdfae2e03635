/*
 * Fills zeroed SDL events by hand and queues them, one function for the raw X11 message and one
 * for SDL's key and text events.
 */
#include "SdlKeyEvents.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

bool PushDisplayKey(unsigned code, bool press, bool alt) {
  SDL_SysWMmsg message{};
  SDL_VERSION(&message.version);
  message.subsystem = SDL_SYSWM_X11;
  message.msg.x11.event.xkey.type = press ? KeyPress : KeyRelease;
  message.msg.x11.event.xkey.keycode = code;
  // X gives the modifiers from before the event, so Alt's own release still carries Mod1Mask.
  message.msg.x11.event.xkey.state = alt ? Mod1Mask : 0;
  SDL_Event event{};
  event.type = SDL_SYSWMEVENT;
  event.syswm.msg = &message;  // copied into SDL's queue
  return SDL_PushEvent(&event) == 1;
}

bool PushLibraryKey(Uint32 window, SDL_Scancode scancode, bool down, bool repeat, bool alt, const char* text) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = window;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  // Here the state includes the key itself: Alt's press passes alt true, its release false.
  event.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
  // SDL_PushEvent gives 0 for a filtered event and a negative value on error; either way no text
  // follows.
  if (SDL_PushEvent(&event) != 1) return false;
  if (!text) return true;
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  typed.text.windowID = window;
  SDL_strlcpy(typed.text.text, text, sizeof(typed.text.text));
  return SDL_PushEvent(&typed) == 1;
}
