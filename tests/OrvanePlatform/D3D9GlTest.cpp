// Pixels of the Direct3D 9 layer drawn by its OpenGL back end on a real window (Xvfb and Mesa's
// software renderer on CI). Every frame is presented and read back from the retained back buffer;
// each test writes its frame as build-test/artifacts/d3d9gl-<name>.png for a person to look at.
// Without an X display the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/D3D9.h"
#include "OrvanePlatform/GlCallCount.h"
#include "OrvanePlatform/TestDisplay.h"
#include "OrvanePlatform/D3DX9.h"
#include "OrvanePlatform/Wgl.h"
#include "OrvanePlatform/Win32.h"
#include "SeekData/Bytes.h"
#include "SeekData/ImageWriter.h"

namespace {

constexpr UINT kSize = 64;
// Mesa's software renderer rounds combiner and blend arithmetic a little differently from the
// exact values below.
constexpr int kTolerance = 3;

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex {  // 0x1D2: position, normal, diffuse, specular, one set
  float x, y, z, nx, ny, nz;
  D3DCOLOR diffuse, specular;
  float u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct ColorVertex {  // 0x142
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

D3DMATRIX Identity() {
  D3DMATRIX m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// A left-handed perspective projection (vertical field of view, square picture).
D3DMATRIX Perspective(float fovY, float zn, float zf) {
  const float y = 1.0f / std::tan(fovY / 2.0f);
  D3DMATRIX m = {};
  m.m[0][0] = y;
  m.m[1][1] = y;
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zn * zf / (zf - zn);
  return m;
}

class D3D9GlTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    UseTestDisplay();
    const std::string pid = std::to_string(getpid());
    m_className = u"SeekwellD3D9GlTest" + std::u16string(pid.begin(), pid.end());
    m_window = OpenOnTestDisplay([this] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = WindowProc;
      wc.lpszClassName = m_className.c_str();
      RegisterClassW(&wc);
      return CreateWindowExW(0, m_className.c_str(), u"D3D9 test", 0x06CA0000, 0, 0, kSize, kSize, nullptr, nullptr,
                             nullptr, nullptr);
    });
    ASSERT_NE(m_window, nullptr);
    ShowWindow(m_window, SW_SHOW);
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = Parameters(kSize, kSize);
    ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                  &m_device),
              D3D_OK);
    PinOpenGLDriver();
  }

  void TearDown() override {
    if (m_device) {
      EXPECT_EQ(m_device->Release(), 0u);
    }
    if (m_d3d) m_d3d->Release();
    if (m_window) DestroyWindow(m_window);
    if (!m_className.empty()) UnregisterClassW(m_className.c_str(), nullptr);
  }

  D3DPRESENT_PARAMETERS Parameters(UINT width, UINT height) const {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = m_window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return pp;
  }

  void Begin(D3DCOLOR clear) {
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  }

  // Ends the frame, presents it and reads it back; the picture goes to the artifacts.
  void End(const std::string& name) {
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(D3D9ReadBackBuffer(m_device, &m_frame, &m_width, &m_height), D3D_OK);
    ASSERT_EQ(m_frame.size(), static_cast<size_t>(m_width) * m_height);
    Keep(name);
  }

  // 0xRRGGBB of the last frame at (x, y), y from the top.
  DWORD Pixel(UINT x, UINT y) const { return m_frame[static_cast<size_t>(y) * m_width + x] & 0xFFFFFF; }

  static bool Near(DWORD a, DWORD b, int tolerance = kTolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > tolerance || d < -tolerance) return false;
    }
    return true;
  }

  void ExpectPixel(UINT x, UINT y, DWORD rgb) const {
    EXPECT_PRED3(Near, Pixel(x, y), rgb, kTolerance) << "at (" << x << ", " << y << ")";
  }

  void Keep(const std::string& name) const {
    DrawnImage picture;
    picture.width = m_width;
    picture.height = m_height;
    picture.channels = 3;
    for (uint32_t argb : m_frame) {
      picture.pixels.push_back(static_cast<u8>(argb >> 16));
      picture.pixels.push_back(static_cast<u8>(argb >> 8));
      picture.pixels.push_back(static_cast<u8>(argb));
    }
    Bytes png;
    ASSERT_TRUE(EncodePNG(picture, PngOptions{}, &png));
    std::filesystem::create_directories("../artifacts");
    EXPECT_TRUE(WriteFileBytes("../artifacts/d3d9gl-" + name + ".png", png));
  }

  // A texture of width x height from top-down 0xAARRGGBB texels.
  IDirect3DTexture9* Texture(UINT width, UINT height, const std::vector<DWORD>& texels) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTexture(m_device, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    if (!texture) return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, &texels[y * width], width * 4);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
  }

  // A pre-transformed quad (x0, y0)-(x1, y1) in back-buffer pixels, texture (0, 0) to (1, 1).
  void ScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.5f) {
    const ScreenVertex quad[4] = {{x0, y0, z, 1.0f, color, 0.0f, 0.0f},
                                  {x1, y0, z, 1.0f, color, 1.0f, 0.0f},
                                  {x0, y1, z, 1.0f, color, 0.0f, 1.0f},
                                  {x1, y1, z, 1.0f, color, 1.0f, 1.0f}};
    ASSERT_EQ(m_device->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  }

  // A quad of the colour format facing the camera at depth z, corners (-h, h) to (h, -h),
  // clockwise on screen.
  void ColorQuad(float h, float z, D3DCOLOR color) {
    const ColorVertex quad[6] = {{-h, h, z, color, 0, 0}, {h, h, z, color, 1, 0},  {-h, -h, z, color, 0, 1},
                                 {-h, -h, z, color, 0, 1}, {h, h, z, color, 1, 0}, {h, -h, z, color, 1, 1}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(ColorVertex)), D3D_OK);
  }

  HWND m_window = nullptr;
  IDirect3D9* m_d3d = nullptr;
  IDirect3DDevice9* m_device = nullptr;
  std::vector<uint32_t> m_frame;
  UINT m_width = 0, m_height = 0;

 private:
  std::u16string m_className;
};

