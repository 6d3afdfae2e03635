#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObjectPrivate.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DTextureRaw.h"
#include "Orvane3D_NULL/3DTextureNULL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "tools/TestFolder.h"

namespace {

// A pixel of a source picture names its source and its place (x, y from the top), so any pixel
// of a page tells where it was copied from.
u32 SourcePixel(u8 source, u32 x, u32 y) { return source | (x << 8) | (y << 16) | 0xFF000000u; }

// One quad per entry: four vertices, two triangles sharing two of them.
struct Quad {
  f32 u0, v0, u1, v1;
};

class AtlasTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(folder.IsValid());
    // Textures keep their file names; the sources are read again from the data folder.
    s->m_nNameSkip = -1;
    UtilsStrCopyW(s->m_szDataPath, UTILS_PATH_MAX, folder.WidePath("").c_str());  // ends with "/"
    WriteSource("a.png", 1, 64, 64);
    WriteSource("b.png", 2, 32, 32);
  }

  // Writes a 32-bit PNG whose pixels are SourcePixel(source, x, y).
  void WriteSource(const std::string& name, u8 source, u16 w, u16 h) {
    u8* pixels = static_cast<u8*>(UTILS_ALLOC(w * h * 4u));
    for (u32 y = 0; y < h; ++y) {
      for (u32 x = 0; x < w; ++x) {
        const u32 p = SourcePixel(source, x, y);
        u8* out = pixels + (y * w + x) * 4;
        out[0] = p & 0xFF, out[1] = (p >> 8) & 0xFF, out[2] = (p >> 16) & 0xFF, out[3] = p >> 24;
      }
    }
    C3DTextureRaw raw(s);
    raw.Attach(w, h, 32, pixels);
    ASSERT_EQ(raw.SaveToFile(folder.WidePath(name).c_str(), 1), 0);
    raw.Release();
  }

  // Entries 0 and 2 use the same region of a.png, entry 1 a region of b.png.
  C3DObject* Object() {
    const Quad quads[] = {{0.0f, 0.0f, 0.5f, 0.25f}, {0.25f, 0.5f, 0.75f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.25f}};
    const char* textures[] = {"a.png", "b.png", "a.png"};
    C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
    EXPECT_EQ(o->InitConstruct(3, 12, 18), 0);
    o->LockIndices();
    for (u32 e = 0; e < 3; ++e) {
      const Quad& q = quads[e];
      const f32 corners[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
      for (u32 c = 0; c < 4; ++c) o->SetVertex(e * 4 + c, 0, 0, 0, 0xFFFFFFFF, corners[c][0], corners[c][1]);
      const u32 order[6] = {0, 1, 2, 0, 2, 3};
      for (u32 i = 0; i < 6; ++i) o->SetIndex(e * 6 + i, order[i]);
      o->SetEntry(e, e * 4, 4, e * 6, 6, 2, PRIMITIVE_TRIANGLE_LIST, 0, -1);
    }
    o->Update(1);
    for (u32 e = 0; e < 3; ++e) {
      EXPECT_EQ(o->LoadOneTextureFromFile(1, 0, folder.WidePath(textures[e]).c_str(), static_cast<i32>(e), 0), 0);
    }
    return o;
  }

  i32 Build(C3DObject* o, u16 maxWidth, u16 maxHeight, u8 force, const u8* selection = kAll) {
    const std::u16string pages = folder.WidePath("pages") + u"/";
    std::filesystem::create_directories(folder.Path("pages"));
    return o->BuildTextureAtlas(pages.c_str(), u"page%d.png", nullptr, selection, maxWidth, maxHeight, force);
  }

  vec2 UV(C3DObject* o, u32 vertex) {
    vec2 uv;
    o->GetVertexUV(&uv, vertex);
    return uv;
  }

  static constexpr u8 kAll[3] = {1, 1, 1};
  TestFolder folder;
};

// The page pixel at (x, y) from the top of a texture kept by the headless renderer.
u32 PagePixel(const C3DTexture* t, u32 x, u32 y) {
  const auto* texture = static_cast<const C3DTextureNULL*>(t);
  const u8* p = texture->Pixels() + ((t->m_nHeight - 1 - y) * t->m_nWidth + x) * 4;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24);
}

