// The device layer's front end: the device, its resources, state blocks and shaders, and the
// Direct3D object. The device keeps all state (D3D9State) and checks every argument and draw;
// the back end (D3D9BackEnd.h) only draws what it is handed.
#pragma once

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "D3D9BackEnd.h"
#include "D3D9Objects.h"
#include "OrvanePlatform/D3DX9.h"

class D3D9Direct3D;
class D3D9Texture;
class D3D9VertexBuffer;
class D3D9IndexBuffer;
class D3D9StateBlock;
class D3D9VertexDeclaration;
class D3D9VertexShader;
class D3D9PixelShader;

// The lost-device results (the project's result codes declare them for the engines).
constexpr HRESULT D3D9_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3D9_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);

// Direct3D 9's defaults for a back buffer of that size (with an automatic depth buffer or not).
void D3D9DefaultState(D3D9State* state, UINT width, UINT height, bool autoDepth);
// Indices (or vertices) that `count` primitives of that type use; 0 for an unknown type.
uint64_t D3D9VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT count);

// A render, stage or sampler state or a light switch that a state block sets. The values were
// checked when recorded, so a block replays them as plain writes: a block is applied at every
// draw of an object, and most of what it holds is these.
struct D3D9StateWrite {
  enum Kind : uint8_t { RENDER, STAGE, SAMPLER, LIGHT };
  Kind kind;
  uint8_t slot;    // the stage, sampler or light
  uint16_t index;  // the state
  DWORD value;
};

class D3D9Device final : public D3D9Object<IDirect3DDevice9> {
 public:
  D3D9Device(D3D9Direct3D* direct3D, std::unique_ptr<D3D9BackEnd> backEnd, const D3DPRESENT_PARAMETERS& parameters,
             const D3DCAPS9& caps);

  // ---- IDirect3DDevice9
  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDirect3D(IDirect3D9** direct3D) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT GetScissorRect(RECT* rect) override;
  void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                            HANDLE* shared) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(IDirect3DStateBlock9** block) override;
  HRESULT CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;

  // ---- Layer internals
  D3D9BackEnd& BackEnd() { return *m_backEnd; }
  const D3D9State& State() const { return m_state; }
  UINT BackBufferWidth() const { return m_parameters.BackBufferWidth; }
  UINT BackBufferHeight() const { return m_parameters.BackBufferHeight; }
  // A constant table's write (ID3DXConstantTable): kept for the stage until written again or
  // the device is reset.
  void SetShaderConstant(D3D9ShaderStage stage, const char* setter, const std::string& name, D3D9ConstantKind kind,
                         const float* values, UINT count);
  // A name for the call log ("T3", "VB1" ...), unique on this device.
  std::string NextObjectName(const char* prefix);

  // The call log: lines are formatted only while logging is on.
  bool Logging() const { return m_logging; }
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::vector<std::string>& LogLines() { return m_log; }
  void SetLogging(bool on) { m_logging = on && m_backEnd->Records(); }

  // Sets what a state block recorded, as the calls would (they were checked when recorded).
  void ApplyStateWrites(const std::vector<D3D9StateWrite>& writes);

  // Test hooks.
  void ForceLost(HRESULT code, UINT calls) {
    m_forcedCode = code;
    m_forcedCalls = calls;
  }
  void FailResets(UINT times) { m_failResets = times; }

 private:
  ~D3D9Device() override;

  // What a recorded call sets (with its stage, stream, light or transform in the low bits): a
  // later call of the same key replaces it in the block.
  enum RecordedKey : uint32_t {
    KEY_TEXTURE = 1u << 16,
    KEY_TRANSFORM = 2u << 16,
    KEY_LIGHT = 3u << 16,
    KEY_MATERIAL = 4u << 16,
    KEY_VIEWPORT = 5u << 16,
    KEY_SCISSOR = 6u << 16,
    KEY_FVF = 7u << 16,
    KEY_DECLARATION = 8u << 16,
    KEY_STREAM = 9u << 16,
    KEY_INDICES = 10u << 16,
    KEY_VERTEX_SHADER = 11u << 16,
    KEY_PIXEL_SHADER = 12u << 16,
  };
  struct RecordedCall {
    uint32_t key;
    std::function<void(IDirect3DDevice9&)> call;
    std::function<void()> unbind;  // drops the binding the call holds; empty when none
  };
  // The state block being recorded: its calls, and the plain state values apart, as writes.
  // Only the last call or write of each state is kept (in the order those were made), which
  // replays to the same state: so a block holds at most one entry per state, and applying
  // blocks while recording another cannot make blocks grow without bound.
  struct RecordedCalls {
    std::vector<RecordedCall> calls;
    std::vector<D3D9StateWrite> writes;
  };
  bool Recording() const { return m_recording != nullptr; }
  // Stores a call in the state block being recorded; `bound` (when not null) stays bound by
  // the block for as long as it lives.
  template <class Object>
  void Record(uint32_t key, std::function<void(IDirect3DDevice9&)> call, Object* bound) {
    std::function<void()> unbind;
    if (bound) {
      bound->Bind();
      unbind = [bound] { bound->Unbind(); };
    }
    Keep(RecordedCall{key, std::move(call), std::move(unbind)});
  }
  void Record(uint32_t key, std::function<void(IDirect3DDevice9&)> call) { Keep({key, std::move(call), {}}); }
  void Keep(RecordedCall made);
  void RecordWrite(D3D9StateWrite::Kind kind, DWORD slot, DWORD index, DWORD value);
  HRESULT CooperativeResult();
  void UnbindAll();
  void UpdateLayout();
  HRESULT SubmitDraw(D3D9Draw& draw);
  D3DVIEWPORT9 FullViewport() const;

  D3D9Direct3D* m_direct3D;
  std::unique_ptr<D3D9BackEnd> m_backEnd;
  D3DPRESENT_PARAMETERS m_parameters;
  D3DCAPS9 m_caps;
  D3D9State m_state;
  D3DGAMMARAMP m_gamma;

  // What the state points at, bound by the device.
  D3D9Texture* m_textures[D3D9_STAGE_COUNT] = {};
  D3D9VertexBuffer* m_stream = nullptr;
  UINT m_streamOffset = 0;
  UINT m_streamStride = 0;
  D3D9IndexBuffer* m_indices = nullptr;
  D3D9VertexDeclaration* m_declaration = nullptr;
  D3D9VertexShader* m_vertexShader = nullptr;
  D3D9PixelShader* m_pixelShader = nullptr;
  D3D9VertexLayout m_layout;
  bool m_layoutValid = false;

  std::unique_ptr<RecordedCalls> m_recording;
  bool m_inScene = false;

  HRESULT m_forcedCode = D3D_OK;
  UINT m_forcedCalls = 0;
  UINT m_failResets = 0;
  bool m_needsReset = false;  // a Reset failed: only a successful Reset makes the device usable

  bool m_logging = false;
  std::vector<std::string> m_log;
  UINT m_nextName = 1;
};

