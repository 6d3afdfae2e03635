// Buffers, textures and surfaces of the device layer, the checks of every draw, vertex
// layouts, and copies into textures (recording back end).
#include <cstring>
#include <vector>
#include <memory>

#include "D3D9BackEnd.h"
#include "D3D9RecordingFixture.h"

namespace {

// Adds one vertex buffer and one index buffer that the fixture owns. A test that never calls
// BindQuad leaves both null, and TearDown allows for that.
class D3D9ResourceTest : public D3D9RecordingTest {
 protected:
  // A 4-vertex screen-kind buffer and a 6-index list, bound with FVF 0x142 (stride 24).
  void BindQuad(D3DFORMAT indexFormat = D3DFMT_INDEX16) {
    // Four vertices of 24 bytes make 96 bytes, the size that the lock limits and draw checks in
    // the tests are worked out from.
    ASSERT_EQ(m_device->CreateVertexBuffer(4 * 24, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_SYSTEMMEM,
                                           &m_vertices, nullptr),
              D3D_OK);
    // The list has six indices, so the buffer is 12 bytes with 16-bit indices and 24 bytes with
    // 32-bit ones.
    UINT size = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
    ASSERT_EQ(m_device->CreateIndexBuffer(6 * size, D3DUSAGE_DYNAMIC, indexFormat, D3DPOOL_SYSTEMMEM, &m_indices,
                                          nullptr),
              D3D_OK);
    SetIndices({0, 1, 2, 2, 1, 3});
    m_device->SetStreamSource(0, m_vertices, 0, 24);
    m_device->SetIndices(m_indices);
    m_device->SetFVF(0x142);
  }
  // Writes the values from the start of the index buffer in the width that the buffer reports, so
  // callers need not know the format. The buffer must already exist and holds six indices. A
  // shorter list leaves the remaining ones as they were.
  void SetIndices(const std::vector<uint32_t>& values) {
    D3DINDEXBUFFER_DESC desc = {};
    m_indices->GetDesc(&desc);
    void* data = nullptr;
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(m_indices->Lock(0, 0, &data, 0), D3D_OK);
    for (size_t i = 0; i < values.size(); ++i) {
      if (desc.Format == D3DFMT_INDEX16) {
        // The cast keeps only the low 16 bits, so a value such as 65539 would be stored as 3. A
        // test of large indices needs the 32-bit format.
        static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(values[i]);
      } else {
        static_cast<uint32_t*>(data)[i] = values[i];
      }
    }
    m_indices->Unlock();
  }
  // Unbinds before releasing, so that the device holds on to neither buffer when the base class
  // checks its final count. The base TearDown has to come last, because it releases the device
  // that the calls above it still use.
  void TearDown() override {
    if (m_device) {
      m_device->SetStreamSource(0, nullptr, 0, 0);
      m_device->SetIndices(nullptr);
    }
    if (m_vertices) m_vertices->Release();
    if (m_indices) m_indices->Release();
    D3D9RecordingTest::TearDown();
  }

