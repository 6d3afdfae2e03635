/*
 * Checks Direct3D 9 objects and index lists by reading their values and the device's states back,
 * and by searching the log of device calls for draws, binds and constants. Vertex and index writes
 * take effect only while the object is open, between LockIndices and Update (Lock and Unlock for a
 * bare index list), so geometry is filled inside that pair and drawn after it. ClearCalls empties
 * the log after the set-up, so that the calls counted belong to the step under test. Objects come
 * from the engine and go back through ReleaseObject, whose result is checked as well.
 */
#include "Orvane3D_DX90/3DObject_DX90.h"

#include "DX90Fixture.h"
#include "OrvaneUtils/ResultCodes.h"
#include "Orvane3D_DX90/3DObjectIndex_DX90.h"
#include "Orvane3D_DX90/3DObjectKinds_DX90.h"

namespace {

using DX90Object = DX90Test;

// The cast is unchecked and relies on the object having come from this engine. It gives access to
// m_nFVF and m_pStateBlock, which are read through the derived type.
C3DObjectDX90* AsDX90(C3DObject* object) { return static_cast<C3DObjectDX90*>(object); }

// InitConstruct takes the numbers of entries, vertices and indexes. Four vertices must therefore
// give buffers of 4 * 24 = 96, 4 * 40 = 160 and 4 * 48 = 192 bytes.
TEST_F(DX90Object, EachKindMakesItsVertexBuffer) {
  struct Case {
    u32 kind;
    u8 stride;
    // The format bits and the stride must agree. 0x142 is position, diffuse and one texture pair:
    // 12 + 4 + 8 = 24. 0x1D2 adds a normal and a specular colour, 12 + 4 more, for 40; 0x2D2 has
    // two texture pairs, for 48.
    DWORD fvf;
  };
  const Case cases[] = {{OBJECT_SCREEN, 24, 0x142}, {OBJECT_LIT, 40, 0x1D2}, {OBJECT_MULTI_TEXTURE, 48, 0x2D2}};
  for (const Case& c : cases) {
    C3DObject* object = engine->CreateObject(c.kind, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->InitConstruct(1, 4, 6), 0);
    u8 stride = 0;
    // The buffer comes back as a const void pointer, so both casts are needed before GetDesc can
    // be called. The test takes no reference and releases none.
    auto* buffer = static_cast<IDirect3DVertexBuffer9*>(const_cast<void*>(object->GetVertexBuffer(&stride)));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(stride, c.stride);
    D3DVERTEXBUFFER_DESC desc = {};
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 4u * c.stride);
    EXPECT_EQ(desc.FVF, c.fvf);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(AsDX90(object)->m_nFVF, c.fvf);
    EXPECT_EQ(engine->ReleaseObject(object), 0);
  }
}

TEST_F(DX90Object, AFailedGeometrySetUpKeepsNoBufferOfTheOldSize) {
  C3DObject* object = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(object->InitConstruct(1, 4, 6), 0);
  // The index list of so many indexes cannot be made: the set-up fails after the vertex count
  // changed, and the 4-vertex buffer must not be written as a 1000-vertex one.
  EXPECT_EQ(object->InitConstruct(1, 1000, 0x50000000), ERR_FAILED);
  u8 stride = 0;
  // With the new count and the old buffer, vertex 999 would start at byte 999 * 40 = 39960 of a
  // buffer of 160 bytes. Having no buffer is what rules that write out.
  EXPECT_EQ(object->GetVertexBuffer(&stride), nullptr);
  // Opening, writing, reading and closing must all still work without a buffer: the write is
  // dropped and the read gives zeros.
  object->LockIndices();
  object->SetVertex(999, 1.0f, 2.0f, 3.0f, 0xFFFFFFFF, 0.0f, 0.0f);
  vec3 position{};
  EXPECT_EQ(object->GetVertexPosition(&position, 999)->x, 0.0f);
  object->Update(0);
  EXPECT_EQ(engine->ReleaseObject(object), 0);
}

