/*
 * Pairs each key event of the display with the library event that follows it. DisplayKey leaves
 * its event in m_pending, LibraryKey takes it out and compares directions, and m_held keeps the
 * last press of each key between calls. A release can be reported from either side, but not twice
 * for one pair.
 */
#include "HeldKeys.h"

namespace platform {

std::map<int, HeldKeys::Held>::iterator HeldKeys::FindCode(unsigned code) {
  for (auto it = m_held.begin(); it != m_held.end(); ++it) {
    if (it->second.code == code) return it;
  }
  return m_held.end();
}

// Copying the press keeps the release on the same virtual key, even if the layout or NumLock
// changed in between.
PlatformEvent HeldKeys::Release(const Held& held, const PlatformEvent& modifiers) {
  PlatformEvent up = held.press;
  up.down = up.repeat = false;
  up.shift = modifiers.shift, up.control = modifiers.control, up.alt = modifiers.alt;
  return up;
}

void HeldKeys::DisplayKey(unsigned code, bool press, const PlatformEvent& modifiers, std::vector<PlatformEvent>& out) {
  m_pending = Pending{true, code, press, false};
  if (press) return;
  auto it = FindCode(code);
  if (it == m_held.end()) return;
  out.push_back(Release(it->second, modifiers));
  m_held.erase(it);
  m_pending.reported = true;
}

void HeldKeys::LibraryKey(int usage, PlatformEvent e, std::vector<PlatformEvent>& out) {
  const Pending pending = m_pending;
  m_pending = {};
  auto it = m_held.find(usage);
  if (pending.set && pending.press == e.down) {
    if (e.down) {
      e.repeat = it != m_held.end();
      m_held[usage] = Held{pending.code, e};
      out.push_back(e);
      return;
    }
    // DisplayKey has already reported this release and erased the key.
    if (pending.reported) return;
    if (it != m_held.end()) m_held.erase(it);
    out.push_back(e);
    return;
  }
  // SDL's own event: for a key the display holds, only the display says when it is let go.
  if (it != m_held.end() && it->second.code) return;
  if (e.down) {
    m_held[usage] = Held{0, e};
  } else if (it != m_held.end()) {
    m_held.erase(it);
  }
  out.push_back(e);
}

void HeldKeys::FocusGained(const PlatformEvent& focus, const std::function<bool(unsigned)>& heldOnDisplay,
                           std::vector<PlatformEvent>& out) {
  for (auto it = m_held.begin(); it != m_held.end();) {
    if (!it->second.code || heldOnDisplay(it->second.code)) {
      ++it;
      continue;
    }
    PlatformEvent up = Release(it->second, focus);
    // The window that got the press may be gone, so the release goes to the one gaining the focus.
    up.hwnd = focus.hwnd;
    out.push_back(up);
    it = m_held.erase(it);
  }
}

}  // namespace platform
