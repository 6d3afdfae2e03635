/*
 * Checks the texture base class, the headless texture that keeps its pixels in memory, and the
 * loaders that connect image decoding to them. The base records names, counts references and reads
 * pixels out of a buffer it is handed, but has no image of its own. The headless class adds the
 * storage, so updates, screen copies and loads can be compared byte by byte. A load decodes first
 * and replaces the texture afterwards, which is why a failed decode leaves the old image, size and
 * name in place. The shared infos steer the process through the name skip, the texture shift and
 * the last error code.
 */
#include "Orvane3D/3DTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ImageTestSupport.h"
#include "Orvane3D_NULL/3DTextureNULL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

using namespace imagetest;

// One stored pixel at a given depth and the colour it should read as, with alpha in the top byte,
// then red, green and blue.
struct PixelCase {
  u8 bits;
  u8 bytes[4];
  u32 color;
};

class TexturePixel : public testing::TestWithParam<PixelCase> {};

TEST_P(TexturePixel, GetPixelReadsTheBufferAtItsOwnDepth) {
  const PixelCase& c = GetParam();
  C3DTexture texture(nullptr);
  u8 buffer[8] = {};
  // The offset is one pixel in bytes. At 32 bits the copy fills bytes 4 to 7, the end of the
  // buffer; at 12 bits the division gives 1.
  std::copy(c.bytes, c.bytes + 4, buffer + c.bits / 8);  // pixel 1 of a 2 x 1 buffer
  // The last two arguments are x and y, and the first two are the width and height that bound
  // them.
  EXPECT_EQ(texture.GetPixel(2, 1, c.bits, buffer, 1, 0), c.color);
  EXPECT_EQ(texture.GetPixel(2, 1, c.bits, buffer, 2, 0), 0u);  // x equal to the width
  EXPECT_EQ(texture.GetPixel(2, 1, c.bits, nullptr, 0, 0), 0u);
}

// One byte is grey with full alpha, two bytes are grey and alpha (40 is 0x28), three are colour
// with full alpha, four are colour and alpha. A depth of 12 is not supported and reads as 0.
INSTANTIATE_TEST_SUITE_P(Depths, TexturePixel,
                         testing::Values(PixelCase{8, {10}, 0xFF0A0A0A}, PixelCase{16, {10, 40}, 0x280A0A0A},
                                         PixelCase{24, {10, 20, 30}, 0xFF0A141E},
                                         PixelCase{32, {10, 20, 30, 40}, 0x280A141E}, PixelCase{12, {1, 2}, 0}));

struct NameCase {
  i32 nameSkip;
  const wchar* given;
  const wchar* stored;
};

class TextureName : public testing::TestWithParam<NameCase> {};

TEST_P(TextureName, CreateTextureRecordsTheNameCutByTheSkip) {
  const NameCase& c = GetParam();
  CSharedInfos s = {};
  s.m_nNameSkip = c.nameSkip;
  C3DTexture texture(&s);
  // The base takes a zero size and no pixels and still records the name, so the cut can be tested
  // without an image.
  EXPECT_EQ(texture.CreateTexture(0, 0, 0, nullptr, c.given), 0);
  EXPECT_EQ(std::u16string(texture.m_szName), c.stored);
  EXPECT_EQ(texture.CreateTexture(0, 0, 0, nullptr, nullptr), 0);  // null keeps the name
  EXPECT_EQ(std::u16string(texture.m_szName), c.stored);
}

// -1 cuts after the last separator, whether slash or backslash. 5 drops the five characters of
// "Data/". 20 is more than the nine characters of short.png, which leaves an empty name instead of
// reading past the end.
INSTANTIATE_TEST_SUITE_P(Skips, TextureName,
                         testing::Values(NameCase{-1, u"any\\folder/wood.png", u"wood.png"},
                                         NameCase{5, u"Data/tex/wood.png", u"tex/wood.png"},
                                         NameCase{20, u"short.png", u""}));