  IDirect3DVertexBuffer9* m_vertices = nullptr;
  IDirect3DIndexBuffer9* m_indices = nullptr;
};

// Takes one 96-byte buffer through nested, repeated and out-of-range locks, then through a Reset,
// and checks that a byte written at the start is still there.
TEST_F(D3D9ResourceTest, BufferLocksStayInsideAndContentsSurviveReset) {
  BindQuad();
  void* data = nullptr;
  EXPECT_EQ(m_vertices->Lock(0, 0, &data, 0), D3D_OK);
  void* again = nullptr;
  EXPECT_EQ(m_vertices->Lock(0, 0, &again, 0), D3DERR_INVALIDCALL);  // locks do not nest
  std::memset(data, 0xAB, 96);
  EXPECT_EQ(m_vertices->Unlock(), D3D_OK);
  // The first Unlock ended the only lock, so a second one has nothing to end and fails.
  EXPECT_EQ(m_vertices->Unlock(), D3DERR_INVALIDCALL);
  // 90 + 7 is 97, one byte past the end of the 96-byte buffer.
  EXPECT_EQ(m_vertices->Lock(90, 7, &data, 0), D3DERR_INVALIDCALL);
  // The pointer still held the address of the earlier lock, so this shows that a refused lock
  // clears it.
  EXPECT_EQ(data, nullptr);
  // A size of 0 does not excuse an offset that lies past the end.
  EXPECT_EQ(m_vertices->Lock(97, 0, &data, 0), D3DERR_INVALIDCALL);
  // 72 + 24 is exactly 96, so the last vertex can be locked by itself.
  ASSERT_EQ(m_vertices->Lock(72, 24, &data, 0), D3D_OK);
  m_vertices->Unlock();

  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  // The buffers stay bound and unreleased across this call, and Reset must still succeed because
  // they live in system memory.
  ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
  // Write-only system memory still reads back, after Reset too.
  ASSERT_EQ(m_vertices->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  // Byte 95 is the last one the memset wrote before the Reset.
  EXPECT_EQ(static_cast<uint8_t*>(data)[95], 0xAB);
  m_vertices->Unlock();
  D3DVERTEXBUFFER_DESC desc = {};
  m_vertices->GetDesc(&desc);
  EXPECT_EQ(desc.Size, 96u);
  EXPECT_EQ(desc.FVF, 0x142u);

  IDirect3DIndexBuffer9* wrong = nullptr;
  // The size is a plausible one, so the texture format given in place of an index format is the
  // reason for the refusal.
  EXPECT_EQ(m_device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &wrong, nullptr),
            D3DERR_INVALIDCALL);
  IDirect3DVertexBuffer9* empty = nullptr;
  EXPECT_EQ(m_device->CreateVertexBuffer(0, 0, 0, D3DPOOL_SYSTEMMEM, &empty, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(empty, nullptr);
}

// Checks the pitch and the texel addresses against each other, since code that fills textures
// computes its row offsets from the pitch.
TEST_F(D3D9ResourceTest, TextureRowsAreTopDownWithAnAlignedPitch) {
  struct Case {
    UINT width, height;
    D3DFORMAT format;
    INT pitch;
  };
  // The pitch is the row's byte count rounded up to a multiple of 16. Two 4-byte texels take 8
  // bytes and give 16, eight take 32 and stay 32, and nine 2-byte texels take 18 and give 32.
  const Case cases[] = {
      {2, 2, D3DFMT_A8R8G8B8, 16},
      {3, 1, D3DFMT_A8L8, 16},
      {8, 2, D3DFMT_X8R8G8B8, 32},
      {9, 3, D3DFMT_A8L8, 32},
  };
  for (const Case& c : cases) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_device, c.width, c.height, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT whole = {}, part = {};
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(whole.Pitch, c.pitch);
    // One level takes one lock at a time, just as a buffer does.
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);
    texture->UnlockRect(0);
    // The right and bottom edges are exclusive, so this rectangle holds only the bottom right
    // texel.
    RECT last = {static_cast<LONG>(c.width - 1), static_cast<LONG>(c.height - 1), static_cast<LONG>(c.width),
                 static_cast<LONG>(c.height)};
    ASSERT_EQ(texture->LockRect(0, &part, &last, 0), D3D_OK);
    UINT texel = c.format == D3DFMT_A8L8 ? 2 : 4;
    // A partial lock must point into the same memory as the whole one, rows running downwards. For
    // the 9 x 3 A8L8 texture the distance is 2 * 32 + 8 * 2 = 80 bytes. The pointer from the ended
    // lock serves only for its address.
    EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits),
              (c.height - 1) * c.pitch + (c.width - 1) * texel);
    texture->UnlockRect(0);
    // One column wider than the texture, which is refused and not clipped.
    RECT outside = {0, 0, static_cast<LONG>(c.width + 1), 1};
    EXPECT_EQ(texture->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    // The texture was made with a single level, so level 1 does not exist.
    EXPECT_EQ(texture->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
  }
  IDirect3DTexture9* texture = nullptr;
  // Size, level count and pool are all acceptable here, which leaves the format as the cause.
  EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  // A 4 x 4 texture could have three levels (4, 2 and 1), so what is refused is having more than
  // one level, not a count too high for the size.
  EXPECT_EQ(m_device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
}

// A texture reads as zeros until written, padding included, and a rectangle written leaves the
// rest so.
TEST_F(D3D9ResourceTest, AFreshTextureReadsAsZerosUntilWritten) {
  // Each format gets its own texture, since both the texel size and the padding depend on it.
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8L8}) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_device, 5, 3, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Columns 1 to 3 of row 1, which leaves a border of unwritten texels on all four sides.
    const RECT middle = {1, 1, 4, 2};
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, &middle, 0), D3D_OK);
    const UINT texel = format == D3DFMT_A8L8 ? 2 : 4;
    // The locked pointer already stands at the rectangle's first texel, and the rectangle is one
    // row high, so a single run of three texels fills it.
    std::memset(locked.pBits, 0xFF, 3 * texel);
    texture->UnlockRect(0);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
    for (UINT y = 0; y < 3; ++y) {
      // Runs over the full pitch and not just the five texels, so the padding is checked too: 20
      // bytes of texels in a 32-byte row, or 10 in a 16-byte row.
      for (UINT x = 0; x < static_cast<UINT>(locked.Pitch); ++x) {
        // The written bytes of row 1 are 4 to 15 with 4-byte texels and 2 to 7 with 2-byte texels.
        const bool written = y == 1 && x >= texel && x < 4 * texel;
        EXPECT_EQ(bytes[y * locked.Pitch + x], written ? 0xFF : 0x00) << format << " row " << y << " byte " << x;
      }
    }
    texture->UnlockRect(0);
    texture->Release();
  }
}