template <class Interface>
HRESULT D3D9Child<Interface>::GetDevice(IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  m_device->AddRef();
  *device = m_device;
  return D3D_OK;
}
template <class Interface>
D3D9Child<Interface>::D3D9Child(D3D9Device* device) : m_device(device) {
  m_device->AddRef();
}
template <class Interface>
D3D9Child<Interface>::~D3D9Child() {
  if (m_holdsDevice) m_device->Release();
}
template <class Interface>
void D3D9Child<Interface>::OnUnreferenced() {
  m_holdsDevice = false;
  m_device->Release();
}
template <class Interface>
void D3D9Child<Interface>::OnReferencedAgain() {
  m_device->AddRef();
  m_holdsDevice = true;
}

// The lock of a vertex or index buffer; a lock that only read does not count as a change.
struct D3D9BufferLock {
  bool locked = false;
  bool readOnly = false;
};

class D3D9VertexBuffer final : public D3D9Child<IDirect3DVertexBuffer9> {
 public:
  D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  D3D9BufferData& Data() { return m_data; }
  const std::string& Name() const { return m_name; }

 private:
  ~D3D9VertexBuffer() override;
  D3D9BufferData m_data;
  DWORD m_usage;
  DWORD m_fvf;
  D3DPOOL m_pool;
  D3D9BufferLock m_lock;
  std::string m_name;
};

class D3D9IndexBuffer final : public D3D9Child<IDirect3DIndexBuffer9> {
 public:
  D3D9IndexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  D3D9BufferData& Data() { return m_data; }
  UINT IndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }
  UINT IndexCount() const { return static_cast<UINT>(m_data.bytes.size() / IndexSize()); }
  // Whether each of `count` indices from `start` (which lie in the buffer) is below `limit`. The
  // largest index of the whole buffer is kept until the contents change, so the entries of a mesh
  // whose indices all fit are not scanned again at each draw.
  bool IndicesBelow(UINT start, UINT count, uint64_t limit);
  const std::string& Name() const { return m_name; }

 private:
  ~D3D9IndexBuffer() override;
  D3D9BufferData m_data;
  DWORD m_usage;
  D3DFORMAT m_format;
  D3DPOOL m_pool;
  D3D9BufferLock m_lock;
  std::string m_name;
  uint64_t m_scanVersion = ~uint64_t{0};
  uint32_t m_bufferMax = 0;
  // The largest of `count` indices from `start`.
  uint32_t MaxIndex(UINT start, UINT count) const;
};

