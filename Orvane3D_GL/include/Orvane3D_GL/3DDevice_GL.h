// GLDeviceBlock: the private block of the OpenGL renderer. It lives inside the engine
// (C3DEngine_GL), which publishes it in m_p3DDevice of the world data from construction to
// destruction. Every class of the renderer reaches the context and the capability flags through
// it, never through the engine object.
#pragma once

#include "OrvanePlatform/GlCapabilities.h"
#include "OrvanePlatform/GlFrameBuffer.h"
#include "OrvanePlatform/Wgl.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

struct GLDeviceBlock {
  HWND hWnd;    // the game window (ChangeDisplayMode)
  HDC hDC;      // its device context, from ChangeDisplayMode to ReleaseDisplayMode
  HGLRC hGLRC;  // the rendering context, from Load to Release
  // Fragment shaders through the ARB shader objects can be used (IsShaderSupported).
  u8 m_bGLShaderObjects;
  // GL_VERSION is 1.4 or later: point parameters (PointSpriteInit).
  u8 m_bGLVersion14;
  // GL_ARB_multitexture: texture units above 0 and glActiveTextureARB.
  u8 m_bGLMultitexture;
  // The frame buffer drawn into (the frame buffer object below when there is one) has a
  // stencil buffer (IsStencilShadowSupported).
  u8 bStencil;
  // The retained frame, of the window's size, drawn into and copied to the window when it is
  // presented; empty when the driver has no frame buffer objects (the window is drawn then).
  GlFrameBuffer frame;
  u16 nFrameWidth, nFrameHeight;
  // The context's capabilities and active texture unit as the renderer last set them: every
  // glEnable, glDisable and glActiveTexture of the renderer goes through it (SetCapability,
  // ActiveUnit in GL.h), so that a draw sends only the capabilities it changes. Forgotten when
  // the context is made, made current on another window or deleted.
  GlCapabilities caps;
};

// The block in m_p3DDevice of the world data (the classes of this renderer exist only under
// its engine, which publishes it); null without world data.
GLDeviceBlock* DeviceGL(CSharedInfos* sharedInfos);
