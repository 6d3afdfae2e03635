/*
 * Checks the raw mesh, C3DObjectRaw, on its way from file bytes to a drawable object. Tests
 * describe a mesh, turn it into bytes with BuildMesh3dx and read it into the fixture's raw mesh,
 * then inspect the arrays or write the mesh back and compare bytes. A refused read must leave
 * m_pData pointing at the earlier mesh, so several tests load a good mesh first and compare the
 * pointer afterwards. The later tests build meshes entry by entry, load them into engine objects
 * and run the seekdata file check on the same formats.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/Check.h"
#include "SeekData/MeshWriter.h"
#include "SeekData/PackerWriter.h"
#include "tools/TestFolder.h"

namespace {

// Leaves out MESH_MODIFIERS: QuadMesh adds that flag itself when modifiers are asked for, and
// tests that write them back have to add it by hand.
constexpr u32 kAllSections = MESH_POSITIONS | MESH_NORMALS | MESH_DIFFUSE | MESH_SPECULAR | MESH_UV | MESH_MATERIALS |
                             MESH_ENTRY_PARAMS | MESH_ENTRY_NAMES | MESH_TEXTURE_NAMES | MESH_TEXTURE_FLAGS |
                             MESH_TEXTURE_OPTIONS;

// Two entries over a unit quad: entry 0 draws (0, 1, 2) (0, 2, 3) with every entry section;
// entry 1 draws through entry 0 (source word 0). With modifiers: one of each kind on entry 0.
MeshDesc QuadMesh(u32 flags, bool modifiers = false) {
  MeshDesc m;
  m.flags = flags | (modifiers ? MESH_MODIFIERS : 0);
  m.indexType = 2;
  const f32 xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (u32 v = 0; v < 4; ++v) {
    MeshVertexDesc d;
    d.position = {xy[v][0], xy[v][1], 0.5f};
    d.normal = {0, 0, -1};
    // The vertex number goes into the low bits of both colours, so a swapped vertex or a swapped
    // colour section changes the bytes.
    d.diffuse = 0xFF000000 | v;
    d.specular = 0x10000000 | v;
    d.uv = {xy[v][0], 1 - xy[v][1]};
    m.vertices.push_back(d);
  }
  m.indexes = {0, 1, 2, 0, 2, 3};
  MeshEntryDesc e0;
  // The nine words are, in order: source entry, link, base vertex, vertex count, start index,
  // index count, primitive count, primitive kind and cull mode. Tests damage single words by these
  // positions.
  e0.words = {0, 7, 0, 4, 0, 6, 2, 1, 2};
  e0.params = {1, 2, 3};
  e0.name = "abc";
  e0.texture = "wall.png";
  e0.textureFlags = 1;
  e0.textureOptions = 0x52;
  // Element 16 of the material reads back as fPower.
  e0.material[16] = 5.0f;
  MeshEntryDesc e1;
  // This entry has no vertices, indexes or primitives of its own; source word 0 sends it to entry
  // 0.
  e1.words = {0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 1, 0};
  if (modifiers) {
    // Makes the writer store a real modifier table. With the flag set but this left false, the
    // file holds a block marker of 0 instead.
    m.modifierTable = true;
    for (u32 k = 0; k < MODIFIER_KIND_COUNT; ++k) e0.modifiers[k] = MakeSampleModifier(k);
  }
  m.entries = {e0, e1};
  return m;
}

class RawTest : public HeadlessEngineTest {
 protected:
  void TearDown() override {
    // raw points to the fixture's shared infos, so it is released before the base class tears
    // down.
    raw.Release();
    HeadlessEngineTest::TearDown();
  }
  // The reader is chosen by the extension of the name, so the name given here has to end in .3dx.
  i32 Read(const Bytes& b, C3DObjectRaw* into = nullptr) {
    return (into ? into : &raw)->MakeFromAddress(b.data(), static_cast<u32>(b.size()), u"mesh.3dx");
  }
  Bytes Write(C3DObjectRaw& r, u32 flags) {
    // The stream has no buffer at the start and owns the memory it writes to.
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
    stream.Open();
    EXPECT_EQ(r.WriteStream(&stream, flags), 0);
    // Copies the bytes out before Close, as the block belongs to the stream.
    Bytes out(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
    stream.Close();
    return out;
  }
  // Looks the data up on each call, because a load can replace m_pData. It may be called once a
  // read or a builder has given the mesh data.
  C3DObjectRawData& D() { return *raw.m_pData; }

  // The member is constructed before SetUp has run, when the shared infos are not ready yet, so it
  // starts with null and SetUp fills the pointer in.
  C3DObjectRaw raw{nullptr};
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    raw.m_pSharedInfos = s;
  }
};

// ---- Format ----------------------------------------------------------------------------------

TEST_F(RawTest, ReadThenWriteGivesBackTheSameBytes) {
  const Bytes file = BuildMesh3dx(QuadMesh(kAllSections, true));
  ASSERT_EQ(Read(file), 0);
  EXPECT_EQ(D().nEntryCount, 2u);
  EXPECT_STREQ(D().ppEntryNames[0], "abc");
  EXPECT_STREQ(D().ppTextureNames[0], "wall.png");
  EXPECT_EQ(D().pEntries[0].nLink, 7u);
  EXPECT_FLOAT_EQ(D().pMaterials[0].fPower, 5.0f);
  // The slots lie entry after entry, so kind k of entry e is at e x MESH_MODIFIER_SLOTS + k.
  for (u32 k = 0; k < MODIFIER_KIND_COUNT; ++k) {
    EXPECT_NE(D().ppModifiers[k], nullptr);
    EXPECT_EQ(D().ppModifiers[MESH_MODIFIER_SLOTS + k], nullptr);  // entry 1: every slot empty
  }
  // Comparing whole files also covers fields that are not read above; it works only if the writer
  // gets the same sections that the file was built with.
  EXPECT_EQ(Write(raw, kAllSections | MESH_MODIFIERS), file);
}

// One way to store an entry name: the file's format number, the name or none, and the bytes
// expected in the file.
struct NameCase {
  u32 format;
  std::optional<std::string> name;
  Bytes stored;
};

class RawNameTest : public RawTest, public testing::WithParamInterface<NameCase> {};

TEST_P(RawNameTest, NamesUseTheStringFormOfTheFormat) {
  const NameCase& c = GetParam();
  MeshDesc m = QuadMesh(MESH_ENTRY_NAMES);
  m.format = c.format;
  // With one entry left, and names as the only section, the name record follows directly after the
  // entry's words.
  m.entries.resize(1);
  m.entries[0].name = c.name;
  const Bytes file = BuildMesh3dx(m);
  // The offset is a 20-byte header plus 9 words of 4 bytes, 56 in all. For "abc" format 64 stores
  // the length 4, a byte 1 and the text with its closing zero; format 32 stores the length 3 and
  // the bare text.
  ASSERT_EQ(Bytes(file.begin() + 20 + 36, file.begin() + 20 + 36 + c.stored.size()), c.stored);
  ASSERT_EQ(Read(file), 0);
  if (c.name) {
    EXPECT_STREQ(D().ppEntryNames[0], c.name->c_str());
  } else {
    // A stored length of 0 gives a null name, not an empty string, in both formats.
    EXPECT_EQ(D().ppEntryNames[0], nullptr);
  }
  // The writer always writes format 64.
  m.format = 64;
  EXPECT_EQ(Write(raw, MESH_ENTRY_NAMES), BuildMesh3dx(m));
}

INSTANTIATE_TEST_SUITE_P(Forms, RawNameTest,
                         testing::Values(NameCase{64, "abc", {4, 0, 0, 0, 1, 'a', 'b', 'c', 0}},
                                         NameCase{32, "abc", {3, 0, 0, 0, 'a', 'b', 'c'}},
                                         NameCase{64, std::nullopt, {0, 0, 0, 0}},
                                         NameCase{32, std::nullopt, {0, 0, 0, 0}}));

TEST_F(RawTest, SectionsAbsentFromTheFileReadAsDefaults) {
  const Bytes file = BuildMesh3dx(QuadMesh(0));
  EXPECT_EQ(file.size(), 20u + 2 * 36 + 4 + 6 * 4);  // header, entry words, index section
  ASSERT_EQ(Read(file), 0);
  // Vertex 1 has x = 1 in the description, so the 0 shows that the value did not come from it:
  // without the section the array is still there, but filled with zeros.
  EXPECT_EQ(D().pPositions[1].x, 0.0f);
  EXPECT_EQ(D().pDiffuse[1], 0u);
  EXPECT_EQ(D().pUV[3].y, 0.0f);
  EXPECT_EQ(D().pMaterials[0].fPower, 20.0f);
  EXPECT_EQ(D().pMaterials[0].afAmbient[3], 1.0f);
  EXPECT_EQ(D().ppEntryNames[0], nullptr);
  EXPECT_EQ(D().ppTextureNames[0], nullptr);
  // Unlike the name arrays, which exist with null elements, the modifier table itself is absent.
  EXPECT_EQ(D().ppModifiers, nullptr);
  EXPECT_EQ(D().pIndices[5], 3u);
}

TEST_F(RawTest, SixteenBitIndexesKeepTheirLowBitsAndWidenUnsigned) {
  // With 70,001 vertices the index 70,000 is valid in memory but does not fit 16 bits; it is
  // stored as 70,000 - 65,536 = 4,464.
  ASSERT_EQ(raw.Create(1, 70001, 3), 0);
  D().nIndexType = INDEX_TYPE_16;
  D().pIndices[0] = 70000;
  // Has the top bit of a 16-bit value set. If it were widened as a signed number it would read
  // back as 0xFFFFFFFF instead of 65,535.
  D().pIndices[1] = 0xFFFF;
  D().pEntries[0] = {0, 0xFFFFFFFF, 0, 70001, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0};
  const Bytes file = Write(raw, 0);
  // Two bytes per index instead of four: 20 + 36 + 4 + 6 = 66 bytes. The vertices take no space,
  // as no vertex section is written.
  ASSERT_EQ(file.size(), 20u + 36 + 4 + 3 * 2);
  ASSERT_EQ(Read(file), 0);
  EXPECT_EQ(D().pIndices[0], 70000u & 0xFFFF);
  EXPECT_EQ(D().pIndices[1], 0xFFFFu);
}

TEST_F(RawTest, AModifierBlockMarkerOtherThanSevenEndsTheFile) {
  MeshDesc m = QuadMesh(0, true);
  m.modifierTable = false;  // block marker 0
  ASSERT_EQ(Read(BuildMesh3dx(m)), 0);
  EXPECT_EQ(D().ppModifiers, nullptr);
  // Written back: the block marker 0 again.
  EXPECT_EQ(Write(raw, MESH_MODIFIERS), BuildMesh3dx(m));

  // An entry marker other than 7 gives that entry no modifiers and no slot records.
  Bytes none = BuildMesh3dx(QuadMesh(0));
  // Offset 16 of the header holds the section flags. Setting the modifier bit makes the reader
  // look for the block that the next line appends.
  PokeU32(none, 16, MESH_MODIFIERS);
  // The block marker is valid, then each of the two entries gets a 3 where its marker would be.
  for (u32 w : {MESH_MODIFIER_MARKER, 3u, 3u}) AppendU32(none, w);
  ASSERT_EQ(Read(none), 0);
  // The table exists because the block marker was valid, which differs from the case above, where
  // there is no table at all.
  ASSERT_NE(D().ppModifiers, nullptr);
  for (u32 i = 0; i < 2 * MESH_MODIFIER_SLOTS; ++i) EXPECT_EQ(D().ppModifiers[i], nullptr);
}

// A grid of 61 x 51 vertices and 18,000 indexes: more vertex records and more indexes than one
// 64 KiB block holds, so that a file is read in several runs. Every field of every vertex
// differs, so that a value put in the wrong place or the wrong vertex shows.
MeshDesc LargeMesh(u32 sections, u32 indexType) {
  MeshDesc m = MakeGridMesh(60, 50);
  m.flags = sections;
  m.indexType = indexType;
  for (u32 v = 0; v < m.vertices.size(); ++v) {
    MeshVertexDesc& d = m.vertices[v];
    // Gives each vertex its own height; the steps of 0.25 are exact in a float, so comparing bytes
    // is sound.
    d.position[1] = 0.25f * static_cast<f32>(v);
    d.normal = {static_cast<f32>(v), -static_cast<f32>(v), 0.5f};
    d.diffuse = 0xFF000000 | v;
    d.specular = 0x00100000 | v;
  }
  return m;
}

struct LayoutCase {
  const char* what;
  u32 sections;
  u32 indexType;
};

// Each layout is read twice, from memory and from a file on disk, since the two sources may hand
// the reader its bytes in different pieces.
class RawLayoutTest : public RawTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(RawLayoutTest, LargeMeshesReadBackExactlyFromMemoryAndFromAFile) {
  const MeshDesc m = LargeMesh(GetParam().sections, GetParam().indexType);
  const Bytes file = BuildMesh3dx(m);
  ASSERT_EQ(Read(file), 0);
  EXPECT_EQ(Write(raw, m.flags), file);
  // The arrays of the sections the file does not hold read as zeros.
  const C3DObjectRawData& d = D();
  const struct {
    u32 section;
    const void* array;
    size_t bytes;
  } arrays[] = {{MESH_POSITIONS, d.pPositions, sizeof(vec3)},
                {MESH_NORMALS, d.pNormals, sizeof(vec3)},
                {MESH_DIFFUSE, d.pDiffuse, 4},
                {MESH_SPECULAR, d.pSpecular, 4},
                {MESH_UV, d.pUV, sizeof(vec2)}};
  for (const auto& a : arrays) {
    // A section that the file holds was already compared through the written bytes.
    if (m.flags & a.section) continue;
    // The expected block covers the whole array, element size times vertex count, so a stray value
    // at any vertex shows.
    const Bytes zeros(a.bytes * d.nVertexCount, 0);
    EXPECT_EQ(std::memcmp(a.array, zeros.data(), zeros.size()), 0) << a.section;
  }

  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  folder.Write("large.3dx", file);
  // A second raw mesh is used, so nothing left over from the memory read can make the file read
  // look right.
  C3DObjectRaw fromFile(s);
  ASSERT_EQ(fromFile.LoadFromFile(folder.WidePath("large.3dx").c_str()), 0);
  EXPECT_EQ(Write(fromFile, m.flags), file);
  fromFile.Release();
}

constexpr u32 kVertexSections = MESH_POSITIONS | MESH_NORMALS | MESH_DIFFUSE | MESH_SPECULAR | MESH_UV;

INSTANTIATE_TEST_SUITE_P(Layouts, RawLayoutTest,
                         testing::Values(LayoutCase{"all_vertex_sections", kVertexSections, INDEX_TYPE_32},
                                         LayoutCase{"all_vertex_sections_16_bit", kVertexSections, INDEX_TYPE_16},
                                         LayoutCase{"positions_colour_uv", MESH_POSITIONS | MESH_DIFFUSE | MESH_UV,
                                                    INDEX_TYPE_16},
                                         LayoutCase{"positions_only", MESH_POSITIONS, INDEX_TYPE_32},
                                         LayoutCase{"normals_specular", MESH_NORMALS | MESH_SPECULAR, INDEX_TYPE_32},
                                         LayoutCase{"no_vertex_section", 0, INDEX_TYPE_16}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.what); });

// Index values are checked where an entry uses them (index plus the entry's base vertex), in
// long lists as in short ones; positions no entry uses may hold anything.
TEST_F(RawTest, LongIndexListsAreCheckedWhereTheEntriesUseThem) {
  // The grid has 3,111 vertices, 0 to 3110, so 3111 is the first bad index. Each case changes a
  // fresh copy of the mesh, and the lambdas capture nothing, so they fit a plain function pointer.
  const struct {
    const char* what;
    void (*change)(MeshDesc& m);
    i32 result;
  } cases[] = {
      {"an index past the vertices deep in the list", [](MeshDesc& m) { m.indexes[17000] = 3111; }, ERR_FAILED},
      {"the last index past the vertices", [](MeshDesc& m) { m.indexes.back() = 3111; }, ERR_FAILED},
      {"a second entry with a base vertex over small indexes",
       [](MeshDesc& m) {
         MeshEntryDesc e = m.entries[0];
         // Base vertex 5 shifts the indexes to 5, 66 and 6, all inside the grid, so the entry is
         // accepted.
         e.words = {1, 0xFFFFFFFF, 5, 10, 0, 3, 1, 1, 0};  // indexes 0, 61, 1
         m.entries.push_back(e);
       },
       0},
      {"that base vertex past the vertices through one of them",
       [](MeshDesc& m) {
         MeshEntryDesc e = m.entries[0];
         // The three indexes are small, but 3050 + 61 = 3111 is one past the last vertex, so the
         // base has to be part of the check.
         e.words = {1, 0xFFFFFFFF, 3050, 10, 0, 3, 1, 1, 0};  // 3050 + 61
         m.entries.push_back(e);
       },
       ERR_FAILED},
      {"positions past every entry's range",
       [](MeshDesc& m) {
         // The entry's index count stays at 18,000, so these 300 positions lie past its range. In
         // the 16-bit form they are stored as 0xFFFF, which is still beyond the vertices.
         for (u32 i = 0; i < 300; ++i) m.indexes.push_back(0xFFFFFFFF);
       },
       0},
  };
  for (const auto& c : cases) {
    // Both index widths run each case, since the values are widened differently before they are
    // checked.
    for (const u32 indexType : {INDEX_TYPE_16, INDEX_TYPE_32}) {
      MeshDesc m = LargeMesh(MESH_POSITIONS, indexType);
      c.change(m);
      EXPECT_EQ(Read(BuildMesh3dx(m)), c.result) << c.what << ", index type " << indexType;
    }
  }
}

// ---- Refused files ---------------------------------------------------------------------------

TEST_F(RawTest, EveryTruncationIsRefusedAndTheMeshIsKept) {
  const Bytes good = BuildMesh3dx(QuadMesh(kAllSections, true));
  // Loads a mesh first, so that there is something a refused read could destroy.
  ASSERT_EQ(Read(BuildMesh3dx(QuadMesh(0))), 0);
  C3DObjectRawData* before = raw.m_pData;
  // Cuts the file at each length from 0 to one byte short, so each boundary between sections and
  // each position inside a field is tried.
  for (size_t size = 0; size < good.size(); ++size) {
    const Bytes cut(good.begin(), good.begin() + size);
    ASSERT_EQ(Read(cut), ERR_FAILED) << size;
  }
  EXPECT_EQ(raw.m_pData, before);
  EXPECT_EQ(D().nEntryCount, 2u);
}

// A damage function either changes the description or fills the file itself; the second form is
// for faults that the writer would not produce, such as a false count.
struct BadCase {
  const char* what;
  void (*damage)(MeshDesc& m, Bytes& file);
};

class RawBadFileTest : public RawTest, public testing::WithParamInterface<BadCase> {};

TEST_P(RawBadFileTest, IsRefusedWithoutChangingTheMesh) {
  MeshDesc m = QuadMesh(kAllSections, true);
  Bytes file;
  GetParam().damage(m, file);
  // An empty file means that the function only changed the description, so the bytes are built
  // here, after the damage.
  if (file.empty()) file = BuildMesh3dx(m);
  ASSERT_EQ(Read(BuildMesh3dx(QuadMesh(0))), 0);
  C3DObjectRawData* before = raw.m_pData;
  EXPECT_EQ(Read(file), ERR_FAILED);
  EXPECT_EQ(raw.m_pData, before);
}

// Byte offsets in QuadMesh(kAllSections, true): entry 0's words start after the header.
constexpr size_t kEntry0 = 20;

// Several cases miss a limit by one. Base vertex 1 plus index 3 gives 4, with 4 vertices present;
// start 4 plus 3 indexes gives 7 in a list of 6; three triangles need 9 indexes where the entry
// has 6. PokeU32 at offset 0 changes the entry count and at offset 4 the vertex count.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawBadFileTest,
    testing::Values(
        BadCase{"format 48", [](MeshDesc& m, Bytes&) { m.format = 48; }},
        BadCase{"entry count beyond the bytes",
                [](MeshDesc& m, Bytes& f) {
                  f = BuildMesh3dx(m);
                  PokeU32(f, 0, 0x10000000);
                }},
        BadCase{"vertex count beyond the bytes",
                [](MeshDesc& m, Bytes& f) {
                  f = BuildMesh3dx(m);
                  PokeU32(f, 4, 0x7FFFFFFF);
                }},
        BadCase{"vertices without records beyond the limit",
                [](MeshDesc& m, Bytes& f) {
                  // Without vertex sections a vertex takes no bytes, so the file size cannot bound
                  // the count and a fixed limit has to.
                  m.flags = 0;
                  m.modifierTable = false;
                  f = BuildMesh3dx(m);
                  PokeU32(f, 4, MESH_BARE_VERTEX_MAX + 1);
                }},
        BadCase{"index value beyond the vertices", [](MeshDesc& m, Bytes&) { m.indexes[4] = 4; }},
        BadCase{"index plus base beyond the vertices", [](MeshDesc& m, Bytes&) { m.entries[0].words[2] = 1; }},
        BadCase{"source entry beyond the entries", [](MeshDesc& m, Bytes&) { m.entries[1].words[0] = 2; }},
        BadCase{"index range beyond the list",
                [](MeshDesc& m, Bytes&) { m.entries[1].words = {1, 0, 0, 0, 4, 3, 1, 1, 0}; }},
        BadCase{"primitive count beyond the range", [](MeshDesc& m, Bytes&) { m.entries[0].words[6] = 3; }},
        BadCase{"name longer than the limit",
                [](MeshDesc& m, Bytes&) { m.entries[0].texture = std::string(MESH_NAME_MAX + 1, 'x'); }},
        BadCase{"format-32 name beyond the bytes",
                [](MeshDesc& m, Bytes& f) {
                  m.format = 32;
                  f = BuildMesh3dx(m);
                  // The name length follows the entry's 36 bytes of words and 12 bytes of
                  // parameters.
                  PokeU32(f, kEntry0 + 36 + 12, 1000000);
                }},
        BadCase{"modifier with no key", [](MeshDesc& m, Bytes&) { m.entries[0].modifiers[0]->keys.clear(); }},
        BadCase{"modifier of version 1", [](MeshDesc& m, Bytes&) { m.entries[0].modifiers[3]->version = 1; }},
        BadCase{"modifier position naming no key",
                [](MeshDesc& m, Bytes&) { m.entries[0].modifiers[1]->positions[1].first = 2; }},
        BadCase{"modifier without positions",
                [](MeshDesc& m, Bytes&) { m.entries[0].modifiers[2]->positions.clear(); }},
        BadCase{"modifier with a negative duration",
                [](MeshDesc& m, Bytes&) { m.entries[0].modifiers[4]->keys[1].duration = -1.0f; }},
        BadCase{"modifier triangle count beyond the bytes",
                [](MeshDesc& m, Bytes&) { m.entries[0].modifiers[5]->triangles = 0x40000000; }}),
    [](const testing::TestParamInfo<BadCase>& info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and underscores, so the spaces and hyphens are
      // replaced. The cast is needed because isalnum is undefined for negative char values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// ---- Sources and extensions ------------------------------------------------------------------

TEST_F(RawTest, SourcesChooseTheReaderByExtension) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const Bytes file = BuildMesh3dx(QuadMesh(kAllSections));
  // The upper-case extension shows that case does not matter, and the .3ds copy below has the same
  // bytes to show that the contents do not decide.
  folder.Write("a.3DX", file);
  folder.Write("a.3ds", file);
  folder.Write("a.obj", BuildObjText("v 0 0 0\n"));
  EXPECT_EQ(raw.LoadFromFile(folder.WidePath("a.3DX").c_str()), 0);
  EXPECT_EQ(raw.GetEntryCount(), 2u);
  EXPECT_EQ(raw.LoadFromFile(folder.WidePath("a.3ds").c_str()), ERR_FAILED);
  EXPECT_EQ(raw.LoadFromFile(folder.WidePath("a.obj").c_str()), 0);  // the Wavefront reader
  // The text has a vertex but no face, so the load succeeds with no entries, and the two entries
  // read before are gone.
  EXPECT_EQ(raw.GetEntryCount(), 0u);
  EXPECT_EQ(raw.LoadFromFile(folder.WidePath("missing.3dx").c_str()), ERR_FAILED);
  EXPECT_EQ(raw.MakeFromAddress(file.data(), static_cast<u32>(file.size()), u"a.pak"), ERR_FAILED);
  EXPECT_EQ(raw.MakeFromAddress(nullptr, 0, u"a.3dx"), ERR_FAILED);

  ASSERT_EQ(Read(file), 0);
  // Saving follows the extension too, but .obj, which can be read, cannot be written.
  EXPECT_EQ(raw.SaveToFile(folder.WidePath("b.obj").c_str(), kAllSections), ERR_FAILED);
  EXPECT_EQ(raw.SaveToFile(folder.WidePath("b.3ds").c_str(), kAllSections), ERR_FAILED);
  EXPECT_EQ(raw.SaveToFile(folder.WidePath("none/b.3dx").c_str(), kAllSections), ERR_FAILED);
  ASSERT_EQ(raw.SaveToFile(folder.WidePath("b.3dx").c_str(), kAllSections), 0);
  Bytes saved;
  ASSERT_TRUE(ReadFileBytes(folder.Path("b.3dx"), &saved));
  EXPECT_EQ(saved, file);
}

TEST_F(RawTest, ReadsThePackersCurrentEntryOnly) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const Bytes mesh = BuildMesh3dx(QuadMesh(kAllSections));
  // Holds the mesh twice, once under a name that must be refused, with filler between them that
  // would damage a read running past the first entry.
  Bytes pak;
  // The mesh is followed by another entry: reading must stop at the entry's end.
  ASSERT_TRUE(BuildPacker({{"m.3dx", mesh}, {"n.3dx", Bytes(64, 0xFF)}, {"t.png", mesh}}, &pak));
  ResPacker packer{};
  folder.Write("d.pak", pak);
  ASSERT_EQ(OpenResPacker(&packer, folder.WidePath("d.pak").c_str(), 0), 0);
  ASSERT_EQ(OpenResPackerEntry(u"m.3dx", &packer), 0);
  EXPECT_EQ(raw.LoadFromPacker(&packer), 0);
  EXPECT_EQ(raw.GetVertexCount(), 4u);
  ASSERT_EQ(OpenResPackerEntry(u"t.png", &packer), 0);
  EXPECT_EQ(raw.LoadFromPacker(&packer), ERR_FAILED);  // the entry's name decides
  CloseResPacker(&packer);
}

// ---- Builders and bounds ---------------------------------------------------------------------

TEST_F(RawTest, SequentialIndicesLayTheEntriesOutInTurn) {
  // Seven vertices make two triangles and leave one over; two vertices are too few for a strip and
  // make none; a point list has one primitive per vertex.
  const struct {
    u32 kind, vertices, primitives;
  } entries[] = {{PRIMITIVE_TRIANGLE_LIST, 7, 2}, {PRIMITIVE_TRIANGLE_STRIP, 2, 0}, {PRIMITIVE_POINT_LIST, 4, 4}};
  for (const auto& e : entries) ASSERT_EQ(raw.AddEntries(1, e.kind, 1, 0, 0, 0, nullptr), 0);
  for (u32 e = 0; e < 3; ++e) {
    // Vertices are added entry by entry, which gives the entries the vertex ranges 0 to 6, 7 to 8
    // and 9 to 12.
    for (u32 v = 0; v < entries[e].vertices; ++v) ASSERT_EQ(raw.AddVertex(e, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  }
  ASSERT_EQ(raw.BuildSequentialIndices(), 0);
  const u32 starts[3] = {0, 7, 9};
  for (u32 e = 0; e < 3; ++e) {
    const C3DObjectIndexEntry& r = D().pEntries[e];
    EXPECT_EQ(r.nPrimitiveCount, entries[e].primitives);
    EXPECT_EQ(r.nStartIndex, starts[e]);
    EXPECT_EQ(r.nBaseVertex, starts[e]);
    EXPECT_EQ(r.nSourceEntry, e);
    // The indexes start again at 0 in each entry, because the base vertex already holds the
    // offset.
    for (u32 i = 0; i < entries[e].vertices; ++i) EXPECT_EQ(D().pIndices[starts[e] + i], i);
  }
  // The layout has to pass the mesh's own validation even with the unused seventh vertex and the
  // strip without triangles.
  EXPECT_TRUE(raw.Validate());
}

TEST_F(RawTest, AddEntriesGrowsAnExistingModifierTableWithEmptySlots) {
  ASSERT_EQ(Read(BuildMesh3dx(QuadMesh(0, true))), 0);
  ASSERT_EQ(raw.AddEntries(2, PRIMITIVE_LINE_LIST, 0, 4, 5, 6, "line"), 0);
  EXPECT_EQ(D().nEntryCount, 4u);
  // Entries 2 and 3 are new, and their slots must be null, not left unset, since the table has
  // grown in size.
  for (u32 i = 2 * MESH_MODIFIER_SLOTS; i < 4 * MESH_MODIFIER_SLOTS; ++i) EXPECT_EQ(D().ppModifiers[i], nullptr);
  EXPECT_STREQ(D().ppEntryNames[3], "line");
  EXPECT_NE(D().ppEntryNames[2], D().ppEntryNames[3]);  // each entry its own copy
  // Parameters lie three to an entry, so element 11 is the third value of entry 3.
  EXPECT_EQ(D().pEntryParams[3 * 3 + 2], 6u);
  EXPECT_EQ(D().pEntries[3].nLink, 0xFFFFFFFFu);
  EXPECT_EQ(raw.AddEntries(0, 0, 0, 0, 0, 0, nullptr), 0);
}

TEST_F(RawTest, AppendCopiesAnEntryAndRefusesARangeBeyondTheSource) {
  C3DObjectRaw source(s);
  ASSERT_EQ(source.AddEntries(1, PRIMITIVE_TRIANGLE_LIST, 2, 9, 8, 7, "src"), 0);
  // x, the colour and one texture coordinate get values that differ from the defaults, so the copy
  // can be told from a vertex that was merely created.
  for (u32 v = 0; v < 3; ++v) ASSERT_EQ(source.AddVertex(0, f32(v), 0, 0, 0xFF00FF00, 0.5f, 0, 0, 1, 0, 5), 0);
  ASSERT_EQ(source.SetEntryTexture(0, "t.png", 1, 0x52), 0);
  ASSERT_EQ(source.BuildSequentialIndices(), 0);

  ASSERT_EQ(raw.Append(0, &source), 0);
  // Sets up the index list for the appended vertices, as in a mesh built by hand.
  ASSERT_EQ(raw.BuildSequentialIndices(), 0);
  EXPECT_EQ(D().nVertexCount, 3u);
  EXPECT_EQ(D().pPositions[2].x, 2.0f);
  EXPECT_EQ(D().pDiffuse[1], 0xFF00FF00u);
  EXPECT_STREQ(D().ppEntryNames[0], "src");
  EXPECT_STREQ(D().ppTextureNames[0], "t.png");
  EXPECT_EQ(D().pEntries[0].nCullMode, 2u);

  // Changes the source after the good copy, so the range now ends past its 3 index positions and
  // the same call must fail.
  source.m_pData->pEntries[0].nIndexCount = 4;  // one position more than the source has
  EXPECT_EQ(raw.Append(0, &source), ERR_FAILED);
  EXPECT_EQ(raw.Append(1, &source), ERR_FAILED);
  // The refused calls must not leave a half-added entry behind.
  EXPECT_EQ(D().nEntryCount, 1u);
  source.Release();
}

TEST_F(RawTest, BoundsStartAtTheExtremesAndFollowTheSourceEntry) {
  vec3 lo, hi;
  // The raw mesh is still empty here, so the bounds keep the start values from which the search
  // begins.
  raw.GetBounds(&lo, &hi);
  EXPECT_EQ(lo.x, FLT_MAX);
  EXPECT_EQ(hi.z, FLT_MIN);
  EXPECT_EQ(raw.Release(), 0);

  MeshDesc m = QuadMesh(MESH_POSITIONS);
  // Moves the one vertex that the entries no longer use. The bounds of the whole mesh look at
  // every vertex and include it; the entry bounds go through the indexes and do not.
  m.vertices[3].position = {-4, 9, 2};
  m.entries[0].words = {0, 0, 0, 4, 0, 3, 1, 1, 0};  // (0, 1, 2) only
  m.entries[1].words[0] = 0;
  ASSERT_EQ(Read(BuildMesh3dx(m)), 0);
  raw.GetBounds(&lo, &hi);
  EXPECT_EQ(lo.x, -4.0f);
  EXPECT_EQ(hi.y, 9.0f);
  raw.GetEntryBounds(1, &lo, &hi);  // through entry 0: vertex 3 is not indexed
  // Entry 1 has no indexes of its own, so these values can only come from entry 0's triangle on
  // vertices 0, 1 and 2.
  EXPECT_EQ(lo.x, 0.0f);
  EXPECT_EQ(hi.y, 1.0f);
  EXPECT_EQ(hi.z, 0.5f);
}

// ---- Objects ---------------------------------------------------------------------------------

TEST_F(RawTest, AnObjectSavedAndLoadedGetsItsMeshBack) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  // The name-only flag lets a texture exist without its image, so the test needs no picture files
  // in the textures folder.
  const u32 render = RENDER_TEXTURE_STAGE0 | RENDER_TEXTURE_NAME_ONLY;
  s->m_nNameSkip = -1;  // names are stored without their folder
  C3DObject* a = engine->CreateObject(OBJECT_LIT, render);
  ASSERT_EQ(Read(BuildMesh3dx(QuadMesh(kAllSections))), 0);
  ASSERT_EQ(a->LoadFromRaw(&raw, nullptr, nullptr, u"textures/"), 0);
  ASSERT_NE(a->GetEntryTexture(0, 0), nullptr);

  const std::u16string path = folder.WidePath("o.3dx");
  ASSERT_EQ(a->SaveToFile(path.c_str(), kAllSections), 0);
  C3DObject* b = engine->CreateObject(OBJECT_LIT, render);
  ASSERT_EQ(b->LoadFromFile(path.c_str(), u"textures/"), 0);
  EXPECT_EQ(std::u16string(b->m_szName), u"o.3dx");

  ASSERT_EQ(b->m_nEntryCount, 2u);
  for (u32 e = 0; e < 2; ++e) {
    // Compares whole records, so a field that is lost in saving or loading shows without being
    // named here.
    EXPECT_EQ(std::memcmp(b->m_pIndex->GetEntry(e), a->m_pIndex->GetEntry(e), sizeof(C3DObjectIndexEntry)), 0);
    EXPECT_EQ(std::memcmp(&b->m_pMaterials[e], &a->m_pMaterials[e], sizeof(ObjectMaterial)), 0);
  }
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(b->GetIndex(i), a->GetIndex(i));
  for (u32 v = 0; v < 4; ++v) {
    vec3 pa, pb, na, nb;
    vec2 ta, tb;
    u32 da, db, sa, sb;
    // Reads position, diffuse colour, texture coordinate, normal and specular colour in one call,
    // in that order.
    a->GetVertex(v, &pa, &da, &ta, &na, &sa);
    b->GetVertex(v, &pb, &db, &tb, &nb, &sb);
    EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0);
    EXPECT_EQ(std::memcmp(&na, &nb, sizeof na), 0);
    EXPECT_EQ(std::memcmp(&ta, &tb, sizeof ta), 0);
    EXPECT_EQ(da, db);
    EXPECT_EQ(sa, sb);
  }
  const C3DTexture* t = b->GetEntryTexture(0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::u16string(t->m_szName), u"wall.png");
  EXPECT_EQ(t->m_nCreationFlags, 1u);
  // The stored options come back unchanged, with the name-only bit added from the render flag.
  EXPECT_EQ(t->m_nOptions, 0x52u | TEXTURE_OPTION_NAME_ONLY);

  // Entry parameters and names are not part of an object: they come back zero and null.
  ASSERT_EQ(raw.LoadFromFile(path.c_str()), 0);
  // Reads the saved file as a raw mesh, since the object has no place to show these sections. They
  // were asked for in SaveToFile, so they are present but empty.
  EXPECT_EQ(D().pEntryParams[0], 0u);
  EXPECT_EQ(D().ppEntryNames[0], nullptr);
  EXPECT_EQ(D().ppModifiers, nullptr);
}

struct RawCullCase {
  u32 renderFlags;
  u32 cull;
};

class RawCullTest : public RawTest, public testing::WithParamInterface<RawCullCase> {};

TEST_P(RawCullTest, RenderFlagsOverrideTheCullMode) {
  // Entry 0 asks for mode 2, which the flags may replace.
  ASSERT_EQ(Read(BuildMesh3dx(QuadMesh(0))), 0);  // entry 0 says 2
  C3DObject* o = engine->CreateObject(OBJECT_LIT, GetParam().renderFlags);
  ASSERT_EQ(o->LoadFromRaw(&raw, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(o->GetEntryCullMode(0), GetParam().cull);
  EXPECT_EQ(o->m_pIndex->GetEntry(0)->nLink, 7u);
}

// Without a flag the file's mode stays. "None" wins over both directions, and counter-clockwise
// over clockwise, so both flags together give 1.
INSTANTIATE_TEST_SUITE_P(Flags, RawCullTest,
                         testing::Values(RawCullCase{0, 2}, RawCullCase{RENDER_CULL_CCW, 1}, RawCullCase{RENDER_CULL_CW, 2},
                                         RawCullCase{RENDER_CULL_NONE | RENDER_CULL_CW, 0},
                                         RawCullCase{RENDER_CULL_CCW | RENDER_CULL_CW, 1}));

TEST_F(RawTest, MissingTexturesAreReportedWhileTheMeshKeepsLoading) {
  MeshDesc m = QuadMesh(kAllSections);
  // A second missing image shows whether loading goes on after the first one.
  m.entries[1].texture = "wood.png";
  ASSERT_EQ(Read(BuildMesh3dx(m)), 0);

  // No texture wanted: nothing is loaded.
  C3DObject* plain = engine->CreateObject(OBJECT_LIT, 0);
  EXPECT_EQ(plain->LoadFromRaw(&raw, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(plain->GetEntryTexture(0, 0), nullptr);

  // A texture but no source: the geometry is complete.
  C3DObject* sourceless = engine->CreateObject(OBJECT_LIT, RENDER_TEXTURE_STAGES);
  EXPECT_EQ(sourceless->LoadFromRaw(&raw, nullptr, nullptr, nullptr), ERR_FAILED);
  // The call reports a failure, yet the geometry was loaded before the textures were tried;
  // callers cannot take ERR_FAILED here to mean an empty object.
  EXPECT_EQ(sourceless->m_nVertexCount, 4u);

  // Images that cannot be loaded are missing files; every entry is still tried.
  C3DObject* o = engine->CreateObject(OBJECT_LIT, RENDER_TEXTURE_STAGE0);
  EXPECT_EQ(o->LoadFromRaw(&raw, nullptr, nullptr, u"data/"), ERR_TEXTURE_MISSING);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_TEXTURE_MISSING));
  // The message names wood.png, the texture of entry 1, so the loader went on after wall.png
  // failed and the last error stands.
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: data/wood.png");
  EXPECT_EQ(o->m_nEntryCount, 2u);
  EXPECT_EQ(o->GetIndex(5), 3u);

  // A finder that finds nothing takes the place of the folder. The message then holds the bare
  // name, as there is no path to put before it.
  auto finder = [](const wchar*, MemoryResource*) -> i32 { return ERR_FAILED; };
  EXPECT_EQ(o->LoadFromRaw(&raw, finder, nullptr, nullptr), ERR_TEXTURE_MISSING);
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: wood.png");
}

TEST_F(RawTest, ARawMeshThatReachesOutsideItsArraysLeavesTheObjectAlone) {
  C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(Read(BuildMesh3dx(QuadMesh(MESH_POSITIONS))), 0);
  ASSERT_EQ(o->LoadFromRaw(&raw, nullptr, nullptr, nullptr), 0);
  // Changes the mesh in memory after it has been read, so the file checks cannot catch it. With 4
  // vertices, index 4 is one too high, and the load into the object has to check again.
  D().pIndices[2] = 4;
  EXPECT_EQ(o->LoadFromRaw(&raw, nullptr, nullptr, nullptr), ERR_FAILED);
  // The original value is still there, so the arrays were checked before the object's own geometry
  // was replaced.
  EXPECT_EQ(o->GetIndex(2), 2u);
  EXPECT_EQ(o->LoadFromRaw(nullptr, nullptr, nullptr, nullptr), ERR_FAILED);
}

// ---- seekdata check --------------------------------------------------------------------------

TEST(MeshCheckTest, ReadsMeshesAndModifierFilesWithTheGamesReaders) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  Bytes damaged = BuildMesh3dx(QuadMesh(kAllSections));
  // One missing byte is enough to make the mesh unreadable.
  damaged.resize(damaged.size() - 1);
  std::vector<ModifierSlots> items(2);
  // Item 0 stays empty and item 1 gets two modifiers, so the item count and the modifier count
  // come from different places although both are 2.
  items[1][0] = MakeSampleModifier(0);
  items[1][6] = MakeSampleModifier(6);
  Bytes badItems = BuildModifierFile(items);
  // The first word is the item count; it now promises a third item that the file does not hold.
  PokeU32(badItems, 0, 3);
  const struct {
    std::string name;
    Bytes data;
    bool ok;
    std::string line;
  } cases[] = {
      {"m.3dx", BuildMesh3dx(QuadMesh(kAllSections, true)), true,
       "mesh: 2 entries, 4 vertices, 6 indexes, 7 modifiers"},
      {"d.3DX", damaged, false, "mesh: error: damaged or of another kind (0x80000001)"},
      {"w.obj", BuildObjText("v 0 0 0\nvt 0 0 0\ng a\nf 1/1 1/1 1/1\n"), true,
       "wavefront mesh: 1 entries, 1 vertices, 3 indexes, 0 modifiers"},
      {"a_object_1.ani.raw", BuildModifierFile(items), true, "modifiers: 2 items, 2 modifiers"},
      {"b_object_1.ani.raw", badItems, false, "modifiers: error: short or damaged modifier data (0x80000001)"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write(c.name, c.data);
    bool ok = false;
    // CheckFile puts the path before its line, and a damaged file gives an error line and a false
    // flag.
    EXPECT_EQ(CheckFile(path, &ok), path + ": " + c.line);
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

}  // namespace
