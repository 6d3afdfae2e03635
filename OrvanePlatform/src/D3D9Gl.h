// The OpenGL back end of the Direct3D 9 layer (D3D9BackEnd.h): a compatibility-profile context
// on the device window, an offscreen back buffer, and the fixed-function translation of the
// device state (D3D9GlPipeline.cpp), draws (D3D9GlDraw.cpp), textures and shaders
// (D3D9GlResources.cpp). Private to the platform folder.
//
// Conventions, settled here once for the whole back end:
// - Matrices are Direct3D's row-major arrays for row vectors (v' = v x M). glLoadMatrixf reads
//   an array column by column, so an array loaded unchanged gives exactly v x M.
// - Clip-space depth is Direct3D's 0 <= z <= w (glClipControl ZERO_TO_ONE), for fixed function
//   and shaders alike; without that extension the fixed-function projection is corrected to
//   OpenGL's -w <= z <= w instead.
// - Rows: the back buffer is a frame buffer object whose row 0 is the bottom of the picture (as
//   the window's); Direct3D rectangles (viewport, scissor, clear) are flipped by its height, and
//   reads of it are flipped into top-down rows.
// - Culling: Direct3D names the winding that is culled, as seen on screen. Front faces are the
//   clockwise ones here, so D3DCULL_CCW culls OpenGL's back faces and D3DCULL_CW its front faces.
// - Texture v = 0 is texel row 0 (the top row, as Direct3D locks it), which is uploaded first:
//   OpenGL's t = 0.
// - D3DCOLOR vertex colours are B, G, R, A bytes: colour arrays use GL_BGRA.
// - A stage whose arguments read TEXTURE with no texture bound reads opaque white (a 1 x 1
//   texture), so TEXTURE x DIFFUSE gives DIFFUSE and the stage's other arguments still apply.
#pragma once

#include <GL/glew.h>

#include <cstring>
#include <map>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "D3D9BackEnd.h"
#include "OrvanePlatform/GlCapabilities.h"
#include "OrvanePlatform/GlFrameBuffer.h"
#include "OrvanePlatform/Wgl.h"

namespace d3d9gl {

// Fixed-function texture units translated (the engine uses four stages).
constexpr int kUnitCount = 4;
static_assert(kUnitCount <= GlCapabilities::kUnitCount, "the capabilities of every unit are kept");

// The OpenGL mode of a Direct3D primitive type; false for an unknown type.
bool PrimitiveMode(D3DPRIMITIVETYPE type, GLenum* mode);

// The OpenGL state last sent, so that a draw sends only what changed. Invalidate after anything
// outside it touched OpenGL state.
//
// Texture units: each unit keeps its binding and the texture environment last sent, value by
// value, so that binding another texture sends the binding alone. Sampler states are per stage
// in Direct3D but per texture object in OpenGL: each texture object keeps the wrap and filter
// modes it last got, and a draw sends those of the stage that differ from them.
class Pipeline {
 public:
  // Needs a current context: makes the white stand-in texture.
  void Create(bool clipControl);
  void Destroy();
  void SetBackBufferHeight(GLsizei height) {
    m_backBufferHeight = height;
    Invalidate();
  }
  void Invalidate();
  // The states a clear or a presentation sets for itself (the write masks, the scissor test):
  // the next draw sends them again as its render states want them.
  void InvalidateClearStates() { m_masksValid = m_capsAsked = false; }
  // The scissor rectangle only, after a clear of part of the back buffer set it.
  void InvalidateScissor() { m_scissorValid = false; }
  // Capabilities and the active texture unit, for whoever else sets them in this context.
  GlCapabilities& Capabilities() { return m_caps; }

  // Binds a texture object on the active unit (unit 0 when unknown) for an upload.
  void BindForUpload(GLuint name);
  // A texture object was given its texel storage and the layer's starting parameters (no
  // mipmaps, point filters, wrap): the parameters it holds from now on.
  void TextureMade(GLuint name);
  // A texture object was deleted: it is bound nowhere any more, and its name may come back.
  void TextureDeleted(GLuint name);

