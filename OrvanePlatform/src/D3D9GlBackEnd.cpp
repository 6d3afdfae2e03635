// The OpenGL back end's device: context, offscreen back buffer, clears, presentation and caps.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "D3D9Gl.h"

namespace d3d9gl {

GlBackEnd::~GlBackEnd() {
  if (!m_context) return;
  if (MakeCurrent()) {
    glUseProgram(0);
    for (auto& [key, program] : m_programs)
      if (program.name) glDeleteProgram(program.name);
    for (auto& [buffer, object] : m_buffers) glDeleteBuffers(1, &object.name);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_pipeline.Destroy();
    DeleteBackBuffer();
  }
  wglDeleteContext(m_context);
  if (m_dc) ReleaseDC(m_window, m_dc);
}

bool GlBackEnd::MakeCurrent() {
  if (!m_context) return false;
  if (wglGetCurrentContext() == m_context) return true;
  if (!wglMakeCurrent(m_dc, m_context)) return false;
  // Another context had the thread: the next draw sends every state again rather than trust
  // what was sent before the change of context.
  m_pipeline.Invalidate();
  return true;
}

void GlBackEnd::ClientSize(GLsizei* width, GLsizei* height) const {
  RECT client = {0, 0, 0, 0};
  if (!GetClientRect(m_window, &client)) client = {0, 0, 0, 0};
  *width = std::max<LONG>(0, client.right - client.left);
  *height = std::max<LONG>(0, client.bottom - client.top);
}

// Direct3D's DEFAULT interval waits for the vertical blank; the engine passes it when it does
// not want to wait (ONE when it does), so only ONE and above wait here.
void GlBackEnd::SetInterval(UINT interval) {
  wglSwapIntervalEXT(interval != D3DPRESENT_INTERVAL_IMMEDIATE && interval >= D3DPRESENT_INTERVAL_ONE ? 1 : 0);
}

HRESULT GlBackEnd::Start(HWND focusWindow, D3DPRESENT_PARAMETERS* parameters) {
  if (m_context || !parameters) return D3DERR_INVALIDCALL;
  m_window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
  if (!m_window) return D3DERR_NOTAVAILABLE;
  m_dc = GetDC(m_window);
  m_context = m_dc ? wglCreateContext(m_dc) : nullptr;
  // GLEW loads the entry points once the context is current; its GLX part needs an X display,
  // which an EGL context lacks, while the OpenGL entry points are loaded before that check.
  const bool current = m_context && wglMakeCurrent(m_dc, m_context);
  const GLenum glew = current ? glewInit() : GLEW_ERROR_NO_GL_VERSION;
  if (!current || (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) || !GLEW_VERSION_2_0 ||
      !GLEW_ARB_framebuffer_object) {
    if (m_context) wglDeleteContext(m_context);
    if (m_dc) ReleaseDC(m_window, m_dc);
    m_context = nullptr;
    m_dc = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  m_clipControl = GLEW_ARB_clip_control != 0;
  if (m_clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  GLsizei width = static_cast<GLsizei>(parameters->BackBufferWidth);
  GLsizei height = static_cast<GLsizei>(parameters->BackBufferHeight);
  if (!width || !height) ClientSize(&width, &height);
  if (!MakeBackBuffer(width, height)) {
    wglDeleteContext(m_context);
    ReleaseDC(m_window, m_dc);
    m_context = nullptr;
    m_dc = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  parameters->BackBufferWidth = static_cast<UINT>(width);
  parameters->BackBufferHeight = static_cast<UINT>(height);
  SetInterval(parameters->PresentationInterval);
  m_pipeline.Create(m_clipControl);
  m_pipeline.SetBackBufferHeight(m_height);
  return D3D_OK;
}

HRESULT GlBackEnd::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters || !MakeCurrent()) return D3DERR_INVALIDCALL;
  if (parameters->hDeviceWindow && parameters->hDeviceWindow != m_window) {
    // The world re-created its window (a display change): the context moves to the new one.
    HDC dc = GetDC(parameters->hDeviceWindow);
    if (!dc || !wglMakeCurrent(dc, m_context)) return D3DERR_NOTAVAILABLE;
    if (m_dc) ReleaseDC(m_window, m_dc);
    m_window = parameters->hDeviceWindow;
    m_dc = dc;
  }
  GLsizei width = static_cast<GLsizei>(parameters->BackBufferWidth);
  GLsizei height = static_cast<GLsizei>(parameters->BackBufferHeight);
  if (!width || !height) ClientSize(&width, &height);
  if (!MakeBackBuffer(width, height)) return D3DERR_NOTAVAILABLE;
  parameters->BackBufferWidth = static_cast<UINT>(width);
  parameters->BackBufferHeight = static_cast<UINT>(height);
  SetInterval(parameters->PresentationInterval);
  // The device returns to Direct3D's defaults: everything is sent again at the next draw.
  m_pipeline.SetBackBufferHeight(m_height);
  m_arrays.valid = false;
  m_arrays.clientUnit = -1;
  return D3D_OK;
}

bool GlBackEnd::MakeBackBuffer(GLsizei width, GLsizei height) {
  if (width <= 0 || height <= 0 || width > m_maxTextureSize || height > m_maxTextureSize) return false;
  if (m_backBuffer.nFrame && width == m_width && height == m_height) return true;
  if (!CreateGlFrameBuffer(width, height, &m_backBuffer)) return false;
  m_width = width;
  m_height = height;
  return true;
}

void GlBackEnd::DeleteBackBuffer() {
  DeleteGlFrameBuffer(&m_backBuffer);
  m_width = m_height = 0;
}

void GlBackEnd::GetCaps(D3DCAPS9* caps) {
  if (!caps) return;
  *caps = D3DCAPS9{};
  caps->DeviceType = D3DDEVTYPE_HAL;
  caps->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                     D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_SCISSORTEST;
  caps->StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                      D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
  caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(std::max(0, m_maxTextureSize));
  caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures = kUnitCount;
  caps->MaxActiveLights = D3D9_LIGHT_COUNT;
  caps->MaxPointSize = 64.0f;
  caps->MaxPrimitiveCount = caps->MaxVertexIndex = 0xFFFFFF;
  caps->MaxStreams = 1;
  caps->MaxStreamStride = 255;
  // The shader dialect compiles as GLSL 1.20, which every context started here has.
  caps->VertexShaderVersion = D3DVS_VERSION(2, 0);
  caps->MaxVertexShaderConst = 256;
  caps->PixelShaderVersion = D3DPS_VERSION(2, 0);
}

HRESULT GlBackEnd::Clear(D3D9State&, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    glClearColor(static_cast<GLfloat>((color >> 16) & 0xFF) / 255.0f, static_cast<GLfloat>((color >> 8) & 0xFF) / 255.0f,
                 static_cast<GLfloat>(color & 0xFF) / 255.0f, static_cast<GLfloat>(color >> 24) / 255.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
  }
  if (flags & D3DCLEAR_STENCIL) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glStencilMask(0xFF);
  }
  for (DWORD i = 0; i < count && rects; ++i) {
    const D3DRECT& r = rects[i];
    if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
    // A clear of the whole back buffer goes without the scissor: drivers clear faster so.
    const bool whole = r.x1 <= 0 && r.y1 <= 0 && r.x2 >= m_width && r.y2 >= m_height;
    m_pipeline.Capabilities().Set(GL_SCISSOR_TEST, !whole);
    if (!whole) {
      glScissor(r.x1, m_height - r.y2, r.x2 - r.x1, r.y2 - r.y1);
      m_pipeline.InvalidateScissor();
    }
    glClear(mask);
  }
  // Masks, scissor and its test are the render states' again at the next draw.
  m_pipeline.InvalidateClearStates();
  return D3D_OK;
}

HRESULT GlBackEnd::Present() {
  if (!MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  GLsizei width = 0, height = 0;
  ClientSize(&width, &height);
  if (width <= 0 || height <= 0) width = m_width, height = m_height;
  // The back buffer is stretched over the window's client area, as Direct3D presents it. The
  // scissor test and colour mask would cut the copy short.
  m_pipeline.Capabilities().Set(GL_SCISSOR_TEST, false);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    width == m_width && height == m_height ? GL_NEAREST : GL_LINEAR);
  SwapBuffers(m_dc);
  glBindFramebuffer(GL_FRAMEBUFFER, m_backBuffer.nFrame);
  m_pipeline.InvalidateClearStates();
  return D3D_OK;
}

HRESULT GlBackEnd::ReadBackBuffer(std::vector<uint32_t>* pixels, UINT* width, UINT* height) {
  if (!pixels || !MakeCurrent() || !m_backBuffer.nFrame) return D3DERR_INVALIDCALL;
  const size_t row = static_cast<size_t>(m_width);
  pixels->resize(row * static_cast<size_t>(m_height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backBuffer.nFrame);
  // BGRA bytes read as little-endian words are 0xAARRGGBB; rows come bottom-up.
  glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels->data());
  for (GLsizei y = 0; y < m_height / 2; ++y)
    std::swap_ranges(pixels->begin() + static_cast<ptrdiff_t>(y * row), pixels->begin() + static_cast<ptrdiff_t>((y + 1) * row),
                     pixels->begin() + static_cast<ptrdiff_t>((m_height - 1 - y) * row));
  if (width) *width = static_cast<UINT>(m_width);
  if (height) *height = static_cast<UINT>(m_height);
  return D3D_OK;
}

}  // namespace d3d9gl

std::unique_ptr<D3D9BackEnd> D3D9CreateGlBackEnd() {
  return std::unique_ptr<D3D9BackEnd>(new (std::nothrow) d3d9gl::GlBackEnd());
}
