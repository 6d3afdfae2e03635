// The maze: its keys and rows, the moves of small mazes (corridors, junctions, pushes, switches
// and gates, the goal), the arrows and the keys, the end told once, the pictures drawn on the
// board and the saved maze, whole or damaged.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "Seekwell/MiniGames/LevelFields.h"
#include "MiniGames/MiniGameLevels.h"

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;
using Maze = CObjectsLevelLabyrinthe;

// A maze that records the element functions it runs: "name(character) context type".
class FunctionsMaze : public CObjectsLevelLabyrinthe {
 public:
  using CObjectsLevelLabyrinthe::CObjectsLevelLabyrinthe;
  i32 CallScriptFunction(const char* name, u32 context, u8 resume, ScriptWord* args, u32 typeWord) override {
    char line[128];
    std::snprintf(line, sizeof(line), "%s(%s) %08X %08X", name, reinterpret_cast<const char*>(args[1]), context, typeWord);
    calls.push_back(line);
    return CObjectsLevelLabyrinthe::CallScriptFunction(name, context, resume, args, typeWord);
  }
  std::vector<std::string> calls;
};

// Item indices of the room.
enum : u32 { kBackground, kBoard, kUp, kDown, kLeft, kRight, kReset, kTokenItem, kBlockItem, kGateOn, kGateOff, kSwitchOn, kSwitchOff };

constexpr u32 kKeyUp = 34, kKeyRight = 35, kKeyDown = 36, kKeyLeft = 37;
constexpr u32 U = LABYRINTHE_UP, D = LABYRINTHE_DOWN, L = LABYRINTHE_LEFT, R = LABYRINTHE_RIGHT;

const char kPushSwitch[] =
    "char_gate=D, item_gate_on=gate_on, item_gate_off=gate_off, char_switch=S, item_switch_on=switch_on, "
    "item_switch_off=switch_off, mode=push";

class LabyrintheTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
  }

  // The board is 200 x 100 units at the origin; the arrows stand below it.
  static std::vector<LevelItem> Room() {
    return {{"background", -512, -384, 512, 384},
            {"board", -100, -50, 100, 50},
            {"up", -10, -10, 10, 10, -150, 200},
            {"down", -10, -10, 10, 10, -100, 200},
            {"left", -10, -10, 10, 10, -50, 200},
            {"right", -10, -10, 10, 10, 0, 200},
            {"reset", -10, -10, 10, 10, 50, 200},
            {"token", -5, -5, 5, 5, 300, -300},
            {"block", -5, -5, 5, 5, 320, -300},
            {"gate_on", -5, -5, 5, 5, 340, -300},
            {"gate_off", -5, -5, 5, 5, 360, -300},
            {"switch_on", -5, -5, 5, 5, 380, -300},
            {"switch_off", -5, -5, 5, 5, 400, -300}};
  }

  // A maze with its model loaded (with a script: started).
  template <class Level = CObjectsLevelLabyrinthe>
  RecordingLevel<Level>* MakeMaze(const std::string& script = "") {
    auto* level = MakeLevel<Level>(static_cast<u32>(levelObjects.size()), Room(), script);
    if (script.empty()) EXPECT_EQ(level->LoadReleaseModel(0), 0);
    return level;
  }

  static void Set(CObjectsBase* level, const Keys& keys) {
    for (const auto& [key, value] : keys) {
      ASSERT_EQ(Call(level, &CObjectsBase::setObjectParameters, {key, value}), SCRIPT_DONE) << key << "=" << value;
    }
  }

  // The items, the elements (token T, goal G, walls #, block B of the given mode, a switch S
  // with its gate D in the given mode; function names for the token and block when given) and
  // the rows, then "reset".
  static void Build(Maze* level, const std::vector<const char*>& rows, const char* blockMode = "slide_xy",
                    const char* switchMode = "push", const char* tokenText = "char=T, item=token") {
    const std::string size = std::to_string(std::string(rows[0]).size()) + "x" + std::to_string(rows.size());
    const std::string block = std::string("char=B, item=block, mode=") + blockMode;
    std::string pair = kPushSwitch;
    pair.replace(pair.rfind("push"), 4, switchMode);
    Set(level, {{"labyrinthe_item_name", "board"},
                {"labyrinthe_register_arrow_up", "up"},
                {"labyrinthe_register_arrow_down", "down"},
                {"labyrinthe_register_arrow_left", "left"},
                {"labyrinthe_register_arrow_right", "right"},
                {"labyrinthe_register_arrow_reset", "reset"},
                {"labyrinthe_add_col_row", size.c_str()},
                {"labyrinthe_register_token", tokenText},
                {"labyrinthe_register_goal", "char=G"},
                {"labyrinthe_register_wall", "char=#"},
                {"labyrinthe_register_sliding_block", block.c_str()},
                {"labyrinthe_register_switch_and_gate", pair.c_str()}});
    for (const char* row : rows) Set(level, {{"labyrinthe_add_row", row}});
    ASSERT_EQ(level->CheckParameters(), 0);
    ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  }

  // One arrow key released for one frame, then frames until the token is at rest.
  void Key(Maze* level, u32 code) {
    s->m_abKeyUp[code] = 1;
    level->Update();
    s->m_abKeyUp[code] = 0;
    for (u32 i = 0; i < 300 && level->m_nBusy; ++i) level->Update();
  }
  void Move(Maze* level, u32 direction) {
    static constexpr u32 kCodes[4] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
    Key(level, kCodes[direction]);
  }

  static std::vector<LabyrinthePosition> Cells(const CLabyrintheElement* e) { return e ? e->m_positions : std::vector<LabyrinthePosition>{}; }
  static CLabyrintheElement* Kind(Maze* level, u32 kind) {
    for (const auto& e : level->m_elements) {
      if (e->m_nKind == kind) return e.get();
    }
    return nullptr;
  }
  static CLabyrintheGate* Gate(Maze* level) { return static_cast<CLabyrintheGate*>(Kind(level, LABYRINTHE_GATE)); }
  u32 NullClicks() const {
    u32 n = 0;
    for (const std::string& call : surround.calls) n += call.rfind("null", 0) == 0;
    return n;
  }
};

