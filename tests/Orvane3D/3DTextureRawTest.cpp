/*
 * Checks the image class end to end: decoding TGA, PNG, JPEG and raw pictures, refusing damaged or
 * oversized ones, shrinking, buffer ownership and writing files. Most tests draw a picture, encode
 * it in memory, sometimes damage the bytes, load them and compare the pixels with the drawing.
 * Limits, shift and last error code live in the shared infos that the images point to, so a test
 * sets them before a load and reads the error after it. Pixel buffers are freed through Release,
 * which a test calls for the images it makes itself.
 */
#include "Orvane3D/3DTextureRaw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "ImageTestSupport.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

using namespace imagetest;

class ImageTest : public testing::Test {
 protected:
  // Also runs when an ASSERT or a skip leaves the test early, so raw needs no release on those
  // paths.
  void TearDown() override { raw.Release(); }
  // The name opens no file here; its extension picks the reader.
  i32 FromMemory(const Bytes& data, const wchar* name) {
    return raw.MakeFromAddress(data.data(), static_cast<u32>(data.size()), name);
  }

  // Declared before raw, which keeps its address: members are destroyed in reverse order, so the
  // infos outlive the image.
  CSharedInfos s{};
  C3DTextureRaw raw{&s};
  TestFolder folder;
};

// ---- Every format from every source --------------------------------------------------------

struct FormatCase {
  // Becomes part of the test's name, so it must be unique in its table and made of letters, digits
  // and underscores, as GoogleTest requires.
  const char* label;
  const char* name;
  std::function<DrawnImage()> draw;
  std::function<Bytes(const DrawnImage&)> encode;
  int tolerance;  // 0: lossless
  u32 margin;     // rows around the middle left out of the comparison
};

class ImageFormat : public ImageTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(ImageFormat, DecodesFromEverySourceBottomRowFirst) {
  const FormatCase& c = GetParam();
  const DrawnImage picture = c.draw();
  const Bytes data = c.encode(picture);
  for (Source source : kSources) {
    // A new image for each source, so pixels left from the source before cannot make a failed
    // decode look right.
    C3DTextureRaw image(&s);
    ASSERT_EQ(DecodeFrom(source, image, data, c.name, folder), 0) << SourceName(source);
    const int difference = MaxDifference(image, picture, c.margin);
    // A negative result would pass the tolerance check below, so it has to be ruled out on its
    // own.
    EXPECT_GE(difference, 0) << SourceName(source);
    EXPECT_LE(difference, c.tolerance) << SourceName(source);
    image.Release();
  }
}

DrawnImage Pattern24() { return DrawPattern(4, 2, 3); }
DrawnImage Pattern32() { return DrawPattern(4, 2, 4); }

// A row with runs and literal stretches for the run-length coder, at 32 bits.
DrawnImage RunsAndLiterals() {
  DrawnImage picture = DrawPattern(8, 2, 4);
  // Pixels 1 to 4 of row 0 become copies of pixel 0. That gives a run of five equal pixels
  // followed by three from the pattern, while row 1 keeps the pattern.
  for (u32 x = 1; x < 5; ++x) std::copy(picture.At(0, 0), picture.At(0, 0) + 4, picture.At(x, 0));
  return picture;
}

// Four colours with alpha, for a palette with a tRNS chunk.
DrawnImage FourColours() {
  const u8 colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {9, 9, 9, 255}};
  DrawnImage picture = DrawSolid(2, 2, 4, colours[0]);
  // Colour i goes to column i % 2 and row i / 2, so 1, 2 and 3 land at (1, 0), (0, 1) and (1, 1);
  // colour 0 already fills the rest.
  for (u32 i = 1; i < 4; ++i) std::copy(colours[i], colours[i] + 4, picture.At(i % 2, i / 2));
  return picture;
}

// Black and white only, as a 1-bit grey picture keeps them.
DrawnImage BlackAndWhite() {
  DrawnImage picture = DrawPattern(8, 2, 1);
  // A 1-bit grey sample comes back as 0 or 255, so the drawing uses just these two values and can
  // be compared exactly.
  for (u8& v : picture.pixels) v = v & 1 ? 255 : 0;
  return picture;
}

// The raw reader accepts one exact length, IMAGE_RAW_SIZE, so its cases start from this picture;
// rawShort and rawLong miss that length by one byte.
DrawnImage Gradient256() { return DrawPattern(256, 256, 3); }

