// The full-screen pictures: design sizes read from their file names.
#include <gtest/gtest.h>

#include <string>

#include "World/PictureNames.h"

// The size stands after the last "_" or, when a longer dotted part is left once the extension
// and the language parts are cut, after its "."; a size of 0 or a missing number is absent.
TEST(Splashscreens, SizeFromFileName) {
  struct Case {
    const char16_t* name;
    i32 width, height;
  };
  const Case cases[] = {
      {u"splashscreen_1_1024x768.jpg", 1024, 768},
      {u"textures/intro.2048x1536.fr.png", 2048, 1536},
      {u"textures/intro.2048x1536.png", 2048, 1536},
      {u"textures/loading_1024x768.fr.png", 1024, 768},
      {u"videos/studio_512x384.ogv", 512, 384},
      {u"intro.png", -1, -1},
      {u"intro_1024x768", -1, -1},         // no extension: nothing is cut, no size is read
      {u"logo_1024.png", -1, -1},          // one number only
      {u"logo_1024x.png", -1, -1},
      {u"logo_x768.png", -1, -1},
      {u"logo_0x0.png", -1, -1},           // nothing can be fitted from a size of 0
      {u"logo_1024x0.png", -1, -1},
      {u"logo_-4x768.png", -1, -1},
      {u"logo_99999999999x768.png", -1, -1},
      {u"", -1, -1},
  };
  for (const Case& c : cases) {
    const PictureSize size = ParseSizeFromFileName(c.name);
    const std::string shown(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(size.nWidth, c.width) << shown;
    EXPECT_EQ(size.nHeight, c.height) << shown;
  }
  EXPECT_EQ(ParseSizeFromFileName(nullptr).nWidth, -1);
}
