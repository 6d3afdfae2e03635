#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/WavefrontReader.h"
#include "OrvaneUtils/ResultCodes.h"
#include "SeekData/MeshWriter.h"

namespace {

class ObjReaderTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    raw.m_pSharedInfos = s;
  }
  void TearDown() override {
    raw.Release();
    HeadlessEngineTest::TearDown();
  }
  i32 Read(const Bytes& text) {
    FILE* file = std::tmpfile();
    if (!file) return ERR_FAILED;
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    const i32 result = ReadWavefront(&raw, file);
    std::fclose(file);
    return result;
  }
  i32 ReadBody(std::string_view body) { return Read(BuildObjText(body)); }
  C3DObjectRawData& D() { return *raw.m_pData; }
  // The position and texture coordinate of the vertex that index position i of entry e names.
  std::pair<vec3, vec2> At(u32 e, u32 i) {
    const C3DObjectIndexEntry& r = D().pEntries[e];
    const u32 v = D().pIndices[r.nStartIndex + i] + r.nBaseVertex;
    return {D().pPositions[v], D().pUV[v]};
  }

  C3DObjectRaw raw{nullptr};
};

constexpr const char* kSquare =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0 0\nvt 1 0 0\nvt 1 1 0\nvt 0 1 0\n";

TEST_F(ObjReaderTest, AQuadBecomesTwoTrianglesOverSharedCorners) {
  ASSERT_EQ(ReadBody(std::string(kSquare) + "g quad\nusemtl stone.png\nf 1/1 2/2 3/3 4/4\n"), 0);
  ASSERT_EQ(D().nEntryCount, 1u);
  EXPECT_EQ(D().nVertexCount, 4u);  // corners 1/1 and 3/3 are shared by both triangles
  EXPECT_EQ(D().nIndexCount, 6u);
  const f32 expectedX[6] = {0, 1, 1, 0, 1, 0};  // corners 1, 2, 3, 1, 3, 4
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(At(0, i).first.x, expectedX[i]) << i;
  const C3DObjectIndexEntry& e = D().pEntries[0];
  EXPECT_EQ(e.nPrimitiveCount, 2u);
  EXPECT_EQ(e.nPrimitiveKind, static_cast<u32>(PRIMITIVE_TRIANGLE_LIST));
  EXPECT_EQ(e.nCullMode, 0u);
  EXPECT_EQ(e.nLink, 0xFFFFFFFFu);
  EXPECT_STREQ(D().ppTextureNames[0], "stone.png");
  EXPECT_EQ(D().pTextureFlags[0], 1u);
  EXPECT_EQ(D().pTextureOptions[0], 0x52u);
  EXPECT_EQ(D().pDiffuse[0], 0xFFFFFFFFu);
  EXPECT_EQ(D().pSpecular[0], 0xFF000000u);
  EXPECT_EQ(D().nIndexType, 0u);
  EXPECT_EQ(D().ppModifiers, nullptr);
  EXPECT_TRUE(raw.Validate());
}

TEST_F(ObjReaderTest, OnePositionWithTwoTextureCoordinatesMakesTwoVertices) {
  ASSERT_EQ(ReadBody(std::string(kSquare) + "g a\nf 1/1 2/2 3/3\nf 1/4 3/3 4/4\n"), 0);
  EXPECT_EQ(D().nVertexCount, 5u);
  EXPECT_EQ(D().nIndexCount, 6u);
}

TEST_F(ObjReaderTest, TextureCoordinatesNeedThreeNumbersAndFlipV) {
  // The two-number line is skipped: the numbers of the later lines shift down by one.
  ASSERT_EQ(ReadBody("v 0 0 0\nvt 0.5 0.5\nvt 0.25 0.75 0\nvt 1 1 0\ng a\nf 1/1 1/2 1/1\n"), 0);
  EXPECT_FLOAT_EQ(At(0, 0).second.x, 0.25f);
  EXPECT_FLOAT_EQ(At(0, 0).second.y, 0.25f);
  EXPECT_FLOAT_EQ(At(0, 1).second.x, 1.0f);
  EXPECT_FLOAT_EQ(At(0, 1).second.y, 0.0f);
}

