// "seekdata check" on image files: the engine's decoder as the game loads them.
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "SeekData/Check.h"

namespace {

using namespace imagetest;

TEST(ImageCheck, ReportsSizeOrTheReason) {
  TestFolder folder;
  const struct {
    const char* name;
    Bytes data;
    bool ok;
    const char* found;
  } cases[] = {
      {"a.PNG", Png(DrawPattern(8, 4, 4)), true, "image: 8 x 4, 32 bits"},
      {"b.jpg", Jpeg(TwoBands(16, 16, 1)), true, "image: 16 x 16, 8 bits"},
      {"c.tga", EncodeTGA(DrawPattern(2, 2, 3), true), true, "image: 2 x 2, 24 bits"},
      {"d.raw", EncodeRAW(DrawPattern(256, 256, 3)), true, "image: 256 x 256, 24 bits"},
      // The game takes any size (the splash cards are 1024 x 768).
      {"e.png", Png(DrawPattern(3, 5, 3)), true, "image: 3 x 5, 24 bits"},
      {"f.jpg", Bytes(10, 0), false, "image: error: not a picture the game reads (0x8003000D)"},
      {"g.ani.raw", Bytes(3, 0), false, "modifiers: error: "},  // item modifiers keep their own reader
  };
  for (const auto& c : cases) {
    bool ok = false;
    const std::string path = folder.Write(c.name, c.data);
    const std::string line = CheckFile(path, &ok);
    EXPECT_EQ(ok, c.ok) << line;
    EXPECT_EQ(line.rfind(path + ": " + c.found, 0), 0u) << line;
  }
}

}  // namespace
