#include "Orvane3D_GL/3DView_GL.h"

#include "GL.h"
#include "OrvaneUtils/SharedInfos.h"

void C3DView_GL::ApplyViewTransform() {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m_pSharedInfos->m_matProjection);
}

void C3DView_GL::ApplyScreenTransform() {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m_pSharedInfos->m_matProjectionScreen);
}

i32 C3DView_GL::SetViewport(u32 x, u32 y, u32 width, u32 height) {
  C3DView::SetViewport(x, y, width, height);
  // OpenGL counts rows from the bottom of the frame buffer (the real height), as for the scissor.
  const i64 bottom = static_cast<i64>(m_pSharedInfos->m_nRealHeight) - y - height;
  glViewport(static_cast<GLint>(x), static_cast<GLint>(bottom < 0 ? 0 : bottom), static_cast<GLsizei>(width),
             static_cast<GLsizei>(height));
  return 0;
}

i32 C3DView_GL::DisableScissor() {
  C3DView::DisableScissor();
  SetCapability(DeviceGL(m_pSharedInfos), GL_SCISSOR_TEST, false);
  return 0;
}

// OpenGL counts scissor rows from the bottom of the frame buffer, whose height is the real
// size (the virtual size only matches it when the window is at the design size).
i32 C3DView_GL::SetScissor(u32 x, u32 y, u32 width, u32 height) {
  C3DView::SetScissor(x, y, width, height);
  const i64 bottom = static_cast<i64>(m_pSharedInfos->m_nRealHeight) - y - height;
  glScissor(static_cast<GLint>(x), static_cast<GLint>(bottom), static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  SetCapability(DeviceGL(m_pSharedInfos), GL_SCISSOR_TEST, true);
  return 0;
}