TEST_F(DX90Object, AccessorsKeepTheValuesOfTheKind) {
  C3DObject* screen = engine->CreateObject(OBJECT_SCREEN, 0);
  C3DObject* multi = engine->CreateObject(OBJECT_MULTI_TEXTURE, 0);
  ASSERT_TRUE(screen && multi);
  for (C3DObject* o : {screen, multi}) {
    ASSERT_EQ(o->InitConstruct(1, 2, 3), 0);
    o->LockIndices();
    // After the colour come one texture pair, the normal and the specular colour. A kind with two
    // texture pairs gets this one pair in both, which is why the second pair reads 0.25 in y
    // below.
    o->SetVertex(0, 1.0f, 2.0f, 3.0f, 0x80FF0000, 0.5f, 0.25f, 0.0f, 1.0f, 0.0f, 0x11223344);
    o->SetVertexNormal(1, 0.0f, 0.0f, 1.0f);
    o->SetVertexSpecular(1, 0x55667788);
    o->SetVertex(2, 9.0f, 9.0f, 9.0f, 0xFFFFFFFF, 9.0f, 9.0f);  // beyond the vertices: ignored
  }
  vec2 uv{}, uv2{};
  multi->GetVertexUV(&uv, 0);
  multi->GetVertexUV2(&uv2, 0);
  EXPECT_EQ(uv.x, 0.5f);
  EXPECT_EQ(uv2.y, 0.25f);
  // Writing the second pair must leave the first alone: the first keeps 0.5 in x while the second
  // changes to 0.75.
  multi->SetVertexUV2(0, 0.75f, 1.0f);
  multi->GetVertexUV(&uv, 0);
  multi->GetVertexUV2(&uv2, 0);
  EXPECT_EQ(uv.x, 0.5f);
  EXPECT_EQ(uv2.x, 0.75f);
  EXPECT_EQ(multi->GetVertexSpecular(0), 0x11223344u);
  vec3 normal{};
  // This leaves 1 in z of the variable, so the zero expected next from the screen kind cannot be a
  // value that was there from the start.
  EXPECT_EQ(multi->GetVertexNormal(&normal, 1)->z, 1.0f);

  // The screen kind has no normal, specular or second pair.
  EXPECT_EQ(screen->GetVertexNormal(&normal, 1)->z, 0.0f);
  EXPECT_EQ(screen->GetVertexSpecular(0), 0u);
  EXPECT_EQ(screen->GetVertexUV2(&uv2, 0)->x, 0.0f);
  EXPECT_EQ(screen->GetVertexColor(0), 0x80FF0000u);

  // Null out pointers write nothing; the others get their values.
  vec3 position{};
  u32 color = 0;
  screen->GetVertex(0, &position, &color, nullptr, nullptr, nullptr);
  EXPECT_EQ(position.y, 2.0f);
  EXPECT_EQ(color, 0x80FF0000u);
  for (C3DObject* o : {screen, multi}) o->Update(0);

  // Closed: reads still work, writes are ignored, a vertex beyond the count reads zeros.
  EXPECT_EQ(screen->GetVertexPosition(&position, 0)->z, 3.0f);
  screen->SetVertexPosition(0, 7.0f, 7.0f, 7.0f);
  EXPECT_EQ(screen->GetVertexPosition(&position, 0)->z, 3.0f);
  // Vertex 2 is the first one beyond a count of 2. The variable last received vertex 0, whose x is
  // 1, so the zero has to come from this call.
  EXPECT_EQ(screen->GetVertexPosition(&position, 2)->x, 0.0f);
  EXPECT_EQ(multi->GetVertexColor(5), 0u);
  EXPECT_EQ(engine->ReleaseObject(screen), 0);
  EXPECT_EQ(engine->ReleaseObject(multi), 0);
}

