// A wrapped paragraph drawn through the OpenGL renderer from a DejaVu Sans sheet, kept as a
// picture for a person to look at: build-test/artifacts/text_paragraph.png (the tests run in
// build-test/tests). Without an X display the test skips.
#include <algorithm>
#include <filesystem>
#include <string>

#include "Orvane3D_GL/GlFixture.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/ImageWriter.h"

namespace {

constexpr int kWidth = 512, kHeight = 256;

class TextParagraphGl : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SEEKWELL_NO_GAMMA", "1", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
    const std::string pid = std::to_string(getpid());
    m_className = u"SeekwellTextTest" + std::u16string(pid.begin(), pid.end());
    for (int attempt = 0; attempt < 5 && !window; ++attempt) {
      if (attempt) {
        PlatformSetBackend(nullptr);
        usleep(50000);
      }
      WNDCLASSW wc{};
      wc.lpfnWndProc = GlTestWindowProc;
      wc.lpszClassName = m_className.c_str();
      RegisterClassW(&wc);
      window = CreateWindowExW(0, m_className.c_str(), u"Text test", 0x06CA0000, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
    }
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = s->m_nRealWidth = kWidth;
    s->m_nVirtualHeight = s->m_nRealHeight = kHeight;
    s->m_fFactorX = s->m_fFactorY = 1.0f;
    s->m_nOrientation = 1;
    s->m_fViewNear = 1.0f;
    s->m_fViewFar = 1000.0f;
    s->m_fViewNearScreen = -1000.0f;
    s->m_fViewFarScreen = 1000.0f;
    s->m_fViewFieldDeg = 45.0f;
    s->m_bAlphaBlend = {1, 1};
    s->m_bDepthWrite = {1, 1};
    s->m_nColorClear = 0xFF203040;
    math.Identity(s->m_matCamera);
    s->m_module3D.pDescriptor = &g_aRendererDescriptors[4];
    engine = new C3DEngine_GL(s);
    world.m_p3DEngine = engine;
    ASSERT_EQ(engine->Load(window), 0);
    PinOpenGLDriver();
    engine->m_pView->RefreshView();
    engine->m_pView->UpdateProjection();
    engine->m_pView->SetViewport(0, 0, kWidth, kHeight);
  }
  void TearDown() override {
    if (engine) {
      engine->Release();
      delete engine;
    }
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
    if (window) DestroyWindow(window);
    if (!m_className.empty()) UnregisterClassW(m_className.c_str(), nullptr);
  }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngine_GL* engine = nullptr;
  HWND window = nullptr;

 private:
  std::u16string m_className;
};

TEST_F(TextParagraphGl, DrawsAWrappedParagraph) {
  CLumenFont font(s);
  ASSERT_EQ(font.Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024), 0);
  ASSERT_EQ(font.LoadFontTTFFromFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30, 3), 0);
  const wchar* paragraph =
      u"The lighthouse keeper left three things on the table: a brass key, a folded map "
      u"and a note that said \u00ABlook under the stairs!\u00BB. Find them all before the tide comes in.";
  wchar wrapped[512];
  font.WrapText(20.0f, 24.0f, paragraph, wrapped, 512, 460, u' ', u"\u00AB", u"!?\u00BB", 0);
  ASSERT_EQ(engine->BeginScene(), 0);
  vec3 end;
  font.DrawText(&end, u"Seekwell", 256, 30, 0, TEXT_CENTER_X | TEXT_CENTER_Y | TEXT_SHADOW, 0xFFFFD060, 30.0f, 34.0f,
                nullptr, nullptr, 0);
  font.DrawText(&end, wrapped, 24, 64, 0, 0, 0xFFFFFFFF, 20.0f, 24.0f, nullptr, nullptr, 0);

  DrawnImage picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.channels = 3;
  picture.pixels.resize(kWidth * kHeight * 3);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, picture.pixels.data());
  for (int y = 0; y < kHeight / 2; ++y) {
    std::swap_ranges(picture.At(0, y), picture.At(0, y + 1), picture.At(0, kHeight - 1 - y));
  }
  // Text lights up pixels of the first paragraph line; the margin keeps the clear colour.
  u32 lit = 0;
  for (int y = 64; y < 88; ++y) {
    for (int x = 24; x < 480; ++x) lit += picture.At(x, y)[0] > 200;
  }
  EXPECT_GT(lit, 200u);
  EXPECT_EQ(picture.At(4, 250)[0], 0x20);
  Bytes png;
  ASSERT_TRUE(EncodePNG(picture, PngOptions{}, &png));
  std::filesystem::create_directories("../artifacts");
  EXPECT_TRUE(WriteFileBytes("../artifacts/text_paragraph.png", png));
  EXPECT_EQ(engine->EndScene(), 0);
  font.Release();
}

}  // namespace