// Runs a table of draws against the quad's four vertices and six indices. Then it spoils the
// stride, the vertex format and the scene one at a time, so that each refusal has a single cause.
TEST_F(D3D9ResourceTest, EveryDrawIsCheckedAgainstTheBoundBuffers) {
  BindQuad();
  struct Case {
    const char* what;
    std::vector<uint32_t> indices;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    HRESULT (*draw)(IDirect3DDevice9*);
    HRESULT result;
  };
  // With base vertex 1, index 3 names vertex 4, past the last vertex 3, while index 2 still lands
  // on 3. Two triangles from start index 3 need indices 3 to 8, but the buffer ends at 5. A strip
  // of two triangles needs four vertices, so from vertex 1 it would reach vertex 4. A draw of zero
  // primitives reads nothing, so even start vertex 500 passes.
  const Case cases[] = {
      {"indexed quad", {0, 1, 2, 2, 1, 3},
       [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); }, D3D_OK},
      {"index past the vertices", {0, 1, 2, 2, 1, 4},
       [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); },
       D3DERR_INVALIDCALL},
      {"base vertex pushes an index out", {0, 1, 2, 2, 1, 3},
       [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2); },
       D3DERR_INVALIDCALL},
      {"base vertex inside", {0, 1, 2, 0, 0, 0},
       [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1); }, D3D_OK},
      {"indices past the index buffer", {0, 1, 2, 2, 1, 3},
       [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2); },
       D3DERR_INVALIDCALL},
      {"negative base", {0, 1, 2, 2, 1, 3},
       [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 1); },
       D3DERR_INVALIDCALL},
      {"strip of the four vertices", {},
       [](IDirect3DDevice9* d) { return d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2); }, D3D_OK},
      {"strip from vertex 1 runs out", {},
       [](IDirect3DDevice9* d) { return d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2); }, D3DERR_INVALIDCALL},
      {"unknown primitive type", {},
       [](IDirect3DDevice9* d) { return d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), 0, 1); },
       D3DERR_INVALIDCALL},
      {"no primitives", {}, [](IDirect3DDevice9* d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 500, 0); },
       D3D_OK},
  };
  // The draws in the table need an open scene. Without one even the good cases would be refused,
  // as the last check of the test shows.
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  for (const Case& c : cases) {
    // An empty list marks a draw that uses no indices, and the buffer then keeps those of the case
    // before.
    if (!c.indices.empty()) SetIndices(c.indices);
    EXPECT_EQ(c.draw(m_device), c.result) << c.what;
  }
  // A stride shorter than the vertex format, and a format the layer cannot draw.
  m_device->SetStreamSource(0, m_vertices, 0, 20);
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  // The right stride goes back first, so the next refusal can come only from the vertex format.
  m_device->SetStreamSource(0, m_vertices, 0, 24);
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_PSIZE);
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  // The drawable format is restored, so the last draw fails for no other reason than the ended
  // scene.
  m_device->SetFVF(0x142);
  m_device->EndScene();
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);  // outside a scene
}

