/*
 * Darkens the part of the screen that lies in one caster's shadow volume. Draw first renders the
 * volume's side and cap triangles into the stencil buffer alone, counting up for one winding and
 * down for the other, and then blends a black quad over the pixels whose count is not zero. The
 * count is tested against the depth buffer, so the surfaces that receive the shadow must be drawn
 * before.
 */
#include "Orvane3D_GL/3DStencilShadow_GL.h"

#include <algorithm>

#include "GL.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DView.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// The vertices of a list that are really there: the count, kept to whole triangles and to the
// list's capacity.
u32 UsableVertices(const f32* list, u32 count, u32 capacity) {
  if (!list) return 0;
  // Whole triangles only: a count of 100 with a capacity of 64 gives 64 / 3 * 3 = 63 vertices, or
  // 189 floats read.
  return std::min(count, capacity) / 3 * 3;
}

void ApplyViewTransform(C3DView* view) {
  if (view) view->ApplyViewTransform();
}

}  // namespace

void C3DStencilShadow_GL::DrawTriangles(const f32* list, u32 count) {
  glBegin(GL_TRIANGLES);
  for (u32 v = 0; v < count; ++v) glVertex3f(list[3 * v], list[3 * v + 1], list[3 * v + 2]);
  glEnd();
}

void C3DStencilShadow_GL::Draw(u32 index) {
  C3DStencilShadow::Draw(index);
  if (index >= m_nCasterCount || !m_pCasters) return;
  const ShadowCasterRecord& r = m_pCasters[index];
  const u32 sides = UsableVertices(r.pSideList, r.nSideCount, r.nCapacity);
  const u32 caps = UsableVertices(r.pCapList, r.nCapCount, r.nCapacity);
  if (sides == 0) return;
  const CSharedInfos* s = m_pSharedInfos;
  GLDeviceBlock* device = DeviceGL(m_pSharedInfos);
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  C3DView* view = engine ? engine->m_pView : nullptr;

  SetCapability(device, GL_DEPTH_TEST, true);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  SetCapability(device, GL_COLOR_MATERIAL, false);
  SetCapability(device, GL_TEXTURE_2D, false);
  // The volume is in world space under the view matrix that BeginScene loaded.
  ApplyViewTransform(view);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();

  glCullFace(GL_FRONT);
  SetCapability(device, GL_CULL_FACE, true);
  SetCapability(device, GL_LIGHTING, false);
  // The volume is tested against the scene's depth but must not write its own, or the second pass
  // would be tested against the first.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  SetCapability(device, GL_STENCIL_TEST, true);
  // Each call starts a new count and blends its own quad, so where the shadows of two casters
  // overlap the screen is darkened twice.
  glClear(GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFF);
  SetCapability(device, GL_BLEND, true);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.0f, 0.0f, 0.0f, 0.0f);

  // With front faces culled: up for the clockwise triangles, down for the counter-clockwise
  // ones; the caps count in both passes.
  const GLenum passes[2][2] = {{GL_CCW, GL_INCR}, {GL_CW, GL_DECR}};
  // The counting-up pass must come first, because GL_DECR stops at 0. With one triangle of each
  // winding in front of a surface the count goes 0, 1, 0 and the pixel stays lit; in reverse order
  // it would go 0, 0, 1 and be darkened.
  for (const auto& pass : passes) {
    glFrontFace(pass[0]);
    glStencilOp(GL_KEEP, GL_KEEP, pass[1]);
    DrawTriangles(r.pSideList, sides);
    if (caps) DrawTriangles(r.pCapList, caps);
  }

  // The shadow: black of alpha 1 - A/255 wherever the count is not zero.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  SetCapability(device, GL_DEPTH_TEST, false);
  SetCapability(device, GL_BLEND, true);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_NOTEQUAL, 0, 0xFFFFFFFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // Front faces are still culled, so the quad appears only if the screen transform makes its
  // corners run clockwise in the window. Its corner order and this setting must change together.
  glFrontFace(GL_CCW);
  if (view) view->ApplyScreenTransform();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  constexpr f32 kInv255 = 1.0f / 255.0f;
  // Only the top byte of the colour counts: 0x80 gives 1 - 128/255, about 0.5, 0xFF gives no
  // darkening and 0 gives full black.
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f - static_cast<f32>(m_nShadowColor >> 24) * kInv255);
  const GLint w = s->m_nVirtualWidth, h = s->m_nVirtualHeight;
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(w, 0);
  glVertex2i(w, h);
  glVertex2i(0, h);
  glEnd();
  glPopMatrix();

  SetCapability(device, GL_DEPTH_TEST, true);
  SetCapability(device, GL_STENCIL_TEST, false);
  SetCapability(device, GL_BLEND, false);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);

  // Shows the volume as white lines from both sides. The view transform is applied again because
  // the screen transform has replaced it, and the fill mode must come back or later drawing would
  // be outlines.
  if (m_bShowConstruct) {
    ApplyViewTransform(view);
    glMatrixMode(GL_MODELVIEW);
    SetCapability(device, GL_LIGHT0, false);
    SetCapability(device, GL_CULL_FACE, false);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (u32 v = 0; v < sides; ++v) glVertex3f(r.pSideList[3 * v], r.pSideList[3 * v + 1], r.pSideList[3 * v + 2]);
    for (u32 v = 0; v < caps; ++v) glVertex3f(r.pCapList[3 * v], r.pCapList[3 * v + 1], r.pCapList[3 * v + 2]);
    glEnd();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  // Matches the push made before the volume; both paths arrive here with the model-view matrix
  // selected.
  glPopMatrix();
}