TEST_F(LabyrintheTest, TheKeysAreTakenOrRefused) {
  auto* level = MakeMaze();
  EXPECT_EQ(level->m_nType, 524u);
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
  } cases[] = {
      {"labyrinthe_item_name", "nothing", ERR_FAILED},
      {"labyrinthe_register_arrow_up", "nothing", ERR_FAILED},
      {"labyrinthe_add_row", "...", ERR_FAILED},  // no grid yet
      {"labyrinthe_add_col_row", "0x3", ERR_FAILED},
      {"labyrinthe_add_col_row", "-1x5", ERR_FAILED},
      {"labyrinthe_add_col_row", "256x2", ERR_FAILED},
      {"labyrinthe_add_col_row", "3", ERR_FAILED},
      {"labyrinthe_add_col_row", "3x2", SCRIPT_DONE},
      {"labyrinthe_register_token", "char=T", ERR_FAILED},  // no picture
      {"labyrinthe_register_token", "char=T, item=nothing", ERR_FAILED},
      {"labyrinthe_register_token", "char=T, item=token", SCRIPT_DONE},
      {"labyrinthe_register_token", "char=U, item=token", ERR_FAILED},  // a second token
      {"labyrinthe_register_goal", "char=G", SCRIPT_DONE},
      {"labyrinthe_register_goal", "char=H", ERR_FAILED},
      {"labyrinthe_register_sliding_block", "char=B, mode=slide_x", ERR_FAILED},
      {"labyrinthe_register_switch_and_gate", "char_gate=D, item_gate_on=gate_on, char_switch=S, "
                                              "item_switch_on=switch_on, mode=sometimes", ERR_FAILED},
      {"labyrinthe_register_switch_and_gate", "char_gate=D, char_switch=S, item_switch_on=switch_on", ERR_FAILED},
      {"labyrinthe_register_wall", "char=#", SCRIPT_DONE},
      {"labyrinthe_register_wall", "char=#", SCRIPT_DONE},
      {"labyrinthe_add_row", "TG#T", ERR_FAILED},  // four characters in three columns
      {"labyrinthe_add_row", " T G ", SCRIPT_DONE},
      {"labyrinthe_add_row", "#", SCRIPT_DONE},
      {"labyrinthe_add_row", "#", ERR_FAILED},  // beyond the rows
      {"wheel_item_name", "x", SCRIPT_DONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {c.key, c.value}), c.answer) << c.key << "=" << c.value;
  }
  EXPECT_EQ(level->m_nColumns, 3u);
  EXPECT_EQ(level->m_nRows, 2u);
  EXPECT_EQ(level->m_nRowsAdded, 2u);
  ASSERT_EQ(level->m_elements.size(), 4u);
  EXPECT_EQ(level->m_pToken, level->m_elements[0].get());
  EXPECT_EQ(level->m_pGoal, level->m_elements[1].get());
  // Spaces are skipped; the last registered element of a character wins; an unknown character
  // is floor.
  const u8 characters[6] = {'T', 'G', 0, '#', 0, 0};
  const i32 elements[6] = {0, 1, -1, 3, -1, -1};
  for (u32 i = 0; i < 6; ++i) {
    EXPECT_EQ(level->m_startGrid[i].character, characters[i]) << i;
    EXPECT_EQ(level->m_startGrid[i].element, elements[i]) << i;
  }
  // The level starts only with its board, reset item and four arrows.
  EXPECT_EQ(level->CheckParameters(), ERR_FAILED);
}