// InitConstruct reports success for this kind although no buffer follows, so a caller cannot take
// a result of 0 as proof that there is geometry. The other calls must cope with that.
TEST_F(DX90Object, APointSpriteBuildsNothingAndDrawsNothing) {
  C3DObject* sprite = engine->CreateObject(OBJECT_POINT_SPRITE, 0xC29);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->InitConstruct(1, 4, 6), 0);
  // Starting from 9 shows that the stride is written, as 0, even when the returned buffer is null.
  u8 stride = 9;
  EXPECT_EQ(sprite->GetVertexBuffer(&stride), nullptr);
  EXPECT_EQ(stride, 0);
  sprite->LockIndices();
  sprite->SetVertex(0, 1.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f);
  EXPECT_EQ(sprite->GetVertexColor(0), 0u);
  sprite->Update(1);
  ClearCalls();
  sprite->Render();
  sprite->RenderEntry(0);
  sprite->PrepareEntry(0);
  sprite->DrawEntry(0);
  sprite->RenderGeometry();
  // The short prefix matches indexed and plain draws alike, so a single check covers the five
  // drawing calls above.
  EXPECT_TRUE(CallsStartingWith("Draw").empty());
  EXPECT_EQ(engine->ReleaseObject(sprite), 0);
}

TEST_F(DX90Object, IndexListsKeepTheirWidthAndOnlyTheirPositions) {
  C3DObjectIndex* narrow = engine->CreateObjectIndex(6, INDEX_TYPE_16);
  ASSERT_NE(narrow, nullptr);
  ASSERT_EQ(narrow->CreateEntries(1, 6), 0);
  auto* list = static_cast<C3DObjectDX90Index*>(narrow);
  D3DINDEXBUFFER_DESC desc = {};
  ASSERT_EQ(list->m_pIndexBuffer->GetDesc(&desc), D3D_OK);
  // Six indexes of 2 bytes each make 12 bytes.
  EXPECT_EQ(desc.Size, 12u);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX16);

  narrow->SetIndex(0, 5);  // not open: ignored
  EXPECT_EQ(narrow->GetIndex(0), 0u);
  narrow->Lock();
  u8 width = 0;
  // The raw pointer is handed out only while the list is open, together with the width of one
  // index in bytes. After Unlock the same call gives null, though GetIndex still reads the values.
  EXPECT_NE(narrow->GetIndexData(&width), nullptr);
  EXPECT_EQ(width, 2);
  // A 16-bit list keeps the low 16 bits: 70000 - 65536 = 4464. The 32-bit list further down
  // returns 70000 whole.
  narrow->SetIndex(0, 70000);
  narrow->SetIndex(6, 1);  // beyond the list: ignored
  EXPECT_EQ(narrow->GetIndex(0), 4464u);
  // A position beyond the list reads as all ones, not as zero the way a vertex beyond the count
  // does, since 0 is a valid index.
  EXPECT_EQ(narrow->GetIndex(6), 0xFFFFFFFFu);
  narrow->Unlock(0);
  EXPECT_EQ(narrow->GetIndexData(&width), nullptr);
  EXPECT_EQ(narrow->GetIndex(0), 4464u);

  C3DObjectIndex* wide = engine->CreateObjectIndex(6, INDEX_TYPE_32);
  ASSERT_EQ(wide->CreateEntries(1, 3), 0);
  wide->Lock();
  wide->SetIndex(2, 70000);
  wide->Unlock(0);
  EXPECT_EQ(wide->GetIndex(2), 70000u);

  // Apply binds the same buffer whatever the entry.
  ClearCalls();
  narrow->Apply(0);
  // The list was made with one entry, so 7 names none. Apply must still bind the buffer, because
  // the bind does not depend on the entry.
  narrow->Apply(7);
  const std::vector<std::string> binds = CallsStartingWith("SetIndices");
  ASSERT_EQ(binds.size(), 2u);
  EXPECT_EQ(binds[0], binds[1]);
  EXPECT_EQ(engine->ReleaseObjectIndex(narrow), 0);
  EXPECT_EQ(engine->ReleaseObjectIndex(wide), 0);
}

