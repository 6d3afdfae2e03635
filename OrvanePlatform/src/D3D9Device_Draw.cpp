// What the device draws from (stream, indices, vertex format, shaders) and the draws, each
// checked against the buffers bound before the back end sees it.
#include <algorithm>

#include "D3D9Device.h"

namespace {

// Takes the name by pointer so that a setter can pass null for an unbound object and the log line
// reads "null".
const char* NameOf(const std::string* name) { return name ? name->c_str() : "null"; }

// Bytes of a declaration element's type. 0 marks a type the layer does not take, and
// D3D9LayoutFromDeclaration refuses the element on it.
UINT DeclTypeSize(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4: return 4;
    default: return 0;
  }
}

// Vertices readable from `offset` in a buffer of `size` bytes with that stride, when each
// vertex needs `vertexSize` bytes.
uint64_t VerticesAvailable(size_t size, UINT offset, UINT stride, UINT vertexSize) {
  // The stride test prevents a division by zero, and the size test keeps the unsigned subtraction
  // below from wrapping. The sum is made in 64 bits because a large offset would wrap in 32.
  if (stride == 0 || uint64_t{offset} + vertexSize > size) return 0;
  // The last vertex needs only its own bytes, not a whole stride. With 100 bytes, offset 4, stride
  // 32 and 24-byte vertices this gives 72 / 32 + 1 = 3: they start at 4, 36 and 68, and the last
  // ends at 92.
  return (size - offset - vertexSize) / stride + 1;
}

}  // namespace

// Counts in 64 bits, so tripling a large count cannot wrap and slip past a range check. Strips and
// fans give 1 or 2 even for no primitives, so the draws test for a primitive count of 0
// themselves.
uint64_t D3D9VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT count) {
  uint64_t n = count;
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
  }
}

// Builds the layout by walking the parts in the fixed order of an FVF vertex, each present part
// moving the offset on. XYZ with normal, diffuse and one texture coordinate gives normal 12,
// diffuse 24, texcoord 28 and size 36.
bool D3D9LayoutFromFvf(DWORD fvf, D3D9VertexLayout* layout) {
  constexpr DWORD kKnown = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                           D3DFVF_TEXCOUNT_MASK;
  *layout = D3D9VertexLayout{};
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  DWORD textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // Bits outside the known set are refused instead of ignored, since they could change the
  // vertex's size and shift what follows. Those that select another texture coordinate size are
  // among them, so 8 bytes per set holds below.
  if ((fvf & ~kKnown) || (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) || textures > 2) return false;
  UINT offset = 0;
  layout->position = 0;
  layout->pretransformed = position == D3DFVF_XYZRHW;
  offset += layout->pretransformed ? 16 : 12;
  if (fvf & D3DFVF_NORMAL) {
    layout->normal = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout->diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout->specular = static_cast<int>(offset);
    offset += 4;
  }
  for (DWORD i = 0; i < textures; ++i) {
    layout->texcoord[i] = static_cast<int>(offset);
    offset += 8;
  }
  layout->size = offset;
  return true;
}

// Maps each element to one slot of the layout and takes its offset as given, so elements may come
// in any order and leave gaps. On false the layout may be partly filled and must not be used.
bool D3D9LayoutFromDeclaration(const D3D9DeclarationData& declaration, D3D9VertexLayout* layout) {
  *layout = D3D9VertexLayout{};
  for (const D3DVERTEXELEMENT9& e : declaration.elements) {
    UINT size = DeclTypeSize(e.Type);
    if (e.Stream != 0 || size == 0 || e.Method != D3DDECLMETHOD_DEFAULT) return false;
    int* slot = nullptr;
    BYTE wanted = 0;
    if (e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0) {
      slot = &layout->position;
      wanted = D3DDECLTYPE_FLOAT3;
    } else if (e.Usage == D3DDECLUSAGE_POSITIONT && e.UsageIndex == 0) {
      slot = &layout->position;
      wanted = D3DDECLTYPE_FLOAT4;
      layout->pretransformed = true;
    } else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0) {
      slot = &layout->normal;
      wanted = D3DDECLTYPE_FLOAT3;
    } else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex < 2) {
      slot = e.UsageIndex == 0 ? &layout->diffuse : &layout->specular;
      wanted = D3DDECLTYPE_D3DCOLOR;
    } else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 2) {
      slot = &layout->texcoord[e.UsageIndex];
      wanted = D3DDECLTYPE_FLOAT2;
    }
    // A slot that already has an offset means a repeated usage. POSITION and POSITIONT share a
    // slot, so a declaration with both is refused too.
    if (!slot || *slot >= 0 || e.Type != wanted) return false;
    *slot = e.Offset;
    // The size is the furthest end of an element, not the sum of sizes: a position at 0 and a
    // texture coordinate at 20 give 28.
    layout->size = std::max<UINT>(layout->size, e.Offset + size);
  }
  // A position is required, so an empty declaration fails here.
  return layout->position >= 0;
}

