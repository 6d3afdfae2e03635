// The level base, the exploration scene and the levels without a game: the parameter parsers,
// the script requests, and the "finished" wait run end to end through the command and script
// managers.
#include <climits>
#include <cstring>

#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "MiniGames/MiniGameLevels.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

TEST(LevelParsers, ColRowReadsTwoNumbersAsTheFormattedScanDoes) {
  struct Case {
    const char* text;
    i32 first, second;
  } cases[] = {
      {"4x3", 4, 3},       {"4x3abc", 4, 3},   {"4x 3", 4, 3},       {"4 x3", -1, -1},
      {"4X3", -1, -1},     {"4", -1, -1},      {"", -1, -1},         {"x3", -1, -1},
      {"  -2x+5", -2, 5},  {"1x1", 1, 1},      {"abc", -1, -1},      {"4x", -1, -1},
      {"99999999999x-99999999999", INT_MAX, INT_MIN},                {"-x3", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    i32 first = 7, second = 7;
    CObjectsLevel::ParseColRow(c.text, &first, &second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
  i32 first = 7, second = 7;
  CObjectsLevel::ParseColRow(nullptr, &first, &second);
  EXPECT_EQ(first, -1);
}

TEST(LevelParsers, GridSizesKeepTheLowByteRaisedToTwo) {
  struct Case {
    i32 value;
    u8 stored;
  } cases[] = {{1, 2}, {0, 2}, {-1, 255}, {256, 2}, {257, 2}, {300, 44}, {3, 3}, {INT_MIN, 2}};
  for (const Case& c : cases) EXPECT_EQ(CObjectsLevel::ColRowByte(c.value), c.stored) << c.value;
}

TEST(LevelParsers, IntegersAsTheCLibraryReadsThemSaturating) {
  struct Case {
    const char* text;
    i32 value;
  } cases[] = {{"12", 12}, {" -7z", -7}, {"+3", 3}, {"", 0}, {"z1", 0}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(CObjectsLevel::ParseInt(c.text), c.value) << c.text;
}

TEST(LevelParsers, HexColorsReadEightDigitsAfterALowerCasePrefix) {
  constexpr u32 kDefault = 0x12345678u;
  struct Case {
    const char* text;
    u32 color;
  } cases[] = {
      {"0xFFFFFFFF", 0xFFFFFFFFu}, {"0x80ffff00", 0x80FFFF00u}, {"0x80FFFF00", 0x80FFFF00u},
      {"0X80FFFF00", kDefault},    {"80FFFF00", kDefault},      {"0x0123456789", 0x01234567u},
      {"0xFF", kDefault},          {"0x", kDefault},            {"", kDefault},
      // A character that is no hex digit gives (code - '0' - 7) mod 16.
      {"0x0000000G", 0x0u},        {"0x0000000z", 0x3u},        {"0x0000000 ", 0x9u},
  };
  for (const Case& c : cases) EXPECT_EQ(CObjectsLevel::ParseHexColor(c.text, kDefault), c.color) << c.text;
  EXPECT_EQ(CObjectsLevel::ParseHexColor(nullptr, kDefault), kDefault);
}

class LevelTest : public LevelHarness {
 protected:
  static std::vector<LevelItem> Room() {
    return {{"background", -512, -384, 512, 384}, {"key", -20, -10, 20, 10, 100.0f, 50.0f, 3}};
  }
};

TEST_F(LevelTest, AbuseSwitchesTheMisclickCountAndResetsTheFlashlight) {
  auto* level = MakeLevel<CObjectsLevelPair>(0, Room());
  EXPECT_EQ(level->m_nType, 519u);
  struct Case {
    const char* key;
    const char* value;
    u8 before, after;
    i32 answer;
    u32 resets;
  } cases[] = {
      {"abuse", "off", 1, 0, SCRIPT_DONE, 1}, {"abuse", "on", 0, 1, SCRIPT_DONE, 1},
      {"abuse", "ON", 0, 0, SCRIPT_DONE, 1},  {"abuse", "", 1, 1, SCRIPT_DONE, 1},
      {"Abuse", "on", 0, 0, SCRIPT_DONE_NOVALUE, 0}, {"event", "skip", 0, 0, SCRIPT_DONE_NOVALUE, 0},
      {"flashlight", "on", 0, 0, SCRIPT_DONE_NOVALUE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    level->m_bNotInterface = c.before;
    level->flashlightResets = 0;
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {c.key, c.value}), c.answer);
    EXPECT_EQ(level->m_bNotInterface, c.after);
    EXPECT_EQ(level->flashlightResets, c.resets);
    EXPECT_EQ(level->m_nLevelFlags, 0u);
  }
  // An interface does not take the key, even through the level's handler.
  level->m_nType = 257;
  level->m_bNotInterface = 0;
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"abuse", "on"}), SCRIPT_DONE_NOVALUE);
  EXPECT_EQ(level->m_bNotInterface, 0);
  EXPECT_EQ(level->flashlightResets, 0u);
}