// A lock leaves the device to upload only the buffers written in it: one that only read (bounds,
// picking, an animation's look-up of its indexes) uploads nothing, and new texture coordinates
// upload the vertices alone.
TEST_F(DX90Object, ALockUploadsOnlyTheBuffersWrittenInIt) {
  C3DObject* quad = Quad(0);
  ASSERT_NE(quad, nullptr);
  struct Case {
    const char* what;
    void (*work)(C3DObject* object);
    // The expected growth of the device block's two counters over one lock. Several writes to the
    // same buffer within a lock count once.
    u64 vertexWrites, indexWrites;
  };
  // The cases share one quad and run in this order, and the values read after the loop are the sum
  // of their writes. Reordering or removing a case can change those values.
  const Case cases[] = {
      {"nothing", [](C3DObject*) {}, 0, 0},
      {"reads",
       [](C3DObject* o) {
         vec3 position{};
         o->GetVertexPosition(&position, 1);
         o->GetIndex(2);
       },
       0, 0},
      {"texture coordinates",
       [](C3DObject* o) {
         // The vertex to write is looked up through the index list, as an animation does. Index 1
         // leads to vertex 1 and index 5 to vertex 3, and reading them must not count as an index
         // write.
         o->SetVertexUV(o->GetIndex(1), 0.5f, 0.25f);
         o->SetVertexUV(o->GetIndex(5), 0.5f, 0.75f);
       },
       1, 0},
      {"an index", [](C3DObject* o) { o->SetIndex(5, 3); }, 0, 1},
      {"both",
       [](C3DObject* o) {
         // Writing back the value just read still counts: the upload follows the call, not a
         // comparison of the contents.
         o->SetIndex(0, o->GetIndex(0));
         o->SetVertexColor(0, 0xFF00FF00);
       },
       1, 1},
  };
  // A reference, so the counters are read live. Each case copies them before its lock and compares
  // the difference once Update has closed it.
  const DeviceBlockDX90& block = engine->m_device;
  for (const Case& c : cases) {
    const u64 vertexWrites = block.m_nVertexBufferWrites, indexWrites = block.m_nIndexBufferWrites;
    quad->LockIndices();
    c.work(quad);
    quad->Update(1);
    EXPECT_EQ(block.m_nVertexBufferWrites - vertexWrites, c.vertexWrites) << c.what;
    EXPECT_EQ(block.m_nIndexBufferWrites - indexWrites, c.indexWrites) << c.what;
  }
  // The writes made after the buffers were reopened are there, beside what was there before.
  vec2 uv{};
  EXPECT_EQ(quad->GetVertexUV(&uv, 1)->y, 0.25f);
  EXPECT_EQ(quad->GetVertexUV(&uv, 3)->y, 0.75f);
  vec3 position{};
  // No case touches the positions or index 4, so these reads show that reopening a buffer for
  // writing keeps the contents that were not rewritten.
  EXPECT_EQ(quad->GetVertexPosition(&position, 3)->x, 32.0f);
  EXPECT_EQ(quad->GetVertexColor(0), 0xFF00FF00u);
  EXPECT_EQ(quad->GetIndex(5), 3u);
  EXPECT_EQ(quad->GetIndex(4), 1u);

  // Bounds and picking open the object to read it.
  const u64 vertexWrites = block.m_nVertexBufferWrites, indexWrites = block.m_nIndexBufferWrites;
  vec3 low{}, high{};
  quad->GetBounds(&low, &high, 0);
  // The ray passes through x = y = 16, half of the quad's 32 in x. Its result is not checked here,
  // only that looking for a hit uploads nothing.
  const vec3 from{16.0f, 16.0f, -1.0f}, to{16.0f, 16.0f, 1.0f};
  quad->IntersectRay(&from, &to, nullptr);
  EXPECT_EQ(high.x, 32.0f);
  EXPECT_EQ(block.m_nVertexBufferWrites, vertexWrites);
  EXPECT_EQ(block.m_nIndexBufferWrites, indexWrites);
  EXPECT_EQ(engine->ReleaseObject(quad), 0);
}