// ---- Vertex format ----------------------------------------------------------------------

void D3D9Device::UpdateLayout() {
  // A bound declaration takes precedence over the FVF. Call this after each change to either: the
  // draws read only the cached layout and its valid flag.
  if (m_declaration) {
    m_layoutValid = D3D9LayoutFromDeclaration(m_declaration->Data(), &m_layout);
  } else {
    m_layoutValid = D3D9LayoutFromFvf(m_state.fvf, &m_layout);
  }
}

// An FVF the layer cannot lay out is still stored and reported as success; the draws then fail on
// m_layoutValid.
HRESULT D3D9Device::SetFVF(DWORD fvf) {
  if (m_logging) Log("SetFVF 0x%X", fvf);
  if (Recording()) {
    Record(KEY_FVF, [=](IDirect3DDevice9& device) { device.SetFVF(fvf); });
    return D3D_OK;
  }
  // The declaration test matters for SetFVF(0): a bound declaration keeps the stored FVF at 0, so
  // comparing the values alone would leave it bound.
  if (!m_declaration && m_state.fvf == fvf) return D3D_OK;  // objects set their format at every draw
  if (auto* declaration = std::exchange(m_declaration, nullptr)) declaration->Unbind();
  // This points into the declaration's own data, so it must not outlast the binding.
  m_state.declaration = nullptr;
  m_state.fvf = fvf;
  UpdateLayout();
  return D3D_OK;
}

HRESULT D3D9Device::GetFVF(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = m_state.fvf;
  return D3D_OK;
}

HRESULT D3D9Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) {
  constexpr size_t kMaxElements = 64;
  if (!elements || !declaration) return D3DERR_INVALIDCALL;
  *declaration = nullptr;
  std::vector<D3DVERTEXELEMENT9> list;
  for (size_t i = 0; elements[i].Stream != 0xFF; ++i) {
    // Bounds the read of a list that has no end marker: 64 elements pass, and a 65th that is not
    // the end is refused.
    if (i == kMaxElements) return D3DERR_INVALIDCALL;
    list.push_back(elements[i]);
  }
  D3D9VertexLayout layout;
  // Laying the elements out once here means that a declaration that gets made also yields a valid
  // layout when it is set.
  if (!D3D9LayoutFromDeclaration(D3D9DeclarationData{list}, &layout)) return D3DERR_INVALIDCALL;
  auto* made = new D3D9VertexDeclaration(this, std::move(list));
  if (m_logging) Log("CreateVertexDeclaration %s", made->Name().c_str());
  *declaration = made;
  return D3D_OK;
}

HRESULT D3D9Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* given) {
  auto* declaration = static_cast<D3D9VertexDeclaration*>(given);
  if (m_logging) Log("SetVertexDeclaration %s", NameOf(declaration ? &declaration->Name() : nullptr));
  if (Recording()) {
    // The lambda holds a plain pointer; passing the declaration as the last argument makes the
    // block keep it bound for the replay.
    Record(KEY_DECLARATION, [=](IDirect3DDevice9& device) { device.SetVertexDeclaration(declaration); }, declaration);
    return D3D_OK;
  }
  // Binds the new one before letting go of the old, so setting the same declaration again never
  // leaves it unbound in between.
  if (declaration) declaration->Bind();
  if (m_declaration) m_declaration->Unbind();
  m_declaration = declaration;
  m_state.declaration = declaration ? &declaration->Data() : nullptr;
  // GetFVF thus returns 0 while a declaration is bound. Setting null afterwards leaves FVF 0,
  // which has no layout, so draws fail until a format is set.
  if (declaration) m_state.fvf = 0;
  UpdateLayout();
  return D3D_OK;
}

D3D9VertexDeclaration::D3D9VertexDeclaration(D3D9Device* device, std::vector<D3DVERTEXELEMENT9> elements)
    : D3D9Child(device), m_data{std::move(elements)}, m_name(device->NextObjectName("DECL")) {}

// The count includes the end marker. A caller can pass null elements to learn it, then call again
// with an array of at least that many entries.
HRESULT D3D9VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  if (!count) return D3DERR_INVALIDCALL;
  *count = static_cast<UINT>(m_data.elements.size() + 1);
  if (elements) {
    std::copy(m_data.elements.begin(), m_data.elements.end(), elements);
    elements[m_data.elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
  }
  return D3D_OK;
}