TEST_F(LevelTest, TheSceneShowsTheFlashlightOverItsItemsWhileTheScriptWantsIt) {
  auto* scene = MakeLevel<CObjectsLevelExploration>(0, Room());
  EXPECT_EQ(scene->m_nType, 513u);
  scene->m_nLevelFlags = 0x10;  // another bit of the word stays as it is
  struct Case {
    const char* key;
    const char* value;
    u32 flags;
    i32 answer;
    u32 resets;
  } cases[] = {
      {"flashlight", "on", 0x12, SCRIPT_DONE, 1},  {"flashlight", "on", 0x12, SCRIPT_DONE, 1},
      {"flashlight", "ON", 0x12, SCRIPT_DONE, 1},  {"abuse", "on", 0x12, SCRIPT_DONE, 1},
      {"flashlight", "off", 0x10, SCRIPT_DONE, 1}, {"flashlight", "off", 0x10, SCRIPT_DONE, 1},
      {"light", "on", 0x10, SCRIPT_DONE_NOVALUE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    scene->flashlightResets = 0;
    EXPECT_EQ(Call(scene, &CObjectsBase::setObjectExtraRender, {c.key, c.value}), c.answer);
    EXPECT_EQ(scene->m_nLevelFlags, c.flags);
    EXPECT_EQ(scene->flashlightResets, c.resets);
  }
  EXPECT_EQ(scene->m_bNotInterface, 1);

  // The flashlight is updated and drawn with the scene only while the flag is set.
  Frame(scene);
  EXPECT_EQ(flashlight.updates + flashlight.draws, 0u);
  ASSERT_EQ(Call(scene, &CObjectsBase::setObjectExtraRender, {"flashlight", "on"}), SCRIPT_DONE);
  Frame(scene);
  Frame(scene);
  EXPECT_EQ(flashlight.updates, 2u);
  EXPECT_EQ(flashlight.draws, 2u);

  // A scene takes no parameters and has no game to reset or finish.
  EXPECT_EQ(Call(scene, &CObjectsBase::setObjectParameters, {"pair_count", "4"}), ERR_FAILED);
  EXPECT_EQ(Call(scene, &CObjectsBase::_waitForEvent, {"finished"}), ERR_FAILED);
  EXPECT_EQ(Call(scene, &CObjectsBase::_waitForEvent, {"reset"}), ERR_FAILED);
  EXPECT_EQ(scene->m_bFinishedWaiter, 0);
}

TEST_F(LevelTest, TheLevelsWithoutAGameTakeAnyParameterDealNothingAndNeverFinish) {
  CObjectsLevel* levels[] = {MakeLevel<CObjectsLevelPair>(0, Room()), MakeLevel<CObjectsLevelMemory>(1, Room()),
                             MakeLevel<CObjectsLevelShoot>(2, Room())};
  const u32 types[] = {519, 518, 515};
  for (u32 i = 0; i < 3; ++i) {
    CObjectsLevel* level = levels[i];
    SCOPED_TRACE(level->m_nType);
    EXPECT_EQ(level->m_nType, types[i]);
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"pair_count", "4"}), SCRIPT_DONE);
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"", ""}), SCRIPT_DONE);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"shuffle"}), ERR_FAILED);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}, 0), SCRIPT_SUSPEND);
    const u32 completions = levelServices.completions;
    // Neither a skip nor the "skip" request tells the script anything.
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"event", "skip"}), SCRIPT_DONE_NOVALUE);
    EXPECT_EQ(level->OnSkip(), 0);
    EXPECT_EQ(levelServices.completions, completions);
    EXPECT_EQ(level->m_bFinishedWaiter, 1);
    // Their state is the game object's and the level's "finished" waiter (a byte and the call
    // record): nothing of the class is written after it.
    CUtilsStreamStatic stream(ChunkFile::kMemoryFlags, nullptr, 0, nullptr);
    stream.Open();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr);
    EXPECT_EQ(level->SaveStateEx(&tree, chunk), 0);
    EXPECT_EQ(chunk->GetDataLength(), 5u);
    EXPECT_EQ(level->LoadState(nullptr), ERR_FAILED);
  }
}