// A textured, alpha-blended screen quad: texel rows top-down, B,G,R,A bytes, point sampling,
// vertex colours BGRA, and an untextured stage reading opaque white.
TEST_F(D3D9GlTest, TexturedAlphaBlendedScreenQuad) {
  IDirect3DTexture9* texture = Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF});
  ASSERT_NE(texture, nullptr);
  Begin(0xFF000080);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  m_device->SetTexture(0, texture);
  ScreenQuad(0, 0, 32, 32, 0xFFFFFFFF);
  m_device->SetTexture(0, nullptr);
  ScreenQuad(32, 32, 64, 64, 0xFFFF8000);
  End("screen-quad");
  texture->Release();

  ExpectPixel(8, 8, 0xFF0000);
  ExpectPixel(24, 8, 0x00FF00);
  ExpectPixel(8, 24, 0x0000FF);
  ExpectPixel(24, 24, 0x8080BF);  // white at 128/255 over the clear colour
  ExpectPixel(48, 48, 0xFF8000);
  ExpectPixel(48, 8, 0x000080);
}

// A lit mesh from vertex and index buffers: a directional light at 60 degrees from the normal
// gives half its diffuse, the ambient state adds through the material's ambient; the default
// cull mode keeps clockwise triangles.
TEST_F(D3D9GlTest, LitMeshFromBuffers) {
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(LitVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kLitFvf,
                                         D3DPOOL_SYSTEMMEM, &vertices, nullptr),
            D3D_OK);
  ASSERT_EQ(m_device->CreateIndexBuffer(6 * sizeof(WORD), D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices,
                                        nullptr),
            D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
  const LitVertex quad[4] = {{-1, 1, 5, 0, 0, -1, 0xFF00FF00, 0, 0, 0},
                             {1, 1, 5, 0, 0, -1, 0xFF00FF00, 0, 1, 0},
                             {-1, -1, 5, 0, 0, -1, 0xFF00FF00, 0, 0, 1},
                             {1, -1, 5, 0, 0, -1, 0xFF00FF00, 0, 1, 1}};
  std::memcpy(data, quad, sizeof(quad));
  vertices->Unlock();
  ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
  const WORD order[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(data, order, sizeof(order));
  indices->Unlock();

  const D3DMATRIX identity = Identity(), projection = Perspective(0.7853982f, 1.0f, 100.0f);
  m_device->SetTransform(D3DTS_WORLD, &identity);
  m_device->SetTransform(D3DTS_VIEW, &identity);
  m_device->SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT9 light = {};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0.8660254f, 0.0f, 0.5f};
  light.Range = 1000.0f;
  m_device->SetLight(0, &light);
  m_device->LightEnable(0, TRUE);
  D3DMATERIAL9 material = {};
  material.Ambient = {1, 1, 1, 1};
  m_device->SetMaterial(&material);
  m_device->SetRenderState(D3DRS_AMBIENT, 0x00202020);

  Begin(0xFF000000);
  m_device->SetStreamSource(0, vertices, 0, sizeof(LitVertex));
  m_device->SetIndices(indices);
  m_device->SetFVF(kLitFvf);
  ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  End("lit-mesh");
  vertices->Release();
  indices->Release();

  ExpectPixel(32, 32, 0x20A020);  // 0.5 x green + ambient 0x20
  ExpectPixel(2, 2, 0x000000);    // the quad covers the middle of the view only
}