// The per-draw states follow the render flags and the world's switches.
TEST_F(DX90Object, DrawStatesFollowTheFlagsAndTheSwitches) {
  struct Case {
    // The flags belong to the object and the next three bytes are the world's switches; the rest
    // are the states expected after Render. Blending needs both flag 0x8 and the world's switch:
    // case two has the flag alone and the last two the switch alone, and all three stay unblended.
    u32 flags;
    u8 alphaBlend, wireframe, fog;
    DWORD z, zWrite, fogOn, blend, specular, fill;
  };
  const Case cases[] = {
      {0x8 | 0x8000 | 0x10000, 1, 0, 0, 1, 1, 0, 1, 0, D3DFILL_SOLID},
      {0x8 | 0x10, 0, 0, 0, 0, 0, 0, 0, 1, D3DFILL_SOLID},  // blending switched off by the world
      {0x4 | 0x4000, 1, 0, 1, 0, 0, 1, 0, 0, D3DFILL_WIREFRAME},
      {0x4, 1, 1, 0, 0, 0, 0, 0, 0, D3DFILL_WIREFRAME},  // the world's wireframe switch
  };
  for (const Case& c : cases) {
    // Each case sets all three switches before the quad is made and drawn, so nothing carries over
    // from the case before.
    s->m_bAlphaBlend.bOn = c.alphaBlend;
    s->m_bWireframe = c.wireframe;
    s->m_fog.bEnabled = c.fog;
    C3DObject* quad = Quad(c.flags);
    ASSERT_NE(quad, nullptr);
    quad->Render();
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), c.z) << c.flags;
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), c.zWrite) << c.flags;
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), c.fogOn) << c.flags;
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), c.blend) << c.flags;
    // The alpha test has no column of its own, because it must go on and off together with
    // blending.
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), c.blend) << c.flags;
    EXPECT_EQ(RenderState(D3DRS_SPECULARENABLE), c.specular) << c.flags;
    EXPECT_EQ(RenderState(D3DRS_FILLMODE), c.fill) << c.flags;
    EXPECT_EQ(engine->ReleaseObject(quad), 0);
  }
}

TEST_F(DX90Object, EveryDrawAppliesTheObjectsOwnStates) {
  // Without render flag 0x400 the recorded states still come first: blend factors another
  // draw left do not leak into this object.
  C3DObject* quad = Quad(0x8);
  // These factors are set after the quad was made, as another object's draw would do, so the ones
  // found after Render have to come from the quad's own states.
  engine->SetSrcBlend(0);
  engine->SetDestBlend(1);
  quad->Render();
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
  EXPECT_EQ(RenderState(D3DRS_COLORVERTEX), TRUE);
  EXPECT_EQ(engine->ReleaseObject(quad), 0);
}

TEST_F(DX90Object, TheStateBlockHoldsTheFixedStagesAndGoesWithTheDevice) {
  // Flag 0x20000 selects the direct colour and 0x800 the texture. Without a shader, stage 0
  // multiplies the two, and the direct colour travels in the texture factor.
  C3DObject* quad = Quad(0x20000 | 0x800 | 0x400);
  C3DObjectDX90* object = AsDX90(quad);
  ASSERT_NE(object->m_pStateBlock, nullptr);
  quad->SetColor(0x80FF0000);
  quad->ApplyShaderConstants();
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), D3DTA_TFACTOR);
  EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), D3DTA_TEXTURE);
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x80FF0000u);
  quad->SetColor(0xFF00FF00);
  quad->ApplyShaderConstants();
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFF00FF00u);

  // Direct3D 9 cannot reset a device while state blocks exist, so the block has to be released on
  // loss and made again on reset.
  EXPECT_EQ(quad->OnLostDevice(0), 0);
  EXPECT_EQ(object->m_pStateBlock, nullptr);
  // The argument is changed by hand while there is no block. It must survive ApplyShaderConstants,
  // which shows that the stage settings come from the block and are not set one by one.
  Device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  quad->ApplyShaderConstants();
  EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), D3DTA_DIFFUSE);
  EXPECT_EQ(quad->OnResetDevice(0), 0);
  EXPECT_NE(object->m_pStateBlock, nullptr);
  EXPECT_EQ(engine->ReleaseObject(quad), 0);
}

