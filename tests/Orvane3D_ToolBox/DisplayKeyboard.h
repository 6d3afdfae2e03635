// The keyboard of an X display, pressed and released as a person does (through the XTEST
// extension). The display's own timed auto-repeat is off: a held key repeats when the test says,
// as the display repeats it for a program that asked for repeats without releases between.
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

class DisplayKeyboard {
 public:
  // name: the display (":N"); its auto-repeat is turned off for every program on it.
  explicit DisplayKeyboard(const std::string& name);
  // Releases the keys still held.
  ~DisplayKeyboard();
  DisplayKeyboard(const DisplayKeyboard&) = delete;
  DisplayKeyboard& operator=(const DisplayKeyboard&) = delete;

  // False when the display or its XTEST extension is missing.
  bool Ready() const { return m_ready; }
  // key: a key name ("Return", "Alt_L", "x").
  void Press(const char* key);
  void Release(const char* key);
  // One auto-repeat of a held key: a press, with the modifiers held, to the window with the
  // keyboard focus. False when it could not be sent.
  bool Repeat(const char* key);

 private:
  unsigned Code(const char* key) const;

  _XDisplay* m_display = nullptr;
  bool m_ready = false;
  std::vector<unsigned> m_held;
};
