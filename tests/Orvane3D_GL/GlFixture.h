// A loaded OpenGL renderer on a real window (Xvfb and Mesa's software renderer on CI), with
// the world data a small scene needs, and helpers to build quads and read the pixels back.
// Without an X display the tests skip.
//
// The window is 64 x 64 pixels unless a derived fixture asks for another size; virtual and real
// sizes match it, so one virtual pixel is one frame-buffer pixel. The camera sits at the origin
// looking along +z.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D/TestView.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/TestDisplay.h"
#include "OrvaneUtils/SharedInfos.h"
#include "SeekData/ImageWriter.h"

// The window procedure of the test windows.
inline LRESULT GlTestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// 0xRRGGBB of a read-back pixel.
using Rgb = u32;

class GlTest : public testing::Test {
 protected:
  static constexpr int kSize = 64;

  explicit GlTest(int width = kSize, int height = kSize, u32 clearColor = 0xFF000000)
      : m_width(width), m_height(height), m_clearColor(clearColor) {}

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    UseTestDisplay();
    const std::string pid = std::to_string(getpid());
    m_className = u"SeekwellGlTest" + std::u16string(pid.begin(), pid.end());
    window = OpenOnTestDisplay([this] { return OpenWindow(); });
    ASSERT_NE(window, nullptr);

    s = world.m_pSharedInfos;
    world.m_p3DMath = &math;
    SetTestView(s, &math, static_cast<u16>(m_width), static_cast<u16>(m_height));
    s->m_nColorClear = m_clearColor;
    s->m_module3D.pDescriptor = &g_aRendererDescriptors[4];
    engine = new C3DEngine_GL(s);
    world.m_p3DEngine = engine;
    ASSERT_EQ(engine->Load(window), 0);
    PinOpenGLDriver();
    engine->m_pView->RefreshView();
    engine->m_pView->UpdateProjection();
    engine->m_pView->SetViewport(0, 0, m_width, m_height);
  }

  void TearDown() override {
    if (engine) {
      engine->Release();
      delete engine;
    }
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
    // The platform's SDL back end stays for the next test: one display connection per process.
    if (window) DestroyWindow(window);
    if (!m_className.empty()) UnregisterClassW(m_className.c_str(), nullptr);
  }

  // A shown window of the fixture's size and the test's class, or null.
  HWND OpenWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = GlTestWindowProc;
    wc.lpszClassName = m_className.c_str();
    RegisterClassW(&wc);
    HWND opened = CreateWindowExW(0, m_className.c_str(), u"GL test", 0x06CA0000, 0, 0, m_width, m_height, nullptr, nullptr,
                                  nullptr, nullptr);
    if (opened) ShowWindow(opened, SW_SHOW);
    return opened;
  }

  // The pixel at (x, y) of the frame being drawn (or the one just presented), y from the top.
  Rgb Pixel(int x, int y) const {
    u8 p[4] = {};
    glReadPixels(x, m_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (static_cast<u32>(p[0]) << 16) | (p[1] << 8) | p[2];
  }

  // The frame being drawn as a top-down RGB picture (OpenGL's rows run bottom-up).
  DrawnImage Frame() const {
    DrawnImage picture;
    picture.width = m_width;
    picture.height = m_height;
    picture.channels = 3;
    picture.pixels.resize(static_cast<size_t>(m_width) * m_height * 3);
    glReadPixels(0, 0, m_width, m_height, GL_RGB, GL_UNSIGNED_BYTE, picture.pixels.data());
    for (int y = 0; y < m_height / 2; ++y)
      std::swap_ranges(picture.At(0, y), picture.At(0, y + 1), picture.At(0, m_height - 1 - y));
    return picture;
  }

  // Writes a picture as build-test/artifacts/NAME (the tests run in build-test/tests), for a
  // person to look at.
  static void KeepPicture(const DrawnImage& picture, const std::string& name) {
    Bytes png;
    ASSERT_TRUE(EncodePNG(picture, PngOptions{}, &png));
    std::filesystem::create_directories("../artifacts");
    EXPECT_TRUE(WriteFileBytes("../artifacts/" + name, png));
  }

  // A screen object holding one quad (x0, y0)-(x1, y1) in virtual pixels: two clockwise
  // triangles of a triangle list, colour argb, texture coordinates (0, 0) at the top left to
  // (1, 1) at the bottom right, drawn at depth z. Update(1) has run.
  C3DObject* ScreenQuad(f32 x0, f32 y0, f32 x1, f32 y1, u32 argb, u32 renderFlags, f32 z = 0.0f,
                        u32 creationFlags = OBJECT_SCREEN) {
    C3DObject* quad = engine->CreateObject(creationFlags, renderFlags);
    if (!quad) return nullptr;
    quad->InitConstruct(1, 4, 6);
    quad->LockIndices();
    quad->SetVertex(0, x0, y0, z, argb, 0.0f, 0.0f);
    quad->SetVertex(1, x1, y0, z, argb, 1.0f, 0.0f);
    quad->SetVertex(2, x0, y1, z, argb, 0.0f, 1.0f);
    quad->SetVertex(3, x1, y1, z, argb, 1.0f, 1.0f);
    const u32 indexes[6] = {0, 1, 2, 2, 1, 3};
    for (u32 i = 0; i < 6; ++i) quad->SetIndex(i, indexes[i]);
    quad->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    quad->Update(1);
    return quad;
  }

  // A lit-kind object (drawn without lighting unless the flags ask) holding a 20 x 20 quad
  // centred on the view axis at distance z, which covers the whole window from z = 2 to 24.
  C3DObject* WorldQuad(f32 z, u32 argb, u32 renderFlags) {
    return ScreenQuad(-10.0f, 10.0f, 10.0f, -10.0f, argb, renderFlags, z, OBJECT_LIT);
  }

  // A texture of the engine from tightly packed bottom-up pixels.
  C3DTexture* Texture(u16 width, u16 height, u8 bits, const u8* pixels, u32 flags = 0x8, u32 options = 0x9) {
    C3DTexture* texture = engine->CreateTexture(flags, options);
    if (texture && texture->CreateTexture(width, height, bits, pixels, nullptr) < 0) {
      engine->ReleaseTexture(texture, 1);
      return nullptr;
    }
    return texture;
  }

  CWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  C3DEngine_GL* engine = nullptr;
  HWND window = nullptr;

 private:
  int m_width, m_height;
  u32 m_clearColor;
  std::u16string m_className;
};
