// The OpenGL headers of this renderer (GLEW first: it replaces gl.h) and small helpers shared
// by its classes. Private to the folder: nothing outside it includes a GL header.
#pragma once

#include <GL/glew.h>
#include <GL/glu.h>

#include "Orvane3D_GL/3DDevice_GL.h"
#include "OrvaneUtils/Types.h"

// glBegin / glDrawElements mode of an entry's primitive kind (0 strip, 1 list, 2 fan, 3 line
// list, 4 line strip, 5 point list); other kinds draw nothing.
inline constexpr GLenum GLPrimitiveTable[] = {GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_TRIANGLE_FAN,
                                              GL_LINES,          GL_LINE_STRIP, GL_POINTS};
inline constexpr u32 GLPrimitiveKindCount = sizeof(GLPrimitiveTable) / sizeof(GLPrimitiveTable[0]);

// An ARGB word (0xAARRGGBB) as red, green, blue, alpha in 0..1.
inline void ArgbToFloats(u32 argb, GLfloat out[4]) {
  constexpr GLfloat kScale = 1.0f / 255.0f;
  out[0] = static_cast<GLfloat>((argb >> 16) & 0xFF) * kScale;
  out[1] = static_cast<GLfloat>((argb >> 8) & 0xFF) * kScale;
  out[2] = static_cast<GLfloat>(argb & 0xFF) * kScale;
  out[3] = static_cast<GLfloat>(argb >> 24) * kScale;
}

// glColor4f of an ARGB word.
inline void ColorArgb(u32 argb) {
  GLfloat c[4];
  ArgbToFloats(argb, c);
  glColor4f(c[0], c[1], c[2], c[3]);
}

// glEnable (on) or glDisable of cap, sent only when the context does not have it so already
// (GLDeviceBlock::caps); a capability of a texture unit is the active unit's. Without a device
// block it is sent.
inline void SetCapability(GLDeviceBlock* device, GLenum cap, bool on) {
  if (device) {
    device->caps.Set(cap, on);
  } else if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

// A pass that sets its capabilities and then changes some again before it draws (every unit
// switched off, then the stages' on) defers them: from DeferCapabilities they are only noted,
// and SendCapabilities sends what then differs from the context (GlCapabilities::Defer).
inline void DeferCapabilities(GLDeviceBlock* device) {
  if (device) device->caps.Defer();
}
inline void SendCapabilities(GLDeviceBlock* device) {
  if (device) device->caps.Flush();
}

// Makes texture unit `unit` active (sent only when another one is); nothing without
// multitexture, where unit 0 is the only one.
inline void ActiveUnit(GLDeviceBlock* device, u32 unit) {
  if (device && device->m_bGLMultitexture) device->caps.SetActiveUnit(static_cast<int>(unit));
}

// Switches texturing off on every unit an entry may use: units 0 to 3 with multitexture,
// else the one unit.
inline void DisableTexturing(GLDeviceBlock* device) {
  if (device && device->m_bGLMultitexture) {
    for (int unit = 0; unit < 4; ++unit) device->caps.SetOnUnit(unit, GL_TEXTURE_2D, false);
    // Later binds without a unit change (captures, uploads) go to unit 0.
    device->caps.SetActiveUnit(0);
  } else {
    SetCapability(device, GL_TEXTURE_2D, false);
  }
}
