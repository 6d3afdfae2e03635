// Fuzz target: any bytes as a sequence of calls on a Direct3D 9 device of the recording back
// end. Each call is one byte that picks it (modulo the call count) followed by its arguments;
// an input that runs out ends the sequence. Sizes are bounded here (buffers and textures of a
// few kilobytes, a back buffer of at most 512 x 512, at most 4096 calls) so that one input
// cannot allocate without bound; everything else (states, ranges, offsets, strides, counts,
// formats, flags) reaches the layer as read. Writes through a locked pointer stay inside the
// range the lock granted, as a caller's must. The recording back end reads every vertex and
// index a draw names, so a draw let through outside its buffers shows here.
//
// Calls (first byte modulo kCallCount):
//   0 SetRenderState        state, value         16 SetVertexDeclaration  slot or none
//   1 SetTextureStageState  stage, type, value   17 DrawPrimitive         type, start, count
//   2 SetSamplerState       sampler, type, value 18 DrawIndexedPrimitive  type, base, min, n, start, count
//   3 CreateVertexBuffer    slot, length, ...    19 DrawPrimitiveUP       type, count, stride
//   4 CreateIndexBuffer     slot, length, ...    20 BeginScene / EndScene
//   5 buffer Lock           kind, slot, range    21 Clear                 rects, flags, colour, z, stencil
//   6 write through a lock  kind, slot, bytes    22 BeginStateBlock / EndStateBlock
//   7 buffer Unlock         kind, slot           23 state block Apply / Release
//   8 CreateTexture         slot, size, format   24 Reset                 size
//   9 texture LockRect      slot, rect           25 lost-device hooks and TestCooperativeLevel
//  10 write through a rect  slot, bytes          26 Present
//  11 texture UnlockRect    slot                 27 SetTransform          state, matrix
//  12 SetTexture            stage, slot or none  28 lights and material
//  13 SetStreamSource       stream, slot, offset, stride     29 SetViewport / SetScissorRect
//  14 SetIndices / SetFVF   slot or FVF          30 render target and texture surfaces: lock, write, unlock
//  15 CreateVertexDeclaration  slot, elements    31 release a buffer or texture slot (bound ones stay alive)
#include <cstdint>
#include <cstring>
#include <vector>

#include "OrvanePlatform/D3D9.h"