// 65539 is 0x10003, whose low half is 3, a valid vertex. The draw is refused only if the check
// reads all four bytes of the index.
TEST_F(D3D9ResourceTest, ThirtyTwoBitIndicesAreReadWhole) {
  BindQuad(D3DFMT_INDEX32);
  SetIndices({0, 1, 2, 2, 1, 65536 + 3});  // the low 16 bits alone would pass
  m_device->BeginScene();
  EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  m_device->EndScene();
}

// BindQuad binds a stream first, so the refusal of the plain draw near the end shows that the
// calls from caller memory took the binding away.
TEST_F(D3D9ResourceTest, DrawFromCallerMemoryUnbindsTheStream) {
  BindQuad();
  const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  m_device->SetFVF(D3DFVF_XYZ);
  m_device->BeginScene();
  // The stride of 12 is the three floats of a position, so the nine floats make exactly one
  // triangle.
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3D_OK);
  // 8 bytes cannot hold a 12-byte position, the same rule as for a bound stream.
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 8), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 12), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream any more
  m_device->EndScene();
  // The logged numbers are the primitive type (4 is the triangle list), the primitive count and
  // the stride.
  EXPECT_TRUE(Logged("DrawPrimitiveUP 4 1 12"));
}

// The recording back end reads what a checked draw names, and refuses an index that the
// device's checks should have stopped: a layer fault then shows in tests and fuzzing.
TEST(D3D9RecordingBackEndTest, DrawsReadTheirVerticesAndRefuseIndicesPastThem) {
  // Calls the back end directly, with no device in front of it to check the draw first.
  std::unique_ptr<D3D9BackEnd> backEnd = D3D9CreateRecordingBackEnd();
  D3D9State state;
  // The block holds exactly three 12-byte positions, so a read of a fourth would leave the
  // allocation.
  const std::vector<uint8_t> vertices(3 * 12, 0x5A);
  const uint16_t indices[3] = {0, 2, 3};
  D3D9Draw draw;
  ASSERT_TRUE(D3D9LayoutFromFvf(D3DFVF_XYZ, &draw.layout));
  draw.primitiveCount = 1;
  draw.vertices = vertices.data();
  draw.stride = 12;
  draw.vertexCount = 3;
  draw.indexCount = 3;
  // Drawn before any index pointer is set, so the three vertices are taken in order.
  EXPECT_EQ(backEnd->Draw(state, draw), D3D_OK);
  draw.indices = indices;
  draw.indexSize = 2;
  // Index 3 is one past the last of the three vertices. The code differs from the INVALIDCALL of
  // the device's own checks, which tells the two layers apart in a failure.
  EXPECT_EQ(backEnd->Draw(state, draw), D3DERR_DRIVERINTERNALERROR);
  const uint16_t inside[3] = {0, 2, 1};
  draw.indices = inside;
  EXPECT_EQ(backEnd->Draw(state, draw), D3D_OK);
}