// Lossless formats must match exactly. The JPEG cases allow a difference of 12 and leave out the 4
// rows around the middle, because the lossy coding smears the sharp border between the two bands.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageFormat,
    testing::Values(
        FormatCase{"tga24", "p.tga", Pattern24, [](const DrawnImage& p) { return EncodeTGA(p, false); }, 0, 0},
        FormatCase{"tga32rle", "p.tga", RunsAndLiterals, [](const DrawnImage& p) { return EncodeTGA(p, true); }, 0, 0},
        FormatCase{"png24", "p.png", Pattern24, [](const DrawnImage& p) { return Png(p); }, 0, 0},
        FormatCase{"png32", "p.png", Pattern32, [](const DrawnImage& p) { return Png(p); }, 0, 0},
        FormatCase{"png8", "p.png", [] { return DrawPattern(4, 2, 1); }, [](const DrawnImage& p) { return Png(p); }, 0, 0},
        FormatCase{"png16", "p.png", [] { return DrawPattern(4, 2, 2); }, [](const DrawnImage& p) { return Png(p); }, 0, 0},
        FormatCase{"pngPaletteAlpha", "p.png", FourColours,
                   [](const DrawnImage& p) { return Png(p, {.bitDepth = 2, .palette = true}); }, 0, 0},
        FormatCase{"pngGrey1", "p.png", BlackAndWhite, [](const DrawnImage& p) { return Png(p, {.bitDepth = 1}); }, 0, 0},
        FormatCase{"pngRgb16", "p.png", Pattern24, [](const DrawnImage& p) { return Png(p, {.bitDepth = 16}); }, 0, 0},
        FormatCase{"pngAdam7", "p.png", [] { return DrawPattern(4, 4, 3); },
                   [](const DrawnImage& p) { return Png(p, {.interlaced = true}); }, 0, 0},
        FormatCase{"jpgRgb", "p.jpg", [] { return TwoBands(16, 32, 3); }, [](const DrawnImage& p) { return Jpeg(p); }, 12, 4},
        FormatCase{"jpgGrey", "p.jpg", [] { return TwoBands(8, 16, 1); }, [](const DrawnImage& p) { return Jpeg(p); }, 12, 4},
        FormatCase{"jpgProgressive", "p.jpg", [] { return TwoBands(16, 32, 3); },
                   [](const DrawnImage& p) { return Jpeg(p, {.progressive = true}); }, 12, 4},
        FormatCase{"raw", "p.raw", Gradient256, EncodeRAW, 0, 0}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.label; });

// ---- Choosing the format -------------------------------------------------------------------

struct ExtensionCase {
  const wchar* name;
  i32 result;
};

class ImageExtension : public ImageTest, public testing::WithParamInterface<ExtensionCase> {};

TEST_P(ImageExtension, TheLastExtensionOfTheNamePicksTheReader) {
  // The bytes are a valid TGA in each case, so the name alone decides: a.tga.png sends them to the
  // PNG reader, which refuses them.
  const Bytes tga = EncodeTGA(Pattern24(), false);
  EXPECT_EQ(FromMemory(tga, GetParam().name), GetParam().result);
  EXPECT_EQ(raw.m_pPixels != nullptr, GetParam().result == 0);
}

// The two dir.tga cases have their dot in the folder part. The search for an extension must stop
// at either separator, or the folder's .tga would be taken for the file's.
INSTANTIATE_TEST_SUITE_P(Names, ImageExtension,
                         testing::Values(ExtensionCase{u"a.tga", 0}, ExtensionCase{u"dir\\A.TgA", 0},
                                         ExtensionCase{u"x.png/a.tga", 0}, ExtensionCase{u"a.tga.png", ERR_FAILED},
                                         ExtensionCase{u"a.targa", ERR_FAILED},
                                         ExtensionCase{u"dir.tga\\noext", ERR_FAILED},
                                         ExtensionCase{u"dir.tga/noext", ERR_FAILED}, ExtensionCase{nullptr, ERR_FAILED}));

TEST_F(ImageTest, JpegNeedsTheJpgExtension) {
  // The same bytes are loaded under both names, so a different result can come only from the
  // extension, which is matched without regard to case.
  const Bytes jpeg = Jpeg(TwoBands(16, 16, 3));
  EXPECT_EQ(FromMemory(jpeg, u"a.jpeg"), ERR_FAILED);
  EXPECT_EQ(FromMemory(jpeg, u"a.JPG"), 0);
}

// ---- Damaged and refused input -------------------------------------------------------------

struct BadTextureCase {
  const char* label;
  const char* name;
  std::function<Bytes()> build;
};

class ImageRefused : public ImageTest, public testing::WithParamInterface<BadTextureCase> {};

TEST_P(ImageRefused, FailsFromEverySourceAndKeepsTheEarlierImage) {
  const BadTextureCase& c = GetParam();
  const Bytes data = c.build();
  const DrawnImage kept = Pattern24();
  ASSERT_EQ(FromMemory(EncodeTGA(kept, false), u"kept.tga"), 0);
  // The address is kept as well as the picture: a failing load must not free, replace or write
  // into the buffer the image already holds. A reader therefore has to finish its own buffer
  // before the old one is given up.
  const u8* pixels = raw.m_pPixels;
  s.m_nLastError = 0;
  for (Source source : kSources) {
    EXPECT_EQ(DecodeFrom(source, raw, data, c.name, folder), ERR_FAILED) << SourceName(source);
    EXPECT_EQ(raw.m_pPixels, pixels) << SourceName(source);
    EXPECT_EQ(MaxDifference(raw, kept), 0) << SourceName(source);
    // The cause is kept for the load's error text.
    EXPECT_NE(ImageRefusalReason(static_cast<i32>(s.m_nLastError)), nullptr) << SourceName(source);
  }
}

// Overwrites one byte of a valid 4 x 2 TGA at 24 bits, so each case built from it differs from a
// loadable file in a single header field.
Bytes TgaWithByte(size_t offset, u8 value) {
  Bytes tga = EncodeTGA(Pattern24(), false);
  tga[offset] = value;
  return tga;
}

// A run-length TGA of 4 x 2 pixels whose last packet runs one pixel past the end.
Bytes TgaRunTooLong() {
  // Keeps the 18-byte header and replaces the packets. 0x82 is a run of 2 + 1 = 3 pixels and 0x05
  // announces 5 + 1 = 6 literals of 3 bytes each, so the packets hold 9 pixels for a picture of 8.
  Bytes tga = Cut(EncodeTGA(Pattern24(), true), 18);
  tga.insert(tga.end(), {0x82, 1, 2, 3});  // a run of 3
  tga.insert(tga.end(), {0x05, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});  // 6 literals
  return tga;
}

