// The capabilities (glEnable / glDisable) of one OpenGL context as its renderer last sent them,
// and its active texture unit, so that a renderer sends a capability only when it differs from
// what the context has: both OpenGL renderers set their capabilities at every draw, and most
// draws change none of them. Needs the context current; nothing here includes a GL header.
//
// Invariant: a state the shadow knows is the context's. Whoever changes the context's state by
// other means (another context made in its place, glPopAttrib, a state query's answer put back
// by hand) calls Invalidate, after which the next change of each state is sent whatever it was.
//
// A renderer that sets a capability one way and then the other before it draws (a pass that
// switches every texture unit off before the stages switch theirs on) defers: between Defer and
// Flush a set capability is only noted, and Flush sends what then differs from the context, so
// that switching off and on again sends nothing. The active unit is never deferred (texture
// binds follow it).
#pragma once

#include <cstdint>

class GlCapabilities {
 public:
  // Texture units whose own capabilities (TEXTURE_2D, TEXTURE_GEN_S to _Q) are kept.
  static constexpr int kUnitCount = 4;

  // glEnable (on) or glDisable of cap, unless the context already has it so. A capability of a
  // texture unit is the active unit's. A capability outside the kept ones (or of a unit beyond
  // kUnitCount, or while the active unit is unknown) is sent every time, at once.
  void Set(uint32_t cap, bool on);
  // The same for a capability of texture unit `unit`, which is made active only when the
  // capability must be sent.
  void SetOnUnit(int unit, uint32_t cap, bool on);
  // glActiveTexture(GL_TEXTURE0 + unit) unless that unit is active; unit < 32.
  void SetActiveUnit(int unit);
  // The active unit; -1 when unknown.
  int ActiveUnit() const { return m_activeUnit; }
  // Whether cap is known, and then whether it is on (*on); what is wanted while deferring.
  bool Known(uint32_t cap, bool* on) const;

  // From now on Set and SetOnUnit only note what they want, until Flush.
  void Defer() { m_deferring = true; }
  // Sends what the noted capabilities want and the context does not have (making their units
  // active and the active unit again what it was), and stops deferring.
  void Flush();

  // Forgets every state, and what was noted: the next Set and SetActiveUnit are sent. Sends
  // nothing (the context may be gone).
  void Invalidate() {
    m_known = m_pending = 0;
    m_deferring = false;
    m_activeUnit = -1;
  }

 private:
  // The bit of cap (of texture unit `unit` for a unit's capability) in the masks, or -1 for a
  // capability not kept.
  static int Slot(uint32_t cap, int unit);
  // Notes, or sends unless the context has it so, the capability of a slot (-1: sent).
  void Want(int slot, uint32_t cap, bool on);
  void Send(int slot, uint32_t cap, bool on);

  uint64_t m_known = 0;  // one bit per kept capability (see Slot)
  uint64_t m_on = 0;
  bool m_deferring = false;
  uint64_t m_pending = 0;  // noted while deferring
  uint64_t m_wanted = 0;
  int m_activeUnit = -1;
};