// Linear fog by eye distance: a black quad halfway between fog start and end takes half the
// fog colour.
TEST_F(D3D9GlTest, LinearFog) {
  const D3DMATRIX identity = Identity(), projection = Perspective(0.7853982f, 1.0f, 100.0f);
  m_device->SetTransform(D3DTS_PROJECTION, &projection);
  m_device->SetTransform(D3DTS_VIEW, &identity);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
  m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
  m_device->SetRenderState(D3DRS_FOGEND, FloatBits(10.0f));
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  Begin(0xFF0000FF);
  ColorQuad(1.0f, 5.0f, 0xFF000000);
  m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);  // no mode: no fog at all
  const D3DMATRIX left = [] {
    D3DMATRIX m = Identity();
    m.m[3][0] = -1.6f;
    return m;
  }();
  m_device->SetTransform(D3DTS_WORLD, &left);
  ColorQuad(0.4f, 5.0f, 0xFF000000);
  End("fog");

  ExpectPixel(32, 32, 0x808080);
  ExpectPixel(4, 32, 0x000000);
}

// Two stages: MULTIPLYADD with a complemented diffuse argument (current + texture x (1 -
// diffuse)), then the result times TFACTOR on a stage without a texture.
TEST_F(D3D9GlTest, StageCombination) {
  IDirect3DTexture9* texture = Texture(1, 1, {0xFFC86432});  // 200, 100, 50
  ASSERT_NE(texture, nullptr);
  Begin(0xFF000000);
  m_device->SetTexture(0, texture);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ScreenQuad(0, 0, 64, 64, 0xFF4080C0);
  End("stages");
  texture->Release();

  // (64 + 200 x 191/255, 128 + 100 x 127/255, 192 + 50 x 63/255) x 128/255
  ExpectPixel(32, 32, 0x6B5966);
}

// The scissor rectangle is in back-buffer pixels from the top left, for draws and clears.
TEST_F(D3D9GlTest, Scissor) {
  Begin(0xFF000000);
  const RECT rect = {8, 16, 40, 48};
  m_device->SetScissorRect(&rect);
  m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF);
  const RECT corner = {0, 0, 4, 4};
  m_device->SetScissorRect(&corner);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  End("scissor");

  ExpectPixel(4, 4, 0x000000);
  ExpectPixel(1, 1, 0xFF0000);
  ExpectPixel(8, 16, 0xFFFFFF);
  ExpectPixel(39, 47, 0xFFFFFF);
  ExpectPixel(40, 47, 0x000000);
  ExpectPixel(39, 48, 0x000000);
  ExpectPixel(20, 10, 0x000000);
}

// Stencil counting: a quad that writes no colour counts up, a narrower one counts back down
// (saturating), and a full-screen quad colours only where the count is not 0.
TEST_F(D3D9GlTest, StencilOps) {
  Begin(0xFF000000);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  ScreenQuad(0, 0, 40, 64, 0xFFFFFFFF);
  m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
  ScreenQuad(0, 0, 20, 64, 0xFFFFFFFF);
  ScreenQuad(0, 0, 10, 64, 0xFFFFFFFF);  // saturates at 0
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  m_device->SetRenderState(D3DRS_STENCILREF, 0);
  m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF);
  End("stencil");

  ExpectPixel(5, 32, 0x000000);
  ExpectPixel(15, 32, 0x000000);
  ExpectPixel(30, 32, 0xFFFFFF);
  ExpectPixel(50, 32, 0x000000);
}