Bytes PngWithBadCrc() {
  Bytes png = Png(Pattern24());
  // The signature takes 8 bytes, the chunk's length and type 4 each and its data 13, so the
  // checksum begins at 8 + 4 + 4 + 13 = 29.
  png[29] ^= 0x01;  // the header chunk's CRC
  return png;
}

Bytes CmykJpeg() { return Jpeg(TwoBands(16, 16, 3), {.cmyk = true}); }

// A progressive JPEG whose frame header claims 16384 x 16384: its whole-image coefficient
// buffers would take more working memory than the decoder grants.
Bytes HugeProgressiveJpeg() {
  Bytes jpeg = Jpeg(TwoBands(16, 16, 3), {.progressive = true});
  for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
    // 0xFF 0xC2 marks a progressive frame. After the marker come two length bytes and one for the
    // precision, so the height is at i + 5 and the width at i + 7, high byte first: 0x40 0x00 is
    // 16384.
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) {
      jpeg[i + 5] = jpeg[i + 7] = 0x40;
      jpeg[i + 6] = jpeg[i + 8] = 0x00;
      break;
    }
  }
  return jpeg;
}

// A JPEG with a second frame header after its scan: libjpeg fails only when it reads on after
// the last scanline, once the picture was made (which must then be freed).
Bytes JpegWithASecondFrame() {
  Bytes jpeg = Jpeg(TwoBands(16, 16, 3));
  for (size_t i = 0; i + 4 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // The stored length counts its own two bytes but not the two of the marker, hence the 2
      // added.
      const size_t length = 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
      // A separate copy is needed, since a vector cannot insert a range of its own elements.
      const Bytes frame(jpeg.begin() + i, jpeg.begin() + i + length);
      // The last two bytes are the end marker; the copied frame goes in front of it, where the
      // decoder still reads.
      jpeg.insert(jpeg.end() - 2, frame.begin(), frame.end());
      break;
    }
  }
  return jpeg;
}

// Several cases sit right at a border. tgaShortBody keeps 23 of the 4 x 2 x 3 = 24 pixel bytes,
// tgaTooWide sets the width bytes 0x01 0x40, low byte first, for 16385, and pngNoEnd removes the
// closing chunk, 12 bytes of length, type and checksum without data. pngSignature hands a TGA to
// the PNG reader. The labels end up in the test names, so they must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ImageRefused,
    testing::Values(
        BadTextureCase{"tgaGrey", "b.tga", [] { return TgaWithByte(2, 3); }},
        BadTextureCase{"tgaRunLengthGrey", "b.tga", [] { return TgaWithByte(2, 11); }},
        BadTextureCase{"tgaColourMapped", "b.tga", [] { return TgaWithByte(2, 9); }},
        BadTextureCase{"tgaImageId", "b.tga", [] { return TgaWithByte(0, 1); }},
        BadTextureCase{"tgaColourMap", "b.tga", [] { return TgaWithByte(1, 1); }},
        BadTextureCase{"tgaOrigin", "b.tga", [] { return TgaWithByte(8, 1); }},
        BadTextureCase{"tga16Bits", "b.tga", [] { return TgaWithByte(16, 16); }},
        BadTextureCase{"tgaNoWidth", "b.tga", [] { Bytes t = TgaWithByte(12, 0); t[13] = 0; return t; }},
        BadTextureCase{"tgaTooWide", "b.tga", [] { Bytes t = TgaWithByte(12, 0x01); t[13] = 0x40; return t; }},
        BadTextureCase{"tgaShortBody", "b.tga", [] { return Cut(EncodeTGA(Pattern24(), false), 18 + 23); }},
        BadTextureCase{"tgaShortHeader", "b.tga", [] { return Cut(EncodeTGA(Pattern24(), false), 15); }},
        BadTextureCase{"tgaRunTooLong", "b.tga", TgaRunTooLong},
        BadTextureCase{"tgaRunLengthShort", "b.tga", [] { Bytes t = EncodeTGA(RunsAndLiterals(), true); return Cut(t, t.size() - 1); }},
        BadTextureCase{"pngSignature", "b.png", [] { return TgaWithByte(0, 0); }},
        BadTextureCase{"pngBadCrc", "b.png", PngWithBadCrc},
        BadTextureCase{"pngHalf", "b.png", [] { Bytes p = Png(DrawPattern(16, 16, 3)); return Cut(p, p.size() / 2); }},
        BadTextureCase{"pngNoEnd", "b.png", [] { Bytes p = Png(Pattern24()); return Cut(p, p.size() - 12); }},
        BadTextureCase{"pngOnlySignature", "b.png", [] { return Cut(Png(Pattern24()), 8); }},
        BadTextureCase{"jpgEmpty", "b.jpg", [] { return Bytes(); }},
        BadTextureCase{"jpgGarbage", "b.jpg", [] { return Bytes(300, 0x41); }},
        BadTextureCase{"jpgHeaderCut", "b.jpg", [] { return Cut(Jpeg(TwoBands(16, 16, 3)), 40); }},
        BadTextureCase{"jpgCmyk", "b.jpg", CmykJpeg},
        BadTextureCase{"jpgHugeProgressive", "b.jpg", HugeProgressiveJpeg},
        // 10,000 empty scans over an 8192 x 8192 frame (100 KB), which decoded for most of a
        // minute: refused by its size. Over the largest frame taken: refused once the scans
        // have gone over a bounded number of blocks.
        BadTextureCase{"jpgScanFlood", "b.jpg", [] { return ForgedJpeg(0xC2, 8192, 8192, 1, 10000); }},
        BadTextureCase{"jpgScanFloodLargestFrame", "b.jpg", [] { return ForgedJpeg(0xC2, 4096, 4096, 1, 10000); }},
        BadTextureCase{"jpgTooManyScans", "b.jpg", [] { return ForgedJpeg(0xC2, 16, 16, 1, 301); }},
        BadTextureCase{"jpgSecondFrameAfterTheScan", "b.jpg", JpegWithASecondFrame},
        // Headers of a few hundred bytes claiming pictures of 768 MiB and 1 GiB.
        BadTextureCase{"jpgClaims16384", "b.jpg", [] { return ForgedJpeg(0xC0, 16384, 16384, 3, 1); }},
        BadTextureCase{"pngClaims16384", "b.png", [] { return PngClaiming(16384, 16384); }},
        BadTextureCase{"tgaClaims16384", "b.tga", [] { return TgaClaiming(16384, 16384); }},
        BadTextureCase{"rawShort", "b.raw", [] { return Cut(EncodeRAW(Gradient256()), IMAGE_RAW_SIZE - 1); }},
        BadTextureCase{"rawLong", "b.raw", [] { Bytes r = EncodeRAW(Gradient256()); r.push_back(0); return r; }}),
    [](const testing::TestParamInfo<BadTextureCase>& info) { return info.param.label; });

