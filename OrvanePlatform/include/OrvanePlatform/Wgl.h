// The WGL and GDI pixel-format calls of the OpenGL renderer, over SDL2's OpenGL contexts.
//
// A device context here is the screen context of GetDC (Win32.h): every call below that takes
// one acts on the process's first live window (the game window), as the gamma calls do. Its
// SDL window was created OpenGL-capable with the project's one pixel format (RGBA 8 bits per
// colour, 24-bit depth and 8-bit stencil unless PlatformSetWindowDepthBuffer turned them off,
// double buffered); X11 picks the visual when the window is made, so the format is requested
// when the video subsystem starts (or the window depth changes), not by SetPixelFormat.
// Contexts are legacy (compatibility profile) contexts: the fixed-function pipeline is there.
//
// Palettes (PFD_NEED_PALETTE, colour-index formats) never occur: only true-colour formats are
// offered. Nothing here includes an SDL or GL header.
#pragma once

#include "OrvanePlatform/Win32.h"

struct HGLRC__;
using HGLRC = HGLRC__*;  // an SDL_GLContext

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits, cRedShift;
  BYTE cGreenBits, cGreenShift;
  BYTE cBlueBits, cBlueShift;
  BYTE cAlphaBits, cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

// The one pixel format of the process: 1 when the context belongs to a live OpenGL-capable
// window and the descriptor asks for an RGBA, double-buffered, OpenGL format; else 0. The
// depth asked for is served by the deepest buffer available (24 bits).
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* descriptor);
// TRUE for format 1 on a live OpenGL-capable window; FALSE otherwise.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// Fills the descriptor (when not null and bytes covers it) with format 1: RGBA, 32 colour bits
// (red 8 at 16, green 8 at 8, blue 8 at 0), no alpha, no accumulation, depth 24 and stencil 8
// (or none: PlatformSetWindowDepthBuffer), double buffered, main plane. Returns the number of
// formats (1); 0 for another format or a context without a window.
int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor);

// Whether the windows made from now on have a depth and a stencil buffer of their own (24 and
// 8 bits; the default) or none. A program that draws only into frame buffer objects goes
// without them: they cost 4 bytes a pixel, allocated and cleared when a context is first made
// current on the window. Also what DescribePixelFormat reports.
void PlatformSetWindowDepthBuffer(bool present);

// A new compatibility-profile context on the window, made current on it (as SDL does); null
// when the window or the driver refuses.
HGLRC wglCreateContext(HDC hdc);
// Makes the context current on the window of hdc; (null, null) or a null context leaves the
// thread without a current context. FALSE when the window is gone or the driver refuses.
BOOL wglMakeCurrent(HDC hdc, HGLRC context);
// Deletes the context (made not current first when it is); FALSE for null.
BOOL wglDeleteContext(HGLRC context);
// The current context, or null.
HGLRC wglGetCurrentContext();
// 0 presents at once, 1 waits for the vertical blank. FALSE when the driver refuses (the
// interval then stays what it was).
BOOL wglSwapIntervalEXT(int interval);
// Presents the back buffer of the window. FALSE without a live window.
BOOL SwapBuffers(HDC hdc);
