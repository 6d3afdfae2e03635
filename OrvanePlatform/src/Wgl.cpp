// WGL and the GDI pixel-format calls over SDL2 OpenGL contexts (see Wgl.h).
#include "OrvanePlatform/Wgl.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "DisplayLoss.h"
#include "GlPixelFormat.h"
#include "OrvanePlatform/SdlWindow.h"
#include "PlatformState.h"

using namespace platform;

namespace {

constexpr int kColorBits = 8;
constexpr int kDepthBits = 24;
constexpr int kStencilBits = 8;
constexpr int kOnlyFormat = 1;

// Whether the windows made from now on have their own depth and stencil buffers.
bool g_windowDepth = true;
int WindowDepthBits() { return g_windowDepth ? kDepthBits : 0; }
int WindowStencilBits() { return g_windowDepth ? kStencilBits : 0; }

// The OpenGL-capable SDL window behind a device context, or null.
SDL_Window* WindowOf(HDC hdc) {
  if (hdc != ScreenDC()) return nullptr;
  SDL_Window* window = PlatformGetSdlWindow(MainWindow());
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) ? window : nullptr;
}

bool IsOpenGLFormat(const PIXELFORMATDESCRIPTOR* d) {
  const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  return d && (d->dwFlags & needed) == needed && d->iPixelType == PFD_TYPE_RGBA;
}

}  // namespace

namespace platform {

void RequestGlPixelFormat() {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, kColorBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, kColorBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, kColorBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, WindowDepthBits());
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, WindowStencilBits());
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace platform

void PlatformSetWindowDepthBuffer(bool present) {
  g_windowDepth = present;
  // Once the video runs, the attributes are read by the next window made.
  if (SDL_WasInit(SDL_INIT_VIDEO)) RequestGlPixelFormat();
}

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* descriptor) {
  return WindowOf(hdc) && IsOpenGLFormat(descriptor) ? kOnlyFormat : 0;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  return format == kOnlyFormat && WindowOf(hdc) ? TRUE : FALSE;
}

int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor) {
  if (format != kOnlyFormat || !WindowOf(hdc)) return 0;
  if (descriptor && bytes >= sizeof(PIXELFORMATDESCRIPTOR)) {
    std::memset(descriptor, 0, sizeof(*descriptor));
    descriptor->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor->nVersion = 1;
    descriptor->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor->iPixelType = PFD_TYPE_RGBA;
    descriptor->cColorBits = 3 * kColorBits;
    descriptor->cRedBits = descriptor->cGreenBits = descriptor->cBlueBits = kColorBits;
    descriptor->cRedShift = 16;
    descriptor->cGreenShift = 8;
    descriptor->cDepthBits = static_cast<BYTE>(WindowDepthBits());
    descriptor->cStencilBits = static_cast<BYTE>(WindowStencilBits());
    descriptor->iLayerType = PFD_MAIN_PLANE;
  }
  return 1;
}

HGLRC wglCreateContext(HDC hdc) {
  SDL_Window* window = WindowOf(hdc);
  if (!window) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) std::fprintf(stderr, "wglCreateContext: %s\n", SDL_GetError());
  return static_cast<HGLRC>(context);
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context) {
  if (!context) return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0 ? TRUE : FALSE;
  SDL_Window* window = WindowOf(hdc);
  return window && SDL_GL_MakeCurrent(window, context) == 0 ? TRUE : FALSE;
}

BOOL wglDeleteContext(HGLRC context) {
  if (!context) return FALSE;
  if (SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
  SDL_GL_DeleteContext(context);
  return TRUE;
}

HGLRC wglGetCurrentContext() { return static_cast<HGLRC>(SDL_GL_GetCurrentContext()); }

BOOL wglSwapIntervalEXT(int interval) { return SDL_GL_SetSwapInterval(interval) == 0 ? TRUE : FALSE; }

BOOL SwapBuffers(HDC hdc) {
  SDL_Window* window = WindowOf(hdc);
  if (!window) return FALSE;
  // Once the display failed the program is ending in order: a frame shown on a dead display or
  // a destroyed window costs the software rasteriser dearly and shows nothing, and the time
  // goes from the save the ending makes.
  if (platform::DisplayFailureStatus() != 0) return TRUE;
  SDL_GL_SwapWindow(window);
  return TRUE;
}