// ---- Streams, indices, shaders ----------------------------------------------------------

HRESULT D3D9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* given, UINT offset, UINT stride) {
  auto* buffer = static_cast<D3D9VertexBuffer*>(given);
  if (m_logging) Log("SetStreamSource %u %s %u %u", stream, NameOf(buffer ? &buffer->Name() : nullptr), offset, stride);
  // Checked before recording, so a block never holds a call that would fail on replay.
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (Recording()) {
    Record(KEY_STREAM | stream, [=](IDirect3DDevice9& device) { device.SetStreamSource(stream, buffer, offset, stride); },
           buffer);
    return D3D_OK;
  }
  // Setting the same buffer skips the rebinding, but its offset and stride may still differ and
  // are stored below. Neither is checked here; each draw tests them against the buffer and the
  // current layout.
  if (buffer != m_stream) {
    if (buffer) buffer->Bind();
    if (m_stream) m_stream->Unbind();
    m_stream = buffer;
  }
  m_streamOffset = offset;
  m_streamStride = stride;
  return D3D_OK;
}

HRESULT D3D9Device::SetIndices(IDirect3DIndexBuffer9* given) {
  auto* buffer = static_cast<D3D9IndexBuffer*>(given);
  if (m_logging) Log("SetIndices %s", NameOf(buffer ? &buffer->Name() : nullptr));
  if (Recording()) {
    Record(KEY_INDICES, [=](IDirect3DDevice9& device) { device.SetIndices(buffer); }, buffer);
    return D3D_OK;
  }
  if (buffer == m_indices) return D3D_OK;
  if (buffer) buffer->Bind();
  if (m_indices) m_indices->Unbind();
  m_indices = buffer;
  return D3D_OK;
}

HRESULT D3D9Device::SetVertexShader(IDirect3DVertexShader9* given) {
  auto* shader = static_cast<D3D9VertexShader*>(given);
  if (m_logging) Log("SetVertexShader %s", NameOf(shader ? &shader->Name() : nullptr));
  if (Recording()) {
    Record(KEY_VERTEX_SHADER, [=](IDirect3DDevice9& device) { device.SetVertexShader(shader); }, shader);
    return D3D_OK;
  }
  if (shader) shader->Bind();
  if (m_vertexShader) m_vertexShader->Unbind();
  m_vertexShader = shader;
  // The back end reads the shader through this pointer into the bound object, so it has to change
  // together with m_vertexShader.
  m_state.vertexShader = shader ? &shader->Data() : nullptr;
  return D3D_OK;
}

HRESULT D3D9Device::GetVertexShader(IDirect3DVertexShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = m_vertexShader;
  // The caller gets a reference of its own and must release it; with no shader set the result is
  // null and the call still succeeds.
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* given) {
  auto* shader = static_cast<D3D9PixelShader*>(given);
  if (m_logging) Log("SetPixelShader %s", NameOf(shader ? &shader->Name() : nullptr));
  if (Recording()) {
    Record(KEY_PIXEL_SHADER, [=](IDirect3DDevice9& device) { device.SetPixelShader(shader); }, shader);
    return D3D_OK;
  }
  if (shader) shader->Bind();
  if (m_pixelShader) m_pixelShader->Unbind();
  m_pixelShader = shader;
  m_state.pixelShader = shader ? &shader->Data() : nullptr;
  return D3D_OK;
}