TEST(Texture, ObjectReferencesNeverGoBelowZero) {
  C3DTexture texture(nullptr);
  texture.AddRef();
  texture.AddRef();
  texture.DecRef();
  EXPECT_EQ(texture.GetRefCount(), 1u);
  texture.DecRef();
  // The count is already 0 here, and it must stay there: an unsigned count would otherwise wrap to
  // a huge value.
  texture.DecRef();
  EXPECT_EQ(texture.GetRefCount(), 0u);
}

TEST(Texture, BaseHasNoImageToLoadOrUpdate) {
  C3DTexture texture(nullptr);
  EXPECT_FALSE(texture.HasImage());
  EXPECT_EQ(texture.LoadTextureFromFile(u"wood.png"), ERR_FAILED);
  EXPECT_EQ(texture.UpdateTexture(1, 1, 24, nullptr), ERR_FAILED);
  EXPECT_EQ(texture.CopyFromScreen(0, 1, 0, 0), ERR_FAILED);
}

// ---- The headless texture keeps its pixels -------------------------------------------------

TEST(TextureNULL, KeepsUpdatesAndForgetsItsPixels) {
  CSharedInfos s = {};
  s.m_nNameSkip = -1;
  C3DTextureNULL texture(&s);
  const u8 pixels[4 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(texture.CreateTexture(2, 2, 24, pixels, u"a/b.png"), 0);
  EXPECT_TRUE(texture.HasImage());
  EXPECT_EQ(std::u16string(texture.m_szName), u"b.png");
  // Pixel (1, 1) starts at byte (1 * 2 + 1) * 3 = 9, so it holds 10, 11, 12, which is 0A0B0C.
  EXPECT_EQ(texture.GetPixel(2, 2, 24, texture.Pixels(), 1, 1), 0xFF0A0B0Cu);
  const u8 patch[3] = {90, 91, 92};
  // A patch smaller than the image is written from the first pixel on.
  EXPECT_EQ(texture.UpdateTexture(1, 1, 24, patch), 0);
  EXPECT_EQ(texture.Pixels()[0], 90);
  EXPECT_EQ(texture.UpdateTexture(3, 1, 24, patch), ERR_FAILED);  // larger than the image
  EXPECT_EQ(texture.UpdateTexture(1, 1, 32, patch), ERR_FAILED);  // another depth
  // The headless screen copy takes its pixels from the clear colour. Its alpha of 0x80 is lost in
  // a 24-bit image, so the pixel reads back with alpha FF.
  s.m_nColorClear = 0x80102030;
  EXPECT_EQ(texture.CopyFromScreen(0, 1, 0, 0), 0);
  EXPECT_EQ(texture.GetPixel(2, 2, 24, texture.Pixels(), 1, 0), 0xFF102030u);
  // The depth has to be refused before the old image is given up.
  EXPECT_EQ(texture.CreateTexture(2, 2, 12, pixels, nullptr), ERR_INVALID_DATA);
  EXPECT_EQ(texture.m_nWidth, 2);  // the old image stays
  EXPECT_EQ(texture.Release(), 0);
  EXPECT_FALSE(texture.HasImage());
  EXPECT_EQ(texture.Pixels(), nullptr);
}

// ---- Loaders: an image decoded and handed to the renderer ------------------------------------

class TextureLoad : public testing::Test {
 protected:
  void SetUp() override { s.m_nNameSkip = -1; }
  void TearDown() override { texture.Release(); }

  // Declared before the texture, which keeps its address: members are built in this order and
  // destroyed in reverse.
  CSharedInfos s{};
  C3DTextureNULL texture{&s};
  TestFolder folder;
};

TEST_F(TextureLoad, EveryLoaderUploadsThePixelsAndRecordsTheName) {
  const DrawnImage picture = DrawPattern(4, 2, 4);
  const Bytes tga = EncodeTGA(picture, true);
  const std::string file = folder.Write("dir/wood.tga", tga);
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"textures/bark.tga", tga}}, &pak));
  ResPacker packer{};
  ASSERT_EQ(OpenResPacker(&packer, UtilsUtf8ToUtf16(folder.Write("data.pak", pak)).c_str(), 0), 0);
  ASSERT_EQ(OpenResPackerEntry(u"textures/bark.tga", &packer), 0);

  const struct {
    // The loads are wrapped in functions so that each one runs inside the loop, after the Release,
    // and not while the table is built.
    std::function<i32()> load;
    const wchar* name;
  } cases[] = {
      {[&] { return texture.MakeTextureFromAddress(tga.data(), static_cast<u32>(tga.size()), u"mem\\leaf.tga"); },
       u"leaf.tga"},
      {[&] { return texture.LoadTextureFromFile(UtilsUtf8ToUtf16(file).c_str()); }, u"wood.tga"},
      {[&] { return texture.LoadTextureFromPacker(&packer); }, u"bark.tga"},
  };
  for (const auto& c : cases) {
    // Starting without an image keeps the result of one loader from hiding a failure of the next,
    // since the three load the same picture.
    texture.Release();
    ASSERT_EQ(c.load(), 0) << UtilsUtf16ToUtf8(c.name);
    EXPECT_EQ(std::u16string(texture.m_szName), c.name);
    ASSERT_EQ(texture.m_nWidth, 4);
    ASSERT_EQ(texture.m_nHeight, 2);
    ASSERT_EQ(texture.m_nBitsPerPixel, 32);
    // Memory row 0 is the picture's bottom row.
    EXPECT_EQ(0, std::memcmp(texture.Pixels(), picture.At(0, 1), 4 * 4));
    const u8* p = picture.At(0, 1);
    // The first pixel is kept as alpha, red, green, blue from the top byte down, while the memory
    // order is red, green, blue, alpha.
    EXPECT_EQ(texture.m_nFirstPixel, static_cast<u32>(p[3] << 24 | p[0] << 16 | p[1] << 8 | p[2]));
  }
  CloseResPacker(&packer);
}

