// Vertex and index buffers, textures and surfaces: system memory in every pool, so their
// contents survive Reset and stay readable whatever the usage said.
#include <algorithm>
#include <new>

#include "D3D9Device.h"

namespace {

// The largest buffer or texture the layer allocates; beyond it creation answers
// E_OUTOFMEMORY, as a device out of memory would.
constexpr uint64_t kMaxResourceBytes = uint64_t{1} << 28;

// Only these three pools pass; any other value makes the Create calls answer D3DERR_INVALIDCALL.
// The accepted pool is kept only to be reported by GetDesc, since storage is system memory either
// way.
bool PoolOk(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM; }

// Zero doubles as the answer for an unsupported format: CreateTexture refuses such a format before
// a texture is built, so the pitch and offset arithmetic can rely on 2 or 4. A format added here
// becomes creatable at once.
UINT TexelBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_A8L8: return 2;
    default: return 0;
  }
}

// Locks a range of a buffer: (0, 0) is the whole buffer, size 0 runs to its end.
HRESULT LockRange(D3D9BufferData& data, D3D9BufferLock* lock, UINT offset, UINT size, void** out, DWORD flags) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  size_t length = data.bytes.size();
  // One lock at a time: a second is refused until Unlock. The sum is taken in 64 bits because in
  // 32 bits it could wrap: offset 16 with size 0xFFFFFFF8 would come to 8 and pass. An offset
  // equal to the length is accepted when size is 0 and gives a pointer to the end.
  if (lock->locked || offset > length || (size > 0 && uint64_t{offset} + size > length)) return D3DERR_INVALIDCALL;
  lock->locked = true;
  // Remembered until the unlock, which has no flags of its own to tell reading from writing.
  lock->readOnly = (flags & D3DLOCK_READONLY) != 0;
  *out = data.bytes.data() + offset;
  return D3D_OK;
}

// A lock that only read leaves the contents as they were: nothing is uploaded or scanned again.
HRESULT UnlockRange(D3D9BufferData& data, D3D9BufferLock* lock) {
  if (!lock->locked) return D3DERR_INVALIDCALL;
  lock->locked = false;
  // The version is how a change is noticed: IndicesBelow compares it with the one it last scanned.
  // Contents written under a read-only lock would therefore keep a stale maximum.
  if (!lock->readOnly) ++data.version;
  return D3D_OK;
}

}  // namespace

// ---- Vertex buffers ---------------------------------------------------------------------

D3D9VertexBuffer::D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : D3D9Child(device), m_usage(usage), m_fvf(fvf), m_pool(pool), m_name(device->NextObjectName("VB")) {
  // The vector gets its final size here, so pointers handed out by Lock stay valid until the
  // buffer is destroyed.
  m_data.bytes.assign(length, 0);
}

// The back end's copy is reached through the device, which must still be alive at this point.
D3D9VertexBuffer::~D3D9VertexBuffer() { m_device->BackEnd().DeleteBuffer(m_data); }

HRESULT D3D9VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  return LockRange(m_data, &m_lock, offset, size, data, flags);
}

HRESULT D3D9VertexBuffer::Unlock() { return UnlockRange(m_data, &m_lock); }

HRESULT D3D9VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, static_cast<UINT>(m_data.bytes.size()), m_fvf};
  return D3D_OK;
}

HRESULT D3D9Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The out pointer has been cleared before this test, so a caller that ignores the result finds
  // null rather than an old pointer. Shared handles are not supported.
  if (length == 0 || shared || !PoolOk(pool)) return D3DERR_INVALIDCALL;
  if (length > kMaxResourceBytes) return E_OUTOFMEMORY;
  D3D9VertexBuffer* made = new (std::nothrow) D3D9VertexBuffer(this, length, usage, fvf, pool);
  if (!made) return E_OUTOFMEMORY;
  if (m_logging) Log("CreateVertexBuffer %u 0x%X 0x%X %u %s", length, usage, fvf, pool, made->Name().c_str());
  *buffer = made;
  return D3D_OK;
}

// ---- Index buffers ----------------------------------------------------------------------

D3D9IndexBuffer::D3D9IndexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : D3D9Child(device), m_usage(usage), m_format(format), m_pool(pool), m_name(device->NextObjectName("IB")) {
  m_data.bytes.assign(length, 0);
}

D3D9IndexBuffer::~D3D9IndexBuffer() { m_device->BackEnd().DeleteBuffer(m_data); }

HRESULT D3D9IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  return LockRange(m_data, &m_lock, offset, size, data, flags);
}

HRESULT D3D9IndexBuffer::Unlock() { return UnlockRange(m_data, &m_lock); }

HRESULT D3D9IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {m_format, D3DRTYPE_INDEXBUFFER, m_usage, m_pool, static_cast<UINT>(m_data.bytes.size())};
  return D3D_OK;
}