TEST_F(LabyrintheTest, AResetNeedsTheBoardTheGridTheTokenAndTheGoal) {
  const Keys board = {{"labyrinthe_item_name", "board"}};
  const Keys grid = {{"labyrinthe_add_col_row", "3x1"}};
  const Keys token = {{"labyrinthe_register_token", "char=T, item=token"}};
  const Keys goal = {{"labyrinthe_register_goal", "char=G"}};
  const struct Case {
    const char* what;
    std::vector<Keys> keys;
    i32 answer;
  } cases[] = {
      {"no board", {grid, token, goal}, ERR_FAILED},
      {"no grid", {board, token, goal}, ERR_FAILED},
      {"no token", {board, grid, goal}, ERR_FAILED},
      {"no goal", {board, grid, token}, ERR_FAILED},
      {"all four", {board, grid, token, goal}, SCRIPT_DONE},
  };
  for (const Case& c : cases) {
    auto* level = MakeMaze();
    for (const Keys& keys : c.keys) Set(level, keys);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), c.answer) << c.what;
  }
}

// Small mazes: the rows, the moves by arrow key, then where the token and the block are, whether
// the gate is open and the maze finished, and how many moves were refused.
TEST_F(LabyrintheTest, SmallMazesMoveTheTokenAsTheirRulesSay) {
  const struct Case {
    const char* what;
    std::vector<const char*> rows;
    const char* blockMode;
    const char* switchMode;
    std::vector<u32> moves;
    std::vector<LabyrinthePosition> token, block;
    i32 gateOpen;  // -1 no gate
    u8 finished;
    u32 refused;
  } cases[] = {
      {"corridor to its end", {"#####", "T....", "#####"}, "slide_xy", "push", {R}, {{4, 1}}, {}, 0, 0, 0},
      {"corridor back", {"#####", "T....", "#####"}, "slide_xy", "push", {R, L}, {{0, 1}}, {}, 0, 0, 0},
      {"a wall ahead", {"#####", "T..#.", "#####"}, "slide_xy", "push", {R}, {{2, 1}}, {}, 0, 0, 0},
      {"junction: a side opens", {"##.##", "T....", "#####"}, "slide_xy", "push", {R}, {{2, 1}}, {}, 0, 0, 0},
      {"a side open from the start", {"..###", "T....", "#####"}, "slide_xy", "push", {R}, {{4, 1}}, {}, 0, 0, 0},
      {"turn at the junction", {"##.##", "T....", "#####"}, "slide_xy", "push", {R, U}, {{2, 0}}, {}, 0, 0, 0},
      {"blocked every way", {"###", "#T#", "###"}, "slide_xy", "push", {R, U}, {{1, 1}}, {}, 0, 0, 2},
      {"the edge", {"T...."}, "slide_xy", "push", {L, U}, {{0, 0}}, {}, 0, 0, 2},
      {"push one cell", {"TB..."}, "slide_xy", "push", {R}, {{1, 0}}, {{2, 0}}, 0, 0, 0},
      {"slide stops beside a block", {"T..B."}, "slide_xy", "push", {R}, {{2, 0}}, {{3, 0}}, 0, 0, 0},
      {"push up to the edge", {"TB..."}, "slide_xy", "push", {R, R, R, R}, {{3, 0}}, {{4, 0}}, 0, 0, 1},
      {"slide_x pushed up", {".", "B", "T"}, "slide_x", "push", {U}, {{0, 2}}, {{0, 1}}, 0, 0, 1},
      {"slide_y pushed up", {".", "B", "T"}, "slide_y", "push", {U}, {{0, 1}}, {{0, 0}}, 0, 0, 0},
      {"no mode never moves", {"TB."}, "slide", "push", {R}, {{0, 0}}, {{1, 0}}, 0, 0, 1},
      {"a wall behind the block", {"TB#."}, "slide_xy", "push", {R}, {{0, 0}}, {{1, 0}}, 0, 0, 1},
      {"the edge behind the block", {"TB"}, "slide_xy", "push", {R}, {{0, 0}}, {{1, 0}}, 0, 0, 1},
      {"a closed gate behind the block", {"TBD."}, "slide_xy", "push", {R}, {{0, 0}}, {{1, 0}}, 0, 0, 1},
      {"a closed gate stops", {"T.D.G"}, "slide_xy", "push", {R}, {{1, 0}}, {}, 0, 0, 0},
      {"push switch opens", {"TS.D.G"}, "slide_xy", "push", {R}, {{1, 0}}, {}, 1, 0, 0},
      {"push switch closes behind", {"TS.D.G"}, "slide_xy", "push", {R, R}, {{2, 0}}, {}, 0, 0, 0},
      {"a block held on the push switch", {"#.#", "#S#", "#B#", "#T#", "#.#", "D#G"}, "slide_y", "push", {U, D, U},
       {{1, 2}}, {{1, 1}}, 1, 0, 0},
      {"toggle switch: through to the goal", {"TS.D.G"}, "slide_xy", "switch_closed", {R}, {{5, 0}}, {}, 1, 1, 0},
      {"a block on a toggle switch changes nothing", {"TBS.D"}, "slide_xy", "switch_closed", {R}, {{1, 0}}, {{2, 0}}, 0, 0, 0},
      {"toggle switch flips back", {"TS.D.", "####G"}, "slide_xy", "switch_closed", {R, L}, {{0, 0}}, {}, 0, 0, 0},
      {"switch_opened is passable", {"T.D.G"}, "slide_xy", "switch_opened", {R}, {{4, 0}}, {}, 1, 1, 0},
      {"goal", {"T..G"}, "slide_xy", "push", {R}, {{3, 0}}, {}, 0, 1, 0},
      {"no move once finished", {"T..G"}, "slide_xy", "push", {R, L}, {{3, 0}}, {}, 0, 1, 0},
      {"two-cell token on a two-cell goal", {"TT..GG"}, "slide_xy", "push", {R}, {{4, 0}, {5, 0}}, {}, 0, 1, 0},
      {"two-cell token half on the goal", {"TT.G#", "....."}, "slide_xy", "push", {R}, {{2, 0}, {3, 0}}, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* level = MakeMaze();
    Build(level, c.rows, c.blockMode, c.switchMode);
    const u32 nullBefore = NullClicks();
    for (u32 move : c.moves) Move(level, move);
    EXPECT_EQ(Cells(level->m_pToken), c.token);
    EXPECT_EQ(Cells(Kind(level, LABYRINTHE_SLIDING_BLOCK)), c.block);
    EXPECT_EQ(Gate(level)->m_bOpen, c.gateOpen);
    EXPECT_EQ(level->m_bFinished, c.finished);
    EXPECT_EQ(NullClicks() - nullBefore, c.refused);
    EXPECT_EQ(level->m_nBusy, 0u);
  }
}

TEST_F(LabyrintheTest, ReloadingTheItemsAtLevelEntryStartsAnEmptyMaze) {
  auto* level = MakeMaze();
  Build(level, {"T..G"});
  Move(level, R);
  ASSERT_EQ(level->m_bFinished, 1);
  ASSERT_EQ(level->ReloadElementInfos(), 0);
  EXPECT_TRUE(level->m_elements.empty());
  EXPECT_EQ(level->m_pToken, nullptr);
  EXPECT_EQ(level->m_nColumns, 0u);
  EXPECT_EQ(level->m_nBoardItem, -1);
  EXPECT_FALSE(level->IsOwnerDrawn(kTokenItem));
  EXPECT_EQ(level->m_bFinished, 1);  // kept until the next "reset"
  // The script's "OnStart" of the next entry builds the maze again, one token and all.
  Build(level, {"T..G"});
  EXPECT_EQ(level->m_elements.size(), 6u);
  EXPECT_EQ(level->m_bFinished, 0);
}

TEST_F(LabyrintheTest, TheArrowsFollowTheWaysOpenAndTheKeysTakeTheFirstOne) {
  auto* level = MakeMaze();
  Build(level, {"##.##", "T....", "#####"});
  // At the start only right is open: the other arrows are dimmed and cannot be picked.
  const auto arrows = [&] {
    std::vector<f32> out;
    for (u32 item : {kUp, kDown, kLeft, kRight}) {
      const ElementInfo* e = level->GetElement(item);
      EXPECT_EQ((e->m_nState & 0x10000000u) != 0, e->m_fBrightness == 0.5f) << item;
      out.push_back(e->m_fBrightness);
    }
    return out;
  };
  EXPECT_EQ(arrows(), (std::vector<f32>{0.5f, 0.5f, 0.5f, 1.0f}));
  Move(level, R);
  EXPECT_EQ(arrows(), (std::vector<f32>{1.0f, 0.5f, 1.0f, 1.0f}));
  // Up and right released in one frame: up, the first in the order up, down, left, right.
  s->m_abKeyUp[kKeyRight] = s->m_abKeyUp[kKeyUp] = 1;
  level->Update();
  s->m_abKeyUp[kKeyRight] = s->m_abKeyUp[kKeyUp] = 0;
  EXPECT_EQ(Cells(level->m_pToken), (std::vector<LabyrinthePosition>{{2, 0}}));
  // While the token slides a click plays the null sound and is refused, and a key does nothing.
  ASSERT_EQ(level->m_nBusy, 1u);
  const u32 nullBefore = NullClicks();
  EXPECT_EQ(level->OnClick(0.0f, 200.0f, 0), ERR_FAILED);
  s->m_abKeyUp[kKeyDown] = 1;
  level->Update();
  s->m_abKeyUp[kKeyDown] = 0;
  EXPECT_EQ(NullClicks() - nullBefore, 1u);
  EXPECT_EQ(Cells(level->m_pToken), (std::vector<LabyrinthePosition>{{2, 0}}));
  for (u32 i = 0; i < 10 && level->m_nBusy; ++i) level->Update();
  EXPECT_EQ(level->m_nBusy, 0u);
  // A click on the down arrow brings it back.
  for (u32 item : {kUp, kDown, kLeft, kRight}) level->GetElement(item)->m_nState |= ITEM_CLICKABLE;
  Frame(level);
  EXPECT_EQ(level->OnClick(-100.0f, 200.0f, 0), 0);
  EXPECT_EQ(Cells(level->m_pToken), (std::vector<LabyrinthePosition>{{2, 1}}));
}

const char kMazeScript[] =
    "export var step = 0;\n"
    "export var tokenMoves = 0;\n"
    "export var blockMoves = 0;\n"
    "function tokenMoved(c) { tokenMoves = tokenMoves + 1; return 1; }\n"
    "function blockMoved(c) { blockMoves = blockMoves + 1; return 1; }\n"
    "function OnStart() {\n"
    "  step = 1;\n"
    "  _waitForEvent(\"finished\");\n"
    "  step = 2;\n"
    "  _waitForEvent(\"finished\");\n"
    "  step = 3;\n"
    "  return 1;\n"
    "}\n";

TEST_F(LabyrintheTest, TheEndIsToldOnceWhenTheTokenComesToRest) {
  auto* level = MakeMaze<FunctionsMaze>(kMazeScript);
  Frame(level);
  ASSERT_EQ(Global(level, "step"), 1u);
  Build(level, {"TB.G.", "....."});
  // The functions run once per move for the elements that moved.
  level->m_pToken->m_bFunction = 1, level->m_pToken->m_sFunction = "tokenMoved";
  Kind(level, LABYRINTHE_SLIDING_BLOCK)->m_bFunction = 1;
  Kind(level, LABYRINTHE_SLIDING_BLOCK)->m_sFunction = "blockMoved";
  Move(level, D);
  Frame(level);
  EXPECT_EQ(Global(level, "tokenMoves"), 1u);
  EXPECT_EQ(Global(level, "blockMoves"), 0u);
  Move(level, U);
  Move(level, R);  // pushes the block
  Frame(level);
  EXPECT_EQ(Global(level, "tokenMoves"), 3u);
  EXPECT_EQ(Global(level, "blockMoves"), 1u);
  EXPECT_EQ(level->calls, (std::vector<std::string>{"tokenMoved(T) 0FFFFFDF 20000041", "tokenMoved(T) 0FFFFFDF 20000041",
                                                    "tokenMoved(T) 0FFFFFDF 20000041", "blockMoved(B) 0FFFFFDF 20000041"}));
  EXPECT_EQ(Global(level, "step"), 1u);
  // Down, right to the opening, up onto the goal: solved while the token still slides.
  Move(level, D);
  Move(level, R);
  s->m_abKeyUp[kKeyUp] = 1;
  level->Update();
  s->m_abKeyUp[kKeyUp] = 0;
  ASSERT_EQ(level->m_bFinished, 1);
  const u32 completions = levelServices.completions;
  EXPECT_EQ(level->m_nBusy, 1u);
  Frame(level);
  EXPECT_EQ(levelServices.completions, completions + 1);  // at rest: told
  Frame(level);
  EXPECT_EQ(Global(level, "step"), 2u);
  // The script waits again: the frames of the finished maze do not resume it.
  for (u32 i = 0; i < 5; ++i) Frame(level);
  EXPECT_EQ(levelServices.completions, completions + 1);
  EXPECT_EQ(Global(level, "step"), 2u);
  // A skip tells it.
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"event", "skip"}), SCRIPT_DONE);
  Frame(level);
  EXPECT_EQ(Global(level, "step"), 3u);
  // "reset" after the end plays the maze again.
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(Cells(level->m_pToken), (std::vector<LabyrinthePosition>{{0, 0}}));
}