// While a shader is in use the objects feed its direct-colour and texture constants.
TEST_F(DX90Object, ShaderConstantsFollowTheDirectColourAndTextureFlags) {
  const char text[] = R"(
#ifdef VERTEX_SHADER
uniform mat4 WorldViewProj;
uniform vec4 u_direct_color;
uniform bool u_is_direct_color;
void vs_main() { gl_Position = gl_Vertex * WorldViewProj; gl_FrontColor = u_is_direct_color ? u_direct_color : gl_Color; }
#else
uniform bool u_has_texture;
void ps_main() { gl_FragColor = u_has_texture ? vec4(1.0) : gl_Color; }
#endif
)";
  ID3DXConstantTable* vertex = nullptr;
  ID3DXConstantTable* pixel = nullptr;
  // Only the constant table is asked for; the outputs for code and messages are null. The length
  // leaves out the literal's closing zero.
  ASSERT_EQ(D3DXCompileShader(text, sizeof(text) - 1, nullptr, nullptr, "vs_main", "vs_2_0", 0, nullptr, nullptr, &vertex),
            D3D_OK);
  ASSERT_EQ(D3DXCompileShader(text, sizeof(text) - 1, nullptr, nullptr, "ps_main", "ps_2_0", 0, nullptr, nullptr, &pixel),
            D3D_OK);
  // The tables are put straight into the engine's fields, with no shader object involved. These
  // fields are what the objects look at to decide whether a shader is in use.
  engine->m_pVertexConstants = vertex;
  engine->m_pPixelConstants = pixel;
  struct Case {
    u32 flags;
    std::vector<std::string> expected;
  };
  // The colour 0x80FF0000 is sent as red, green, blue, alpha: 0xFF gives 1 and 0x80 gives 128 /
  // 255 = 0.501961. Without flag 0x20000 the colour is not sent at all, only the switch that turns
  // it off.
  const Case cases[] = {
      {0x20000 | 0x800,
       {"SetVector VS u_direct_color 1 0 0 0.501961", "SetBool VS u_is_direct_color 1", "SetBool PS u_has_texture 1"}},
      {0x20000,
       {"SetVector VS u_direct_color 1 0 0 0.501961", "SetBool VS u_is_direct_color 1", "SetBool PS u_has_texture 0"}},
      {0x800, {"SetBool VS u_is_direct_color 0", "SetBool PS u_has_texture 1"}},
  };
  for (const Case& c : cases) {
    C3DObject* quad = Quad(c.flags | 0x400);
    quad->SetColor(0x80FF0000);
    ClearCalls();
    quad->ApplyShaderConstants();
    std::vector<std::string> constants;
    for (const std::string& line : Calls()) {
      // Matching lines are kept in the order of the log, so the comparison also checks the
      // sequence of the constants.
      if (line.rfind("SetVector", 0) == 0 || line.rfind("SetBool", 0) == 0) constants.push_back(line);
    }
    EXPECT_EQ(constants, c.expected) << c.flags;
    // The world matrix goes through the shader: no fixed-function world transform.
    ClearCalls();
    quad->Render();
    // 256 is the value of D3DTS_WORLD. SetFVF must stay out as well, since it would replace the
    // vertex declaration in use.
    EXPECT_TRUE(CallsStartingWith("SetTransform 256").empty());
    EXPECT_TRUE(CallsStartingWith("SetFVF").empty());
    EXPECT_EQ(engine->ReleaseObject(quad), 0);
  }
  // The engine's pointers are cleared before the tables are released, so that it is not left
  // pointing at freed tables.
  engine->m_pVertexConstants = engine->m_pPixelConstants = nullptr;
  vertex->Release();
  pixel->Release();
}