// The layer draws into a back buffer of its own, with its own depth and stencil: a window made
// without them, as the game makes it for this renderer, draws the same.
class D3D9GlWindowWithoutDepthTest : public D3D9GlTest {
 protected:
  void SetUp() override {
    PlatformSetWindowDepthBuffer(false);
    D3D9GlTest::SetUp();
  }
  void TearDown() override {
    D3D9GlTest::TearDown();
    PlatformSetWindowDepthBuffer(true);
  }
};

TEST_F(D3D9GlWindowWithoutDepthTest, DepthAndStencilAreTheBackBuffers) {
  PIXELFORMATDESCRIPTOR format{};
  ASSERT_EQ(DescribePixelFormat(GetDC(m_window), 1, sizeof(format), &format), 1);
  EXPECT_EQ(format.cDepthBits, 0);
  EXPECT_EQ(format.cStencilBits, 0);
  Begin(0xFF000000);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  ScreenQuad(16, 0, 40, 64, 0xFFFF0000, 0.25f);  // red, near
  // The first 16 columns are marked in the stencil, without colour or depth.
  m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  ScreenQuad(0, 0, 16, 64, 0xFFFFFFFF);
  // Green, far, over everything the stencil left unmarked.
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  m_device->SetRenderState(D3DRS_STENCILREF, 0);
  m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  ScreenQuad(0, 0, 64, 64, 0xFF00FF00, 0.75f);
  End("window-without-depth");

  ExpectPixel(8, 32, 0x000000);   // marked
  ExpectPixel(28, 32, 0xFF0000);  // behind the red
  ExpectPixel(52, 32, 0x00FF00);
}

// A shader pair in the project's dialect: the row-vector WorldViewProj (a translation in row 3
// moves the quad to the right half), a float constant and the stage-0 sampler. A pixel shader
// alone runs over the fixed-function vertex stage. Missing entries and broken texts fail with
// the compiler's log and make nothing.
TEST_F(D3D9GlTest, ShaderDialect) {
  const std::string text =
      "#ifdef VERTEX_SHADER\n"
      "uniform mat4 WorldViewProj;\n"
      "void vs_main() {\n"
      "  gl_Position = gl_Vertex * WorldViewProj;\n"
      "  gl_FrontColor = gl_Color;\n"
      "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
      "}\n"
      "#endif\n"
      "#ifdef PIXEL_SHADER\n"
      "uniform float u_ratio;\n"
      "uniform sampler2D Texture0;\n"
      "void ps_main() {\n"
      "  gl_FragColor = vec4(texture2D(Texture0, gl_TexCoord[0].xy).rgb * u_ratio, 1.0);\n"
      "}\n"
      "#endif\n";
  ID3DXBuffer *vsCode = nullptr, *psCode = nullptr, *errors = nullptr;
  ID3DXConstantTable *vsTable = nullptr, *psTable = nullptr;
  ASSERT_EQ(D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, "vs_main", "vs_2_0", 0,
                              &vsCode, &errors, &vsTable),
            D3D_OK);
  ASSERT_EQ(D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, "ps_main", "ps_2_0", 0,
                              &psCode, &errors, &psTable),
            D3D_OK);
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(m_device->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()), &vs), D3D_OK);
  ASSERT_EQ(m_device->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), &ps), D3D_OK);
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  IDirect3DTexture9* texture = Texture(1, 1, {0xFFC86432});
  ASSERT_NE(texture, nullptr);

  Begin(0xFF000000);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetVertexDeclaration(declaration);
  m_device->SetVertexShader(vs);
  m_device->SetPixelShader(ps);
  m_device->SetTexture(0, texture);
  D3DMATRIX right = Identity();  // x / 2 + 0.5, y / 2: the middle of the right half
  right.m[0][0] = right.m[1][1] = 0.5f;
  right.m[3][0] = 0.5f;
  EXPECT_EQ(vsTable->SetMatrix(m_device, "WorldViewProj", &right), D3D_OK);
  EXPECT_EQ(psTable->SetFloat(m_device, "u_ratio", 0.5f), D3D_OK);
  EXPECT_NE(psTable->SetFloat(m_device, "u_missing", 0.5f), D3D_OK);
  ColorQuad(1.0f, 0.5f, 0xFFFFFFFF);
  // The pixel side alone: the fixed-function vertex stage with identity transforms puts the
  // quad in clip space as given, on the left half.
  m_device->SetVertexShader(nullptr);
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  EXPECT_EQ(psTable->SetFloat(m_device, "u_ratio", 1.0f), D3D_OK);
  const ColorVertex left[4] = {{-1, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0},
                               {-0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 1, 0},
                               {-1, -0.5f, 0.5f, 0xFFFFFFFF, 0, 1},
                               {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 1, 1}};
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(ColorVertex)), D3D_OK);
  m_device->SetPixelShader(nullptr);
  End("shader");

  ExpectPixel(48, 32, 0x643219);  // (200, 100, 50) x 0.5
  ExpectPixel(24, 32, 0x000000);
  ExpectPixel(4, 32, 0xC86432);
  ExpectPixel(48, 4, 0x000000);

  for (IUnknown* object : std::initializer_list<IUnknown*>{texture, declaration, vs, ps, vsCode, psCode, vsTable, psTable})
    object->Release();
  if (errors) errors->Release();

  const struct {
    const char* text;
    bool logged;
  } failures[] = {
      {"#ifdef PIXEL_SHADER\nvoid ps_main() { gl_FragColor = vec4(1.0); }\n#endif\n", false},  // no vs_main
      {"#ifdef VERTEX_SHADER\nvoid vs_main() { gl_Position = undefined_name; }\n#endif\n", true},
  };
  for (const auto& failure : failures) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* log = nullptr;
    ID3DXConstantTable* table = nullptr;
    EXPECT_LT(D3DXCompileShader(failure.text, static_cast<UINT>(std::strlen(failure.text)), nullptr, nullptr, "vs_main",
                                "vs_2_0", 0, &code, &log, &table),
              0)
        << failure.text;
    EXPECT_EQ(code, nullptr);
    EXPECT_EQ(table, nullptr);
    if (failure.logged) {
      EXPECT_TRUE(log && log->GetBufferSize() > 1) << failure.text;
    }
    if (log) log->Release();
  }
}