TEST_F(ObjReaderTest, NumbersReadAsScanfReadsThem) {
  std::string body = "v 1e1 -.5 +2.\n";
  for (int i = 0; i < 16; ++i) body += "v 0 0 0\n";
  body += "vt 0 0 0\ng a\nf 010/1 0x11/1 1/1\n";  // octal 8 and hexadecimal 17
  ASSERT_EQ(ReadBody(body), 0);
  EXPECT_EQ(At(0, 2).first.x, 10.0f);
  EXPECT_EQ(At(0, 2).first.y, -0.5f);
  EXPECT_EQ(At(0, 2).first.z, 2.0f);
  EXPECT_EQ(D().nVertexCount, 3u);
}

// Each number is converted as the C library converts it: too small for a float gives the
// nearest float (the line stays, so later vertex numbers do not shift); too large refuses the
// file.
TEST_F(ObjReaderTest, NumbersOutOfTheFloatRangeAreReadAsTheCLibraryReadsThem) {
  const struct {
    const char* number;
    i32 result;
    f32 value;
  } cases[] = {
      {"1e-50", 0, 0.0f},
      {"-1e-50", 0, -0.0f},
      {"1e-400", 0, 0.0f},
      {"1e-40", 0, 1e-40f},           // a denormal
      {"1.5e-45", 0, 1.40129846e-45f},  // rounds to the smallest denormal
      {"3.4028234e38", 0, 3.4028234e38f},
      {"0x1p-3", 0, 0.125f},
      {"1e39", ERR_FAILED, 0.0f},
      {"-1e39", ERR_FAILED, 0.0f},
      {"1e99999", ERR_FAILED, 0.0f},
  };
  for (const auto& c : cases) {
    for (const char* line : {"v %s 0 0\nvt 0 0 0\n", "v 0 0 0\nvt %s 0 0\n"}) {
      const bool position = line[1] == ' ' && line[2] == '%';
      char text[128];
      std::snprintf(text, sizeof text, line, c.number);
      // The line of the number comes first, a second vertex after it: the face names the second.
      const std::string body = std::string(text) + "v 7 7 7\nvt 0.5 0.5 0\ng a\nf 2/2 2/2 2/2\nf 1/1 1/1 1/1\n";
      raw.Release();
      ASSERT_EQ(ReadBody(body), c.result) << c.number << " in " << line;
      if (c.result < 0) continue;
      EXPECT_EQ(At(0, 0).first.x, 7.0f) << c.number;  // no line vanished
      EXPECT_EQ(At(0, 0).second.x, 0.5f) << c.number;
      const f32 read = position ? At(0, 3).first.x : At(0, 3).second.x;
      EXPECT_EQ(read, c.value) << c.number << " in " << line;
      EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.number << " in " << line;
    }
  }
}

TEST_F(ObjReaderTest, GroupsBecomeEntriesWithTheirOwnVertexRanges) {
  ASSERT_EQ(ReadBody(std::string(kSquare) + "usemtl ignored.png\nf 4/4 4/4 4/4\n"  // before any group: no entry
                                            "g first\nf 1/1 2/2 3/3\n"
                                            "g\n"  // a bare g starts no group
                                            "g second\nusemtl a.png\nusemtl b.png\nf 3/3 2/2 4/4\n"
                                            "g third\n"),
            0);
  ASSERT_EQ(D().nEntryCount, 3u);
  EXPECT_EQ(D().nVertexCount, 4u);  // the corners before the first group count too
  EXPECT_STREQ(D().ppTextureNames[0], "");
  EXPECT_STREQ(D().ppTextureNames[1], "b.png");
  EXPECT_STREQ(D().ppTextureNames[2], "");
  EXPECT_EQ(D().pTextureOptions[2], 0x52u);
  // Entry 1 reuses vertices of entry 0 and of the corners before: its base is its lowest
  // vertex and every index stays inside the vertices.
  const C3DObjectIndexEntry& e = D().pEntries[1];
  EXPECT_EQ(e.nStartIndex, 6u);
  EXPECT_EQ(e.nIndexCount, 3u);
  EXPECT_EQ(e.nBaseVertex, 0u);
  EXPECT_EQ(e.nVertexCount, 4u);
  EXPECT_EQ(At(1, 2).first.y, 1.0f);
  EXPECT_EQ(D().pEntries[2].nIndexCount, 0u);
  EXPECT_TRUE(raw.Validate());

  // Drawn by a headless object: every index names a vertex.
  C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(o->LoadFromRaw(&raw, nullptr, nullptr, nullptr), 0);
  vec3 lo, hi;
  o->GetEntryBounds(1, &lo, &hi, 0);
  EXPECT_EQ(hi.x, 1.0f);
  EXPECT_EQ(lo.y, 0.0f);
}