TEST_F(AtlasTest, PacksTheRegionsTallestFirstAndMovesEveryVertexOnce) {
  C3DObject* o = Object();
  ASSERT_EQ(Build(o, 64, 64, 0), 0);
  // Equal heights: the later entry goes first, so b's region sits at the origin and a's to its
  // right after the gap; entry 2 shares entry 0's place. The page is 64 x 16.
  ASSERT_TRUE(std::filesystem::exists(folder.Path("pages/page0.png")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("pages/page1.png")));
  C3DTexture* page = o->GetEntryTexture(0, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(o->GetEntryTexture(1, 0), page);
  EXPECT_EQ(o->GetEntryTexture(2, 0), page);
  EXPECT_EQ(page->m_nWidth, 64);
  EXPECT_EQ(page->m_nHeight, 16);
  EXPECT_EQ(engine->m_plistTextures.GetCount(), 1u);  // the sources were given back

  struct Expected {
    u32 vertex;
    f32 u, v;
  };
  const Expected uvs[] = {
      {0, 18.0f / 64, 0.0f}, {2, 50.0f / 64, 1.0f},  // entry 0: a's 32 x 16 region at (18, 0)
      {4, 0.0f, 0.0f},       {6, 16.0f / 64, 1.0f},  // entry 1: b's 16 x 16 region at (0, 0)
      {8, 18.0f / 64, 0.0f}, {10, 50.0f / 64, 1.0f},
  };
  for (const Expected& e : uvs) {
    SCOPED_TRACE(e.vertex);
    EXPECT_FLOAT_EQ(UV(o, e.vertex).x, e.u);
    EXPECT_FLOAT_EQ(UV(o, e.vertex).y, e.v);
  }

  for (u32 y = 0; y < 16; ++y) {
    for (u32 x = 0; x < 16; ++x) ASSERT_EQ(PagePixel(page, x, y), SourcePixel(2, 8 + x, 16 + y)) << x << "," << y;
    for (u32 x = 0; x < 32; ++x) ASSERT_EQ(PagePixel(page, 18 + x, y), SourcePixel(1, x, y)) << x << "," << y;
    EXPECT_EQ(PagePixel(page, 16, y), 0u);  // the gap stays empty
  }
}

TEST_F(AtlasTest, AnAtlasThatWouldNotHelpOrCannotBeMadeChangesNothing) {
  const u8 onlyB[3] = {0, 1, 0};
  struct Case {
    const char* name;
    u16 maxWidth, maxHeight;
    u8 force;
    const u8* selection;
    bool wholeB;  // entry 1 uses all of b.png
    bool deleteSource;
    i32 result;
  };
  const Case cases[] = {
      {"a region wider than a page", 16, 64, 1, kAll, false, false, ERR_OK},
      {"a page as large as its source", 64, 64, 0, onlyB, true, false, ERR_OK},
      {"a missing source", 64, 64, 1, kAll, false, true, ERR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C3DObject* o = Object();
    if (c.deleteSource) std::filesystem::remove(folder.Path("b.png"));
    if (c.wholeB) {
      o->LockIndices();
      const f32 corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (u32 k = 0; k < 4; ++k) o->SetVertexUV(4 + k, corners[k][0], corners[k][1]);
      o->Update(1);
    }
    C3DTexture* a = o->GetEntryTexture(0, 0);
    C3DTexture* b = o->GetEntryTexture(1, 0);
    EXPECT_EQ(Build(o, c.maxWidth, c.maxHeight, c.force, c.selection), c.result);
    EXPECT_EQ(o->GetEntryTexture(0, 0), a);
    EXPECT_EQ(o->GetEntryTexture(1, 0), b);
    EXPECT_FLOAT_EQ(UV(o, 2).x, 0.5f);
    EXPECT_FLOAT_EQ(UV(o, 6).y, 1.0f);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pages/page0.png")));
    engine->ReleaseObject(o);
    if (c.deleteSource) WriteSource("b.png", 2, 32, 32);
  }
}

}  // namespace