// Render takes word 8 as the device's cull value; DrawEntry and DrawRange use the engine's
// meaning of the word.
TEST_F(DX90Object, CullModesOfTheDrawPaths) {
  struct Case {
    u32 word;
    DWORD render, drawEntry;
  };
  // D3DCULL_NONE, CW and CCW are 1, 2 and 3, so Render can pass those words on, and 0 and 7 fall
  // back to no culling. Only word 1 tells the paths apart: no culling for Render,
  // counter-clockwise for DrawEntry.
  const Case cases[] = {{0, D3DCULL_NONE, D3DCULL_NONE},
                        {1, D3DCULL_NONE, D3DCULL_CCW},
                        {2, D3DCULL_CW, D3DCULL_CW},
                        {3, D3DCULL_CCW, D3DCULL_CCW},
                        {7, D3DCULL_NONE, D3DCULL_NONE}};
  for (const Case& c : cases) {
    C3DObject* quad = Quad(0x400, 0xFFFFFFFF, OBJECT_SCREEN, c.word);
    quad->Render();
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), c.render) << c.word;
    quad->PrepareEntry(0);
    quad->DrawEntry(0);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), c.drawEntry) << c.word;
    EXPECT_EQ(engine->ReleaseObject(quad), 0);
  }
  C3DObject* quad = Quad(0x400);
  quad->DrawRange(0, 0, 2, 0xFFFFFFFF, -1);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
  EXPECT_EQ(engine->ReleaseObject(quad), 0);
}

TEST_F(DX90Object, DrawsStayInsideTheObject) {
  C3DObject* quad = Quad(0x400);
  ClearCalls();
  // DrawEntry draws the entry's own indexes, as RenderEntry does.
  quad->DrawEntry(0);
  quad->RenderEntry(0);
  const std::vector<std::string> indexed = CallsStartingWith("DrawIndexedPrimitive");
  ASSERT_EQ(indexed.size(), 2u);
  EXPECT_EQ(indexed[0], indexed[1]);
  // The space at the end of the prefix keeps longer names that begin the same way, such as
  // DrawPrimitiveUP, out of the match.
  EXPECT_TRUE(CallsStartingWith("DrawPrimitive ").empty());

  // DrawRange draws without indexes, points for kind -1, and only inside the vertices.
  quad->DrawRange(0, 0, 4, 0xFFFFFFFF, 0);
  quad->DrawRange(0, 2, 3, 0xFFFFFFFF, 0);  // vertices 2 to 4: one too many
  quad->DrawRange(0, 0, 1, 9, 0);           // no such kind
  EXPECT_EQ(CallsStartingWith("DrawPrimitive ").size(), 1u);

  // Ranges of an entry beyond the index list or the vertices are not drawn.
  ClearCalls();
  quad->LockIndices();
  // After the entry number come the first vertex, the vertex count, the first index, the index
  // count and the primitive count. A range is judged by its end: 2 + 6 = 8 is more than the 6
  // indexes there are.
  quad->SetEntry(0, 0, 4, 2, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);  // indexes 2 to 7 of 6
  quad->Update(0);
  quad->Render();
  quad->LockIndices();
  quad->SetEntry(0, 3, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);  // vertices 3 to 6 of 4
  quad->Update(0);
  quad->RenderEntry(0);
  quad->RenderGeometry();
  quad->DrawEntry(0);
  EXPECT_TRUE(CallsStartingWith("DrawIndexedPrimitive").empty());
  EXPECT_EQ(engine->ReleaseObject(quad), 0);
}

TEST_F(DX90Object, RenderDrawsEveryEntryWithItsSourcesRanges) {
  C3DObject* object = engine->CreateObject(OBJECT_SCREEN, 0x400);
  ASSERT_EQ(object->InitConstruct(2, 4, 6), 0);
  object->LockIndices();
  for (u32 v = 0; v < 4; ++v) object->SetVertex(v, static_cast<f32>(v), 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f);
  object->SetIndexSequence(0, 6);
  object->SetEntry(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  // The last word names the entry whose ranges are used, and -1 means the entry's own. Render
  // follows it, so entry 1 repeats the draw of entry 0 although its own ranges are empty.
  object->SetEntry(1, 0, 0, 0, 0, 0, PRIMITIVE_TRIANGLE_LIST, 1, 0);  // drawn as entry 0
  object->Update(1);
  ClearCalls();
  object->Render();
  const std::vector<std::string> draws = CallsStartingWith("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0], draws[1]);
  // RenderEntry draws the entry's own words: nothing for the alias's empty range.
  ClearCalls();
  object->RenderEntry(1);
  EXPECT_TRUE(CallsStartingWith("DrawIndexedPrimitive").empty());
  EXPECT_EQ(engine->ReleaseObject(object), 0);
}

}  // namespace
