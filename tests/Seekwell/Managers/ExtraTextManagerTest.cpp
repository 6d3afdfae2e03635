// The extra text manager: the names of the popup groups file, their string-table base, and the
// button sprite.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Managers/ExtraTextManager.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/UtilsStream.h"
#include "Seekwell/ManagerWorld.h"
#include "Seekwell/ObjectsFixture.h"
#include "Seekwell/OverlayPictures.h"
#include "SeekData/Bytes.h"
#include "tools/TestFolder.h"

namespace {

struct Name {
  std::string text;
  u32 value;
};

// The body after the raw-file header: version 20, the count, the records.
Bytes Body(const std::vector<Name>& names, u32 version = 20) {
  Bytes out;
  AppendU32(out, version);
  AppendU32(out, static_cast<u32>(names.size()));
  for (const Name& n : names) {
    AppendU32(out, static_cast<u32>(n.text.size()));
    AppendBytes(out, n.text.data(), n.text.size());
    AppendU32(out, n.value);
  }
  return out;
}

// The whole file: the raw-file header {u16 20, u32 length, signature with its zero} and the body.
Bytes PopupsGroupsFile(const Bytes& body, const std::string& signature = "Test") {
  Bytes out;
  AppendU16(out, 20);
  AppendU32(out, static_cast<u32>(signature.size() + 1));
  AppendBytes(out, signature.c_str(), signature.size() + 1);
  AppendBytes(out, body.data(), body.size());
  return out;
}

class ExtraTexts : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(2);
    std::strcpy(m_world.m_szRawSignatureA, "Test");
    m_world.m_nAppFlags = (m_world.m_nAppFlags & ~0xF000u) | 0x4000u;  // group files from disk
    UtilsStrCopyW(s->m_szDataPath, UTILS_PATH_MAX, UtilsUtf8ToUtf16(m_folder.Path("") + "/").c_str());
    for (u32 i = 0; i < 2; ++i) PlaceObject(new ManagedTestObject(s, i), 1);
    m_world.m_pExtraTextManager = &m_texts;
  }
  void TearDown() override {
    m_world.m_pExtraTextManager = nullptr;
    m_texts.Release();
    DetachWorld();
  }
  void WriteFile(const Bytes& bytes) { m_folder.Write("groups/_popups_groups.raw", bytes); }
  // ReadExtraTexts on the body in memory.
  i32 ReadBody(const Bytes& body) {
    Bytes copy = body;
    CUtilsStreamStatic stream(UTILS_STREAM_READ, copy.data(), static_cast<u32>(copy.size()), nullptr);
    EXPECT_EQ(stream.Open(), 0);
    return m_texts.ReadExtraTexts(&stream);
  }

  TestFolder m_folder;
  CExtraTextManager m_texts{m_world.m_pSharedInfos};
};

// Base = max(2, one past the highest element id of any object).
TEST_F(ExtraTexts, TheBaseFollowsTheHighestElementId) {
  WriteFile(PopupsGroupsFile(Body({})));
  struct Case {
    i32 first, second;
    u32 base;
  } cases[] = {{-1, -1, 2}, {0, -1, 2}, {1, -1, 2}, {2, -1, 3}, {5, 3, 6}, {3, 9, 10}};
  for (const Case& c : cases) {
    m_objects.m_ppObjects[0]->m_nMaxElementId = c.first;
    m_objects.m_ppObjects[1]->m_nMaxElementId = c.second;
    EXPECT_EQ(m_texts.LoadExtraTexts(), 0);
    EXPECT_EQ(m_texts.m_nExtraTextBase, c.base) << c.first << " " << c.second;
    EXPECT_EQ(m_texts.GetStringIndex(1), c.base + 1);
  }
}

// Names are compared exactly, byte for byte; the first equal one wins; the value is kept.
TEST_F(ExtraTexts, NamesAreFoundExactlyInFileOrder) {
  WriteFile(PopupsGroupsFile(Body({{"intro", 7}, {"Intro", 0}, {"intro", 1}, {"", 2}, {"door\xE9", 3}})));
  ASSERT_EQ(m_texts.LoadExtraTexts(), 0);
  EXPECT_EQ(m_texts.m_bExtraTextsLoaded, 1);
  ASSERT_EQ(m_texts.m_nExtraTextCount, 5u);
  EXPECT_EQ(m_texts.m_pExtraTexts[0].m_nValue, 7u);
  const std::pair<const char*, i32> lookups[] = {{"intro", 0},  {"Intro", 1}, {"intr", -1},     {"introx", -1},
                                                 {"", 3},       {"door\xE9", 4}, {"door", -1}};
  for (const auto& [name, number] : lookups) EXPECT_EQ(m_texts.FindText(name), number) << name;
}

// A file of no names, or no file at all, loads and leaves no names.
TEST_F(ExtraTexts, AnEmptyOrMissingFileLeavesNoNames) {
  WriteFile(PopupsGroupsFile(Body({})));
  EXPECT_EQ(m_texts.LoadExtraTexts(), 0);
  EXPECT_EQ(m_texts.m_bExtraTextsLoaded, 1);
  EXPECT_EQ(m_texts.m_nExtraTextCount, 0u);
  EXPECT_EQ(m_texts.FindText("intro"), -1);

  CExtraTextManager fresh(s);
  m_world.m_pExtraTextManager = &fresh;
  TestFolder empty;
  UtilsStrCopyW(s->m_szDataPath, UTILS_PATH_MAX, UtilsUtf8ToUtf16(empty.Path("") + "/").c_str());
  EXPECT_EQ(fresh.LoadExtraTexts(), 0);
  EXPECT_EQ(fresh.m_bExtraTextsLoaded, 1);
  EXPECT_EQ(fresh.m_nExtraTextBase, 2u);
  EXPECT_EQ(fresh.FindText(""), -1);
  // Another signature is refused by the raw-file opener like a missing file.
  WriteFile(PopupsGroupsFile(Body({{"intro", 0}}), "Else"));
  UtilsStrCopyW(s->m_szDataPath, UTILS_PATH_MAX, UtilsUtf8ToUtf16(m_folder.Path("") + "/").c_str());
  EXPECT_EQ(fresh.LoadExtraTexts(), 0);
  EXPECT_EQ(fresh.FindText("intro"), -1);
  m_world.m_pExtraTextManager = &m_texts;
}