// Guards the other side of the scan limits: 300 scans pass where the table above has 301 refused,
// and the 4096 x 4096 frame passes with 10 scans but not with 10,000.
TEST_F(ImageTest, ForgedScansWithinTheBoundsStillDecode) {
  // A progressive file of 300 scans over a small frame, and one scan over a large one.
  for (const Bytes& jpeg : {ForgedJpeg(0xC2, 16, 16, 1, 300), ForgedJpeg(0xC2, 4096, 4096, 1, 10)}) {
    EXPECT_EQ(FromMemory(jpeg, u"f.jpg"), 0);
    // One component in the file gives one byte per pixel.
    EXPECT_EQ(raw.m_nBitsPerPixel, 8);
    raw.Release();
  }
}

// A decoded picture must fit the renderer's largest texture at 32 bits (four times that for
// each step of the texture shift, which shrinks it afterwards), whatever its own depth.
TEST_F(ImageTest, PicturesLargerThanTheRendererHoldsAreRefused) {
  // The limit of 256 x 256 at 4 bytes is 262,144 bytes. A 512 x 256 picture counts as 524,288 even
  // when grey, so it is refused at shift 0. Shift 1 raises the limit fourfold to 1,048,576; the
  // picture is then decoded and halved to a width of 256.
  const struct {
    const char* label;
    const char* name;
    std::function<Bytes()> build;
    u8 shift;
    i32 result;
    u16 width;  // after the down-scale
  } cases[] = {
      {"grey jpg beyond", "a.jpg", [] { return ForgedJpeg(0xC0, 512, 256, 1, 1); }, 0, ERR_FAILED, 0},
      {"grey jpg, shift 1", "a.jpg", [] { return ForgedJpeg(0xC0, 512, 256, 1, 1); }, 1, 0, 256},
      {"rgb jpg within", "a.jpg", [] { return ForgedJpeg(0xC0, 256, 256, 3, 1); }, 0, 0, 256},
      {"png beyond", "a.png", [] { return Png(DrawPattern(512, 256, 1)); }, 0, ERR_FAILED, 0},
      {"png, shift 1", "a.png", [] { return Png(DrawPattern(512, 256, 4)); }, 1, 0, 256},
      {"png within", "a.png", [] { return Png(DrawPattern(256, 256, 4)); }, 0, 0, 256},
      {"tga beyond", "a.tga", [] { return EncodeTGA(DrawPattern(512, 256, 3), true); }, 0, ERR_FAILED, 0},
      {"tga, shift 1", "a.tga", [] { return EncodeTGA(DrawPattern(512, 256, 4), true); }, 1, 0, 256},
  };
  s.m_nMaxTextureWidth = s.m_nMaxTextureHeight = 256;
  for (const auto& c : cases) {
    s.m_nTextureShift = c.shift;
    C3DTextureRaw image(&s);
    const Bytes data = c.build();
    EXPECT_EQ(image.MakeFromAddress(data.data(), static_cast<u32>(data.size()), UtilsUtf8ToUtf16(c.name).c_str()),
              c.result)
        << c.label;
    // A refused picture leaves the new image at width 0.
    EXPECT_EQ(image.m_nWidth, c.width) << c.label;
    EXPECT_EQ(image.m_pPixels != nullptr, c.result == 0) << c.label;
    image.Release();
  }
}

TEST_F(ImageTest, PngTextAndOtherUnusedChunksAreSkippedUnread) {
  const DrawnImage picture = Pattern24();
  // A well-formed text chunk: keyword, zero byte, text. The picture must come out as if the chunk
  // were not there.
  const Bytes text = {'T', 'i', 't', 'l', 'e', 0, 'a'};
  EXPECT_EQ(FromMemory(PngWithChunk(Png(picture), "tEXt", text), u"t.png"), 0);
  EXPECT_EQ(MaxDifference(raw, picture), 0);
  raw.Release();
}

