// The cause a failed load leaves for the error box: the text names the file and what is wrong
// with it (missing, or which damage its reader found), and the code is the reader's.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Orvane3D/ImageTestSupport.h"
#include "OrvaneUtils/ResultCodes.h"
#include "Seekwell/ObjectsFixture.h"

namespace {

constexpr char kPicture[] = "textures/pantry.png";

class LoadFailureTextTest : public ObjectsFixture {};

// A level whose first item is drawn with the picture, its files in the packer; each case
// replaces or leaves out one of them, then loads the level as a switch to it does.
TEST_F(LoadFailureTextTest, TheTextNamesTheFileAndTheCause) {
  const Bytes picture = imagetest::Png(DrawPattern(8, 8, 3));
  const ObjectDescription level = SimpleObject(2, "pantry");
  const Bytes elements = WriteObjectFile(level);
  ObjectDescription outside = level;
  outside.items[1].parent = 7;
  struct Case {
    const char* what;
    std::optional<Bytes> picture;   // none: not in the packer
    std::optional<Bytes> elements;  // none: not in the packer
    std::string text;  // empty: the level loads
    i32 code;
  };
  const std::string elementFile = FileName(0, ".raw");
  const std::vector<Case> cases = {
      {"a truncated picture", imagetest::Cut(picture, picture.size() / 2), elements,
       "Damaged file: textures/pantry.png (truncated)", ERR_IMAGE_TRUNCATED},
      {"a picture claiming 60000 x 60000", imagetest::PngClaiming(60000, 60000), elements,
       "Damaged file: textures/pantry.png (picture too large)", ERR_IMAGE_TOO_LARGE},
      {"a missing picture", std::nullopt, elements, "Missing file: textures/pantry.png", ERR_TEXTURE_MISSING},
      {"a truncated element file", picture, imagetest::Cut(elements, elements.size() - 3),
       "Damaged file: " + elementFile + " (truncated)", ERR_FAILED},
      {"an element file naming an item outside its table", picture, WriteObjectFile(outside),
       "Damaged file: " + elementFile + " (an item's kind or index outside its table)", ERR_INVALID_DATA},
      {"a missing element file", picture, std::nullopt, "Missing file: " + elementFile, ERR_FILE_NOT_FOUND},
      // Last: the picture it loads stays shared by name for the cases after it.
      {"every file sound", picture, elements, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PackerEntry> files = ObjectFiles(0, level);
    files[1].data = BuildMesh3dx(MakeItemMesh(level, {kPicture}));
    if (c.elements) {
      files[0].data = *c.elements;
    } else {
      files.erase(files.begin());
    }
    if (c.picture) files.push_back({kPicture, *c.picture});
    UsePacker(files);
    CObjectsBase* object = MakeObject(0);
    s->m_nLastError = 0;
    s->m_szLastError[0] = 0;
    const i32 result = ReadElementFile(object, 0) < 0 ? ERR_FAILED : object->LoadReleaseModel(0);
    EXPECT_EQ(result < 0, !c.text.empty());
    EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), c.text);
    EXPECT_EQ(s->m_nLastError, static_cast<u32>(c.code));
  }
}

}  // namespace