namespace {

constexpr HRESULT kDeviceLost = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT kDeviceNotReset = static_cast<HRESULT>(0x88760869u);
constexpr size_t kSlots = 4;
constexpr UINT kMaxBufferBytes = 4096;
constexpr UINT kMaxTextureSide = 64;
constexpr UINT kMaxBackBufferSide = 512;
constexpr size_t kMaxCalls = 4096;
constexpr uint8_t kCallCount = 32;
// Caller memory of DrawPrimitiveUP.
constexpr size_t kUserVertexBytes = 1u << 16;

// Reads the input front to back; a read past the end gives zeros and marks the input spent.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Spent() const { return m_at >= m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : (m_at++, 0); }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t Dword() { return static_cast<uint32_t>(Word()) | (static_cast<uint32_t>(Word()) << 16); }
  float Float() {
    const uint32_t bits = Dword();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  // A value that is small most of the time and any 32-bit value otherwise.
  uint32_t Count() {
    const uint8_t kind = Byte();
    if (kind < 0xC0) return kind & 0x3F;
    if (kind < 0xF0) return Word();
    return Dword();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

template <class T>
void Drop(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// A buffer slot with the range its lock granted (null when not locked).
template <class Buffer>
struct BufferSlot {
  Buffer* buffer = nullptr;
  uint8_t* locked = nullptr;
  UINT lockedSize = 0;
};

struct TextureSlot {
  IDirect3DTexture9* texture = nullptr;
  uint8_t* locked = nullptr;
  INT pitch = 0;
  UINT rowBytes = 0;
  UINT rows = 0;
};

class Session {
 public:
  explicit Session(IDirect3DDevice9* device) : m_device(device), m_user(kUserVertexBytes) {}
  ~Session() {
    // Every binding and a state block still being recorded let go of their objects.
    IDirect3DStateBlock9* recording = nullptr;
    if (m_device->EndStateBlock(&recording) >= 0) Drop(recording);
    for (DWORD stage = 0; stage < D3D9_STAGE_COUNT; ++stage) m_device->SetTexture(stage, nullptr);
    for (UINT stream = 0; stream < 3; ++stream) m_device->SetStreamSource(stream, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    m_device->SetVertexDeclaration(nullptr);
    for (auto& slot : m_vertices) Drop(slot.buffer);
    for (auto& slot : m_indices) Drop(slot.buffer);
    for (auto& slot : m_textures) Drop(slot.texture);
    for (auto*& block : m_blocks) Drop(block);
    for (auto*& declaration : m_declarations) Drop(declaration);
  }

  void Run(Input& in) {
    for (size_t calls = 0; calls < kMaxCalls && !in.Spent(); ++calls) Call(in, in.Byte() % kCallCount);
  }

 private:
  void Call(Input& in, uint8_t call) {
    if (call < 3) {
      States(in, call);
    } else if (call < 8) {
      Buffers(in, call);
    } else if (call < 12) {
      Textures(in, call);
    } else if (call < 17) {
      Bindings(in, call);
    } else if (call < 20) {
      Draws(in, call);
    } else if (call < 24) {
      SceneAndBlocks(in, call);
    } else if (call < 27) {
      DeviceState(in, call);
    } else if (call < 30) {
      FixedFunction(in, call);
    } else if (call == 30) {
      Surface(in);
    } else if (call == 31) {
      ReleaseSlot(in);
    }
  }

  // Render, texture stage and sampler states: set, then read back.
  void States(Input& in, uint8_t call) {
    switch (call) {
      case 0: {
        const auto state = static_cast<D3DRENDERSTATETYPE>(in.Count());
        m_device->SetRenderState(state, in.Dword());
        DWORD value;
        m_device->GetRenderState(state, &value);
        break;
      }
      case 1: {
        const DWORD stage = in.Byte() % 10;
        const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(in.Count());
        m_device->SetTextureStageState(stage, type, in.Dword());
        DWORD value;
        m_device->GetTextureStageState(stage, type, &value);
        break;
      }
      case 2: {
        const DWORD sampler = in.Byte() % 10;
        const auto type = static_cast<D3DSAMPLERSTATETYPE>(in.Count());
        m_device->SetSamplerState(sampler, type, in.Dword());
        DWORD value;
        m_device->GetSamplerState(sampler, type, &value);
        break;
      }
      default:
        break;
    }
  }

  // Vertex and index buffers: made, locked, written and unlocked.
  void Buffers(Input& in, uint8_t call) {
    switch (call) {
      case 3: {
        auto& slot = m_vertices[in.Byte() % kSlots];
        const UINT length = in.Word() % (kMaxBufferBytes + 1);
        const DWORD usage = in.Dword();
        const DWORD fvf = in.Dword();
        const auto pool = static_cast<D3DPOOL>(in.Byte() % 5);
        Drop(slot.buffer);
        slot.locked = nullptr;
        m_device->CreateVertexBuffer(length, usage, fvf, pool, &slot.buffer, nullptr);
        break;
      }
      case 4: {
        auto& slot = m_indices[in.Byte() % kSlots];
        const UINT length = in.Word() % (kMaxBufferBytes + 1);
        const DWORD usage = in.Dword();
        const uint8_t pick = in.Byte();
        const D3DFORMAT format = pick < 0x80 ? D3DFMT_INDEX16 : pick < 0xF0 ? D3DFMT_INDEX32 : static_cast<D3DFORMAT>(pick);
        const auto pool = static_cast<D3DPOOL>(in.Byte() % 5);
        Drop(slot.buffer);
        slot.locked = nullptr;
        m_device->CreateIndexBuffer(length, usage, format, pool, &slot.buffer, nullptr);
        break;
      }
      case 5: {
        const bool vertex = in.Byte() & 1;
        const size_t index = in.Byte() % kSlots;
        const UINT offset = in.Count();
        const UINT size = in.Count();
        const DWORD flags = in.Dword();
        if (vertex) {
          Lock(m_vertices[index], offset, size, flags);
        } else {
          Lock(m_indices[index], offset, size, flags);
        }
        break;
      }
      case 6: {
        const bool vertex = in.Byte() & 1;
        const size_t index = in.Byte() % kSlots;
        if (vertex) {
          Write(in, m_vertices[index].locked, m_vertices[index].lockedSize);
        } else {
          Write(in, m_indices[index].locked, m_indices[index].lockedSize);
        }
        break;
      }
      case 7: {
        const bool vertex = in.Byte() & 1;
        const size_t index = in.Byte() % kSlots;
        if (vertex) {
          Unlock(m_vertices[index]);
        } else {
          Unlock(m_indices[index]);
        }
        break;
      }
      default:
        break;
    }
  }

  // Textures: made, locked, written and unlocked.
  void Textures(Input& in, uint8_t call) {
    switch (call) {
      case 8: {
        auto& slot = m_textures[in.Byte() % kSlots];
        const UINT width = in.Byte() % (kMaxTextureSide + 1);
        const UINT height = in.Byte() % (kMaxTextureSide + 1);
        const UINT levels = in.Byte() % 3;
        const DWORD usage = in.Byte() < 0xC0 ? 0 : in.Dword();
        static const D3DFORMAT kFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8L8, D3DFMT_R5G6B5,
                                             D3DFMT_UNKNOWN};
        const D3DFORMAT format = kFormats[in.Byte() % 5];
        const auto pool = static_cast<D3DPOOL>(in.Byte() % 5);
        Drop(slot.texture);
        slot.locked = nullptr;
        m_device->CreateTexture(width, height, levels, usage, format, pool, &slot.texture, nullptr);
        break;
      }
      case 9: {
        TextureSlot& slot = m_textures[in.Byte() % kSlots];
        const UINT level = in.Byte() % 2;
        const bool whole = in.Byte() & 1;
        RECT rect = {static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()),
                     static_cast<LONG>(in.Count())};
        const DWORD flags = in.Dword();
        if (!slot.texture) break;
        D3DLOCKED_RECT locked;
        if (slot.texture->LockRect(level, &locked, whole ? nullptr : &rect, flags) < 0) break;
        D3DSURFACE_DESC desc;
        slot.texture->GetLevelDesc(0, &desc);
        const UINT texel = desc.Format == D3DFMT_A8L8 ? 2 : 4;
        slot.locked = static_cast<uint8_t*>(locked.pBits);
        slot.pitch = locked.Pitch;
        slot.rowBytes = (whole ? desc.Width : static_cast<UINT>(rect.right - rect.left)) * texel;
        slot.rows = whole ? desc.Height : static_cast<UINT>(rect.bottom - rect.top);
        break;
      }
      case 10: {
        TextureSlot& slot = m_textures[in.Byte() % kSlots];
        const UINT row = in.Byte();
        if (slot.locked && slot.rows) Write(in, slot.locked + static_cast<size_t>(slot.pitch) * (row % slot.rows), slot.rowBytes);
        break;
      }
      case 11: {
        TextureSlot& slot = m_textures[in.Byte() % kSlots];
        const UINT level = in.Byte() % 2;
        if (slot.texture && slot.texture->UnlockRect(level) >= 0) slot.locked = nullptr;
        break;
      }
      default:
        break;
    }
  }

  // What the draws read: textures, streams, indices, FVFs and declarations.
  void Bindings(Input& in, uint8_t call) {
    switch (call) {
      case 12: {
        const DWORD stage = in.Byte() % 10;
        const uint8_t pick = in.Byte();
        m_device->SetTexture(stage, pick < kSlots ? m_textures[pick].texture : nullptr);
        IDirect3DBaseTexture9* bound = nullptr;
        if (m_device->GetTexture(stage, &bound) >= 0) Drop(bound);
        break;
      }
      case 13: {
        const UINT stream = in.Byte() % 3;
        const uint8_t pick = in.Byte();
        const UINT offset = in.Count();
        const UINT stride = in.Count();
        m_device->SetStreamSource(stream, pick < kSlots ? m_vertices[pick].buffer : nullptr, offset, stride);
        break;
      }
      case 14: {
        const uint8_t pick = in.Byte();
        if (pick < 0x80) {
          m_device->SetIndices(pick < kSlots ? m_indices[pick].buffer : nullptr);
        } else {
          m_device->SetFVF(pick < 0xC0 ? FvfFrom(in.Byte()) : in.Dword());
          DWORD fvf;
          m_device->GetFVF(&fvf);
        }
        break;
      }
      case 15: {
        IDirect3DVertexDeclaration9*& slot = m_declarations[in.Byte() % kSlots];
        D3DVERTEXELEMENT9 elements[9];
        const UINT count = in.Byte() % 9;
        for (UINT i = 0; i < count; ++i) {
          elements[i] = {static_cast<WORD>(in.Byte() % 2), static_cast<WORD>(in.Byte()), in.Byte(), 0, in.Byte(),
                         in.Byte()};
        }
        elements[count] = D3DDECL_END();
        Drop(slot);
        m_device->CreateVertexDeclaration(elements, &slot);
        if (slot) {
          UINT size = 0;
          slot->GetDeclaration(nullptr, &size);
          if (size <= 9) slot->GetDeclaration(elements, &size);
        }
        break;
      }
      case 16: {
        const uint8_t pick = in.Byte();
        m_device->SetVertexDeclaration(pick < kSlots ? m_declarations[pick] : nullptr);
        break;
      }
      default:
        break;
    }
  }

  // The three kinds of draw.
  void Draws(Input& in, uint8_t call) {
    switch (call) {
      case 17: {
        const auto type = static_cast<D3DPRIMITIVETYPE>(in.Byte() % 8);
        const UINT start = in.Count();
        Drawn(m_device->DrawPrimitive(type, start, in.Count()));
        break;
      }
      case 18: {
        const auto type = static_cast<D3DPRIMITIVETYPE>(in.Byte() % 8);
        const INT base = static_cast<INT>(in.Count());
        const UINT min = in.Count();
        const UINT vertices = in.Count();
        const UINT start = in.Count();
        Drawn(m_device->DrawIndexedPrimitive(type, base, min, vertices, start, in.Count()));
        break;
      }
      case 19: {
        const auto type = static_cast<D3DPRIMITIVETYPE>(in.Byte() % 8);
        const UINT count = in.Count();
        const UINT stride = in.Count();
        // The caller's memory must hold every vertex the call names.
        if (uint64_t{VertexCount(type, count)} * stride > m_user.size()) break;
        for (size_t i = 0; i < 64 && i < m_user.size(); ++i) m_user[i] = in.Byte();
        Drawn(m_device->DrawPrimitiveUP(type, count, in.Byte() < 0xF0 ? m_user.data() : nullptr, stride));
        break;
      }
      default:
        break;
    }
  }

  // Scenes, clears and state blocks.
  void SceneAndBlocks(Input& in, uint8_t call) {
    switch (call) {
      case 20:
        if (in.Byte() & 1) {
          m_device->BeginScene();
        } else {
          m_device->EndScene();
        }
        break;
      case 21: {
        D3DRECT rects[4];
        const DWORD count = in.Byte() % 5;
        for (DWORD i = 0; i < count; ++i) {
          rects[i] = {static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()),
                      static_cast<LONG>(in.Count())};
        }
        const DWORD flags = in.Byte();
        const D3DCOLOR colour = in.Dword();
        const float z = in.Float();
        m_device->Clear(count, count ? rects : nullptr, flags, colour, z, in.Dword());
        break;
      }
      case 22: {
        if (in.Byte() & 1) {
          m_device->BeginStateBlock();
        } else {
          IDirect3DStateBlock9*& slot = m_blocks[in.Byte() % kSlots];
          IDirect3DStateBlock9* made = nullptr;
          if (m_device->EndStateBlock(&made) >= 0) {
            Drop(slot);
            slot = made;
          }
        }
        break;
      }
      case 23: {
        IDirect3DStateBlock9*& slot = m_blocks[in.Byte() % kSlots];
        if (!slot) break;
        if (in.Byte() & 1) {
          slot->Apply();
        } else {
          Drop(slot);
        }
        break;
      }
      default:
        break;
    }
  }

  // Reset, lost devices and presents.
  void DeviceState(Input& in, uint8_t call) {
    switch (call) {
      case 24: {
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = in.Word() % (kMaxBackBufferSide + 1);
        parameters.BackBufferHeight = in.Word() % (kMaxBackBufferSide + 1);
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = in.Byte() & 1;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        m_device->Reset(&parameters);
        break;
      }
      case 25: {
        const uint8_t pick = in.Byte();
        const UINT times = in.Byte() % 4;
        if (pick < 0x40) {
          D3D9ForceDeviceLost(m_device, kDeviceLost, times);
        } else if (pick < 0x80) {
          D3D9ForceDeviceLost(m_device, kDeviceNotReset, times);
        } else if (pick < 0xA0) {
          D3D9FailReset(m_device, times);
        }
        m_device->TestCooperativeLevel();
        break;
      }
      case 26:
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        break;
      default:
        break;
    }
  }

  // Transforms, lights, the material, the viewport and the scissor.
  void FixedFunction(Input& in, uint8_t call) {
    switch (call) {
      case 27: {
        static const DWORD kStates[] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE0 + 7, D3DTS_WORLD};
        const uint8_t pick = in.Byte();
        const auto state = static_cast<D3DTRANSFORMSTATETYPE>(pick < 0xF0 ? kStates[pick % 5] : in.Dword());
        D3DMATRIX matrix;
        for (auto& row : matrix.m) {
          for (float& value : row) value = in.Byte() < 0x80 ? static_cast<float>(in.Byte()) / 16.0f : in.Float();
        }
        m_device->SetTransform(state, &matrix);
        m_device->GetTransform(state, &matrix);
        break;
      }
      case 28: {
        const DWORD index = in.Byte() % 6;
        const uint8_t what = in.Byte() % 3;
        if (what == 0) {
          D3DLIGHT9 light;
          uint8_t bytes[sizeof(light)];
          for (uint8_t& b : bytes) b = in.Byte();
          std::memcpy(&light, bytes, sizeof(light));
          m_device->SetLight(index, &light);
          m_device->GetLight(index, &light);
        } else if (what == 1) {
          m_device->LightEnable(index, in.Byte() & 1);
          BOOL enabled;
          m_device->GetLightEnable(index, &enabled);
        } else {
          D3DMATERIAL9 material;
          uint8_t bytes[sizeof(material)];
          for (uint8_t& b : bytes) b = in.Byte();
          std::memcpy(&material, bytes, sizeof(material));
          m_device->SetMaterial(&material);
          m_device->GetMaterial(&material);
        }
        break;
      }
      case 29: {
        if (in.Byte() & 1) {
          D3DVIEWPORT9 viewport = {in.Count(), in.Count(), in.Count(), in.Count(), in.Float(), in.Float()};
          m_device->SetViewport(&viewport);
          m_device->GetViewport(&viewport);
        } else {
          RECT rect = {static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()),
                       static_cast<LONG>(in.Count())};
          m_device->SetScissorRect(&rect);
          m_device->GetScissorRect(&rect);
        }
        break;
      }
      default:
        break;
    }
  }