  // Whether the unit samples a texture of the device in the last Apply (not the stand-in).
  bool Samples(int unit) const { return m_units[unit].enabled && m_units[unit].texture != m_white; }

  // Sends the states, transforms, lights, material and texture units a draw with this layout
  // needs. fixedVertex / fixedPixel: no vertex / pixel shader in use.
  void Apply(D3D9State& state, const D3D9VertexLayout& layout, bool fixedVertex, bool fixedPixel);

  // One side (colour or alpha) of a unit's combiner as OpenGL takes it.
  struct CombinerSide {
    GLint combine = -1;
    GLfloat scale = -1.0f;
    GLint sources[3] = {-1, -1, -1};
    GLint operands[3] = {-1, -1, -1};
  };
  // The texture environment of a unit (-1 and negative scales: not known).
  struct Environment {
    GLint mode = -1;
    GLfloat color[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    CombinerSide sides[2];  // colour, alpha
  };
  // Wrap s, wrap t, min and mag filters of a texture object (-1: not known).
  struct Sampler {
    GLint values[4] = {-1, -1, -1, -1};
  };

 private:
  struct Unit {
    bool enabled = false;  // samples a texture in the last Apply
    bool bound = false;    // texture below is the unit's binding
    GLuint texture = 0;
    // The parameters of the texture object last sampled here (in m_samplers, null: look up).
    GLuint samplerTexture = 0;
    Sampler* sampler = nullptr;
    // The stage states the environment was last made from: colour op, arg1, arg2, arg0, alpha
    // op, arg1, arg2, arg0, texture factor.
    bool inputsValid = false;
    DWORD inputs[9] = {};
    Environment sent;
  };

  void ApplyRenderStates(const D3D9State& state, bool pretransformed);
  void ApplyCapabilities(const D3D9State& state, bool pretransformed);
  void ApplyTransforms(const D3D9State& state, bool pretransformed);
  void ApplyLighting(const D3D9State& state, const D3D9VertexLayout& layout, bool lit);
  void ApplyUnits(const D3D9State& state, bool fixedPixel);
  void ApplyUnit(int unit, const D3D9State& state, GLuint texture, bool fixedPixel);
  void ApplyEnvironment(int unit, const DWORD* stageStates, DWORD factor);
  void ApplySampler(int unit, const DWORD* samplerStates, GLuint texture);

  bool m_clipControl = false;
  GLsizei m_backBufferHeight = 0;
  GLuint m_white = 0;
  GlCapabilities m_caps;

  bool m_capsAsked = false;  // the render states' capabilities were set since the last clear
  bool m_statesValid = false;
  bool m_masksValid = false;
  bool m_scissorValid = false;
  bool m_statesPretransformed = false;
  DWORD m_rs[D3D9_RENDER_STATE_COUNT] = {};
  D3DVIEWPORT9 m_viewport = {};
  RECT m_scissor = {};

  bool m_transformsValid = false;
  bool m_transformsPretransformed = false;
  D3DMATRIX m_world = {}, m_view = {}, m_projection = {};
  D3DVIEWPORT9 m_pixelViewport = {};  // of the pre-transformed projection

  bool m_lightsValid = false;
  bool m_litValid = false;
  bool m_lit = false;
  D3DLIGHT9 m_lights[D3D9_LIGHT_COUNT] = {};
  BOOL m_lightEnabled[D3D9_LIGHT_COUNT] = {};
  D3DMATERIAL9 m_material = {};
  DWORD m_materialStates[6] = {};  // colour vertex, four sources, specular enable
  int m_colorMaterial = -1;        // GL_COLOR_MATERIAL parameter in force, -1 off