class D3D9Texture final : public D3D9Child<IDirect3DTexture9> {
 public:
  D3D9Texture(D3D9Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;

  D3D9TextureData& Data() { return m_data; }
  // The bits changed (an unlock that may have written, a copy into the texture): the back end
  // takes them before the texture's next draw, so bits written several times between two draws
  // (a texture made, then filled; a screen copied into a fresh texture) are uploaded once, and
  // those of a texture never drawn not at all.
  void Changed();
  // Before a draw with the texture bound: bits the back end has not had yet are uploaded (those
  // of a texture never written are its zeros).
  void UploadIfChanged();
  bool Locked() const { return m_locked; }
  const std::string& Name() const { return m_name; }

 private:
  ~D3D9Texture() override;
  D3D9TextureData m_data;
  DWORD m_usage;
  D3DPOOL m_pool;
  bool m_locked = false;
  bool m_readOnlyLock = false;
  bool m_uploaded = false;  // the back end has had the bits as they are now (UploadTexture)
  std::string m_name;
};

// A texture's level 0 (holding a reference on the texture), or the render target (texture
// null: the device's back buffer).
class D3D9Surface final : public D3D9Child<IDirect3DSurface9> {
 public:
  D3D9Surface(D3D9Device* device, D3D9Texture* texture);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  D3D9Texture* Texture() { return m_texture; }
  D3D9Device* Device() { return m_device; }

 private:
  ~D3D9Surface() override;
  D3D9Texture* m_texture;
  bool m_locked = false;
  std::vector<uint32_t> m_copy;  // the render target's pixels while locked
};

class D3D9StateBlock final : public D3D9Child<IDirect3DStateBlock9> {
 public:
  D3D9StateBlock(D3D9Device* device, std::vector<std::function<void(IDirect3DDevice9&)>> calls,
                 std::vector<std::function<void()>> unbinds, std::vector<D3D9StateWrite> writes);
  HRESULT Apply() override;
  const std::string& Name() const { return m_name; }

 private:
  ~D3D9StateBlock() override;
  std::vector<std::function<void(IDirect3DDevice9&)>> m_calls;
  std::vector<std::function<void()>> m_unbinds;
  std::vector<D3D9StateWrite> m_writes;
  std::string m_name;
};

class D3D9VertexDeclaration final : public D3D9Child<IDirect3DVertexDeclaration9> {
 public:
  D3D9VertexDeclaration(D3D9Device* device, std::vector<D3DVERTEXELEMENT9> elements);
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

  const D3D9DeclarationData& Data() const { return m_data; }
  const std::string& Name() const { return m_name; }

 private:
  ~D3D9VertexDeclaration() override = default;
  D3D9DeclarationData m_data;
  std::string m_name;
};

template <class Interface>
class D3D9Shader : public D3D9Child<Interface> {
 public:
  D3D9Shader(D3D9Device* device, D3D9ShaderData data, const char* prefix)
      : D3D9Child<Interface>(device), m_data(std::move(data)), m_name(device->NextObjectName(prefix)) {}
  D3D9ShaderData& Data() { return m_data; }
  const std::string& Name() const { return m_name; }

 protected:
  ~D3D9Shader() override { this->m_device->BackEnd().DeleteShader(m_data); }

 private:
  D3D9ShaderData m_data;
  std::string m_name;
};
class D3D9VertexShader final : public D3D9Shader<IDirect3DVertexShader9> {
 public:
  D3D9VertexShader(D3D9Device* device, D3D9ShaderData data) : D3D9Shader(device, std::move(data), "VS") {}
};
class D3D9PixelShader final : public D3D9Shader<IDirect3DPixelShader9> {
 public:
  D3D9PixelShader(D3D9Device* device, D3D9ShaderData data) : D3D9Shader(device, std::move(data), "PS") {}
};

class D3D9Direct3D final : public D3D9Object<IDirect3D9> {
 public:
  D3D9Direct3D() = default;
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

 private:
  ~D3D9Direct3D() override = default;
};

// Devices alive, the last created last (D3DX compiles shaders with its back end).
std::vector<D3D9Device*>& D3D9LiveDevices();

// The shader compiler's checks shared by D3DXCompileShader and shader creation: the uniform
// declarations of a stage of a text.
std::vector<D3D9UniformInfo> D3D9ParseUniforms(const std::string& text, D3D9ShaderStage stage);
// The compiled stage of a code buffer made by D3DXCompileShader, or null.
const D3D9ShaderData* D3D9FindShaderCode(const DWORD* code);