TEST_F(LabyrintheTest, TheExtraRenderKeysSkipAndLightTheToken) {
  auto* level = MakeMaze();
  Build(level, {"T...G"});
  const struct Case {
    const char* key;
    const char* value;
    i32 answer;
    u8 flashlight;
    u8 finished;
  } cases[] = {
      {"flashlight", "on", SCRIPT_DONE, 1, 0},   {"flashlight", "ON", SCRIPT_DONE, 1, 0},
      {"flashlight", "off", SCRIPT_DONE, 0, 0},  {"flashlight", "on", SCRIPT_DONE, 1, 0},
      {"event", "Skip", SCRIPT_DONE_NOVALUE, 1, 0}, {"light", "on", SCRIPT_DONE_NOVALUE, 1, 0},
      {"event", "skip", SCRIPT_DONE, 1, 1},
  };
  for (const Case& c : cases) {
    const u32 resets = level->flashlightResets;
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {c.key, c.value}), c.answer) << c.key << c.value;
    EXPECT_EQ(level->flashlightResets - resets, UtilsStrEqualA(c.key, "flashlight") == 0 ? 1u : 0u);
    EXPECT_EQ(level->m_bFlashlight, c.flashlight);
    EXPECT_EQ(level->m_bFinished, c.finished);
  }
  // The flashlight follows the token's picture while it is on.
  const u32 draws = flashlight.draws;
  Frame(level);
  EXPECT_EQ(flashlight.draws, draws + 1);
  level->m_bFlashlight = 0;
  Frame(level);
  EXPECT_EQ(flashlight.draws, draws + 1);
}