// Headers that claim more than their bytes carry allocate nothing in proportion: a text chunk
// of a PNG claiming 1.7 GB, a JPEG frame claiming 16384 x 16384. A grey JPEG's buffer holds one
// byte per pixel.
TEST_F(ImageTest, ClaimsOfForgedHeadersAllocateNothingLarge) {
  // The bound of 1 << 20 bytes is exactly 1024 x 1024 x 1, so the grey picture passes with one
  // byte per pixel and would fail if it were decoded into three or four.
  const struct {
    const char* label;
    const wchar* name;
    Bytes data;
    i32 result;
    long long largest;
  } cases[] = {
      {"png text chunk", u"t.png", PngWithChunk(Png(Pattern24()), "zTXt", {'T', 0}, 0x65000022), ERR_FAILED, 1 << 20},
      {"jpg 16384 square", u"t.jpg", ForgedJpeg(0xC0, 16384, 16384, 3, 1), ERR_FAILED, 1 << 20},
      {"grey jpg 1024 square", u"t.jpg", ForgedJpeg(0xC0, 1024, 1024, 1, 1), 0, 1 << 20},
  };
  for (const auto& c : cases) {
    // Starts at a value that no case expects, so a load that never ran cannot pass.
    i32 result = 1;
    const long long largest = LargestAllocationDuring([&] { result = FromMemory(c.data, c.name); });
    EXPECT_EQ(result, c.result) << c.label;
    // The result is checked before this point, so it counts even where allocations cannot be
    // watched. The skip leaves the test at once, and TearDown releases the image.
    if (largest < 0) GTEST_SKIP() << "allocations cannot be watched in this build";
    EXPECT_LE(largest, c.largest) << c.label;
    raw.Release();
  }
}

TEST_F(ImageTest, AJpegCutShortDecodesWithWhatItHas) {
  // libjpeg finishes the picture after its premature-end warning; the block is never read
  // again from its start.
  // A plain band on top of detail, so the cut falls in the detail's scan data.
  DrawnImage picture = DrawPattern(64, 64, 3);
  const DrawnImage band = TwoBands(64, 32, 3);
  // Copies 64 x 16 pixels of 3 bytes, the top 16 rows of the band, over the pattern. Plain areas
  // take few bytes in a JPEG, so most of the file belongs to the detail below.
  std::copy(band.pixels.begin(), band.pixels.begin() + 64 * 16 * 3, picture.pixels.begin());
  const Bytes whole = Jpeg(picture);
  const Bytes cut = Cut(whole, whole.size() * 3 / 4);
  for (Source source : kSources) {
    C3DTextureRaw image(&s);
    EXPECT_EQ(DecodeFrom(source, image, cut, "cut.jpg", folder), 0) << SourceName(source);
    ASSERT_EQ(image.m_nWidth, 64);
    ASSERT_EQ(image.m_nHeight, 64);
    // Pixel (5, 5) lies well inside the plain band, whose value is 200; 12 is the same allowance
    // for JPEG loss as in the format table.
    EXPECT_LE(std::abs(PixelAt(image, 5, 5)[0] - 200), 12) << SourceName(source);  // the top band arrived
    image.Release();
  }
}

TEST_F(ImageTest, ATopLeftOriginTgaKeepsItsStoredRowOrder) {
  const DrawnImage picture = Pattern24();
  Bytes tga = EncodeTGA(picture, false);
  // The bytes after the header stay as they were, and the result must still match the same
  // drawing, so this flag must not turn the rows over.
  tga[17] = 0x20;  // top-left origin: rows are not reordered
  ASSERT_EQ(FromMemory(tga, u"t.tga"), 0);
  EXPECT_EQ(MaxDifference(raw, picture), 0);
}

TEST_F(ImageTest, MissingFileIsReportedAndStored) {
  EXPECT_EQ(raw.LoadFromFile(UtilsUtf8ToUtf16(folder.Path("none.png")).c_str()), ERR_FILE_NOT_FOUND);
  // The failure is reported twice, as the return value and in the shared infos.
  EXPECT_EQ(s.m_nLastError, static_cast<u32>(ERR_FILE_NOT_FOUND));
  EXPECT_EQ(raw.LoadFromPacker(nullptr), ERR_FAILED);
  EXPECT_EQ(raw.MakeFromAddress(nullptr, 100, u"a.png"), ERR_FAILED);
}

struct MemoryCase {
  const char* name;
  std::function<Bytes()> build;
  // The value returned by the load, which differs by format; the stored error is ERR_OUT_OF_MEMORY
  // in all the cases.
  i32 result;
};

TEST_F(ImageTest, OutOfMemoryIsReportedAndStored) {
  const MemoryCase cases[] = {
      {"m.tga", [] { return EncodeTGA(Pattern24(), false); }, ERR_FAILED},  // the TGA entry's own code
      {"m.tga", [] { return EncodeTGA(RunsAndLiterals(), true); }, ERR_FAILED},
      {"m.png", [] { return Png(Pattern24()); }, ERR_OUT_OF_MEMORY},
      {"m.jpg", [] { return Jpeg(TwoBands(16, 16, 3)); }, ERR_OUT_OF_MEMORY},
      {"m.raw", [] { return EncodeRAW(Gradient256()); }, ERR_OUT_OF_MEMORY},
  };
  for (const MemoryCase& c : cases) {
    const Bytes data = c.build();
    s.m_nLastError = 0;
    // The number says which of the following allocations fails, here the first; 0 switches the
    // failures off. It is set after the input was built, and switched off before the checks and
    // the next case.
    UtilsFailAllocationAfter(1);
    EXPECT_EQ(FromMemory(data, UtilsUtf8ToUtf16(c.name).c_str()), c.result) << c.name;
    UtilsFailAllocationAfter(0);
    EXPECT_EQ(s.m_nLastError, static_cast<u32>(ERR_OUT_OF_MEMORY)) << c.name;
    EXPECT_EQ(raw.m_pPixels, nullptr);
  }
}

