// The toolbar base: its three element keys, its parameter check, its queries and its saved
// state (kept in order, refused when damaged).
#include <cstring>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceToolbar.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ObjectsFixture.h"
#include "World/SeekwellWorld.h"
#include "Seekwell/ChunkFile.h"

namespace {

constexpr u32 kNoToolbarObject = 0xFFFFFFFFu;

class ToolbarTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UsePacker(ObjectFiles(0, SimpleObject(4, "toolbar")));
    toolbar = Make();
  }
  // A loaded toolbar with the elements "item0" to "item3".
  CObjectsInterfaceToolbar* Make() {
    objects.push_back(std::make_unique<CObjectsInterfaceToolbar>(s, 0, 0));
    auto* made = static_cast<CObjectsInterfaceToolbar*>(objects.back().get());
    EXPECT_EQ(made->m_nType, 266u);
    EXPECT_EQ(made->Load(), 0);
    EXPECT_EQ(ReadElementFile(made, 0), 0);
    return made;
  }
  i32 SetParameter(const char* key, const char* value) {
    return CallHostFunction(toolbar, &CObjectsBase::setObjectParameters, {key, value});
  }
  static std::vector<u8> Save(CObjectsBase* object) {
    return SavedObjectFile(object);
  }
  static i32 Load(CObjectsBase* object, const std::vector<u8>& file) {
    return LoadObjectFile(object, file);
  }

  CObjectsInterfaceToolbar* toolbar = nullptr;
};

// The three keys take element names (the later value wins); another key with an element name
// is done without a value; an unknown name fails whatever the key and changes nothing. The
// check passes once all three are named.
TEST_F(ToolbarTest, ElementKeys) {
  EXPECT_EQ(toolbar->CheckParameters(), ERR_FAILED);
  const struct {
    const char* key;
    const char* value;
    i32 result;
    u32 prev, next, box;
  } cases[] = {
      {"toolbar_click_prev", "item1", SCRIPT_DONE, 1, kNoToolbarObject, kNoToolbarObject},
      {"toolbar_click_next", "item2", SCRIPT_DONE, 1, 2, kNoToolbarObject},
      {"toolbar_boundingbox", "lid", ERR_FAILED, 1, 2, kNoToolbarObject},
      {"toolbar_boundingbox", "item0", SCRIPT_DONE, 1, 2, 0},
      {"toolbar_boundingbox", "item3", SCRIPT_DONE, 1, 2, 3},
      {"Toolbar_click_prev", "item0", SCRIPT_DONE_NOVALUE, 1, 2, 3},
      {"other", "item0", SCRIPT_DONE_NOVALUE, 1, 2, 3},
      {"other", "lid", ERR_FAILED, 1, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    EXPECT_EQ(SetParameter(c.key, c.value), c.result);
    EXPECT_EQ(toolbar->m_nPrevButton, c.prev);
    EXPECT_EQ(toolbar->m_nNextButton, c.next);
    EXPECT_EQ(toolbar->m_nBoundingBox, c.box);
    EXPECT_EQ(toolbar->CheckParameters(), c.box == kNoToolbarObject ? ERR_FAILED : 0);
  }
  ScriptHostCall query{};
  EXPECT_EQ(toolbar->getObjectParameters(&query), SCRIPT_DONE_NOVALUE);
}

// The three elements come back in the order previous, next, bounding box; an index the object
// does not have, or a state that ends early, is refused and keeps the elements.
TEST_F(ToolbarTest, SavedElements) {
  ASSERT_EQ(SetParameter("toolbar_click_prev", "item1"), SCRIPT_DONE);
  ASSERT_EQ(SetParameter("toolbar_click_next", "item2"), SCRIPT_DONE);
  ASSERT_EQ(SetParameter("toolbar_boundingbox", "item3"), SCRIPT_DONE);
  std::vector<u8> file = Save(toolbar);
  CObjectsInterfaceToolbar* restored = Make();
  ASSERT_EQ(Load(restored, file), 0);
  EXPECT_EQ(restored->m_nPrevButton, 1u);
  EXPECT_EQ(restored->m_nNextButton, 2u);
  EXPECT_EQ(restored->m_nBoundingBox, 3u);

  u32 dataLength = 0;
  std::memcpy(&dataLength, file.data() + 16, 4);
  const size_t end = UTILS_CHUNK_HEADER_SIZE + dataLength;
  u32 words[3];
  std::memcpy(words, file.data() + end - 12, 12);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], 2u);
  EXPECT_EQ(words[2], 3u);
  for (size_t slot = 0; slot < 3; ++slot) {
    for (u32 word : {4u, 0xFFFFFFFEu, kNoToolbarObject}) {
      SCOPED_TRACE(std::to_string(slot) + " " + std::to_string(word));
      std::vector<u8> damaged = file;
      std::memcpy(damaged.data() + end - 12 + slot * 4, &word, 4);
      restored->m_nPrevButton = restored->m_nNextButton = restored->m_nBoundingBox = 0;
      EXPECT_EQ(Load(restored, damaged), word == kNoToolbarObject ? 0 : ERR_FAILED);
      const u32 expected[3] = {word == kNoToolbarObject && slot == 0 ? kNoToolbarObject : (word == kNoToolbarObject ? 1u : 0u),
                               word == kNoToolbarObject && slot == 1 ? kNoToolbarObject : (word == kNoToolbarObject ? 2u : 0u),
                               word == kNoToolbarObject && slot == 2 ? kNoToolbarObject : (word == kNoToolbarObject ? 3u : 0u)};
      EXPECT_EQ(restored->m_nPrevButton, expected[0]);
      EXPECT_EQ(restored->m_nNextButton, expected[1]);
      EXPECT_EQ(restored->m_nBoundingBox, expected[2]);
    }
  }

  TestObject plain(s, 0, 266);
  ASSERT_EQ(plain.Load(), 0);
  ASSERT_EQ(ReadElementFile(&plain, 0), 0);
  EXPECT_EQ(Load(restored, Save(&plain)), ERR_FAILED);
  plain.Release();
}

}  // namespace