TEST_F(TextureLoad, AFailedDecodeLeavesTheTextureAsItWas) {
  const Bytes png = Png(DrawPattern(2, 2, 3));
  ASSERT_EQ(texture.MakeTextureFromAddress(png.data(), static_cast<u32>(png.size()), u"good.png"), 0);
  // The address is compared later as well: an equal pointer shows that the buffer was not replaced
  // by a copy.
  const u8* pixels = texture.Pixels();
  const u32 first = texture.m_nFirstPixel;
  EXPECT_EQ(texture.LoadTextureFromFile(folder.WidePath("missing.png").c_str()), ERR_FAILED);
  EXPECT_EQ(s.m_nLastError, static_cast<u32>(ERR_FILE_NOT_FOUND));  // the codec's own code
  EXPECT_EQ(texture.MakeTextureFromAddress(png.data(), 20, u"cut.png"), ERR_FAILED);
  EXPECT_EQ(texture.LoadTextureFromPacker(nullptr), ERR_FAILED);
  EXPECT_EQ(texture.Pixels(), pixels);
  EXPECT_EQ(texture.m_nWidth, 2);
  EXPECT_EQ(texture.m_nFirstPixel, first);
  EXPECT_EQ(std::u16string(texture.m_szName), u"good.png");
}

TEST_F(TextureLoad, TheTextureShiftHalvesTheImage) {
  s.m_nTextureShift = 1;
  // s starts zeroed, so the limits are set here. At 2048 they are far above 8 x 4, and the halving
  // to 4 x 2 comes from the shift of 1 alone.
  s.m_nMaxTextureWidth = s.m_nMaxTextureHeight = 2048;
  const Bytes png = Png(DrawPattern(8, 4, 3));
  ASSERT_EQ(texture.MakeTextureFromAddress(png.data(), static_cast<u32>(png.size()), u"big.png"), 0);
  EXPECT_EQ(texture.m_nAppliedShift, 1);
  EXPECT_EQ(texture.m_nWidth, 4);
  EXPECT_EQ(texture.m_nHeight, 2);
}

}  // namespace
