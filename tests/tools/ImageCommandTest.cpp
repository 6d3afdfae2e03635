// seekdata's image command: pictures drawn by code in every encoding the game reads.
#include <gtest/gtest.h>

#include "SeekdataRun.h"
#include "TestFolder.h"

namespace {

TEST(ImageCommand, DrawsPicturesTheGameReads) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  // Colours are RRGGBB in hexadecimal, with a colon between two of them. Two more digits add
  // alpha, so FFFFFF80 gives a 32-bit picture while the six-digit rows give 24 bits.
  const struct {
    const char* file;
    const char* width;
    const char* colours;
    const char* line;
  } cases[] = {
      {"sky.png", "64", "203040:80A0C0", "image: 64 x 32, 24 bits"},
      {"glass.png", "16", "FFFFFF80", "image: 16 x 32, 32 bits"},
      {"wall.jpg", "64", "C0B090:605040", "image: 64 x 32, 24 bits"},
      {"floor.tga", "32", "806040", "image: 32 x 32, 24 bits"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Path(c.file);
    // Stops the test on failure, as check would otherwise have no picture to read.
    ASSERT_EQ(Seekdata({"image", c.width, "32", c.colours, path}).status, 0) << c.file;
    const CommandRun run = Seekdata({"check", path});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, path + ": " + c.line + "\n");
  }
  // The raw image is the engine's 256 x 256 R G B format and nothing else.
  EXPECT_EQ(Seekdata({"image", "256", "256", "102030", folder.Path("ok.raw")}).status, 0);
  EXPECT_EQ(Seekdata({"image", "128", "256", "102030", folder.Path("bad.raw")}).status, 1);
}

TEST(ImageCommand, RefusesWhatItCannotDraw) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  // Each row breaks one argument: a side of 0 or 5000, five digits, letters that aren't
  // hexadecimal, an empty second colour after the colon, alpha for a JPEG, which can't hold it, an
  // unsupported extension, and a number with a letter behind it.
  const std::vector<std::vector<std::string>> refused = {
      {"image", "0", "8", "102030", folder.Path("a.png")},       {"image", "8", "5000", "102030", folder.Path("a.png")},
      {"image", "8", "8", "10203", folder.Path("a.png")},        {"image", "8", "8", "1020zz", folder.Path("a.png")},
      {"image", "8", "8", "102030:", folder.Path("a.png")},      {"image", "8", "8", "10203080", folder.Path("a.jpg")},
      {"image", "8", "8", "102030", folder.Path("a.bmp")},       {"image", "8x", "8", "102030", folder.Path("a.png")},
  };
  for (const auto& args : refused) EXPECT_EQ(Seekdata(args).status, 1) << args[1] << " " << args[2] << " " << args[3];
}

}  // namespace