TEST_F(ObjReaderTest, AFileWithoutGroupsHasNoEntries) {
  ASSERT_EQ(ReadBody(std::string(kSquare) + "f 1/1 2/2 3/3\n"), 0);
  EXPECT_EQ(D().nEntryCount, 0u);
  EXPECT_EQ(D().nVertexCount, 3u);
  EXPECT_EQ(D().pPositions[1].x, 0.0f);  // counted, but no entry gives it data
}

TEST_F(ObjReaderTest, OnlyAKnownFirstLineIsAccepted) {
  const auto utf16 = [](std::u16string_view line) {
    Bytes out;
    for (wchar c : line) AppendU16(out, c);
    return out;
  };
  const std::u16string exporter = WAVEFRONT_HEADER_EXPORTER;
  const struct {
    Bytes text;
    i32 result;
  } cases[] = {
      {utf16(exporter + u"\r\ng a\n"), 0},
      {utf16(exporter), 0},
      {utf16(exporter + u" \n"), ERR_FAILED},
      {utf16(u"# WaveFront *.OBJ file (generated by Cinema4D)\n"), ERR_FAILED},
      {utf16(u"\xFEFF" + exporter + u"\n"), ERR_FAILED},  // a byte-order mark is not skipped
      {[&] {                                              // the same text as 8-bit bytes is read in pairs
         const std::string narrow(exporter.begin(), exporter.end());
         return Bytes(narrow.begin(), narrow.end());
       }(),
       ERR_FAILED},
      {Bytes{}, ERR_FAILED},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text), c.result);
  EXPECT_EQ(ReadBody("g a\n"), 0);  // the project's own first line
  EXPECT_EQ(D().nEntryCount, 1u);
}

TEST_F(ObjReaderTest, FaceNumbersThatNameNothingRefuseTheFile) {
  ASSERT_EQ(ReadBody(std::string(kSquare) + "g keep\nf 1/1 2/2 3/3\n"), 0);
  C3DObjectRawData* before = raw.m_pData;
  for (const char* face :
       {"f 0/1 2/2 3/3\n", "f 1/1 -1/2 3/3\n", "f 1/1 2/2 5/3\n", "f 1/9 2/2 3/3\n", "f 1/1 2/2 3/3 70000/1\n"}) {
    EXPECT_EQ(ReadBody(std::string(kSquare) + "g a\n" + face), ERR_FAILED) << face;
  }
  EXPECT_EQ(raw.m_pData, before);
}

TEST_F(ObjReaderTest, LongLinesArriveInPieces) {
  // 259 characters make one piece; the rest of the line is read as a line of its own.
  const std::string pad(259 - 2, ' ');
  ASSERT_EQ(ReadBody("v 1 2 3\nvt 0 0 0\n# " + pad + "g hidden\ng a\nf 1/1 1/1 1/1\n"), 0);
  EXPECT_EQ(D().nEntryCount, 2u);  // the piece "g hidden" started a group
}

TEST_F(ObjReaderTest, AMissingFileIsReported) {
  EXPECT_EQ(ReadWavefrontFile(&raw, u"/nonexistent/mesh.obj"), ERR_FILE_NOT_FOUND);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_FILE_NOT_FOUND));
}

}  // namespace