  Unit m_units[kUnitCount];
  std::unordered_map<GLuint, Sampler> m_samplers;  // by texture object
};

// Client arrays enabled for the last draw, so that each draw switches only what changed.
struct ClientArrays {
  bool valid = false;
  bool normal = false, color = false, secondary = false;
  bool texCoord[kUnitCount] = {};
  int clientUnit = -1;  // the client texture unit selected, -1 unknown
};

// A linked program for a (vertex, pixel) pair, with its uniform locations by name.
struct Program {
  GLuint name = 0;
  bool failed = false;
  std::map<std::string, GLint> locations;
  uint64_t uploaded[2] = {~0ull, ~0ull};  // constant versions last sent, per stage
};

class GlBackEnd final : public D3D9BackEnd {
 public:
  GlBackEnd() = default;
  ~GlBackEnd() override;

  HRESULT Start(HWND focusWindow, D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  void GetCaps(D3DCAPS9* caps) override;

  HRESULT Clear(D3D9State& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT Draw(D3D9State& state, const D3D9Draw& draw) override;
  HRESULT Present() override;
  void SetGammaRamp(const D3DGAMMARAMP& ramp) override { m_gammaRamp = ramp; }

  void UploadTexture(D3D9TextureData& texture) override;
  void DeleteTexture(D3D9TextureData& texture) override;
  void DeleteBuffer(D3D9BufferData& buffer) override;
  HRESULT ReadBackBuffer(std::vector<uint32_t>* pixels, UINT* width, UINT* height) override;

  HRESULT CompileShader(D3D9ShaderData& shader, std::string* log) override;
  void DeleteShader(D3D9ShaderData& shader) override;

 private:
  // Makes the device's context current when another one (another device, the OpenGL
  // renderer) took the thread, and then sends every state again at the next draw. False when
  // it cannot be.
  bool MakeCurrent();
  // The back buffer of width x height; false (nothing changed) when it cannot be made.
  bool MakeBackBuffer(GLsizei width, GLsizei height);
  void DeleteBackBuffer();
  // The window's client size (0 x 0 when unknown).
  void ClientSize(GLsizei* width, GLsizei* height) const;
  void SetInterval(UINT interval);

  // Vertex and index memory of a draw: a buffer object kept in step with the buffer's version,
  // or the caller's memory (DrawPrimitiveUP). Answers the pointer to pass to OpenGL.
  const GLvoid* VertexSource(const D3D9Draw& draw);
  const GLvoid* IndexSource(const D3D9Draw& draw);
  GLuint SyncBuffer(const D3D9BufferData& buffer, GLenum target);
  void SetArrays(const D3D9VertexLayout& layout, const GLvoid* vertices, UINT stride, bool secondary);
  // The program of the state's shaders (0: fixed function on both sides), with its constants
  // sent; false when the pair cannot be linked.
  bool UseProgram(D3D9State& state);
  Program* LinkProgram(const D3D9ShaderData* vertex, const D3D9ShaderData* pixel);
  void UploadConstants(Program& program, const D3D9State& state, const D3D9ShaderData* vertex,
                       const D3D9ShaderData* pixel);
  // Sends the sampler uniforms of a newly linked program: TextureN (or any name ending in the
  // digit N) reads unit N; other samplers take units in the order they are declared.
  void BindSamplers(Program& program, const D3D9ShaderData* vertex, const D3D9ShaderData* pixel);

  HWND m_window = nullptr;
  HDC m_dc = nullptr;
  HGLRC m_context = nullptr;
  bool m_clipControl = false;
  GLint m_maxTextureSize = 0;

  GlFrameBuffer m_backBuffer;
  GLsizei m_width = 0, m_height = 0;

  Pipeline m_pipeline;
  ClientArrays m_arrays;
  std::map<std::pair<uintptr_t, uintptr_t>, Program> m_programs;
  GLuint m_programInUse = 0;
  // Buffer objects by buffer: name and the version uploaded.
  struct BufferObject {
    GLuint name = 0;
    uint64_t version = 0;
  };
  std::unordered_map<const D3D9BufferData*, BufferObject> m_buffers;
  GLuint m_boundArrayBuffer = 0;
  // Texel storage made for each texture name: width, height, format.
  struct TextureStorage {
    UINT width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
  };
  std::map<GLuint, TextureStorage> m_textures;
  D3DGAMMARAMP m_gammaRamp = {};
};

}  // namespace d3d9gl
