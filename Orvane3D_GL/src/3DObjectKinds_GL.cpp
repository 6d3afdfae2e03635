/*
 * Defines four kinds of drawable object by handing C3DObject_GL a vertex layout, from whose
 * offsets the shared code stores and draws the records. A layout gives the record size, then the
 * places of colour, normal, specular and two coordinate sets. The screen kind also replaces
 * ApplyView, to draw under the screen transform.
 */
#include "Orvane3D_GL/3DObjectKinds_GL.h"

#include <cstddef>

#include "GL.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DView.h"

namespace {

// Marks a field that a record lacks. Real offsets start at 0, so C3DObject_GL tests for zero or
// above.
constexpr i8 kNone = -1;

// Offsets of the records' fields (all below 48, so they fit the layout's i8).
#define OFFSET(Record, field) static_cast<i8>(offsetof(Record, field))

// The closing true asks DrawImmediate for a zero normal per vertex, as these records hold none.
constexpr VertexLayoutGL kScreenLayout = {sizeof(ScreenVertexGL), OFFSET(ScreenVertexGL, red), kNone, kNone,
                                          OFFSET(ScreenVertexGL, u),   kNone,                       true};
constexpr VertexLayoutGL kPointLayout = {sizeof(PointVertexGL), OFFSET(PointVertexGL, red), kNone, kNone,
                                         kNone,                 kNone,                      false};
constexpr VertexLayoutGL kNormalLayout = {sizeof(NormalVertexGL),        OFFSET(NormalVertexGL, red),
                                          OFFSET(NormalVertexGL, nx),    OFFSET(NormalVertexGL, specular),
                                          OFFSET(NormalVertexGL, u),     kNone,
                                          false};
// The one layout with a second coordinate set, so SetVertexUV2 has an effect on this kind alone.
constexpr VertexLayoutGL kMultiLayout = {sizeof(MultiVertexGL),       OFFSET(MultiVertexGL, red),
                                         OFFSET(MultiVertexGL, nx),   OFFSET(MultiVertexGL, specular),
                                         OFFSET(MultiVertexGL, ua),   OFFSET(MultiVertexGL, ub),
                                         false};

#undef OFFSET

}  // namespace

C3DObjectScreen_GL::C3DObjectScreen_GL(CSharedInfos* sharedInfos) : C3DObject_GL(sharedInfos, kScreenLayout) {}

void C3DObjectScreen_GL::ApplyView() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->ApplyScreenTransform();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The matrix replaces the view matrix instead of multiplying it. The push above is undone by
  // PopModelMatrix.
  if (m_pMatrix) {
    glLoadMatrixf(m_pMatrix);
  } else {
    glLoadIdentity();
  }
}

C3DObjectPointSprite_GL::C3DObjectPointSprite_GL(CSharedInfos* sharedInfos)
    : C3DObject_GL(sharedInfos, kPointLayout) {}

C3DObjectNormal_GL::C3DObjectNormal_GL(CSharedInfos* sharedInfos) : C3DObject_GL(sharedInfos, kNormalLayout) {}

C3DObjectMultiTextures_GL::C3DObjectMultiTextures_GL(CSharedInfos* sharedInfos)
    : C3DObject_GL(sharedInfos, kMultiLayout) {}
