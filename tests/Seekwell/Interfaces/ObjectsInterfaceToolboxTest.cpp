// The toolbox window: its close-button key, its parameter check, the close-button test of a
// release (with the press before it and the click sound), and its saved state.
#include <cstring>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Managers/SurroundManager.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/ObjectsFixture.h"
#include "World/SeekwellWorld.h"
#include "Seekwell/ChunkFile.h"

namespace {


// A toolbox window whose picking is a double: the item under a point is the point's x (a
// negative x is on no item).
class PickingToolbox : public CObjectsInterfaceToolbox {
 public:
  using CObjectsInterfaceToolbox::CObjectsInterfaceToolbox;
  i32 PickElement(f32 x, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (x < 0.0f) return ERR_FAILED;
    *pick = {m_nIndex, static_cast<u32>(x), 0, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  i32 HitTestPick(f32 x, f32, PickRecord* pick) override {
    return x >= 0.0f && static_cast<u32>(x) == pick->m_nElement ? 0 : ERR_FAILED;
  }
};

class NotingSounds : public CSurroundManager {
 public:
  using CSurroundManager::CSurroundManager;
  i32 PlayNegativeClickSound() override {
    played.push_back("negative");
    return 0;
  }
  i32 PlayItemClickSound(u32 object, u32 position) override {
    played.push_back("item " + std::to_string(object) + " " + std::to_string(position));
    return 0;
  }
  std::vector<std::string> played;
};

class ToolboxWindowTest : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UsePacker(ObjectFiles(0, SimpleObject(3, "toolbox")));
    window = Make();
    world.m_pSurroundManager = &sounds;
  }
  void TearDown() override {
    world.m_pSurroundManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }
  // A loaded toolbox window with the items "item0" to "item2".
  PickingToolbox* Make() {
    objects.push_back(std::make_unique<PickingToolbox>(s, 0, 0));
    auto* made = static_cast<PickingToolbox*>(objects.back().get());
    EXPECT_EQ(made->m_nType, 260u);
    EXPECT_EQ(made->Load(), 0);
    EXPECT_EQ(ReadElementFile(made, 0), 0);
    return made;
  }
  i32 SetParameter(const char* key, const char* value) {
    return CallHostFunction(window, &CObjectsBase::setObjectParameters, {key, value});
  }
  // The object's chunk as the profile holds it.
  static std::vector<u8> Save(CObjectsBase* object) {
    return SavedObjectFile(object);
  }
  static i32 Load(CObjectsBase* object, const std::vector<u8>& file) {
    return LoadObjectFile(object, file);
  }

  PickingToolbox* window = nullptr;
  NotingSounds sounds{world.m_pSharedInfos};
};

// The close button is an item named by the script; an unknown name is accepted and leaves no
// button, which the parameter check reports; other keys are refused.
TEST_F(ToolboxWindowTest, CloseButtonKey) {
  EXPECT_EQ(window->m_nCloseButton, -1);
  EXPECT_EQ(window->CheckParameters(), ERR_FAILED);
  const struct {
    const char* key;
    const char* value;
    i32 result, button;
  } cases[] = {
      {"toolbox_message_close_button", "item2", SCRIPT_DONE, 2},
      {"toolbox_message_close", "item1", ERR_FAILED, 2},
      {"toolbox_message_close_button", "item1", SCRIPT_DONE, 1},
      {"toolbox_message_close_button", "lid", SCRIPT_DONE, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    EXPECT_EQ(SetParameter(c.key, c.value), c.result);
    EXPECT_EQ(window->m_nCloseButton, c.button);
    EXPECT_EQ(window->CheckParameters(), c.button == -1 ? ERR_FAILED : 0);
  }
}

// Both the press and the release must be on the close button; a hit plays the button's click
// sound, or the negative sound when it has none, unless the sound is off.
TEST_F(ToolboxWindowTest, CloseButtonHitNeedsPressAndRelease) {
  ASSERT_EQ(SetParameter("toolbox_message_close_button", "item1"), SCRIPT_DONE);
  const struct {
    const char* name;
    f32 press, release;
    u8 sound;
    u32 clickSound;
    i32 result;
    std::vector<std::string> played;
  } cases[] = {
      {"press and release on the button", 1.0f, 1.0f, 1, 0, TOOLBOX_CLOSE_BUTTON_HIT, {"negative"}},
      {"the button's own sound", 1.0f, 1.0f, 1, 2, TOOLBOX_CLOSE_BUTTON_HIT, {"item 0 2"}},
      {"sound off", 1.0f, 1.0f, 0, 2, TOOLBOX_CLOSE_BUTTON_HIT, {}},
      {"press outside, release on the button", 0.0f, 1.0f, 1, 0, 0, {}},
      {"press on the button, release outside", 1.0f, 2.0f, 1, 0, 0, {}},
      {"release on no item", 1.0f, -1.0f, 1, 0, 0, {}},
      {"another item", 2.0f, 2.0f, 1, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sounds.played.clear();
    window->GetElement(1)->m_nClickSound = c.clickSound;
    s->m_fMouseDownX = c.press;
    EXPECT_EQ(window->HitTestButtons(c.release, 0.0f, 0.0f, c.sound), c.result);
    EXPECT_EQ(sounds.played, c.played);
  }
}

// The close button comes back with the object's state; a saved button the object does not
// have, or a state without the button, is refused.
TEST_F(ToolboxWindowTest, SavedCloseButton) {
  ASSERT_EQ(SetParameter("toolbox_message_close_button", "item2"), SCRIPT_DONE);
  std::vector<u8> file = Save(window);
  PickingToolbox* restored = Make();
  ASSERT_EQ(Load(restored, file), 0);
  EXPECT_EQ(restored->m_nCloseButton, 2);

  // The button is the last word of the chunk's data (its length is the header's fifth word).
  u32 dataLength = 0;
  std::memcpy(&dataLength, file.data() + 16, 4);
  const size_t at = UTILS_CHUNK_HEADER_SIZE + dataLength - 4;
  for (u32 word : {3u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(word);
    std::memcpy(file.data() + at, &word, 4);
    restored->m_nCloseButton = 1;
    EXPECT_EQ(Load(restored, file), word == 0xFFFFFFFFu ? 0 : ERR_FAILED);
    EXPECT_EQ(restored->m_nCloseButton, word == 0xFFFFFFFFu ? -1 : 1);
  }

  TestObject plain(s, 0, 260);
  ASSERT_EQ(plain.Load(), 0);
  ASSERT_EQ(ReadElementFile(&plain, 0), 0);
  EXPECT_EQ(Load(restored, Save(&plain)), ERR_FAILED);
  plain.Release();
}

}  // namespace