// Checks that both ways to describe a vertex, format bits and an element list, lead to the same
// kind of layout.
TEST(D3D9LayoutTest, FormatsDecodeToComponentOffsets) {
  struct Case {
    DWORD fvf;
    bool ok;
    UINT size;
    // Byte offsets from the start of the vertex, with -1 for a component that the format does not
    // have.
    int diffuse, texcoord0, texcoord1;
  };
  // Components follow one another in a fixed order: position, normal, diffuse, specular, texture
  // sets. For 0x1D2 that is 12 + 12 + 4 + 4 + 8 = 40 bytes, with diffuse at 24, specular at 28 and
  // the texture set at 32. The pre-transformed position of 0x044 has four floats, so its diffuse
  // colour starts at 16.
  const Case cases[] = {
      {0x142, true, 24, 12, 16, -1},  // screen kind
      {0x1D2, true, 40, 24, 32, -1},  // normal kind: specular at 28
      {0x2D2, true, 48, 24, 32, 40},  // multi-texture kind
      {0x002, true, 12, -1, -1, -1},  // stencil volumes
      {0x044, true, 20, 16, -1, -1},  // the shadow quad, pre-transformed
      {0x022, false, 0, -1, -1, -1},  // point sizes are not drawn
      {0x006, false, 0, -1, -1, -1},  // two position types
      {0x342, false, 0, -1, -1, -1},  // three texture sets
  };
  for (const Case& c : cases) {
    D3D9VertexLayout layout;
    EXPECT_EQ(D3D9LayoutFromFvf(c.fvf, &layout), c.ok) << std::hex << c.fvf;
    // A refused format has no layout to compare, so the expected numbers in its row are only
    // fillers.
    if (!c.ok) continue;
    EXPECT_EQ(layout.size, c.size) << std::hex << c.fvf;
    EXPECT_EQ(layout.diffuse, c.diffuse) << std::hex << c.fvf;
    EXPECT_EQ(layout.texcoord[0], c.texcoord0) << std::hex << c.fvf;
    EXPECT_EQ(layout.texcoord[1], c.texcoord1) << std::hex << c.fvf;
    EXPECT_EQ(layout.pretransformed, c.fvf == 0x044);
  }
  // The same vertex as format 0x142, spelled out element by element, so the size and the diffuse
  // offset must agree with the first row of the table.
  D3D9DeclarationData screen{{{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                              {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}}};
  D3D9VertexLayout layout;
  ASSERT_TRUE(D3D9LayoutFromDeclaration(screen, &layout));
  EXPECT_EQ(layout.size, 24u);
  EXPECT_EQ(layout.diffuse, 12);
  // A colour must be a packed D3DCOLOR. The list is otherwise unchanged, so only this type can
  // cause the refusal.
  screen.elements[1].Type = D3DDECLTYPE_FLOAT4;
  EXPECT_FALSE(D3D9LayoutFromDeclaration(screen, &layout));
}

// A vertex format and a declaration replace each other: setting the declaration makes the format
// read 0, and setting a format drops the declaration.
TEST_F(D3D9ResourceTest, DeclarationReplacesTheFvfAndReadsBack) {
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  UINT count = 0;
  // With a null array the call reports only the count.
  declaration->GetDeclaration(nullptr, &count);
  // Three elements and the end marker, which is counted as well.
  EXPECT_EQ(count, 4u);
  m_device->SetFVF(0x142);
  m_device->SetVertexDeclaration(declaration);
  // Starts at a value other than 0, so the 0 read back must have been written by the call.
  DWORD fvf = 1;
  m_device->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0u);
  EXPECT_EQ(declaration->Release(), 0u);  // still bound
  m_device->SetFVF(0x142);                // unbinds (and frees) it

  const D3DVERTEXELEMENT9 bad[] = {{1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  // The element names stream 1, while the accepted declaration above uses stream 0 alone.
  EXPECT_EQ(m_device->CreateVertexDeclaration(bad, &declaration), D3DERR_INVALIDCALL);
}

TEST_F(D3D9ResourceTest, ScreenCopyScalesTheBackBufferIntoTheTexture) {
  // Left half red, right half blue; copied into a 2 x 1 texture, each texel takes one half.
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  // The right and bottom edges are exclusive, so the rectangle covers columns 400 to 799 and meets
  // the red half without a gap.
  D3DRECT right = {400, 0, 800, 600};
  // The alpha of 0x80 differs from the red half's 0xFF, so the copy is also checked for carrying
  // alpha along.
  m_device->Clear(1, &right, D3DCLEAR_TARGET, 0x800000FF, 1.0f, 0);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(m_device, 2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &target), D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  // Null rectangles stand for the whole of each surface. Each texel covers 400 x 600 pixels of one
  // colour, so averaging gives that colour exactly and the bytes can be compared without a
  // tolerance.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, target, nullptr, nullptr,
                                       D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, 0),
            D3D_OK);
  D3DLOCKED_RECT locked = {};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint8_t* texels = static_cast<const uint8_t*>(locked.pBits);
  const uint8_t expected[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80};  // B,G,R,A
  EXPECT_EQ(std::memcmp(texels, expected, 8), 0);
  texture->UnlockRect(0);

  // The render target locks as a top-down copy of the back buffer.
  D3DSURFACE_DESC desc = {};
  target->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 800u);
  ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pixel 799 is the last of the top row, inside the blue half. Read as a 32-bit value it equals
  // the clear colour.
  EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[799], 0x800000FFu);
  target->UnlockRect();

  EXPECT_EQ(D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, level, nullptr, nullptr, D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);  // the render target is not a destination
  // The surfaces and the texture must all be released, or TearDown finds a count above 0 on the
  // device.
  level->Release();
  target->Release();
  texture->Release();
}