// The render target after Present is the presented frame: copied (scaled) into a texture, top
// row first; drawn back with that texture it shows upright. Reset resizes the back buffer.
TEST_F(D3D9GlTest, RenderTargetCopyAfterPresent) {
  Begin(0xFFFF0000);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ScreenQuad(0, 0, 64, 32, 0xFF00FF00);
  End("copy-source");

  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* level = nullptr;
  IDirect3DTexture9* copy = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &target), D3D_OK);
  ASSERT_EQ(D3DXCreateTexture(m_device, 16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &copy), D3D_OK);
  ASSERT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, target, nullptr, nullptr,
                                       D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, 0),
            D3D_OK);
  level->Release();
  target->Release();
  D3DLOCKED_RECT locked;
  ASSERT_EQ(copy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto texel = [&](UINT x, UINT y) {
    DWORD value;
    std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch + x * 4, 4);
    return value & 0xFFFFFF;
  };
  EXPECT_PRED3(Near, texel(8, 2), 0x00FF00u, kTolerance);
  EXPECT_PRED3(Near, texel(8, 13), 0xFF0000u, kTolerance);
  copy->UnlockRect(0);

  Begin(0xFF000000);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetTexture(0, copy);
  ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF);
  m_device->SetTexture(0, nullptr);
  End("copy-drawn");
  copy->Release();
  ExpectPixel(32, 8, 0x00FF00);
  ExpectPixel(32, 56, 0xFF0000);

  D3DPRESENT_PARAMETERS pp = Parameters(32, 16);
  ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
  Begin(0xFF0000FF);
  End("reset");
  EXPECT_EQ(m_width, 32u);
  EXPECT_EQ(m_height, 16u);
  ExpectPixel(31, 15, 0x0000FF);
}