  // Releases a buffer or texture slot (what is bound stays alive in the device).
  void ReleaseSlot(Input& in) {
    const uint8_t kind = in.Byte() % 3;
    const size_t index = in.Byte() % kSlots;
    if (kind == 0) {
      Drop(m_vertices[index].buffer);
      m_vertices[index].locked = nullptr;
    } else if (kind == 1) {
      Drop(m_indices[index].buffer);
      m_indices[index].locked = nullptr;
    } else {
      Drop(m_textures[index].texture);
      m_textures[index].locked = nullptr;
    }
  }

  // The recording back end answers this for a draw the device let through with an index past
  // the vertices it checked.
  static void Drawn(HRESULT result) {
    if (result == D3DERR_DRIVERINTERNALERROR) __builtin_trap();
  }

  // An FVF the layer can draw, or close to one, from one byte.
  static DWORD FvfFrom(uint8_t b) {
    static const DWORD kPositions[] = {D3DFVF_XYZ, D3DFVF_XYZRHW, 0, D3DFVF_XYZ | D3DFVF_PSIZE};
    return kPositions[b & 3] | ((b & 4) ? D3DFVF_NORMAL : 0) | ((b & 8) ? D3DFVF_DIFFUSE : 0) |
           ((b & 16) ? D3DFVF_SPECULAR : 0) | (static_cast<DWORD>((b >> 5) % 4) << D3DFVF_TEXCOUNT_SHIFT);
  }