// The names come after the construction: without objects the load is refused.
TEST_F(ExtraTexts, NoObjectsNoNames) {
  WriteFile(PopupsGroupsFile(Body({{"intro", 0}})));
  m_world.m_pObjectsManager = nullptr;
  EXPECT_EQ(m_texts.LoadExtraTexts(), EXTRA_TEXTS_NOT_READY);
  EXPECT_EQ(s->m_nLastError, 0x80000004u);
  EXPECT_EQ(m_texts.m_bExtraTextsLoaded, 0);
  m_world.m_pObjectsManager = &m_objects;
}

// Every bad body is refused whole: the names read before stay, nothing is allocated for counts
// and lengths the body cannot hold.
TEST_F(ExtraTexts, BadBodiesChangeNothing) {
  ASSERT_EQ(ReadBody(Body({{"kept", 0}})), 0);
  Bytes huge = Body({});
  PokeU32(huge, 4, 0x40000000u);
  Bytes longName = Body({{std::string(4097, 'a'), 0}});
  Bytes hugeLength = Body({{"a", 0}});
  PokeU32(hugeLength, 8, 4000);
  Bytes shortName = Body({{"abcdef", 0}});
  shortName.resize(8 + 4 + 3);
  Bytes noValue = Body({{"abc", 0}});
  noValue.resize(noValue.size() - 1);
  Bytes trailing = Body({{"abc", 0}});
  trailing.push_back(0);
  struct Case {
    const char* what;
    Bytes body;
    i32 result;
  } cases[] = {
      {"another version", Body({{"abc", 0}}, 21), ERR_FAILED},
      {"no count", Bytes{20, 0, 0, 0}, ERR_FAILED},
      {"a count the body cannot hold", huge, ERR_FAILED},
      {"a name over 4096 bytes", longName, ERR_INVALID_DATA},
      {"a length beyond the body", hugeLength, ERR_FAILED},
      {"a short name", shortName, ERR_FAILED},
      {"no value word", noValue, ERR_FAILED},
      {"bytes after the records", trailing, ERR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    s->m_szLastError[0] = 0;
    EXPECT_EQ(ReadBody(c.body), c.result) << c.what;
    ASSERT_EQ(m_texts.m_nExtraTextCount, 1u) << c.what;
    EXPECT_EQ(m_texts.FindText("kept"), 0) << c.what;
  }
  EXPECT_EQ(ReadBody(Body({{"abc", 0}}, 19)), ERR_FAILED);
  EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), "Invalid construction,\na new construction must be made");
  // A name of exactly 4096 bytes is taken.
  EXPECT_EQ(ReadBody(Body({{std::string(4096, 'b'), 9}})), 0);
  EXPECT_EQ(m_texts.FindText(std::string(4096, 'b').c_str()), 0);
}

// The sprite: four quads of the button size centred on the origin, each showing its quarter.
class ExtraTextButtons : public ObjectsFixtureOf<CSeekwellWorld> {};

TEST_F(ExtraTextButtons, FourButtonsEachAQuarterOfTheTexture) {
  UsePacker(OverlayPictures());
  CExtraTextManager texts(s);
  ASSERT_EQ(texts.Load(), 0);
  ASSERT_NE(texts.m_pButtons, nullptr);
  EXPECT_EQ(texts.m_fButtonWidth, 64.0f);
  EXPECT_EQ(texts.m_fButtonHeight, 64.0f);
  EXPECT_EQ(texts.m_pButtons->m_nEntryCount, 4u);
  EXPECT_EQ(texts.m_pButtons->m_nVertexCount, 16u);
  const f32 quarters[4][2] = {{0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
  const f32 corners[4][2] = {{-32, -32}, {32, -32}, {-32, 32}, {32, 32}};
  for (u32 k = 0; k < 4; ++k) {
    u32 base = 0, count = 0;
    texts.m_pButtons->GetEntryFields(k, &base, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(base, 4 * k);
    EXPECT_EQ(count, 4u);
    for (u32 v = 0; v < 4; ++v) {
      vec3 p;
      vec2 uv;
      texts.m_pButtons->GetVertexPosition(&p, 4 * k + v);
      texts.m_pButtons->GetVertexUV(&uv, 4 * k + v);
      EXPECT_EQ(p.x, corners[v][0]);
      EXPECT_EQ(p.y, corners[v][1]);
      EXPECT_EQ(uv.x, quarters[k][0] + (v & 1 ? 0.5f : 0.0f)) << k << " " << v;
      EXPECT_EQ(uv.y, quarters[k][1] + (v & 2 ? 0.5f : 0.0f)) << k << " " << v;
    }
  }
  EXPECT_EQ(texts.Release(), 0);
  EXPECT_EQ(texts.m_pButtons, nullptr);
}

TEST_F(ExtraTextButtons, AMissingPictureFailsTheLoad) {
  UsePacker({});
  CExtraTextManager texts(s);
  EXPECT_EQ(texts.Load(), ERR_FAILED);
  EXPECT_EQ(s->m_nTextureShift, 0);
}

}  // namespace