HRESULT D3D9Device::GetPixelShader(IDirect3DPixelShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = m_pixelShader;
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

// ---- Draws ------------------------------------------------------------------------------

HRESULT D3D9Device::SubmitDraw(D3D9Draw& draw) {
  // The draw calls come here only after their checks, so a refused draw uploads no texture.
  draw.layout = m_layout;
  for (D3D9Texture* texture : m_textures)
    if (texture) texture->UploadIfChanged();
  return m_backEnd->Draw(m_state, draw);
}

HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (m_logging) Log("DrawPrimitive %u %u %u", type, startVertex, primitiveCount);
  uint64_t count = D3D9VerticesForPrimitives(type, primitiveCount);
  // A vertex count of 0 for a nonzero primitive count means an unknown primitive type.
  if (!m_inScene || (count == 0 && primitiveCount > 0) || !m_layoutValid) return D3DERR_INVALIDCALL;
  // Comes before the stream checks, so an empty draw succeeds even with no buffer bound.
  if (primitiveCount == 0) return D3D_OK;
  if (!m_stream || m_streamStride < m_layout.size) return D3DERR_INVALIDCALL;
  D3D9BufferData& vertices = m_stream->Data();
  uint64_t available = VerticesAvailable(vertices.bytes.size(), m_streamOffset, m_streamStride, m_layout.size);
  // With 3 vertices available, one listed triangle from vertex 1 needs 1 + 3 = 4 and is refused.
  if (uint64_t{startVertex} + count > available) return D3DERR_INVALIDCALL;
  D3D9Draw draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  // Offset 4, start 2 and stride 32 give byte 68. The stream offset is already included, so the
  // back end must not add it again.
  draw.vertexOffset = static_cast<UINT>(m_streamOffset + uint64_t{startVertex} * m_streamStride);
  draw.vertices = vertices.bytes.data() + draw.vertexOffset;
  draw.stride = m_streamStride;
  draw.vertexCount = static_cast<UINT>(count);
  draw.vertexBuffer = &vertices;
  // Without indices, indexCount carries the number of vertices to draw.
  draw.indexCount = static_cast<UINT>(count);
  return SubmitDraw(draw);
}

HRESULT D3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) {
  if (m_logging) {
    Log("DrawIndexedPrimitive %u %d %u %u %u %u", type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
        primitiveCount);
  }
  uint64_t count = D3D9VerticesForPrimitives(type, primitiveCount);
  if (!m_inScene || (count == 0 && primitiveCount > 0) || !m_layoutValid || baseVertexIndex < 0) {
    return D3DERR_INVALIDCALL;
  }
  if (primitiveCount == 0) return D3D_OK;
  if (!m_stream || !m_indices || m_streamStride < m_layout.size) return D3DERR_INVALIDCALL;
  // Must precede IndicesBelow, which requires the range to lie within the index buffer.
  if (uint64_t{startIndex} + count > m_indices->IndexCount()) return D3DERR_INVALIDCALL;
  D3D9BufferData& vertices = m_stream->Data();
  uint64_t available = VerticesAvailable(vertices.bytes.size(), m_streamOffset, m_streamStride, m_layout.size);
  uint64_t base = static_cast<uint64_t>(baseVertexIndex);
  // Indices count from the base vertex: with 100 vertices available and base 40 they must be below
  // 60. Testing the base first keeps the subtraction from wrapping. The check goes by the indices
  // themselves, not by minVertexIndex and numVertices.
  if (base >= available || !m_indices->IndicesBelow(startIndex, static_cast<UINT>(count), available - base)) {
    return D3DERR_INVALIDCALL;
  }
  D3D9Draw draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  draw.vertexOffset = static_cast<UINT>(m_streamOffset + base * m_streamStride);
  draw.vertices = vertices.bytes.data() + draw.vertexOffset;
  draw.stride = m_streamStride;
  // All vertices from the base to the end of the stream, the same limit the indices were checked
  // against.
  draw.vertexCount = static_cast<UINT>(available - base);
  draw.vertexBuffer = &vertices;
  D3D9BufferData& indices = m_indices->Data();
  draw.indexSize = m_indices->IndexSize();
  draw.indexOffset = startIndex * draw.indexSize;
  draw.indices = indices.bytes.data() + draw.indexOffset;
  draw.indexCount = static_cast<UINT>(count);
  draw.indexBuffer = &indices;
  return SubmitDraw(draw);
}

HRESULT D3D9Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  if (m_logging) Log("DrawPrimitiveUP %u %u %u", type, primitiveCount, stride);
  uint64_t count = D3D9VerticesForPrimitives(type, primitiveCount);
  // The caller's memory has no known size, so only the pointer, stride and count can be checked;
  // the caller must supply all the vertices the primitives use. A refused call leaves the stream
  // bound.
  if (!m_inScene || (count == 0 && primitiveCount > 0) || !m_layoutValid || !vertices || stride < m_layout.size ||
      count > 0xFFFFFFu) {
    return D3DERR_INVALIDCALL;
  }
  // As Direct3D 9 does, drawing from caller memory leaves stream 0 unbound.
  if (auto* stream = std::exchange(m_stream, nullptr)) stream->Unbind();
  m_streamOffset = m_streamStride = 0;
  // Placed after the unbinding, so an empty draw clears the stream as well.
  if (primitiveCount == 0) return D3D_OK;
  D3D9Draw draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  draw.vertices = static_cast<const uint8_t*>(vertices);
  draw.stride = stride;
  draw.vertexCount = static_cast<UINT>(count);
  draw.indexCount = static_cast<UINT>(count);
  return SubmitDraw(draw);
}