  // Vertices a draw of count primitives of that type reads (0 for an unknown type).
  static uint64_t VertexCount(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
      case D3DPT_POINTLIST: return count;
      case D3DPT_LINELIST: return uint64_t{count} * 2;
      case D3DPT_LINESTRIP: return uint64_t{count} + 1;
      case D3DPT_TRIANGLELIST: return uint64_t{count} * 3;
      case D3DPT_TRIANGLESTRIP:
      case D3DPT_TRIANGLEFAN: return uint64_t{count} + 2;
      default: return 0;
    }
  }

  template <class Slot>
  void Lock(Slot& slot, UINT offset, UINT size, DWORD flags) {
    if (!slot.buffer) return;
    void* data = nullptr;
    if (slot.buffer->Lock(offset, size, &data, flags) < 0) return;
    UINT length = 0;
    Describe(slot.buffer, &length);
    slot.locked = static_cast<uint8_t*>(data);
    slot.lockedSize = size ? size : length - offset;
  }
  static void Describe(IDirect3DVertexBuffer9* buffer, UINT* length) {
    D3DVERTEXBUFFER_DESC desc;
    buffer->GetDesc(&desc);
    *length = desc.Size;
  }
  static void Describe(IDirect3DIndexBuffer9* buffer, UINT* length) {
    D3DINDEXBUFFER_DESC desc;
    buffer->GetDesc(&desc);
    *length = desc.Size;
  }
  template <class Slot>
  void Unlock(Slot& slot) {
    if (slot.buffer && slot.buffer->Unlock() >= 0) slot.locked = nullptr;
  }

  // Writes bytes of the input at an offset inside [at, at + size).
  static void Write(Input& in, uint8_t* at, UINT size) {
    const UINT offset = in.Word();
    const UINT count = in.Byte();
    if (!at || size == 0) return;
    for (UINT i = 0; i < count; ++i) at[(offset + i) % size] = in.Byte();
  }

  // The back buffer or a texture's level-0 surface: described, locked, written and unlocked.
  void Surface(Input& in) {
    const uint8_t pick = in.Byte();
    IDirect3DSurface9* surface = nullptr;
    if (pick < kSlots) {
      if (!m_textures[pick].texture || m_textures[pick].texture->GetSurfaceLevel(in.Byte() % 2, &surface) < 0) return;
    } else if (m_device->GetRenderTarget(pick & 1, &surface) < 0) {
      return;
    }
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    const bool whole = in.Byte() & 1;
    RECT rect = {static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()), static_cast<LONG>(in.Count()),
                 static_cast<LONG>(in.Count())};
    D3DLOCKED_RECT locked;
    if (surface->LockRect(&locked, whole ? nullptr : &rect, in.Dword()) >= 0) {
      const UINT texel = desc.Format == D3DFMT_A8L8 ? 2 : 4;
      const UINT width = whole ? desc.Width : static_cast<UINT>(rect.right - rect.left);
      const UINT height = whole ? desc.Height : static_cast<UINT>(rect.bottom - rect.top);
      const UINT row = in.Byte() % height;
      Write(in, static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(locked.Pitch) * row, width * texel);
      if (in.Byte() & 1) surface->UnlockRect();
    }
    surface->Release();
  }

  IDirect3DDevice9* m_device;
  std::vector<uint8_t> m_user;
  BufferSlot<IDirect3DVertexBuffer9> m_vertices[kSlots];
  BufferSlot<IDirect3DIndexBuffer9> m_indices[kSlots];
  TextureSlot m_textures[kSlots];
  IDirect3DStateBlock9* m_blocks[kSlots] = {};
  IDirect3DVertexDeclaration9* m_declarations[kSlots] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D3D9UseRecordingBackEnd(true);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) __builtin_trap();
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 64;
  parameters.BackBufferHeight = 48;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = reinterpret_cast<HWND>(uintptr_t{1});
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  IDirect3DDevice9* device = nullptr;
  if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, parameters.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                        &device) < 0) {
    __builtin_trap();
  }
  Input in(data, size);
  {
    Session session(device);
    session.Run(in);
  }
  // With every object released, nothing may still hold the device.
  if (device->Release() != 0) __builtin_trap();
  d3d->Release();
  D3D9ResetTestHooks();
  return 0;
}