// The start and count are in indices, not bytes, which is why the pointer is cast before start is
// added. There is no bounds check: the caller keeps start + count within IndexCount(). An empty
// range gives 0.
uint32_t D3D9IndexBuffer::MaxIndex(UINT start, UINT count) const {
  uint32_t largest = 0;
  const uint8_t* bytes = m_data.bytes.data();
  if (IndexSize() == 2) {
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(bytes) + start;
    // The template argument is spelled out because the two operands differ in type, 32 and 16
    // bits, and deduction would fail.
    for (UINT i = 0; i < count; ++i) largest = std::max<uint32_t>(largest, indices[i]);
  } else {
    const uint32_t* indices = reinterpret_cast<const uint32_t*>(bytes) + start;
    for (UINT i = 0; i < count; ++i) largest = std::max(largest, indices[i]);
  }
  return largest;
}

// Tells whether the indices of a range stay below limit, usually without reading them. The maximum
// of the whole buffer is cached per version; if that is below the limit, so is every range.
// Otherwise the range itself is scanned: with indices 0, 1, 2, 500 and limit 4 the cached 500
// fails, but start 0 and count 3 give 2, which passes. A limit of 0 fails even for an empty range.
bool D3D9IndexBuffer::IndicesBelow(UINT start, UINT count, uint64_t limit) {
  if (m_scanVersion != m_data.version) {
    m_scanVersion = m_data.version;
    m_bufferMax = MaxIndex(0, IndexCount());
  }
  return m_bufferMax < limit || MaxIndex(start, count) < limit;
}

HRESULT D3D9Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // MaxIndex treats every index that is not 2 bytes wide as 32 bits, so no other format may get
  // past this test.
  if (length == 0 || shared || !PoolOk(pool) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  if (length > kMaxResourceBytes) return E_OUTOFMEMORY;
  D3D9IndexBuffer* made = new (std::nothrow) D3D9IndexBuffer(this, length, usage, format, pool);
  if (!made) return E_OUTOFMEMORY;
  if (m_logging) Log("CreateIndexBuffer %u 0x%X %u %u %s", length, usage, format, pool, made->Name().c_str());
  *buffer = made;
  return D3D_OK;
}

// ---- Textures ---------------------------------------------------------------------------

D3D9Texture::D3D9Texture(D3D9Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : D3D9Child(device), m_usage(usage), m_pool(pool), m_name(device->NextObjectName("T")) {
  m_data.width = width;
  m_data.height = height;
  m_data.format = format;
  // CreateTexture has already refused formats for which this would be 0.
  m_data.bytesPerTexel = TexelBytes(format);
  // Rows start on 16-byte boundaries, as display memory often does: a pitch wider than the
  // row is part of the contract.
  m_data.pitch = (width * m_data.bytesPerTexel + 15u) & ~15u;
  // Zeros until written; the back end has them only once they are (or at a first draw before).
  m_data.bits.Allocate(size_t{m_data.pitch} * height);
}

D3D9Texture::~D3D9Texture() { m_device->BackEnd().DeleteTexture(m_data); }

HRESULT D3D9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0 || !desc) return D3DERR_INVALIDCALL;
  *desc = {m_data.format, D3DRTYPE_SURFACE, m_usage, m_pool, D3DMULTISAMPLE_NONE, 0, m_data.width, m_data.height};
  return D3D_OK;
}

// Hands out a pointer into the texture's own storage, so writes land there directly and need no
// copying back. The output is cleared before the checks that can fail, and only level 0 exists.
HRESULT D3D9Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  if (level != 0 || m_locked) return D3DERR_INVALIDCALL;
  RECT area = {0, 0, static_cast<LONG>(m_data.width), static_cast<LONG>(m_data.height)};
  if (rect) {
    // The right and bottom edges are exclusive: right may equal the width, while an empty or
    // inverted rectangle is refused. The signs are checked first because the offsets below are
    // computed unsigned.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > area.right || rect->bottom > area.bottom) {
      return D3DERR_INVALIDCALL;
    }
    area = *rect;
  }
  m_locked = true;
  m_readOnlyLock = (flags & D3DLOCK_READONLY) != 0;
  locked->Pitch = static_cast<INT>(m_data.pitch);
  // For a 4-byte texture 5 texels wide the pitch is 32, so a rectangle starting at left 1, top 2
  // begins at byte 2 * 32 + 1 * 4 = 68.
  locked->pBits = m_data.bits.data() + size_t{m_data.pitch} * static_cast<UINT>(area.top) +
                  size_t{m_data.bytesPerTexel} * static_cast<UINT>(area.left);
  return D3D_OK;
}