// A copy of the texture's own size takes every pixel as it is, in each texel format: red, red,
// blue, blue across the halves' border, an X byte stored as 0xFF.
TEST_F(D3D9ResourceTest, AnUnscaledScreenCopyTakesEveryPixelAsItIs) {
  struct Case {
    D3DFORMAT format;
    std::vector<uint8_t> texels;
  };
  // X8R8G8B8 drops the blue half's alpha of 0x80 and stores 0xFF. A8L8 stores brightness and then
  // alpha, so red becomes 77, blue becomes 29, and the alpha values are kept.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0xFF, 0, 0, 0x80}},
      {D3DFMT_X8R8G8B8, {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF}},
      {D3DFMT_A8L8, {77, 0xFF, 77, 0xFF, 29, 0x80, 29, 0x80}},
  };
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  D3DRECT right = {400, 0, 800, 600};
  m_device->Clear(1, &right, D3DCLEAR_TARGET, 0x800000FF, 1.0f, 0);
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &target), D3D_OK);
  // Columns 398 to 401 of row 10: two red pixels and two blue ones, as wide as the texture, so no
  // scaling takes place.
  const RECT border = {398, 10, 402, 11};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_device, 4, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // Both filters must give identical bytes. A triangle filter that mixed in neighbours at equal
    // size would blur the texels on either side of column 400.
    for (DWORD filter : {DWORD{D3DX_FILTER_TRIANGLE}, DWORD{D3DX_FILTER_POINT}}) {
      ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, target, nullptr, &border, filter, 0), D3D_OK);
      D3DLOCKED_RECT locked = {};
      ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      const uint8_t* texels = static_cast<const uint8_t*>(locked.pBits);
      EXPECT_EQ(std::vector<uint8_t>(texels, texels + c.texels.size()), c.texels);
      texture->UnlockRect(0);
    }
    level->Release();
    texture->Release();
  }
  target->Release();
}

}  // namespace