// A frame drawn again as the one before sends OpenGL no capability, texture environment or
// texture parameter: two textures taking turns on a stage with sampler states of their own,
// blending, and a second stage on the white stand-in reading TFACTOR. Binding another texture
// sends the binding alone.
TEST_F(D3D9GlTest, AFrameDrawnAgainSendsNoStageOrCapabilityState) {
  IDirect3DTexture9* red = Texture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
  IDirect3DTexture9* blue = Texture(2, 2, {0x800000FF, 0x800000FF, 0x800000FF, 0x800000FF});
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  auto frame = [&](const std::string& name) {
    Begin(0xFF000000);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    m_device->SetTexture(0, red);
    ScreenQuad(0, 0, 32, 64, 0xFFFFFFFF);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetTexture(0, blue);
    ScreenQuad(32, 0, 64, 64, 0xFFFFFFFF);
    m_device->SetTexture(0, nullptr);
    End(name);
  };
  frame("state-first");
  ResetGlCalls();
  frame("state-again");
  const GlCallCounts calls = GlCalls();
  EXPECT_EQ(calls.enables, 0u);
  EXPECT_EQ(calls.disables, 0u);
  EXPECT_EQ(calls.environments, 0u);
  EXPECT_EQ(calls.parameters, 0u);
  ExpectPixel(16, 32, 0x800000);  // red x TFACTOR
  ExpectPixel(48, 32, 0x000040);  // blue x TFACTOR at alpha 128 over black
  red->Release();
  blue->Release();
}

// A texture's texels reach OpenGL once, before the first draw after they were written: not when
// it was made, nor at each of several writes between two draws. One never written is uploaded
// with its zeros at its first draw, and draws black; one never drawn is never uploaded.
TEST_F(D3D9GlTest, TexelsAreUploadedOnceAndAFreshTextureDrawsItsZeros) {
  ResetGlCalls();
  IDirect3DTexture9* written = Texture(4, 2, std::vector<DWORD>(8, 0xFF00FF00));
  ASSERT_NE(written, nullptr);
  IDirect3DTexture9* fresh = nullptr;
  IDirect3DTexture9* unused = nullptr;
  ASSERT_EQ(D3DXCreateTexture(m_device, 16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &fresh), D3D_OK);
  ASSERT_EQ(D3DXCreateTexture(m_device, 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &unused), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(unused->LockRect(0, &locked, nullptr, 0), D3D_OK);
  ASSERT_EQ(unused->UnlockRect(0), D3D_OK);
  GlCallCounts calls = GlCalls();
  EXPECT_EQ(calls.images, 0u);
  EXPECT_EQ(calls.subImages, 0u);
  EXPECT_EQ(calls.uploadedBytes, 0u);

  Begin(0xFFFF0000);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetTexture(0, fresh);
  ScreenQuad(0, 0, 32, 64, 0xFFFFFFFF);
  m_device->SetTexture(0, written);
  ScreenQuad(32, 0, 64, 64, 0xFFFFFFFF);
  m_device->SetTexture(0, fresh);
  ScreenQuad(0, 0, 16, 16, 0xFFFFFFFF);
  m_device->SetTexture(0, nullptr);
  End("fresh-texture");
  calls = GlCalls();
  EXPECT_EQ(calls.images, 2u);
  EXPECT_EQ(calls.subImages, 0u);
  EXPECT_EQ(calls.uploadedBytes, 4u * 2u * 4u + 16u * 16u * 4u);
  ExpectPixel(16, 32, 0x000000);
  ExpectPixel(48, 32, 0x00FF00);

  // Written twice again: the storage is there, the texels go alone, once, at the next draw.
  for (int write = 0; write < 2; ++write) {
    ASSERT_EQ(written->LockRect(0, &locked, nullptr, 0), D3D_OK);
    ASSERT_EQ(written->UnlockRect(0), D3D_OK);
  }
  EXPECT_EQ(GlCalls().subImages, 0u);
  Begin(0xFFFF0000);
  m_device->SetTexture(0, written);
  ScreenQuad(32, 0, 64, 64, 0xFFFFFFFF);
  m_device->SetTexture(0, nullptr);
  End("fresh-texture-again");
  calls = GlCalls();
  EXPECT_EQ(calls.images, 2u);
  EXPECT_EQ(calls.subImages, 1u);
  for (IDirect3DTexture9* texture : {written, fresh, unused}) texture->Release();
}

}  // namespace