TEST_F(LabyrintheTest, ThePicturesAreDrawnOnTheBoardOnceEach) {
  auto* level = MakeMaze();
  Build(level, {"T.B..", "##S#D"});
  const auto drawn = [&](u32 item) {
    std::vector<std::pair<f32, f32>> out;
    for (const DrawRecordNULL& r : engine->Device()->drawLog) {
      if (r.nEntry == item && r.pObject == level->m_pMesh) out.push_back({r.matWorld[12], r.matWorld[13]});
    }
    return out;
  };
  // Cell (c, r) of 40 x 50 units: its centre at (-80 + 40c, -25 + 50r) on the board.
  const auto at = [&](f32 x, f32 y) {
    vec3 p;
    math.Vec3TransformCoord(&p, x, y, 0.0f, level->GetElement(kBoard)->m_mFinal);
    return std::vector<std::pair<f32, f32>>{{p.x, p.y}};
  };
  const std::vector<u32> order = Frame(level);
  EXPECT_EQ(drawn(kTokenItem), at(-80, -25));
  EXPECT_EQ(drawn(kBlockItem), at(0, -25));
  EXPECT_EQ(drawn(kSwitchOn), at(0, 25));
  EXPECT_EQ(drawn(kGateOn), at(80, 25));
  EXPECT_TRUE(drawn(kGateOff).empty());  // faded out
  for (u32 item : {kUp, kDown, kLeft, kRight, kReset}) EXPECT_EQ(drawn(item).size(), 1u) << item;
  // The pictures come after the board, the arrows and the reset item after them.
  std::vector<u32> expected = {kBackground, kBoard, kTokenItem, kBlockItem, kGateOn, kSwitchOn, kUp, kDown, kLeft, kRight, kReset};
  EXPECT_EQ(order, expected);
  // One frame into a move the token is drawn a cell behind where it now is.
  Move(level, R);
  ASSERT_EQ(Cells(level->m_pToken), (std::vector<LabyrinthePosition>{{1, 0}}));
  level->m_pToken->m_fOffsetX = 2.0f;  // two frame units to run: after this frame's one, a cell behind
  Frame(level);
  EXPECT_EQ(drawn(kTokenItem), at(-80, -25));

  // A gate that starts open shows its closed picture until a switch changes it; a block in no
  // row is never drawn.
  auto* opened = MakeMaze();
  Build(opened, {"T.D.G"}, "slide_xy", "switch_opened");
  ASSERT_EQ(Gate(opened)->m_bOpen, 1);
  level = opened;
  Frame(opened);
  EXPECT_EQ(drawn(kGateOn), at(0, 0));  // cells of 40 x 100: the middle one
  EXPECT_TRUE(drawn(kGateOff).empty());
  EXPECT_TRUE(drawn(kBlockItem).empty());
}