// ---- Size rules ----------------------------------------------------------------------------

TEST_F(ImageTest, SidesMustBePowersOfTwoWhenTheWorldAsks) {
  const Bytes png = Png(DrawPattern(3, 5, 3));
  // With the rule switched off, a 3 x 5 picture loads; the same bytes are refused once the flag is
  // set.
  EXPECT_EQ(FromMemory(png, u"odd.png"), 0);
  raw.Release();
  s.m_bPow2Textures = 1;
  // The same broken rule has its own code for a memory block, while files and packer entries share
  // another.
  const struct {
    Source source;
    i32 code;
  } cases[] = {{Source::Memory, ERR_NOT_POWER_OF_TWO_MEMORY}, {Source::File, ERR_NOT_POWER_OF_TWO},
               {Source::Packer, ERR_NOT_POWER_OF_TWO}};
  for (const auto& c : cases) {
    s.m_nLastError = 0;
    EXPECT_EQ(DecodeFrom(c.source, raw, png, "odd.png", folder), c.code) << SourceName(c.source);
    EXPECT_EQ(s.m_nLastError, static_cast<u32>(c.code));
    raw.Release();
  }
  // A decode that fails keeps its own code.
  s.m_nLastError = 0;
  // 20 bytes end inside the header chunk, whose data runs from byte 16 to 29. The size is never
  // complete, so the truncation is reported and not the 3 x 5 sides.
  EXPECT_EQ(FromMemory(Cut(png, 20), u"odd.png"), ERR_FAILED);
  EXPECT_EQ(s.m_nLastError, static_cast<u32>(ERR_IMAGE_TRUNCATED));
  EXPECT_EQ(FromMemory(png, u"odd.bmp"), ERR_FAILED);
  EXPECT_EQ(s.m_nLastError, static_cast<u32>(ERR_IMAGE_FORMAT));
}

// A refused picture leaves its cause in the world's last error code, for the load's error text;
// the next load forgets it (another error code stays), so that a cause always names the
// picture of the last load.
TEST_F(ImageTest, ARefusalLeavesItsCauseUntilTheNextLoad) {
  const Bytes png = Png(Pattern24());
  const Bytes tga = EncodeTGA(Pattern24(), false);
  // The return value is ERR_FAILED in each case and cannot tell the causes apart; that is left to
  // the stored code. The bmp case holds a valid PNG, so it fails by its name alone.
  const struct {
    const char* label;
    Bytes data;
    const wchar* name;
    i32 cause;
  } cases[] = {
      {"png cut", Cut(png, png.size() / 2), u"a.png", ERR_IMAGE_TRUNCATED},
      {"tga cut", Cut(tga, tga.size() - 1), u"a.tga", ERR_IMAGE_TRUNCATED},
      {"raw cut", Cut(EncodeRAW(Gradient256()), 100), u"a.raw", ERR_IMAGE_TRUNCATED},
      {"png 60000 x 60000", PngClaiming(60000, 60000), u"a.png", ERR_IMAGE_TOO_LARGE},
      {"tga 16384 x 16384", TgaClaiming(16384, 16384), u"a.tga", ERR_IMAGE_TOO_LARGE},
      {"jpg 16384 x 16384", ForgedJpeg(0xC0, 16384, 16384, 3, 1), u"a.jpg", ERR_IMAGE_TOO_LARGE},
      {"png bad checksum", PngWithBadCrc(), u"a.png", ERR_IMAGE_DAMAGED},
      {"bmp", png, u"a.bmp", ERR_IMAGE_FORMAT},
  };
  for (const auto& c : cases) {
    s.m_nLastError = 0;
    EXPECT_EQ(FromMemory(c.data, c.name), ERR_FAILED) << c.label;
    EXPECT_EQ(s.m_nLastError, static_cast<u32>(c.cause)) << c.label;
    // A load that succeeds must also clear the cause, or an old refusal would be blamed on a good
    // picture.
    EXPECT_EQ(FromMemory(png, u"b.png"), 0) << c.label;
    EXPECT_EQ(s.m_nLastError, 0u) << c.label;
    raw.Release();
  }
  // Not a picture's cause but an error from elsewhere, so even a successful load must leave it in
  // place.
  s.m_nLastError = static_cast<u32>(ERR_FILE_NOT_FOUND);
  EXPECT_EQ(FromMemory(png, u"b.png"), 0);
  EXPECT_EQ(s.m_nLastError, static_cast<u32>(ERR_FILE_NOT_FOUND));
}

TEST(ImagePowerOfTwo, ExactPowersOnly) {
  // Zero matters because the usual test v & (v - 1) == 0 accepts it unless it is excluded.
  // 0x80000000 is the highest single bit, which a signed type could not hold as a positive number.
  const struct {
    u32 value;
    bool expected;
  } cases[] = {{0, false}, {1, true}, {2, true}, {6, false}, {1024, true}, {0x80000000u, true}, {0xC0000000u, false},
               {0xFFFFFFFFu, false}};
  for (const auto& c : cases) EXPECT_EQ(IsPowerOfTwo(c.value), c.expected) << c.value;
}