// The usual script of a puzzle: configure, deal, wait for the end, go on.
const char kLevelPuzzleScript[] =
    "export var step = 0;\n"
    "function OnStart() {\n"
    "  setObjectParameters(\"pair_count\", \"4\");\n"
    "  _waitForEvent(\"reset\");\n"
    "  step = 1;\n"
    "  _waitForEvent(\"finished\");\n"
    "  step = step + 1;\n"
    "  return 1;\n"
    "}\n";

TEST_F(LevelTest, AScriptWaitingForTheEndGoesOnTheFrameAfterTheLevelSaysSo) {
  auto* level = MakeLevel<CObjectsLevelMemory>(0, Room(), kLevelPuzzleScript);
  Frame(level);
  Frame(level);
  EXPECT_EQ(Global(level, "step"), 1u);
  level->NotifyFinished();
  EXPECT_EQ(Global(level, "step"), 1u);  // on the next update of the script manager
  Frame(level);
  EXPECT_EQ(Global(level, "step"), 2u);
  // Again, with no call waiting: nothing is resumed, nothing breaks.
  const u32 completions = levelServices.completions;
  level->NotifyFinished();
  Frame(level);
  EXPECT_EQ(levelServices.completions, completions);
  EXPECT_EQ(Global(level, "step"), 2u);
}

// The wait in a message handler while the start event waits for a click: the end resumes the
// handler, not the start event.
const char kHandlerScript[] =
    "export var started = 0; export var heard = 0;\n"
    "function OnStart() { _waitForEvent(\"clicked\"); started = 1; return 1; }\n"
    "function OnReceiveMessage(text, w, l) { _waitForEvent(\"finished\"); heard = w; return 1; }\n";

TEST_F(LevelTest, TheEndResumesTheCallThatWaitsForItWhateverItsRecord) {
  auto* level = MakeLevel<CObjectsLevelShoot>(0, Room(), kHandlerScript);
  levelServices.currentLevel = 0;
  char* text = static_cast<char*>(UTILS_ALLOC(4));
  std::memcpy(text, "end", 4);
  ASSERT_EQ(level->PostObjectMessage(text, 7, 0), 0);
  Frame(level);
  Frame(level);
  ASSERT_EQ(level->m_bFinishedWaiter, 1);
  EXPECT_NE(level->m_hScriptResume.word1, 0u);
  level->NotifyFinished();
  Frame(level);
  EXPECT_EQ(Global(level, "heard"), 7u);
  EXPECT_EQ(Global(level, "started"), 0u);
}

}  // namespace
