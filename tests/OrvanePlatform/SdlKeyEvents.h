// Key events pushed into SDL's queue as SDL's X11 driver gives them: the display's own event (a
// window-system message), then SDL's translation of it, so that the SDL back end reads them as
// it reads a real keyboard's.
#pragma once

#include <SDL.h>

// Key codes as an X display numbers them (evdev).
constexpr unsigned kDisplayReturn = 36, kDisplayAlt = 64, kDisplayX = 53;

// False when SDL refused the event. alt: Alt held before the event.
bool PushDisplayKey(unsigned code, bool press, bool alt);
// text: the text the key typed, pushed after it; null for none.
bool PushLibraryKey(Uint32 window, SDL_Scancode scancode, bool down, bool repeat, bool alt, const char* text = nullptr);