struct ScaleCase {
  u8 shift;
  u32 maxWidth, maxHeight;
  u16 width, height;
  u16 scaledWidth, scaledHeight;
  // Counts the texture shift alone: shrinking to fit the limits leaves it at 0, as the 16 x 16 to
  // 4 x 4 case shows.
  u8 appliedShift;
};

class ImageDownScale : public ImageTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ImageDownScale, BoxAveragesToTheShiftAndTheLimits) {
  const ScaleCase& c = GetParam();
  for (u32 channels = 1; channels <= 4; ++channels) {
    const DrawnImage picture = DrawPattern(c.width, c.height, channels);
    C3DTextureRaw image(&s);
    ASSERT_EQ(image.Create(c.width, c.height, static_cast<u8>(channels * 8), picture.pixels.data()), 0);
    s.m_nTextureShift = c.shift;
    s.m_nMaxTextureWidth = c.maxWidth;
    s.m_nMaxTextureHeight = c.maxHeight;
    EXPECT_EQ(image.DownScale(nullptr), 0);
    EXPECT_EQ(image.m_nWidth, c.scaledWidth);
    EXPECT_EQ(image.m_nHeight, c.scaledHeight);
    EXPECT_EQ(image.m_nAppliedShift, c.appliedShift);
    EXPECT_EQ(image.m_nBitsPerPixel, channels * 8);
    // Each target byte is the truncated mean of its block of source bytes (memory order).
    const u32 fx = c.width / c.scaledWidth, fy = c.height / c.scaledHeight;
    // The block comes from the expected size: 32 x 8 to 4 x 4 has fx = 8 and fy = 2, so 16 source
    // bytes per target byte. The sum is divided once over the whole block; shrinking in stages and
    // truncating at each could come out lower.
    for (u32 y = 0; y < c.scaledHeight; ++y) {
      for (u32 x = 0; x < c.scaledWidth; ++x) {
        for (u32 ch = 0; ch < channels; ++ch) {
          u32 sum = 0;
          for (u32 j = 0; j < fy; ++j) {
            for (u32 i = 0; i < fx; ++i) sum += picture.pixels[((y * fy + j) * c.width + x * fx + i) * channels + ch];
          }
          ASSERT_EQ(image.m_pPixels[(y * c.scaledWidth + x) * channels + ch], sum / (fx * fy))
              << x << "," << y << " channel " << ch;
        }
      }
    }
    image.Release();
  }
}

// In the third case shift 1 makes 32 x 8 into 16 x 4, then the width limit of 4 takes it to 4 x 4.
// A shift of 5 would leave a width of 32 >> 5 = 1 but a height of 16 >> 5 = 0, so it is not
// applied to either side. A limit of 0 means none is known and must not be read as a size to
// shrink to.
INSTANTIATE_TEST_SUITE_P(Cases, ImageDownScale,
                         testing::Values(ScaleCase{1, 2048, 2048, 32, 16, 16, 8, 1},  // the shift halves
                                         ScaleCase{0, 4, 4, 16, 16, 4, 4, 0},        // 4 x 4 blocks to the limit
                                         ScaleCase{1, 4, 8, 32, 8, 4, 4, 1},         // shift, then the limit
                                         ScaleCase{0, 0, 0, 32, 16, 32, 16, 0},      // no known limit
                                         ScaleCase{0, 6, 8, 32, 16, 32, 16, 0},      // a limit not a power of two
                                         ScaleCase{0, 4, 4, 12, 16, 12, 16, 0},      // a side not a power of two
                                         ScaleCase{5, 2048, 2048, 32, 16, 32, 16, 0},  // the shift empties a side
                                         ScaleCase{0, 64, 64, 32, 16, 32, 16, 0}));  // within the limits

TEST_F(ImageTest, AveragesTruncate) {
  // The mean is 7 / 4 = 1.75, which truncates to 1; rounding would give 2.
  const u8 pixels[4] = {1, 2, 2, 2};
  ASSERT_EQ(raw.Create(2, 2, 8, pixels), 0);
  s.m_nMaxTextureWidth = s.m_nMaxTextureHeight = 1;
  EXPECT_EQ(raw.DownScale(nullptr), 0);
  EXPECT_EQ(raw.m_pPixels[0], 1);
}

TEST_F(ImageTest, LoadsAreShrunkAndAFailedShrinkKeepsTheImage) {
  s.m_nTextureShift = 1;
  s.m_nMaxTextureWidth = s.m_nMaxTextureHeight = 4096;
  ASSERT_EQ(FromMemory(Png(DrawPattern(8, 4, 3)), u"s.png"), 0);
  // Shift 1 halves the width of 8, so loading shrinks the picture without a separate call to
  // DownScale.
  EXPECT_EQ(raw.m_nWidth, 4);
  EXPECT_EQ(raw.m_nAppliedShift, 1);
  raw.Release();
  UtilsFailAllocationAfter(2);  // the decoded buffer, then the shrunk one
  // The load reports failure, yet the decoded picture stays at its full 8 x 4: the old buffer may
  // be given up only once the smaller one exists.
  EXPECT_EQ(FromMemory(EncodeTGA(DrawPattern(8, 4, 3), false), u"s.tga"), ERR_FAILED);
  UtilsFailAllocationAfter(0);
  EXPECT_EQ(MaxDifference(raw, DrawPattern(8, 4, 3)), 0);
}

// ---- Buffers ---------------------------------------------------------------------------------

