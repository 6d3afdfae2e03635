// C3DEngine_GL: the OpenGL renderer ("GL", renderer 4, "OpenGL"). It makes an OpenGL context
// on the game window (through the platform layer's WGL calls), loads the entry points above
// OpenGL 1.1 with GLEW once the context is current, records three capability flags, turns the
// engine's state calls (blend, compare, colour mask, fog, lights, point sprites, clear) into
// OpenGL calls, begins and presents frames, and makes the OpenGL objects, index lists, textures,
// shaders and stencil shadows.
//
// Every call needs the context current on the calling thread: it is made current by Load and
// stays so until Release. The game window must outlive the context: Release deletes it, so the
// world is released before the window is destroyed.
#pragma once

#include "Orvane3D/3DEngine.h"
#include "Orvane3D_GL/3DDevice_GL.h"

class C3DEngine_GL : public C3DEngine {
 public:
  // Zeroes the device block and publishes it in m_p3DDevice.
  explicit C3DEngine_GL(CSharedInfos* sharedInfos);
  // Releases what Load made when Release was not called, and withdraws the device block.
  ~C3DEngine_GL() override;

  // Opens the renderer on the window: ChangeDisplayMode with the world's virtual size,
  // fullscreen flag and colour depth (a failure gives ERR_FAILED); the context, made current,
  // and GLEW: a failure gives ERR_DEVICE with "No compatible %s was found" (the selected
  // renderer's label) in m_szLastError and m_nLastError, and nothing is kept; the view
  // (ERR_OUT_OF_MEMORY); the capability flags, the default state, the swap interval of the
  // world's vsync switch and the largest texture size. 0.
  i32 Load(HWND__* window) override;
  // Empties the engine's lists (every element released while the context is still current),
  // leaves the display mode and deletes the context. ERR_FAILED when a step fails; 0. Harmless
  // when called again.
  i32 Release() override;
  // Makes the window the renderer's: a null window gives ERR_NO_WINDOW; fullscreen asks the
  // display for the mode and goes on windowed when it is refused; the pixel format (ERR_FAILED);
  // the window's device context (ERR_DEVICE) and, when a context exists, the context made
  // current on it (ERR_DEVICE); then the base (ERR_FAILED when it fails). 0.
  i32 ChangeDisplayMode(HWND__* window, u16 width, u16 height, u8 fullscreen, u8 colorDepth, u32 changed) override;
  // The base (ERR_FAILED), the desktop mode back when fullscreen, no current context
  // (ERR_FAILED) and the device context given back. 0. The context itself survives.
  i32 ReleaseDisplayMode(u32 changed) override;
  // Light record 0 or 1 onto GL_LIGHT0 + n: off when not in force; else grey ambient, diffuse
  // and specular colours (also the material's, with shininess 25), no attenuation, and the
  // position in the model-view matrix current at the call (a directional light's normalised
  // position is also stored as the record's direction). 0; ERR_FAILED for another light.
  i32 LightInit(u32 light) override;
  // Point distance attenuation and size limits of the world data when GL 1.4 is there. 0.
  i32 PointSpriteInit() override;
  // Fog colour, start, end and density of the world's fog record. 0. Fog is switched per object.
  i32 FogingInit() override;
  // Change only the named blend factor (the other stays as OpenGL has it). Blend index 0..12:
  // 0 ONE_MINUS_SRC_ALPHA, 1 and 2 ZERO, 3 ONE, 4 SRC_COLOR, 5 SRC_ALPHA, 6 DST_COLOR,
  // 7 DST_ALPHA, 8 ONE_MINUS_SRC_COLOR, 9 ONE_MINUS_DST_COLOR, 10 ONE_MINUS_SRC_ALPHA,
  // 11 ONE_MINUS_DST_ALPHA, 12 SRC_ALPHA_SATURATE. An index beyond the table changes nothing.
  void SetSrcBlend(u32 blend) override;
  void SetDestBlend(u32 blend) override;
  // Depth compare by the compare index 0..7 (NEVER .. ALWAYS); beyond the table nothing.
  void SetDepthFunc(u32 compare) override;
  // Alpha test compare and reference / 255.
  void SetAlphaFunc(u32 compare, u8 reference) override;
  // Colour writes per channel (the arguments come alpha first).
  void SetColorWriteMask(u8 alpha, u8 red, u8 green, u8 blue) override;
  // The frame buffer fitted to the window, clear, the view matrix into the model-view matrix,
  // the 3D projection, fog and both lights (placed by the view matrix). 0; ERR_FAILED without a
  // context.
  i32 BeginScene() override;
  // Presents the frame (copied from the frame buffer object to the window, which is swapped);
  // the frame stays readable until the next BeginScene. 0; ERR_FAILED without a context.
  i32 EndScene() override;
  // Depth test LESS with writes on, then clears colour (the world's clear colour), depth and
  // stencil. 0.
  i32 Clear() override;
  // Clears the buffers whose flag is set. 0.
  i32 ClearBuffers(u8 target, u8 depth, u8 stencil) override;

  // Factories: the OpenGL class of each element, registered by the base. Objects by the first
  // kind bit of 0x2 (C3DObjectNormal_GL), 0x4 (C3DObjectMultiTextures_GL), 0x8
  // (C3DObjectPointSprite_GL), 0x10 (C3DObjectScreen_GL); none: ERR_TEXTURE_CREATE and null.
  // Index lists: type 1 16-bit, type 2 32-bit, else null. Allocation failures: ERR_OUT_OF_MEMORY
  // in m_nLastError and null.
  C3DObject* CreateObject(u32 creationFlags, u32 renderFlags) override;
  C3DObjectIndex* CreateObjectIndex(u32 indexCount, u32 type) override;
  C3DTexture* CreateTexture(u32 flags, u32 options) override;
  C3DShader* CreateShader(u32 flags, u32 options) override;
  C3DStencilShadow* CreateStencilShadow(u32 flags, u32 options) override;
  // 0 when the frame buffer has a stencil buffer / the driver has ARB fragment shader objects;
  // else ERR_FAILED.
  i32 IsStencilShadowSupported() override;
  i32 IsShaderSupported() override;

  // Whether a GL_VERSION text ("major.minor[.release] vendor text") names 1.4 or later; an
  // unreadable text (or null) does not.
  static u8 IsVersion14(const char* version);

  GLDeviceBlock m_device;

 private:
  // Pixel format of the window: ERR_FAILED when the window cannot have one.
  i32 SetPixelFormat(HWND__* window);
  // The frame buffer object at the window's current size, bound for drawing and reading; none
  // (the window drawn directly) when the driver has none or it cannot be made.
  void FitFrameBuffer();
  void DeleteFrameBuffer();
  void ReadStencilSupport();
  // Whether the context exists and is current.
  bool HasContext() const { return m_device.hGLRC != nullptr; }
};

// The module factory of the OpenGL renderer (a C3DEngine_GL on the world data).
CModuleObject* CreateModule3DGL(CSharedInfos* sharedInfos);