TEST_F(LabyrintheTest, ASavedMazeLoadsAsItWasSaved) {
  auto* level = MakeMaze();
  Build(level, {"TS.D.G", "B....."});
  level->m_pToken->m_bFunction = 1, level->m_pToken->m_sFunction = "tokenMoved";
  ASSERT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"flashlight", "on"}), SCRIPT_DONE);
  Move(level, R);  // on the switch: the gate opens
  ASSERT_EQ(Gate(level)->m_bOpen, 1);
  const std::vector<u8> file = SavedObjectFile(level);

  auto* copy = MakeMaze();
  ASSERT_EQ(LoadObjectFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(Cells(copy->m_pToken), (std::vector<LabyrinthePosition>{{1, 0}}));
  EXPECT_EQ(Gate(copy)->m_bOpen, 1);
  EXPECT_EQ(copy->m_bFlashlight, 1);
  EXPECT_EQ(copy->m_pToken->m_sFunction, "tokenMoved");
  for (u32 item : {kUp, kDown, kLeft, kRight}) {
    EXPECT_EQ(copy->GetElement(item)->m_fBrightness, level->GetElement(item)->m_fBrightness) << item;
  }
  // The items drawn by the level stay out of the ordinary pass, and the loaded maze plays on.
  for (u32 item : {kUp, kReset, kTokenItem, kGateOff, kSwitchOff}) EXPECT_TRUE(copy->IsOwnerDrawn(item)) << item;
  Move(copy, R);
  EXPECT_EQ(Cells(copy->m_pToken), (std::vector<LabyrinthePosition>{{2, 0}}));
  EXPECT_EQ(Gate(copy)->m_bOpen, 0);
}