TEST_F(ImageTest, CreateCopiesAndAttachTakesOver) {
  // A 2 x 1 picture at 24 bits takes exactly these 6 bytes.
  const u8 pixels[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(raw.Init(), 0);
  ASSERT_EQ(raw.Create(2, 1, 24, pixels), 0);
  // Create makes its own copy, so the caller keeps its array, which here lies on the stack and
  // could not be freed.
  EXPECT_NE(raw.m_pPixels, pixels);
  EXPECT_EQ(raw.m_pPixels[5], 6);
  raw.Release();
  EXPECT_EQ(raw.m_nWidth, 2);  // the size stays
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(raw.Create(2, 1, 24, pixels), ERR_FAILED);
  UtilsFailAllocationAfter(0);
  // Attach takes over this very pointer and Release later frees it. The buffer must therefore come
  // from UTILS_ALLOC, and the caller must not free it again.
  auto* owned = static_cast<u8*>(UTILS_ALLOC(6));
  EXPECT_EQ(raw.Attach(1, 2, 24, owned), 0);
  EXPECT_EQ(raw.m_pPixels, owned);
  EXPECT_EQ(raw.m_nHeight, 2);
  EXPECT_EQ(raw.Release(), 0);  // frees the attached buffer
  EXPECT_EQ(raw.m_pPixels, nullptr);
}

// ---- Writers ---------------------------------------------------------------------------------

TEST_F(ImageTest, PngRoundTripsAtEveryDepthInEitherRowOrder) {
  for (u32 channels = 1; channels <= 4; ++channels) {
    // Rows of 5 pixels are 5, 10, 15 or 20 bytes long, so a writer that assumed padded rows would
    // show up as a difference.
    const DrawnImage picture = DrawPattern(5, 3, channels);
    ASSERT_EQ(FromMemory(Png(picture), u"in.png"), 0);
    const std::u16string path = folder.WidePath("out.png");
    // With 0 the writer starts at the last row in memory, which is the top of the picture because
    // decoded images are stored bottom row first.
    EXPECT_EQ(raw.SaveToFile(path.c_str(), 0), 0);
    C3DTextureRaw again(&s);
    ASSERT_EQ(again.LoadFromFile(path.c_str()), 0);
    EXPECT_EQ(MaxDifference(again, picture), 0) << channels;
    again.Release();
    // Top-down: memory row 0 is written first, so the picture comes back upside down.
    EXPECT_EQ(raw.SaveToFile(path.c_str(), 1), 0);
    ASSERT_EQ(again.LoadFromFile(path.c_str()), 0);
    // Compares one pixel, the first of the reloaded image with the first of the last row in the
    // source.
    EXPECT_EQ(0, std::memcmp(PixelAt(again, 0, 0), PixelAt(raw, 0, raw.m_nHeight - 1), channels));
    again.Release();
    raw.Release();
  }
}

TEST_F(ImageTest, JpegRoundTripsAt24BitsOnly) {
  const DrawnImage picture = TwoBands(16, 32, 3);
  // Goes through PNG, which is lossless, so any difference found later comes from the JPEG written
  // below.
  ASSERT_EQ(FromMemory(Png(picture), u"in.png"), 0);
  const std::u16string path = folder.WidePath("out.jpg");
  EXPECT_EQ(raw.SaveToFile(path.c_str(), 0), 0);
  C3DTextureRaw again(&s);
  ASSERT_EQ(again.LoadFromFile(path.c_str()), 0);
  EXPECT_LE(MaxDifference(again, picture, 4), 16);
  again.Release();
  raw.Release();

  // Four channels make a 32-bit image, which the JPEG writer refuses.
  ASSERT_EQ(FromMemory(Png(DrawPattern(4, 4, 4)), u"in.png"), 0);
  const std::u16string refused = folder.WidePath("rgba.jpg");
  EXPECT_EQ(raw.SaveToFile(refused.c_str(), 0), ERR_FAILED);
  // The depth has to be checked before the file is opened, or an empty file would be left behind.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("rgba.jpg")));
}

TEST_F(ImageTest, SaveRefusalsTouchNothing) {
  ASSERT_EQ(FromMemory(Png(DrawPattern(4, 4, 3)), u"in.png"), 0);
  s.m_nLastError = 0;
  EXPECT_EQ(raw.SaveToFile(folder.WidePath("out.bmp").c_str(), 0), ERR_FAILED);
  // TGA can be read but not written, so this extension is refused like an unknown one.
  EXPECT_EQ(raw.SaveToFile(folder.WidePath("out.tga").c_str(), 0), ERR_FAILED);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("out.bmp")));
  // An extension that cannot be written leaves the last error alone; a file that cannot be
  // created, as below, stores its code.
  EXPECT_EQ(s.m_nLastError, 0u);
  // Missing folders are not made on the way, so both writers fail when they open the file.
  for (const char* name : {"no/such/folder/out.png", "no/such/folder/out.jpg"}) {
    EXPECT_EQ(raw.SaveToFile(folder.WidePath(name).c_str(), 0), ERR_FILE_NOT_CREATED) << name;
    EXPECT_EQ(s.m_nLastError, static_cast<u32>(ERR_FILE_NOT_CREATED));
  }
  raw.Release();
  EXPECT_EQ(raw.SaveToFile(folder.WidePath("empty.png").c_str(), 0), ERR_FAILED);  // no pixels
  EXPECT_FALSE(std::filesystem::exists(folder.Path("empty.png")));
}

}  // namespace
