// The seam between the device layer's front end (D3D9.h: state, resources, checks, state
// blocks, lost-device protocol) and what draws: the OpenGL back end, or the recording back end
// of the tests.
//
// The front end owns all the state and memory below and hands the back end read
// access when it draws. The back end keeps its own objects (GL names) in the backEndHandle
// fields and may cache by the version counters. Everything runs on the device's thread.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OrvanePlatform/D3D9.h"

// Vertex or index memory of a buffer.
struct D3D9BufferData {
  std::vector<uint8_t> bytes;
  uint64_t version = 0;         // bumped at every Unlock
  uintptr_t backEndHandle = 0;  // the back end's own object, 0 = none
};

// Texel memory that reads as zeros until written, without a pass that writes the zeros: it is
// asked of the allocator as zeroed memory, which for large blocks are pages the system hands
// out zeroed when first touched, so the caller's own writes are the only pass over them.
class D3D9TexelMemory {
 public:
  // size bytes of zeros, in place of what was held; false (nothing held) when out of memory.
  bool Allocate(size_t size) {
    m_bytes.reset(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1)));
    m_size = m_bytes ? size : 0;
    return m_bytes != nullptr;
  }
  uint8_t* data() { return m_bytes.get(); }
  const uint8_t* data() const { return m_bytes.get(); }
  size_t size() const { return m_size; }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t, Free> m_bytes;
  size_t m_size = 0;
};

// One texture level, in system memory, top-down rows.
struct D3D9TextureData {
  UINT width = 0;
  UINT height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;  // A8R8G8B8, X8R8G8B8 (B,G,R,A/X bytes) or A8L8 (L,A bytes)
  UINT bytesPerTexel = 0;
  UINT pitch = 0;  // bytes per row, >= width x bytesPerTexel
  D3D9TexelMemory bits;  // pitch x height bytes, zeros until written
  uint64_t version = 0;  // bumped at every UnlockRect (and every copy into it)
  uintptr_t backEndHandle = 0;
};

enum class D3D9ShaderStage : uint8_t { Vertex = 0, Pixel = 1 };

// A `uniform` declaration of a shader text: its name, its GLSL type ("float", "vec4", "mat4",
// "bool", "int", "sampler2D") and its array length (1 when not an array).
struct D3D9UniformInfo {
  std::string name;
  std::string type;
  UINT arrayLength = 1;
};

// One compiled stage.
struct D3D9ShaderData {
  D3D9ShaderStage stage = D3D9ShaderStage::Vertex;
  std::string entry;   // "vs_main", "ps_main" ...
  std::string source;  // the text as compiled: "#version 120", the stage define
                       // (VERTEX_SHADER or PIXEL_SHADER), "#define <entry> main", then the text
  std::vector<D3D9UniformInfo> uniforms;
  uintptr_t backEndHandle = 0;
};

// A constant written through a constant table (ID3DXConstantTable).
enum class D3D9ConstantKind : uint8_t { Float, Vector, Matrix, Bool, Int };
struct D3D9Constant {
  std::string name;
  D3D9ConstantKind kind = D3D9ConstantKind::Float;
  UINT count = 0;       // floats used in values (1, 4 or 16; n for SetFloatArray up to 16)
  float values[16] = {};  // Bool and Int as 0.0 / 1.0 / the integer; matrices row-major as given
};
struct D3D9ConstantStore {
  std::vector<D3D9Constant> constants;  // in the order first written
  uint64_t version = 0;                 // bumped at every write
};

struct D3D9DeclarationData {
  std::vector<D3DVERTEXELEMENT9> elements;  // D3DDECL_END excluded
};

// The device state the back end draws with. Values are those of D3D9.h; unset entries hold
// Direct3D 9's defaults.
struct D3D9State {
  DWORD renderStates[D3D9_RENDER_STATE_COUNT];
  DWORD stageStates[D3D9_STAGE_COUNT][D3D9_STAGE_STATE_COUNT];
  DWORD samplerStates[D3D9_STAGE_COUNT][D3D9_SAMPLER_STATE_COUNT];
  const D3D9TextureData* textures[D3D9_STAGE_COUNT];  // null: no texture on the stage
  D3DMATRIX world, view, projection;                 // row vectors
  D3DMATRIX textureTransforms[D3D9_STAGE_COUNT];
  D3DLIGHT9 lights[D3D9_LIGHT_COUNT];
  BOOL lightEnabled[D3D9_LIGHT_COUNT];
  D3DMATERIAL9 material;
  D3DVIEWPORT9 viewport;
  RECT scissor;
  DWORD fvf;                                 // used when declaration is null
  const D3D9DeclarationData* declaration;    // null: the FVF describes the vertices
  const D3D9ShaderData* vertexShader;        // null: fixed function
  const D3D9ShaderData* pixelShader;         // null: fixed function
  D3D9ConstantStore constants[2];            // indexed by D3D9ShaderStage
  UINT backBufferWidth, backBufferHeight;
};