TEST_F(LabyrintheTest, ATokenOnNoCellOfALoadedMazeWithoutAGoalStopsAtTheGridsSide) {
  auto* level = MakeMaze();
  Build(level, {"T...."});
  level->m_pToken->m_positions.clear();
  level->Slots(0)[0] = -1;
  level->m_pGoal = nullptr;
  auto* copy = MakeMaze();
  ASSERT_EQ(LoadObjectFile(copy, SavedObjectFile(level)), 0);
  ASSERT_EQ(copy->m_pGoal, nullptr);
  EXPECT_EQ(copy->MoveToken(copy->m_pToken, R), 0);
  EXPECT_EQ(copy->m_pToken->m_fOffsetX, 5.0f);  // one step for each column
  EXPECT_EQ(copy->m_bFinished, 0);
}

TEST_F(LabyrintheTest, ALoadedTokenSharingABlocksCellPushesItNoFurtherThanTheGridsSide) {
  auto* level = MakeMaze();
  Build(level, {"TB."});
  level->m_pToken->m_positions.push_back({1, 0});
  level->Slots(1)[1] = static_cast<i32>(level->m_pToken->m_nIndex);
  auto* copy = MakeMaze();
  ASSERT_EQ(LoadObjectFile(copy, SavedObjectFile(level)), 0);
  // Both token cells enter a cell of the block: the second push would leave the grid.
  EXPECT_EQ(copy->MoveToken(copy->m_pToken, R), 0);
  EXPECT_EQ(Cells(Kind(copy, LABYRINTHE_SLIDING_BLOCK)), (std::vector<LabyrinthePosition>{{2, 0}}));
  EXPECT_EQ(Cells(copy->m_pToken), (std::vector<LabyrinthePosition>{{1, 0}, {2, 0}}));
}

u32 DataLength(const std::vector<u8>& file) {
  u32 dataLength = 0;
  std::memcpy(&dataLength, file.data() + 16, 4);
  return dataLength;
}

