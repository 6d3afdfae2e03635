// The asset qualities' packers: "seekdata pack --quality" shrinks the scene's pictures by the
// quality's shift and leaves every other entry as it is.
#include <gtest/gtest.h>

#include <memory>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/SharedInfos.h"
#include "SeekData/ImageWriter.h"
#include "SeekData/QualityScale.h"
#include "tools/PictureSize.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

// The bytes run row by row with the channels of a pixel side by side. The list must hold width x
// height x channels values, and nothing here checks that.
DrawnImage Picture(u32 width, u32 height, u32 channels, std::initializer_list<u8> bytes) {
  DrawnImage image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(bytes);
  return image;
}

Bytes Png(const DrawnImage& image) {
  Bytes out;
  EXPECT_TRUE(EncodePNG(image, PngOptions{}, &out));
  return out;
}

TEST(QualityScale, ShrinksByAreaWithColoursWeightedByAlpha) {
  // Each shift halves the sides. For the odd side, the first new pixel takes all of 0 and half of
  // 90, so 45 / 1.5 = 30, and the second takes (45 + 180) / 1.5 = 150. Beside clear black, red
  // keeps its 200 because the clear pixel has no weight, while alpha averages to 127.5 and rounds
  // to 128. Where all weights are zero, the plain average is used: (100 + 50) / 2 = 75.
  const struct {
    const char* what;
    DrawnImage in;
    u32 shift;
    DrawnImage out;
  } cases[] = {
      {"2 x 2 grey to one average", Picture(2, 2, 1, {0, 100, 200, 100}), 1, Picture(1, 1, 1, {100})},
      {"shift 0 keeps the picture", Picture(2, 1, 3, {1, 2, 3, 4, 5, 6}), 0, Picture(2, 1, 3, {1, 2, 3, 4, 5, 6})},
      // 3 rounds to 2: each new pixel covers one and a half source pixels.
      {"odd side by area", Picture(3, 1, 1, {0, 90, 180}), 1, Picture(2, 1, 1, {30, 150})},
      {"a side never below 1", Picture(2, 1, 1, {10, 30}), 2, Picture(1, 1, 1, {20})},
      // Red beside clear black: the colour stays red, the cover halves.
      {"clear ground does not darken", Picture(2, 1, 4, {200, 0, 0, 255, 0, 0, 0, 0}), 1,
       Picture(1, 1, 4, {200, 0, 0, 128})},
      {"all clear: plain average", Picture(2, 1, 2, {100, 0, 50, 0}), 1, Picture(1, 1, 2, {75, 0})},
  };
  for (const auto& c : cases) {
    const DrawnImage out = ShrinkImage(c.in, c.shift);
    EXPECT_EQ(out.width, c.out.width) << c.what;
    EXPECT_EQ(out.height, c.out.height) << c.what;
    EXPECT_EQ(out.channels, c.out.channels) << c.what;
    EXPECT_EQ(out.pixels, c.out.pixels) << c.what;
  }
}

TEST(QualityScale, ShrinksOnlyTheScenePictures) {
  // The decision rests on the name alone, so no pictures have to exist for these rows.
  const struct {
    const char* name;
    bool scaled;
  } cases[] = {
      {"textures/room.png", true},
      {"textures/caption.fr.png", true},
      {"levels/clockroom_01.png", true},
      {"textures/loading_1024x768.png", false},  // fitted from the size in its name
      {"textures/intro.2048x1536.fr.png", false},
      {"fonts/main.png", false},                    // the glyph file gives pixel rectangles
      {"cursors.png", false},                       // cut into cells
      {"buttons.langs.png", false},
      {"btn_body.png", false},                      // tiled by its pixel width
      {"textures/old.raw", false},                  // the raw format has one size
      {"_raw.full.Win32/_object_0.ani.raw", false},
      {"textures/notes.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsScaledForQuality(c.name), c.scaled) << c.name;
  EXPECT_EQ(QualityShift("HD"), 0u);
  EXPECT_EQ(QualityShift("MD"), 1u);
  EXPECT_EQ(QualityShift("SD"), 2u);
  // An unknown name gives a value of its own, because 0 already means HD, which keeps the full
  // size.
  EXPECT_EQ(QualityShift("XD"), kNoQuality);
}

TEST(QualityScale, PackWithAQualityShrinksTheScenePicturesOnly) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  DrawnImage picture;
  picture.width = 16;
  picture.height = 12;
  picture.channels = 4;
  picture.pixels.assign(16 * 12 * 4, 200);
  const Bytes png = Png(picture);
  // These entries get the very same PNG bytes as room.png, even notes.txt, so a difference after
  // packing can come only from the name.
  const std::string kept[] = {"fonts/main.png", "cursors.png", "textures/loading_16x12.png", "notes.txt"};
  for (const std::string& name : kept) folder.Write("in/" + name, png);
  folder.Write("in/textures/room.png", png);
  Bytes jpeg;
  DrawnImage rgb = picture;
  rgb.channels = 3;
  // Cutting the buffer from 768 to 576 bytes gives a valid three-channel picture because all bytes
  // are 200. With varied pixels it would mix up the channels.
  rgb.pixels.resize(16 * 12 * 3);
  ASSERT_TRUE(EncodeJPEG(rgb, JpegOptions{}, &jpeg));
  folder.Write("in/textures/wall.jpg", jpeg);

  const struct {
    const char* quality;
    // The sizes expected from 16 x 12 after shifts of 0, 1 and 2.
    u32 width, height;
  } qualities[] = {{"HD", 16, 12}, {"MD", 8, 6}, {"SD", 4, 3}};
  for (const auto& q : qualities) {
    const std::string pak = folder.Path(std::string("q.") + q.quality + ".pak");
    // Each quality unpacks into its own folder, so files left by an earlier round can't satisfy
    // the checks.
    const std::string out = folder.Path(std::string("out.") + q.quality);
    ASSERT_EQ(Seekdata({"pack", folder.Path("in"), pak, "--quality", q.quality}).status, 0) << q.quality;
    ASSERT_EQ(Seekdata({"unpack", pak, out}).status, 0) << q.quality;
    for (const char* name : {"/textures/room.png", "/textures/wall.jpg"})
      EXPECT_EQ(DecodedPictureSize(out + name), std::make_pair(q.width, q.height)) << q.quality << name;
    for (const std::string& name : kept) {
      Bytes unpacked;
      ASSERT_TRUE(ReadFileBytes(out + "/" + name, &unpacked)) << name;
      // Compares bytes rather than sizes, so decoding an entry and encoding it again would fail as
      // well.
      EXPECT_EQ(unpacked, png) << q.quality << " " << name;
    }
  }
  // An unknown quality must fail instead of packing at full size.
  EXPECT_NE(Seekdata({"pack", folder.Path("in"), folder.Path("x.pak"), "--quality", "XD"}).status, 0);
  // A picture the game cannot read stops the packing rather than going in unshrunk.
  folder.Write("in/textures/broken.png", BytesOf("not a picture"));
  // The broken picture is added after the other runs, because it stays in the input folder and
  // would stop them too. Its name puts it among the scaled pictures, so MD has to decode it.
  const CommandRun broken = Seekdata({"pack", folder.Path("in"), folder.Path("b.pak"), "--quality", "MD"});
  EXPECT_NE(broken.status, 0);
  EXPECT_NE(broken.err.find("broken.png"), std::string::npos) << broken.err;
}

}  // namespace