HRESULT D3D9Texture::UnlockRect(UINT level) {
  if (level != 0 || !m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  if (!m_readOnlyLock) Changed();
  return D3D_OK;
}

// Must follow every write to the bits. It only marks the texture; the upload waits for
// UploadIfChanged, so several locks in a row cost one upload.
void D3D9Texture::Changed() {
  ++m_data.version;
  m_uploaded = false;
}

void D3D9Texture::UploadIfChanged() {
  if (m_uploaded) return;
  m_uploaded = true;
  m_device->BackEnd().UploadTexture(m_data);
}

// Each call makes a new surface object, but its locks are forwarded to this texture, so the lock
// state is shared between all surfaces of the texture and the texture itself.
HRESULT D3D9Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level != 0) return D3DERR_INVALIDCALL;
  *surface = new D3D9Surface(m_device, this);
  return D3D_OK;
}

HRESULT D3D9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* shared) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // A level count of 0 or 1 is accepted and either way one level is made. D3DUSAGE_DYNAMIC is the
  // only usage bit allowed, which keeps render targets out.
  if (width == 0 || height == 0 || width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight ||
      levels > 1 || shared || !PoolOk(pool) || TexelBytes(format) == 0 || (usage & ~D3DUSAGE_DYNAMIC)) {
    if (m_logging) Log("CreateTexture %u %u %u 0x%X %u %u failed", width, height, levels, usage, format, pool);
    return D3DERR_INVALIDCALL;
  }
  // Multiplied in 64 bits so that large sizes cannot wrap below the limit: 8192 by 8192 at 4 bytes
  // is exactly 268435456 and still allowed.
  if (uint64_t{width} * height * TexelBytes(format) > kMaxResourceBytes) return E_OUTOFMEMORY;
  D3D9Texture* made = new (std::nothrow) D3D9Texture(this, width, height, usage, format, pool);
  if (!made) return E_OUTOFMEMORY;
  // The constructor cannot report a failed allocation of the texels, so it shows here as a null
  // pointer, and the half-made texture is given up.
  if (!made->Data().bits.data()) {
    made->Release();
    return E_OUTOFMEMORY;
  }
  if (m_logging) {
    Log("CreateTexture %u %u %u 0x%X %u %u %s", width, height, levels, usage, format, pool, made->Name().c_str());
  }
  *texture = made;
  return D3D_OK;
}

// ---- Surfaces ---------------------------------------------------------------------------

D3D9Surface::D3D9Surface(D3D9Device* device, D3D9Texture* texture) : D3D9Child(device), m_texture(texture) {
  // The reference keeps the texture alive while the surface is, even after the application
  // released the texture. A null texture means the surface stands for the back buffer.
  if (m_texture) m_texture->AddRef();
}

D3D9Surface::~D3D9Surface() {
  if (m_texture) m_texture->Release();
}

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  // The back buffer's size is asked of the device on each call rather than stored, so it follows
  // the device.
  if (m_texture) return m_texture->GetLevelDesc(0, desc);
  *desc = {D3DFMT_X8R8G8B8,    D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,       D3DPOOL_DEFAULT,
           D3DMULTISAMPLE_NONE, 0,                m_device->BackBufferWidth(), m_device->BackBufferHeight()};
  return D3D_OK;
}

// For a back buffer this locks a snapshot: the pixels are read into m_copy, and what the caller
// writes there is dropped at the unlock. The flags matter only for textures.
HRESULT D3D9Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (m_texture) return m_texture->LockRect(0, locked, rect, flags);
  if (!locked) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  if (m_locked) return D3DERR_INVALIDCALL;
  UINT width = 0, height = 0;
  // Read before the rectangle is checked, because the size to check it against comes with the
  // pixels. A rejected rectangle then has to drop the copy again.
  HRESULT result = m_device->BackEnd().ReadBackBuffer(&m_copy, &width, &height);
  if (result < 0) return result;
  RECT area = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > area.right || rect->bottom > area.bottom) {
      m_copy.clear();
      return D3DERR_INVALIDCALL;
    }
    area = *rect;
  }
  m_locked = true;
  locked->Pitch = static_cast<INT>(width * 4);
  // The copy holds one element per pixel with no padding, so the offset counts pixels while the
  // pitch counts bytes: at width 640, left 10, top 2 it is element 1290, byte 5160 = 2 * 2560 +
  // 40.
  locked->pBits = m_copy.data() + size_t{width} * static_cast<UINT>(area.top) + static_cast<UINT>(area.left);
  return D3D_OK;
}

HRESULT D3D9Surface::UnlockRect() {
  if (m_texture) return m_texture->UnlockRect(0);
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  // This ends the life of the pointer LockRect gave out; the next lock reads the back buffer
  // afresh.
  m_copy.clear();
  return D3D_OK;
}
