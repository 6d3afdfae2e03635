// Textures loaded through the engine from real images: decoded into the headless renderer
// (pixels read back), shared by name with use counts, and gone again after a failed load.
#include <gtest/gtest.h>

#include <cstring>

#include "HeadlessEngine.h"
#include "ImageTestSupport.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_NULL/3DTextureNULL.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

using namespace imagetest;

class TextureSharing : public HeadlessEngineTest {
 protected:
  // The base SetUp runs first, so that these values are set on top of whatever it puts into s. A
  // name skip of -1 keeps just the file name: a/wood.png and b/wood.png both become wood.png.
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    s->m_nNameSkip = -1;
    s->m_bPow2Textures = 1;  // as the game world sets it
  }
  void TearDown() override {
    // The packer sits inside *s, so it is closed before the base tears the engine down. This also
    // runs after tests that opened no packer.
    CloseResPacker(&s->m_packer);
    HeadlessEngineTest::TearDown();
  }
  // The packer of the world data holding the entries, opened as the world opens it.
  void OpenPacker(std::vector<PackerEntry> entries) {
    Bytes pak;
    ASSERT_TRUE(BuildPacker(std::move(entries), &pak));
    ASSERT_EQ(OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(folder.Write("data.pak", pak)).c_str(), 0), 0);
    s->m_pfnOpenPacked = OpenResPackerEntry;
  }
  // Loads in two steps: the hook set by OpenPacker selects the named entry, then the engine loads
  // whatever entry the packer stands on. A name that cannot be opened gives nullptr without
  // reaching the engine. OpenPacker has to run first.
  C3DTexture* FromPacker(const wchar* name, u32 flags = 1) {
    if (s->m_pfnOpenPacked(name, &s->m_packer) < 0) return nullptr;
    return engine->LoadTextureFromPacker(flags, 0x52, &s->m_packer);
  }
  // The cast is unchecked and relies on the headless engine making C3DTextureNULL objects.
  static const C3DTextureNULL* Headless(C3DTexture* t) { return static_cast<const C3DTextureNULL*>(t); }

  TestFolder folder;
};

TEST_F(TextureSharing, OneImageIsDecodedOnceAndSharedByEveryPath) {
  const DrawnImage picture = DrawPattern(8, 4, 3);
  const std::u16string a = UtilsUtf8ToUtf16(folder.Write("a/wood.png", Png(picture)));
  // The second picture has another size, so reading it by mistake would show as a width of 2
  // instead of 8.
  const std::u16string b = UtilsUtf8ToUtf16(folder.Write("b/wood.png", Png(DrawPattern(2, 2, 3))));
  C3DTexture* wood = engine->LoadTextureFromFile(1, 0x52, a.c_str());
  ASSERT_NE(wood, nullptr);
  ASSERT_EQ(wood->m_nWidth, 8);
  EXPECT_EQ(0, std::memcmp(Headless(wood)->Pixels(), picture.At(0, 3), 8 * 3));  // bottom row first
  // The same file name from another folder is the same texture: the second file is not read.
  EXPECT_EQ(engine->LoadTextureFromFile(1, 0x52, b.c_str()), wood);
  EXPECT_EQ(wood->m_nWidth, 8);
  EXPECT_EQ(engine->m_plistTextures.GetRefCount(wood), 2u);
  // ERR_FAILED here means that the texture is still in use: the count goes from 2 to 1. The next
  // release returns 0 and takes the texture off the list.
  EXPECT_EQ(engine->ReleaseTexture(wood, 1), ERR_FAILED);
  EXPECT_EQ(engine->ReleaseTexture(wood, 1), 0);
  EXPECT_TRUE(engine->m_plistTextures.IsEmpty());
}

TEST_F(TextureSharing, PackerEntriesShareByEntryName) {
  const DrawnImage red = TwoBands(16, 16, 3), pattern = DrawPattern(4, 4, 4);
  OpenPacker({{"tex/red.jpg", Jpeg(red)}, {"tex/pattern.tga", EncodeTGA(pattern, true)}});
  // Replaces the -1 from SetUp, which would cut the name to red.jpg.
  s->m_nNameSkip = 0;  // the game keeps whole names
  C3DTexture* first = FromPacker(u"tex/red.jpg");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::u16string(first->m_szName), u"tex/red.jpg");
  EXPECT_EQ(first->m_nBitsPerPixel, 24);
  // JPEG is lossy, so the value may be up to 12 away from the 20 that was drawn.
  EXPECT_LE(std::abs(Headless(first)->Pixels()[0] - 20), 12);  // the bottom band
  C3DTexture* other = FromPacker(u"tex/pattern.tga");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(0, std::memcmp(Headless(other)->Pixels(), pattern.At(0, 3), 4 * 4));
  EXPECT_EQ(FromPacker(u"tex/red.jpg"), first);
  EXPECT_EQ(engine->m_plistTextures.GetRefCount(first), 2u);
  EXPECT_EQ(engine->m_plistTextures.GetCount(), 2u);
}

TEST_F(TextureSharing, MemoryImagesShareByTheGivenName) {
  const Bytes png = Png(DrawPattern(4, 4, 1));
  const u32 size = static_cast<u32>(png.size());
  C3DTexture* grey = engine->MakeTextureFromAddress(0x10000001, 0x52, png.data(), size, u"grey.png");
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->m_nBitsPerPixel, 8);
  // Two loads with flags 0x10000001 leave one count in each of the two counters, where two loads
  // with flags 1 leave 2 in GetRefCount.
  EXPECT_EQ(engine->MakeTextureFromAddress(0x10000001, 0x52, png.data(), size, u"grey.png"), grey);
  // The bytes are the same, but the name decides what is shared, so another name gives another
  // texture.
  EXPECT_NE(engine->MakeTextureFromAddress(1, 0x52, png.data(), size, u"other.png"), grey);
  EXPECT_EQ(engine->m_plistTextures.GetRefCount(grey), 1u);
  EXPECT_EQ(engine->m_plistTextures.GetRefCount2(grey), 1u);
}

TEST_F(TextureSharing, ImagesTheRendererCannotTakeLeaveNoTexture) {
  const struct {
    const char* name;
    Bytes data;
    u32 lastError;
  } cases[] = {
      {"odd.png", Png(DrawPattern(3, 5, 3)), static_cast<u32>(ERR_NOT_POWER_OF_TWO)},
      {"cut.png", Cut(Png(DrawPattern(4, 4, 3)), 30), static_cast<u32>(ERR_IMAGE_TRUNCATED)},
      {"empty.jpg", Bytes(), static_cast<u32>(ERR_IMAGE_DAMAGED)},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a code left by the case before cannot pass for this one.
    s->m_nLastError = 0;
    const std::u16string path = UtilsUtf8ToUtf16(folder.Write(c.name, c.data));
    EXPECT_EQ(engine->LoadTextureFromFile(1, 0x52, path.c_str()), nullptr) << c.name;
    EXPECT_EQ(s->m_nLastError, c.lastError) << c.name;
  }
  EXPECT_TRUE(engine->m_plistTextures.IsEmpty());
}

}  // namespace
