// Key positions to virtual keys and scan codes.
#include <SDL_scancode.h>

#include "OrvanePlatform/Backend.h"

namespace {

// One key by its place on the keyboard: the SDL usage it is looked up by, and the Windows virtual
// key and scan code it yields.
struct KeyRow {
  int usage;
  int vk;
  int scanCode;
  // Tells apart keys that share a scan code, as KeyMessage passes it on in lParam bit 24: Enter
  // and keypad Enter are both 0x1C, and only the latter is extended.
  bool extended;
  int vkWithoutNumLock;  // numeric keypad: the navigation key it becomes with NumLock off
};

// What keypad 5 becomes with NumLock off, having no arrow or paging key of its own.
constexpr int VK_CLEAR = 0x0C;

// Searched from the top by usage, so a usage must have a single row; a second one would never be
// reached. Virtual keys may repeat: both Shift keys give VK_SHIFT and differ by scan code (0x2A
// and 0x36), while both Ctrl keys share 0x1D as well and differ by the extended flag. Pause and
// NumLock share 0x45, where NumLock is the extended one. The letters are those of a US keyboard, a
// starting point that the layout may replace.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false, 0},
    {SDL_SCANCODE_1, '1', 0x02, false, 0},
    {SDL_SCANCODE_2, '2', 0x03, false, 0},
    {SDL_SCANCODE_3, '3', 0x04, false, 0},
    {SDL_SCANCODE_4, '4', 0x05, false, 0},
    {SDL_SCANCODE_5, '5', 0x06, false, 0},
    {SDL_SCANCODE_6, '6', 0x07, false, 0},
    {SDL_SCANCODE_7, '7', 0x08, false, 0},
    {SDL_SCANCODE_8, '8', 0x09, false, 0},
    {SDL_SCANCODE_9, '9', 0x0A, false, 0},
    {SDL_SCANCODE_0, '0', 0x0B, false, 0},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false, 0},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false, 0},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false, 0},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false, 0},
    {SDL_SCANCODE_Q, 'Q', 0x10, false, 0},
    {SDL_SCANCODE_W, 'W', 0x11, false, 0},
    {SDL_SCANCODE_E, 'E', 0x12, false, 0},
    {SDL_SCANCODE_R, 'R', 0x13, false, 0},
    {SDL_SCANCODE_T, 'T', 0x14, false, 0},
    {SDL_SCANCODE_Y, 'Y', 0x15, false, 0},
    {SDL_SCANCODE_U, 'U', 0x16, false, 0},
    {SDL_SCANCODE_I, 'I', 0x17, false, 0},
    {SDL_SCANCODE_O, 'O', 0x18, false, 0},
    {SDL_SCANCODE_P, 'P', 0x19, false, 0},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false, 0},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false, 0},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false, 0},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false, 0},
    {SDL_SCANCODE_A, 'A', 0x1E, false, 0},
    {SDL_SCANCODE_S, 'S', 0x1F, false, 0},
    {SDL_SCANCODE_D, 'D', 0x20, false, 0},
    {SDL_SCANCODE_F, 'F', 0x21, false, 0},
    {SDL_SCANCODE_G, 'G', 0x22, false, 0},
    {SDL_SCANCODE_H, 'H', 0x23, false, 0},
    {SDL_SCANCODE_J, 'J', 0x24, false, 0},
    {SDL_SCANCODE_K, 'K', 0x25, false, 0},
    {SDL_SCANCODE_L, 'L', 0x26, false, 0},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false, 0},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false, 0},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false, 0},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false, 0},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false, 0},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false, 0},
    {SDL_SCANCODE_X, 'X', 0x2D, false, 0},
    {SDL_SCANCODE_C, 'C', 0x2E, false, 0},
    {SDL_SCANCODE_V, 'V', 0x2F, false, 0},
    {SDL_SCANCODE_B, 'B', 0x30, false, 0},
    {SDL_SCANCODE_N, 'N', 0x31, false, 0},
    {SDL_SCANCODE_M, 'M', 0x32, false, 0},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false, 0},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false, 0},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false, 0},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false, 0},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false, 0},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false, 0},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false, 0},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false, 0},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false, 0},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false, 0},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false, 0},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false, 0},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false, 0},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false, 0},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false, 0},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false, 0},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false, 0},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true, 0},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false, 0},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, false, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48, false, VK_UP},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49, false, VK_PRIOR},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false, 0},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B, false, VK_LEFT},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C, false, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D, false, VK_RIGHT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false, 0},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F, false, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50, false, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51, false, VK_NEXT},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false, VK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false, VK_DELETE},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false, 0},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false, 0},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false, 0},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true, 0},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true, 0},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true, 0},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true, 0},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true, 0},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false, 0},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true, 0},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true, 0},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true, 0},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true, 0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true, 0},
    {SDL_SCANCODE_END, VK_END, 0x4F, true, 0},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true, 0},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true, 0},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true, 0},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true, 0},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true, 0},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true, 0},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true, 0},
};

}  // namespace

// Finds the row of the key's place, then adjusts just the virtual key, first for NumLock and then
// for the layout; scan code and extended flag stay those of the place. layoutChar is the character
// the key types in the current layout, and counts only as a lower-case Latin letter: a capital, a
// digit or an accented letter leaves the row's key as it is.
PlatformKeyCode PlatformKeyFromUsage(int usage, int layoutChar, bool numLock) {
  for (const KeyRow& row : kKeys) {
    if (row.usage != usage) continue;
    PlatformKeyCode key{row.vk, row.scanCode, row.extended};
    // Keypad 7 is VK_NUMPAD0 + 7 with NumLock on and VK_HOME with it off. In both cases it keeps
    // scan code 0x47 without the extended flag, which still tells it from the real Home key. Rows
    // with 0 here, such as keypad plus, ignore NumLock.
    if (row.vkWithoutNumLock && !numLock) key.vk = row.vkWithoutNumLock;
    // A key that types a Latin letter in the current layout is that letter (AZERTY's key
    // at the place of Q is 'A'); every other key keeps its place.
    if (layoutChar >= 'a' && layoutChar <= 'z') key.vk = layoutChar - 'a' + 'A';
    // With AZERTY the key at the place of Q leaves here as 'A' with scan code 0x10, the place of
    // Q, so a program that reads scan codes still sees the position.
    return key;
  }
  // A usage without a row, such as a media key, gives a default PlatformKeyCode; callers have to
  // expect it.
  return {};
}