TEST_F(LabyrintheTest, ADamagedSavedMazeIsRefusedWithoutChange) {
  // 3 x 1 cells: the maze holds token, goal, wall, block, gate and switch.
  const std::vector<const char*> rows = {"TSG"};
  auto* source = MakeMaze();
  Build(source, rows);
  const std::vector<u8> file = SavedObjectFile(source);
  // The maze's bytes start after the game object's and end before the level base's tail.
  const size_t at = UTILS_CHUNK_HEADER_SIZE + DataLength(file) - ClassFields(source).size();
  ASSERT_EQ(file[at + 49], 3u);  // the columns
  constexpr size_t kSlotsAt = 57 + 3 * 5;
  using Patch = std::pair<size_t, std::vector<u8>>;
  const struct Case {
    const char* what;
    std::vector<Patch> patches;                 // at, from the maze's first byte
    std::function<void(Maze*)> damage;          // or a maze saved in that state
  } cases[] = {
      {"flashlight 2", {{0, {2}}}, nullptr},
      {"reset item beyond the items", {{1, {99, 0, 0, 0}}}, nullptr},
      {"board item below -1", {{5, {0xFE, 0xFF, 0xFF, 0xFF}}}, nullptr},
      {"a cell width not finite", {{9, {0, 0, 0x80, 0x7F}}}, nullptr},
      {"5 arrows", {{29, {5}}}, nullptr},
      {"an arrow item beyond the items", {{33, {99}}}, nullptr},
      {"256 columns", {{49, {0, 1}}}, nullptr},
      {"columns without rows", {{53, {0}}}, nullptr},
      {"a start cell of element 9", {{58, {9}}}, nullptr},
      {"4 slots per cell", {{kSlotsAt, {4}}}, nullptr},
      {"an occupant of element 6", {{kSlotsAt + 4 + 4, {6, 0, 0, 0}}}, nullptr},
      {"rows added above the rows", {}, [](Maze* m) { m->m_nRowsAdded = 2; }},
      {"a token outside the grid", {}, [](Maze* m) { m->m_pToken->m_positions[0].column = 3; }},
      {"a position count above the cells", {}, [](Maze* m) { m->m_pToken->m_positions.assign(4, {0, 0}); }},
      {"an anchor beyond the positions", {}, [](Maze* m) { m->m_pToken->m_nAnchor = 1; }},
      {"a picture beyond the items", {}, [](Maze* m) { static_cast<CLabyrintheElementItem*>(m->m_pToken)->m_nOnItem = 13; }},
      {"a function name of 300 characters", {}, [](Maze* m) { m->m_pToken->m_bFunction = 1, m->m_pToken->m_sFunction.assign(300, 'f'); }},
      {"a token of kind goal", {}, [](Maze* m) { m->m_pToken = m->m_pGoal; }},
      {"a goal of kind token", {}, [](Maze* m) { m->m_pGoal = m->m_elements[0].get(); }},
      {"a switch after a block", {}, [](Maze* m) { std::swap(m->m_elements[3], m->m_elements[4]); }},
      {"a toggle mode of 2", {}, [](Maze* m) { static_cast<CLabyrintheSwitch*>(m->m_elements[5].get())->m_bToggle = 2; }},
      {"an unknown kind", {}, [](Maze* m) { m->m_elements[2]->m_nKind = 7; }},
      {"finished 2", {}, [](Maze* m) { m->m_bFinished = 2; }},
      {"busy 2", {}, [](Maze* m) { m->m_nBusy = 2; }},
      {"notified 2", {}, [](Maze* m) { m->m_bNotified = 2; }},
  };
  auto* target = MakeMaze();
  Build(target, {"T.G"});
  const std::vector<u8> before = ClassFields(target);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> damaged = file;
    if (c.damage) {
      auto* broken = MakeMaze();
      Build(broken, rows);
      c.damage(broken);
      damaged = SavedObjectFile(broken);
    }
    for (const auto& [offset, bytes] : c.patches) {
      std::copy(bytes.begin(), bytes.end(), damaged.begin() + static_cast<long>(at + offset));
    }
    EXPECT_EQ(LoadObjectFile(target, damaged), ERR_FAILED);
    EXPECT_EQ(ClassFields(target), before);
  }
  EXPECT_EQ(LoadObjectFile(target, file), 0);
  EXPECT_EQ(SavedObjectFile(target), file);
}

// A maze saved at any frame plays on as the maze never left: a slide under way keeps the keys
// and clicks out until the token rests, a solved maze tells its script once and takes no move.
TEST_F(LabyrintheTest, ASavedMazePlaysOnAsTheMazeNeverLeft) {
  const auto press = [this](Maze* level, u32 code) {
    s->m_abKeyUp[code] = 1;
    level->Update();
    s->m_abKeyUp[code] = 0;
  };
  struct Case {
    const char* what;
    std::vector<const char*> rows;
    std::function<void(Maze*)> play;
  } cases[] = {
      {"a slide under way", {"T....", ".....", "....G"}, [&](Maze* m) { press(m, kKeyRight); }},
      {"solved, the token still sliding", {"T...G"}, [&](Maze* m) { press(m, kKeyRight); }},
      {"solved and at rest", {"T...G"}, [&](Maze* m) { Key(m, kKeyRight); }},
      {"skipped", {"T...G"}, [](Maze* m) { m->OnSkip(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* level = MakeMaze();
    Build(level, c.rows);
    c.play(level);
    auto* copy = MakeMaze();
    ASSERT_EQ(LoadObjectFile(copy, SavedObjectFile(level)), 0);
    for (Maze* m : {static_cast<Maze*>(level), static_cast<Maze*>(copy)}) {
      press(m, kKeyDown);
      for (u32 frame = 0; frame < 12; ++frame) m->Update();
    }
    EXPECT_EQ(ClassFields(copy), ClassFields(level));
    EXPECT_EQ(Cells(copy->m_pToken), Cells(level->m_pToken));
  }
}

// A state saved before the play was kept (its last 6 bytes) leaves finished, busy and notified
// as they are.
TEST_F(LabyrintheTest, AStateSavedBeforeThePlayWasKeptLeavesItAsItIs) {
  auto* old = MakeMaze<SavedBefore<Maze, 6>>();
  Build(old, {"T...G"});
  Key(old, kKeyRight);
  ASSERT_EQ(old->m_bFinished, 1);
  auto* level = MakeMaze();
  Build(level, {"T...G"});
  ASSERT_EQ(LoadObjectFile(level, SavedObjectFile(old)), 0);
  EXPECT_EQ(Cells(level->m_pToken), (std::vector<LabyrinthePosition>{{4, 0}}));
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(level->m_bNotified, 0);
}

}  // namespace
