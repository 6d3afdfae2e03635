/*
 * Mirrors OpenGL's enable switches in bit masks, one bit per slot, so that a glEnable or glDisable
 * that would change nothing is skipped. Set and SetOnUnit turn a capability into a slot and pass
 * it to Want, which sends it at once or, while deferring, only notes it until Flush sends the last
 * value asked for. m_known tells which bits of m_on hold a value already sent. The active texture
 * unit is mirrored too, so a switch or unit changed by a direct GL call leaves the mirror out of
 * step.
 */
#include "OrvanePlatform/GlCapabilities.h"

#include <GL/glew.h>

namespace {

// The capabilities kept, by bit: the context-wide ones (the eight lights among them), then those
// of each texture unit in turn.
constexpr GLenum kContextCaps[] = {GL_BLEND,         GL_ALPHA_TEST, GL_DEPTH_TEST,   GL_STENCIL_TEST, GL_SCISSOR_TEST,
                                   GL_CULL_FACE,     GL_FOG,        GL_LIGHTING,     GL_COLOR_MATERIAL, GL_NORMALIZE,
                                   GL_COLOR_SUM,     GL_POINT_SPRITE, GL_POINT_SMOOTH, GL_LIGHT0,      GL_LIGHT1,
                                   GL_LIGHT2,        GL_LIGHT3,     GL_LIGHT4,       GL_LIGHT5,       GL_LIGHT6,
                                   GL_LIGHT7};
constexpr GLenum kUnitCaps[] = {GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
constexpr int kContextCount = static_cast<int>(sizeof(kContextCaps) / sizeof(kContextCaps[0]));
constexpr int kPerUnit = static_cast<int>(sizeof(kUnitCaps) / sizeof(kUnitCaps[0]));
static_assert(kContextCount + kPerUnit * GlCapabilities::kUnitCount <= 64, "one mask word");
static_assert(kContextCount == 21 && kContextCaps[12] == GL_POINT_SMOOTH && kContextCaps[13] == GL_LIGHT0,
              "Slot follows the table");

// CapOf and UnitOf undo Slot: GL_TEXTURE_GEN_S on unit 2 is slot 21 + 2 * 5 + 1 = 32, and (32 -
// 21) % 5 = 1 and 11 / 5 = 2 lead back.
GLenum CapOf(int slot) {
  return slot < kContextCount ? kContextCaps[slot] : kUnitCaps[(slot - kContextCount) % kPerUnit];
}

int UnitOf(int slot) { return slot < kContextCount ? -1 : (slot - kContextCount) / kPerUnit; }

}  // namespace

// A switch over the tables above, which every Set goes through.
int GlCapabilities::Slot(uint32_t cap, int unit) {
  switch (cap) {
    case GL_BLEND: return 0;
    case GL_ALPHA_TEST: return 1;
    case GL_DEPTH_TEST: return 2;
    case GL_STENCIL_TEST: return 3;
    case GL_SCISSOR_TEST: return 4;
    case GL_CULL_FACE: return 5;
    case GL_FOG: return 6;
    case GL_LIGHTING: return 7;
    case GL_COLOR_MATERIAL: return 8;
    case GL_NORMALIZE: return 9;
    case GL_COLOR_SUM: return 10;
    case GL_POINT_SPRITE: return 11;
    case GL_POINT_SMOOTH: return 12;
    default: break;
  }
  if (cap >= GL_LIGHT0 && cap <= GL_LIGHT7) return 13 + static_cast<int>(cap - GL_LIGHT0);
  int index;
  switch (cap) {
    case GL_TEXTURE_2D: index = 0; break;
    case GL_TEXTURE_GEN_S: index = 1; break;
    case GL_TEXTURE_GEN_T: index = 2; break;
    case GL_TEXTURE_GEN_R: index = 3; break;
    case GL_TEXTURE_GEN_Q: index = 4; break;
    default: return -1;
  }
  // -1 stands for an untracked capability or unit: it goes straight to GL, even while deferring,
  // and is not remembered.
  return unit >= 0 && unit < kUnitCount ? kContextCount + unit * kPerUnit + index : -1;
}

void GlCapabilities::Send(int slot, uint32_t cap, bool on) {
  // Slot -1 gives an empty bit, which never skips the call and leaves both masks unchanged.
  const uint64_t bit = slot >= 0 ? uint64_t{1} << slot : 0;
  if (bit && (m_known & bit) && ((m_on & bit) != 0) == on) return;
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
  m_known |= bit;
  m_on = on ? m_on | bit : m_on & ~bit;
}

void GlCapabilities::Want(int slot, uint32_t cap, bool on) {
  if (!m_deferring || slot < 0) {
    // Selects the unit only when Send will really call GL; this test repeats Send's, so the two
    // must change together.
    if (UnitOf(slot) >= 0 && ((m_known >> slot & 1) == 0 || ((m_on >> slot & 1) != 0) != on)) {
      SetActiveUnit(UnitOf(slot));
    }
    Send(slot, cap, on);
    return;
  }
  const uint64_t bit = uint64_t{1} << slot;
  m_pending |= bit;
  m_wanted = on ? m_wanted | bit : m_wanted & ~bit;
}

void GlCapabilities::Set(uint32_t cap, bool on) { Want(Slot(cap, m_activeUnit), cap, on); }

void GlCapabilities::SetOnUnit(int unit, uint32_t cap, bool on) {
  const int slot = Slot(cap, unit);
  // Without a slot Want cannot tell the unit, so it is selected here.
  if (slot < 0) SetActiveUnit(unit);
  Want(slot, cap, on);
}

void GlCapabilities::SetActiveUnit(int unit) {
  if (unit == m_activeUnit) return;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  m_activeUnit = unit;
}

void GlCapabilities::Flush() {
  // Cleared first, or Want would put every bit back into m_pending instead of sending it.
  m_deferring = false;
  const int active = m_activeUnit;
  for (int slot = 0; m_pending; ++slot) {
    const uint64_t bit = uint64_t{1} << slot;
    if (!(m_pending & bit)) continue;
    m_pending &= ~bit;
    Want(slot, CapOf(slot), (m_wanted & bit) != 0);
  }
  if (active >= 0) SetActiveUnit(active);
}

bool GlCapabilities::Known(uint32_t cap, bool* on) const {
  const int slot = Slot(cap, m_activeUnit);
  if (slot < 0) return false;
  const uint64_t bit = uint64_t{1} << slot;
  // A deferred value wins over the one GL has now, so a caller reads back what was last set.
  if (m_pending & bit) {
    *on = (m_wanted & bit) != 0;
    return true;
  }
  if (!(m_known & bit)) return false;
  *on = (m_on & bit) != 0;
  return true;
}
