/*
 * Drives the OpenGL device behind the engine: it puts a pixel format and a context on a window,
 * draws into an off-screen frame buffer when one can be made, and turns the engine's numbered
 * states into OpenGL calls. The device block lives inside the engine object and is published
 * through the shared infos, where DeviceGL finds it for the drawing code. Load makes the context
 * that the state and frame methods need. A frame then runs from BeginScene, which fits and clears
 * the buffer, to EndScene, which copies the picture to the window and swaps. Release lets the
 * elements go first, while the context is still current.
 */
#include "Orvane3D_GL/3DEngine_GL.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "GL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_GL/3DObjectIndex_GL.h"
#include "Orvane3D_GL/3DObjectKinds_GL.h"
#include "Orvane3D_GL/3DShader_GL.h"
#include "Orvane3D_GL/3DStencilShadow_GL.h"
#include "Orvane3D_GL/3DTexture_GL.h"
#include "Orvane3D_GL/3DView_GL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"

namespace {

// The engine's log lines are issued with the log switch off.
constexpr u8 kLog = 0;
// LightInit refuses numbers from 2 on. Lights 0 and 1 are also the two that
// C3DObject_GL::ApplyStates switches by name, so a higher count here needs more switches there.
constexpr u32 kLightCount = 2;

// The engine's compare enumeration.
constexpr GLenum kCompareTable[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// The engine's blend enumeration, row for row the factors of the Direct3D 9 renderer (the one
// the game is made for): row 0 is ONE, so the highlight pass's restore, source 0 and
// destination 1, draws opaque as it does there.
constexpr GLenum kBlendTable[] = {GL_ONE,                 GL_ZERO,
                                  GL_ZERO,                GL_ONE,
                                  GL_SRC_COLOR,           GL_SRC_ALPHA,
                                  GL_DST_COLOR,           GL_DST_ALPHA,
                                  GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_DST_COLOR,
                                  GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                  GL_SRC_ALPHA_SATURATE};

// The table is taken by reference so that N is deduced from it: a row added to a table widens the
// check by itself. With the 8 compare rows, index 7 passes and 8 fails.
template <size_t N>
bool InTable(const GLenum (&)[N], u32 index) {
  return index < N;
}

// The pixel format the window is asked for: RGBA 8 bits per colour, 64 accumulation bits,
// depth 32 (the platform serves the deepest it has), stencil 8, double buffered.
PIXELFORMATDESCRIPTOR WantedPixelFormat() {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = 8;
  // Blue keeps the shift of 0 from the zeroed struct, so the colours sit at bits 16, 8 and 0.
  pfd.cRedShift = 16;
  pfd.cGreenShift = 8;
  pfd.cAccumBits = 64;
  pfd.cAccumRedBits = pfd.cAccumGreenBits = pfd.cAccumBlueBits = 16;
  pfd.cDepthBits = 32;
  pfd.cStencilBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// glGetString without a context (or a name the profile lacks) answers null.
const char* GLText(GLenum name) {
  // Turning null into an empty text lets callers pass the result straight to strstr, IsVersion14
  // or the log.
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// The cast holds because the C3DEngine_GL constructor stores the address of its own device block
// in this field. The result is null without shared infos and after the engine's destructor has
// cleared the field, so callers have to expect null.
GLDeviceBlock* DeviceGL(CSharedInfos* sharedInfos) {
  return sharedInfos ? static_cast<GLDeviceBlock*>(sharedInfos->m_p3DDevice) : nullptr;
}

// A failed allocation answers null instead of throwing, so the result must be tested.
CModuleObject* CreateModule3DGL(CSharedInfos* sharedInfos) { return new (std::nothrow) C3DEngine_GL(sharedInfos); }

// The shared infos keep a pointer into this object, so the engine must stay at one address and
// outlive whoever uses the device.
C3DEngine_GL::C3DEngine_GL(CSharedInfos* sharedInfos) : C3DEngine(sharedInfos), m_device() {
  if (m_pSharedInfos) m_pSharedInfos->m_p3DDevice = &m_device;
}

C3DEngine_GL::~C3DEngine_GL() {
  // The OpenGL side has to be released here: once this destructor is done, the base class can no
  // longer reach it.
  C3DEngine_GL::Release();
  // The field is cleared while it still points at this block, and left alone otherwise, so another
  // engine that has since registered itself on the same shared infos keeps its device.
  if (m_pSharedInfos && m_pSharedInfos->m_p3DDevice == &m_device) m_pSharedInfos->m_p3DDevice = nullptr;
}


// Reads the leading numbers of a GL_VERSION text. "2.1 build 7" gives 2 and 1 and passes, "1.3.0"
// gives 0, and a text that does not begin with a number, such as "OpenGL ES 3.0", gives 0 as well.
u8 C3DEngine_GL::IsVersion14(const char* version) {
  if (!version) return 0;
  int major = 0, minor = 0, release = 0;
  if (std::sscanf(version, "%d.%d.%d", &major, &minor, &release) < 2 &&
      std::sscanf(version, "%d.%d", &major, &minor) < 2) {
    return 0;
  }
  // The minor number counts for major 1 alone, so 3.0 passes although its minor is below 4.
  return major > 1 || (major == 1 && minor >= 4) ? 1 : 0;
}

// ---- Device ----------------------------------------------------------------------------------

i32 C3DEngine_GL::SetPixelFormat(HWND__* window) {
  PIXELFORMATDESCRIPTOR pfd = WantedPixelFormat();
  HDC dc = GetDC(window);
  const int format = ChoosePixelFormat(dc, &pfd);
  // The leading :: reaches the Win32 function, which this method's own name hides. A format of 0
  // means that none was found, and then nothing is set.
  if (!format || !::SetPixelFormat(dc, format, &pfd)) {
    ReleaseDC(window, dc);
    return ERR_FAILED;
  }
  // The platform offers true-colour formats only, so no palette is ever needed.
  DescribePixelFormat(dc, format, sizeof(pfd), &pfd);
  // This device context was borrowed for setting the format. ChangeDisplayMode takes the one that
  // is kept in m_device.hDC.
  ReleaseDC(window, dc);
  return ERR_OK;
}

// The order matters: the window needs its pixel format before a context can be made or bound on
// its device context, and the base class comes last so that it gets the fullscreen flag as it
// turned out. When Load calls this no context exists yet and binding is skipped; with a context
// already there, it is bound to the new device context.
i32 C3DEngine_GL::ChangeDisplayMode(HWND__* window, u16 width, u16 height, u8 fullscreen, u8 colorDepth,
                                     u32 changed) {
  m_device.hWnd = window;
  if (!window) {
    SetLastError(ERR_NO_WINDOW);
    return ERR_NO_WINDOW;
  }
  if (fullscreen) {
    DEVMODEW mode = {};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = colorDepth;
    // These flags name the members that count, so the refresh rate is left to the system.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // A refused mode goes on windowed, without an error.
    if (ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) fullscreen = 0;
  }
  if (SetPixelFormat(window) < 0) return ERR_FAILED;
  m_device.hDC = GetDC(window);
  if (!m_device.hDC) {
    SetLastError(ERR_DEVICE);
    return ERR_DEVICE;
  }
  if (m_device.hGLRC && !wglMakeCurrent(m_device.hDC, m_device.hGLRC)) {
    SetLastError(ERR_DEVICE);
    return ERR_DEVICE;
  }
  // What is remembered about switched capabilities belongs to the earlier binding, so it is
  // dropped.
  m_device.caps.Invalidate();
  return C3DEngine::ChangeDisplayMode(window, width, height, fullscreen, colorDepth, changed) < 0 ? ERR_FAILED : ERR_OK;
}

// Unbinds the context before the device context under it is given back. The context itself
// survives, so ChangeDisplayMode can bind it again later; deleting it is left to Release.
i32 C3DEngine_GL::ReleaseDisplayMode(u32 changed) {
  if (C3DEngine::ReleaseDisplayMode(changed) < 0) return ERR_FAILED;
  // A null mode without flags brings back the desktop's own display mode.
  if (m_pSharedInfos->m_bFullscreen) ChangeDisplaySettingsW(nullptr, 0);
  if (!wglMakeCurrent(nullptr, nullptr)) return ERR_FAILED;
  if (m_device.hDC) ReleaseDC(m_device.hWnd, m_device.hDC);
  m_device.hDC = nullptr;
  return ERR_OK;
}

// The steps lean on one another: the display mode yields the device context, the context is made
// on it, glewInit needs that context current, and the queries and states below need both. The base
// class loads last, when the frame buffer and the largest texture size are known.
i32 C3DEngine_GL::Load(HWND__* window) {
  CSharedInfos* s = m_pSharedInfos;
  if (ChangeDisplayMode(window, s->m_nVirtualWidth, s->m_nVirtualHeight, s->m_bFullscreen, s->m_nColorDepth, 0) < 0)
    return ERR_FAILED;

  m_device.hGLRC = wglCreateContext(m_device.hDC);
  m_device.caps.Invalidate();
  // GLEW loads every entry point once the context is current. Its GLX part needs an X
  // display, which an EGL context does not have; the OpenGL entry points are loaded before.
  const bool ready = m_device.hGLRC && wglMakeCurrent(m_device.hDC, m_device.hGLRC);
  // Without a current context glewInit is not run, and an error value stands in for its answer.
  const GLenum glew = ready ? glewInit() : GLEW_ERROR_NO_GL_VERSION;
  if (!ready || (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)) {
    const ModuleDescriptor* renderer = s->m_module3D.pDescriptor;
    UtilsSprintf(s->m_szLastError, u"No compatible %s was found", renderer ? renderer->szLabel : u"OpenGL");
    UtilsLog(s->m_szLogPath, kLog, u"# C3DEngineDX81::Load failed! %s\n", s->m_szLastError);
    // Nothing half-made is kept: the context goes at once.
    if (m_device.hGLRC) wglDeleteContext(m_device.hGLRC);
    m_device.hGLRC = nullptr;
    SetLastError(ERR_DEVICE);
    return ERR_DEVICE;
  }

  if (!m_pView) m_pView = new (std::nothrow) C3DView_GL(s);
  if (!m_pView) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }

  const char* version = GLText(GL_VERSION);
  UtilsLog(s->m_szLogPath, kLog, u"# OpenGL implementation (%S)\n", version);
  // Shaders are used through the ARB shader objects only: the entry points must be there.
  m_device.m_bGLShaderObjects = GLEW_ARB_shader_objects && GLEW_ARB_fragment_shader ? 1 : 0;
  // Point parameters joined the OpenGL core with 1.4, so PointSpriteInit sends nothing while this
  // is 0.
  m_device.m_bGLVersion14 = IsVersion14(version);
  // C3DObject_GL reads this before it applies a second texture stage or sends a second coordinate
  // set.
  m_device.m_bGLMultitexture = std::strstr(GLText(GL_EXTENSIONS), "GL_ARB_multitexture") ? 1 : 0;
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glHint(GL_FOG_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  SetCapability(&m_device, GL_POINT_SMOOTH, true);
  // Spreads the texture over the whole point; without it a point would take a single texture
  // coordinate. The setting belongs to the texture unit active at this moment.
  glTexEnvf(GL_POINT_SPRITE, GL_COORD_REPLACE, 1.0f);
  // The engine's pixel buffers are tightly packed rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // With the default of 4, a row of three RGB pixels, 9 bytes, would be padded to 12 and the rows
  // after it would be misplaced.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  wglSwapIntervalEXT(s->m_bVSync ? 1 : 0);

  FitFrameBuffer();
  // FitFrameBuffer can return early without looking at the stencil, for instance when frame buffer
  // objects are not offered, so the window's own is read here.
  ReadStencilSupport();

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  s->m_nMaxTextureWidth = s->m_nMaxTextureHeight = static_cast<u32>(maxSize);
  return C3DEngine::Load(window);
}

i32 C3DEngine_GL::Release() {
  // The elements give their OpenGL objects back while the context is current.
  if (C3DEngine::Release() < 0) return ERR_FAILED;
  i32 result = ERR_OK;
  // Must come before ReleaseDisplayMode, which unbinds the context that deleting the buffer needs.
  DeleteFrameBuffer();
  if (m_device.hDC && ReleaseDisplayMode(0) < 0) result = ERR_FAILED;
  // The context goes even when the display mode could not be left: nothing else would free it.
  if (m_device.hGLRC && !wglDeleteContext(m_device.hGLRC)) result = ERR_FAILED;
  m_device.hGLRC = nullptr;
  m_device.caps.Invalidate();
  return result;
}

// ---- States ----------------------------------------------------------------------------------

i32 C3DEngine_GL::LightInit(u32 light) {
  if (light >= kLightCount) return ERR_FAILED;
  LightInfo& info = m_pSharedInfos->m_aLights[light];
  const GLenum id = GL_LIGHT0 + light;
  // The switch is sent for a disabled light too; the values below would have no effect on it.
  SetCapability(&m_device, id, info.bEnabled);
  if (!info.bEnabled) return ERR_OK;
  const GLfloat ambient[4] = {info.fAmbient, info.fAmbient, info.fAmbient, 1.0f};
  const GLfloat diffuse[4] = {info.fDiffuse, info.fDiffuse, info.fDiffuse, 1.0f};
  const GLfloat specular[4] = {info.fSpecular, info.fSpecular, info.fSpecular, 1.0f};
  const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glLightfv(id, GL_AMBIENT, ambient);
  glLightfv(id, GL_DIFFUSE, diffuse);
  glLightfv(id, GL_SPECULAR, specular);
  // The material is one state shared by both lights, so it holds the values of the enabled light
  // that was set last.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  // Factors of 1, 0 and 0 keep the attenuation at 1, so a positional light does not fade with
  // distance.
  glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
  glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
  GLfloat position[4];
  // Type 0 is a directional light: its stored position is read as the direction towards it, and w
  // is 0. A position of (0, 10, 0) becomes the direction (0, 1, 0). Without a math module it is
  // used at its full length.
  if (info.nType == 0) {
    const vec3 p = {info.fPosX, info.fPosY, info.fPosZ};
    vec3 d = p;
    if (C3DMath* math = m_pSharedInfos->m_p3DMath) math->Vec3Normalize(&d, &p);
    info.fDirX = d.x, info.fDirY = d.y, info.fDirZ = d.z;
    position[0] = d.x, position[1] = d.y, position[2] = d.z, position[3] = 0.0f;
  } else {
    // A positional light has no single direction, so the shared one is zeroed, and w is 1.
    info.fDirX = info.fDirY = info.fDirZ = 0.0f;
    position[0] = info.fPosX, position[1] = info.fPosY, position[2] = info.fPosZ, position[3] = 1.0f;
  }
  // OpenGL transforms the position by the model-view matrix in force at this call, so the view
  // matrix has to be loaded first, as BeginScene does before LightingInit.
  glLightfv(id, GL_POSITION, position);
  return ERR_OK;
}

i32 C3DEngine_GL::PointSpriteInit() {
  // Missing point parameters are no error for the caller: sizes then stay as glPointSize sets
  // them.
  if (!m_device.m_bGLVersion14) return ERR_OK;
  const CSharedInfos* s = m_pSharedInfos;
  glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, s->m_afPointSpriteAttenuation);
  glPointParameterf(GL_POINT_SIZE_MAX, s->m_fPointSpriteMaxSize);
  glPointParameterf(GL_POINT_SIZE_MIN, s->m_fPointSpriteMinSize);
  return ERR_OK;
}

i32 C3DEngine_GL::FogingInit() {
  const FogInfo& fog = m_pSharedInfos->m_fog;
  GLfloat color[4];
  ArgbToFloats(fog.nColor, color);
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_START, fog.fStart);
  glFogf(GL_FOG_END, fog.fEnd);
  // The linear mode chosen in Load works from start and end and ignores the density. With a start
  // of 10 and an end of 110, a point at distance 60 is half fogged.
  glFogf(GL_FOG_DENSITY, fog.fDensity);
  return ERR_OK;
}

// glBlendFunc takes both factors together, so the destination in force is read back and sent again
// beside the new source; SetDestBlend does the reverse. Source 5 with destination 10 gives the
// usual blending by source alpha. An index beyond the table changes nothing.
void C3DEngine_GL::SetSrcBlend(u32 blend) {
  if (!InTable(kBlendTable, blend)) return;
  GLint destination = GL_ZERO;
  glGetIntegerv(GL_BLEND_DST, &destination);
  glBlendFunc(kBlendTable[blend], static_cast<GLenum>(destination));
}

void C3DEngine_GL::SetDestBlend(u32 blend) {
  if (!InTable(kBlendTable, blend)) return;
  GLint source = GL_ONE;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glBlendFunc(static_cast<GLenum>(source), kBlendTable[blend]);
}

void C3DEngine_GL::SetDepthFunc(u32 compare) {
  if (InTable(kCompareTable, compare)) glDepthFunc(kCompareTable[compare]);
}

void C3DEngine_GL::SetAlphaFunc(u32 compare, u8 reference) {
  // glAlphaFunc works from 0 to 1, so a reference of 128 is sent as about 0.502.
  if (InTable(kCompareTable, compare)) glAlphaFunc(kCompareTable[compare], static_cast<GLfloat>(reference) / 255.0f);
}

// Alpha comes first here, as in an ARGB value, but last in glColorMask.
void C3DEngine_GL::SetColorWriteMask(u8 alpha, u8 red, u8 green, u8 blue) {
  glColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE,
              alpha ? GL_TRUE : GL_FALSE);
}

// ---- Frames ----------------------------------------------------------------------------------

i32 C3DEngine_GL::BeginScene() {
  if (!HasContext()) return ERR_FAILED;
  // The window may have changed size since the last frame. Fitting comes before Clear so that the
  // clear lands in the buffer that is then drawn into.
  FitFrameBuffer();
  Clear();
  if (m_pView) m_pView->FitViewportToPicture();
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(m_pSharedInfos->m_matView);
  if (m_pView) m_pView->ApplyViewTransform();
  FogingInit();
  LightingInit(0xFFFFFFFF);
  return C3DEngine::BeginScene();
}

i32 C3DEngine_GL::EndScene() {
  if (!HasContext()) return ERR_FAILED;
  if (m_device.frame.nFrame) {
    // The scissor test and the colour mask would cut the copy short; they are put back after.
    bool scissor = false;
    // OpenGL is asked when the cache has no answer, which spares a query in the other case.
    if (!m_device.caps.Known(GL_SCISSOR_TEST, &scissor)) scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    SetCapability(&m_device, GL_SCISSOR_TEST, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Only the draw side moves to the window, which is frame buffer 0. The read side stays on the
    // frame buffer object and so is the source of the copy.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_device.nFrameWidth, m_device.nFrameHeight, 0, 0, m_device.nFrameWidth,
                      m_device.nFrameHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SwapBuffers(m_device.hDC);
    // Binds the draw and read sides together again, so that later drawing goes off-screen and not
    // into the window.
    glBindFramebuffer(GL_FRAMEBUFFER, m_device.frame.nFrame);
    if (scissor) SetCapability(&m_device, GL_SCISSOR_TEST, true);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
  } else {
    SwapBuffers(m_device.hDC);
  }
  return C3DEngine::EndScene();
}

// ---- Frame buffer ----------------------------------------------------------------------------

void C3DEngine_GL::FitFrameBuffer() {
  // The size from the shared infos stands if GetClientRect fails and leaves the rectangle alone.
  RECT client = {0, 0, m_pSharedInfos->m_nRealWidth, m_pSharedInfos->m_nRealHeight};
  GetClientRect(m_device.hWnd, &client);
  const GLsizei width = client.right - client.left, height = client.bottom - client.top;
  // An empty client area, as a minimised window has, keeps the buffer in hand. The upper bound
  // comes from the 16-bit size fields, where 65536 would be stored as 0.
  if (!GLEW_ARB_framebuffer_object || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
  if (m_device.frame.nFrame && width == m_device.nFrameWidth && height == m_device.nFrameHeight) return;
  // A frame buffer of the old size is of no use: without a new one the window is drawn.
  DeleteFrameBuffer();
  if (CreateGlFrameBuffer(width, height, &m_device.frame)) {
    m_device.nFrameWidth = static_cast<u16>(width);
    m_device.nFrameHeight = static_cast<u16>(height);
  }
  ReadStencilSupport();
}

// Shadows are counted in the stencil of the frame buffer drawn into: the frame buffer object
// when there is one, whatever the window's pixel format holds, else the window's.
void C3DEngine_GL::ReadStencilSupport() {
  // Stays 0 if the query writes nothing, and shadows then count as unsupported.
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  m_device.bStencil = stencilBits > 0 ? 1 : 0;
}

void C3DEngine_GL::DeleteFrameBuffer() {
  if (!m_device.frame.nFrame || !HasContext()) return;
  DeleteGlFrameBuffer(&m_device.frame);
  m_device.nFrameWidth = m_device.nFrameHeight = 0;
}

i32 C3DEngine_GL::Clear() {
  SetCapability(&m_device, GL_DEPTH_TEST, true);
  glDepthFunc(GL_LESS);
  // glClear obeys the depth mask: were writing still off from the last object drawn, the old
  // depths would survive the clear.
  glDepthMask(GL_TRUE);
  GLfloat color[4];
  ArgbToFloats(m_pSharedInfos->m_nColorClear, color);
  glClearColor(color[0], color[1], color[2], color[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return ERR_OK;
}

// Clears with the colour and write masks in force, unlike Clear, which sets its own colour and
// depth mask first. Three zeros make an empty mask, and nothing is cleared.
i32 C3DEngine_GL::ClearBuffers(u8 target, u8 depth, u8 stencil) {
  GLbitfield mask = 0;
  if (target) mask |= GL_COLOR_BUFFER_BIT;
  if (depth) mask |= GL_DEPTH_BUFFER_BIT;
  if (stencil) mask |= GL_STENCIL_BUFFER_BIT;
  glClear(mask);
  return ERR_OK;
}

// This and IsShaderSupported answer a result code, ERR_OK for yes, so they must not be tested as
// truth values.
i32 C3DEngine_GL::IsStencilShadowSupported() { return m_device.bStencil ? ERR_OK : ERR_FAILED; }

i32 C3DEngine_GL::IsShaderSupported() { return m_device.m_bGLShaderObjects ? ERR_OK : ERR_FAILED; }

// ---- Factories and releases ------------------------------------------------------------------

C3DObject* C3DEngine_GL::CreateObject(u32 creationFlags, u32 renderFlags) {
  C3DObject_GL* object = nullptr;
  switch (ObjectKind(creationFlags)) {
    case OBJECT_LIT: object = new (std::nothrow) C3DObjectNormal_GL(m_pSharedInfos); break;
    case OBJECT_MULTI_TEXTURE: object = new (std::nothrow) C3DObjectMultiTextures_GL(m_pSharedInfos); break;
    case OBJECT_POINT_SPRITE: object = new (std::nothrow) C3DObjectPointSprite_GL(m_pSharedInfos); break;
    case OBJECT_SCREEN: object = new (std::nothrow) C3DObjectScreen_GL(m_pSharedInfos); break;
    default:
      SetLastError(ERR_TEXTURE_CREATE);
      return nullptr;
  }
  // Registered receives the object together with what AddObject returned, or with 0 when the
  // allocation failed and there was nothing to add.
  return Registered<C3DObject>(object, object ? AddObject(object, creationFlags, renderFlags) : 0);
}

// The type fixes the width of a stored index for the life of the list: 16 bits reach vertex 65535,
// larger meshes need 32. Another type gives null before anything is allocated.
C3DObjectIndex* C3DEngine_GL::CreateObjectIndex(u32 indexCount, u32 type) {
  C3DObjectIndex* index = nullptr;
  if (type == INDEX_TYPE_16) {
    index = new (std::nothrow) C3DObjectIndex16_GL(m_pSharedInfos);
  } else if (type == INDEX_TYPE_32) {
    index = new (std::nothrow) C3DObjectIndex32_GL(m_pSharedInfos);
  } else {
    return nullptr;
  }
  return Registered<C3DObjectIndex>(index, index ? AddObjectIndex(index, indexCount, type) : 0);
}

// Textures, shaders and stencil shadows follow the path of CreateObject: allocate without
// exceptions, add to the engine, and let Registered decide the answer from both results.
C3DTexture* C3DEngine_GL::CreateTexture(u32 flags, u32 options) {
  auto* texture = new (std::nothrow) C3DTexture_GL(m_pSharedInfos);
  return Registered<C3DTexture>(texture, texture ? AddTexture(texture, flags, options) : 0);
}

C3DShader* C3DEngine_GL::CreateShader(u32 flags, u32 options) {
  auto* shader = new (std::nothrow) C3DShader_GL(m_pSharedInfos);
  return Registered<C3DShader>(shader, shader ? AddShader(shader, flags, options) : 0);
}

C3DStencilShadow* C3DEngine_GL::CreateStencilShadow(u32 flags, u32 options) {
  auto* shadow = new (std::nothrow) C3DStencilShadow_GL(m_pSharedInfos);
  return Registered<C3DStencilShadow>(shadow, shadow ? AddStencilShadow(shadow, flags, options) : 0);
}

