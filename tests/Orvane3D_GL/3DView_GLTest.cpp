#include "Orvane3D_GL/3DView_GL.h"

#include "GlFixture.h"

namespace {

using GlView = GlTest;

TEST_F(GlView, ScissorRowsCountFromTheTopOfTheFrameBuffer) {
  // A virtual screen twice the window's height: the rectangle is in frame-buffer pixels.
  s->m_nVirtualHeight = 2 * kSize;
  C3DView* view = engine->m_pView;
  ASSERT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(view->SetScissor(10, 20, 30, 40), 0);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[1], kSize - 20 - 40);
  EXPECT_EQ(box[2], 30);
  EXPECT_EQ(box[3], 40);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

  s->m_nVirtualHeight = kSize;
  engine->m_pView->UpdateProjection();
  ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF, 0)->Render();
  EXPECT_EQ(Pixel(20, 30), 0xFFFFFFu);  // inside
  EXPECT_EQ(Pixel(20, 10), 0x000000u);  // above
  EXPECT_EQ(Pixel(20, 62), 0x000000u);  // below
  EXPECT_EQ(Pixel(50, 30), 0x000000u);  // right of it
  EXPECT_EQ(view->DisableScissor(), 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GlView, TransformsLoadTheProjectionsAndTheViewportIsSet) {
  C3DView* view = engine->m_pView;
  EXPECT_EQ(view->SetViewport(2, 4, 30, 20), 0);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 2);
  // Rows are counted from the top, as for the scissor: OpenGL's from the frame buffer's bottom.
  EXPECT_EQ(viewport[1], s->m_nRealHeight - 4 - 20);
  EXPECT_EQ(viewport[2], 30);
  EXPECT_EQ(viewport[3], 20);

  GLfloat projection[16] = {};
  view->ApplyScreenTransform();
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_EQ(projection[5], s->m_matProjectionScreen[5]);
  view->ApplyViewTransform();
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], s->m_matProjection[i]) << i;
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
}

}  // namespace
