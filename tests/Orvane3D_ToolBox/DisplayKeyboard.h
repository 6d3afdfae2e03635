// The keyboard of an X display, pressed and released as a person does (through the XTEST
// extension), with the display's auto-repeat: a key held repeats as on any desktop.
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

class DisplayKeyboard {
 public:
  // name: the display (":N"). Its auto-repeat starts after delayMs and repeats every intervalMs.
  DisplayKeyboard(const std::string& name, unsigned delayMs, unsigned intervalMs);
  // Releases the keys still held.
  ~DisplayKeyboard();
  DisplayKeyboard(const DisplayKeyboard&) = delete;
  DisplayKeyboard& operator=(const DisplayKeyboard&) = delete;

  // False when the display or its XTEST extension is missing.
  bool Ready() const { return m_ready; }
  // key: a key name ("Return", "Alt_L", "x").
  void Press(const char* key);
  void Release(const char* key);

 private:
  unsigned Code(const char* key) const;

  _XDisplay* m_display = nullptr;
  bool m_ready = false;
  std::vector<unsigned> m_held;
};