// Where each vertex component sits, decoded once from the FVF or the declaration. Offsets
// are bytes from the vertex start, -1 when absent. Positions are 3 floats (XYZ) or 4
// (XYZRHW: back-buffer pixels x, y, depth z, rhw); colours are D3DCOLOR (B,G,R,A bytes);
// texture coordinates 2 floats each.
struct D3D9VertexLayout {
  int position = -1;
  bool pretransformed = false;  // XYZRHW / POSITIONT
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  int texcoord[2] = {-1, -1};
  UINT size = 0;  // bytes the components span: a stride must be at least this
};
// false for what the layer does not draw (another position type, point sizes, blend
// weights, more than two or non-2D texture coordinate sets).
bool D3D9LayoutFromFvf(DWORD fvf, D3D9VertexLayout* layout);
bool D3D9LayoutFromDeclaration(const D3D9DeclarationData& declaration, D3D9VertexLayout* layout);

// One checked draw: every vertex the draw can read lies in [vertices, vertices + vertexCount x
// stride), every index below vertexCount.
struct D3D9Draw {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitiveCount = 0;
  D3D9VertexLayout layout;                   // of the current FVF or declaration
  const uint8_t* vertices = nullptr;         // vertex 0 of the draw (base vertex, or start vertex)
  UINT stride = 0;
  UINT vertexCount = 0;                      // vertices readable from `vertices`
  const D3D9BufferData* vertexBuffer = nullptr;  // null for DrawPrimitiveUP
  UINT vertexOffset = 0;                     // bytes from the buffer's start to `vertices`
  const void* indices = nullptr;             // first index drawn; null for a non-indexed draw
  UINT indexSize = 0;                        // 2 or 4
  UINT indexCount = 0;                       // indices drawn (indexed) or vertices drawn
  const D3D9BufferData* indexBuffer = nullptr;
  UINT indexOffset = 0;                      // bytes from the index buffer's start to `indices`
};

class D3D9BackEnd {
 public:
  virtual ~D3D9BackEnd() = default;

  // true for the recording back end: the device then logs its calls as text lines.
  virtual bool Records() const { return false; }

  // Starts drawing into the window (hDeviceWindow when not null, else the focus window) with
  // a back buffer of the parameters' size (0: the window's client size, written back into the
  // parameters) and the parameters' presentation interval. D3D_OK, or D3DERR_NOTAVAILABLE.
  virtual HRESULT Start(HWND focusWindow, D3DPRESENT_PARAMETERS* parameters) = 0;
  // Resizes the back buffer (0 sizes: the window's, written back) and the interval; the
  // contents are undefined afterwards. A failure leaves the back end as it was.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
  virtual void GetCaps(D3DCAPS9* caps) = 0;

  virtual void BeginScene() {}
  virtual void EndScene() {}
  // The rectangles are already limited to the viewport (and scissor); count > 0 always.
  virtual HRESULT Clear(D3D9State& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;
  virtual HRESULT Draw(D3D9State& state, const D3D9Draw& draw) = 0;
  // Shows the back buffer; its contents stay.
  virtual HRESULT Present() = 0;
  virtual void SetGammaRamp(const D3DGAMMARAMP& ramp) = 0;

  // A texture is about to be drawn whose bits changed since the back end last had them (unlocked,
  // copied into), or that was never written (its bits are zeros): the back end takes them. Nothing
  // is uploaded when a texture is made or written, so that contents written several times
  // between two draws are uploaded once.
  virtual void UploadTexture(D3D9TextureData& texture) = 0;
  virtual void DeleteTexture(D3D9TextureData& texture) = 0;
  // The buffer goes away (the back end drops what it cached for it). Default: nothing cached.
  virtual void DeleteBuffer(D3D9BufferData& buffer) { (void)buffer; }

  // The back buffer as top-down 0xAARRGGBB pixels.
  virtual HRESULT ReadBackBuffer(std::vector<uint32_t>* pixels, UINT* width, UINT* height) = 0;
  // Copies the back-buffer rectangle `source` (top-down pixels) scaled into `destRect` of the
  // texture's bits (linear filter, or nearest when linear is false); the front end then bumps
  // the texture's version, to be uploaded before its next draw. The default reads the back
  // buffer and scales on the CPU.
  virtual HRESULT CopyBackBuffer(const RECT& source, D3D9TextureData& dest, const RECT& destRect, bool linear);

  // Compiles one stage (shader.source); the back end's object goes to backEndHandle. A failure
  // writes the compiler's log and leaves no object behind.
  virtual HRESULT CompileShader(D3D9ShaderData& shader, std::string* log) = 0;
  virtual void DeleteShader(D3D9ShaderData& shader) = 0;
};

// The recording back end: no window, no rasterisation; its back buffer holds the last clear
// colour. Defined in D3D9Recording.cpp.
std::unique_ptr<D3D9BackEnd> D3D9CreateRecordingBackEnd();
// The OpenGL back end. Defined in D3D9GlBackEnd.cpp (until the OpenGL back end exists: a
// stub answering null, so that CreateDevice answers D3DERR_NOTAVAILABLE).
std::unique_ptr<D3D9BackEnd> D3D9CreateGlBackEnd();
