// The piece puzzle: its keys, the scatter, picking by layer, dragging groups, click turns, drops
// that lock or join at, below and above the snap range, both win rules, drawing by layers and
// the saved state.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "MiniGames/ObjectsLevelPuzzle.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"

namespace {

using PuzzleKeys = std::vector<std::pair<const char*, const char*>>;
using Puzzle = RecordingLevel<CObjectsLevelPuzzle>;

// A 2 x 2 picture of 100 x 100 pieces around the origin, pieces 1 and 4 (index 0 and 3) on
// one diagonal: each piece may join its two neighbours in the picture.
const PuzzleKeys kKeys = {{"puzzle_game_play", "board"}, {"puzzle_number_element", "4"}, {"puzzle_game_element", "piece"},
                       {"puzzle_snap_range", "10"},   {"puzzle_snap", "4"},           {"snap_piece", "2,3"},
                       {"snap_piece", "1,4"},         {"snap_piece", "1,4"},          {"snap_piece", "2,3"}};
// Items: 0 background, 1 board, 2 to 5 the pieces.
constexpr u32 kFirstPiece = 2;
// Where a deal's pieces are put by the tests, apart from each other and their homes.
constexpr f32 kSpots[4][2] = {{-350, -200}, {350, -200}, {-350, 200}, {350, 200}};

class PuzzleTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
    const f32 visible[4] = {-512, -384, 512, 384};
    std::memcpy(ex->m_rcVisible, visible, sizeof(visible));
  }

  static std::vector<LevelItem> Room() {
    return {{"background", -512, -384, 512, 384}, {"board", -200, -200, 200, 200, 0.0f, 0.0f, 2},
            {"piece_01", -50, -50, 50, 50, -50, -50},  {"piece_02", -50, -50, 50, 50, 50, -50},
            {"piece_03", -50, -50, 50, 50, -50, 50},   {"piece_04", -50, -50, 50, 50, 50, 50}};
  }
  // A level with its model (the pieces' collision entries) and these keys, each taken.
  Puzzle* Make(const PuzzleKeys& keys, u32 index) {
    auto* level = MakeLevel<CObjectsLevelPuzzle>(index, Room());
    EXPECT_EQ(level->LoadReleaseModel(0), 0);
    for (const auto& [key, value] : keys) {
      EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {key, value}), SCRIPT_DONE) << key;
    }
    return level;
  }
  // Started, dealt, and its pieces put on their spots unturned; then one frame.
  Puzzle* Dealt(const PuzzleKeys& keys, u32 index) {
    auto* level = Make(keys, index);
    EXPECT_EQ(level->CheckParameters(), 0);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    for (u32 i = 0; i < 4; ++i) {
      Put(level, i, kSpots[i][0], kSpots[i][1]);
      level->m_pieces[i].m_nRotation = 0;
    }
    Frame(level);
    return level;
  }
  static void Put(Puzzle* level, u32 i, f32 x, f32 y) {
    f32* p = level->m_pieces[i].m_vPosition;
    p[0] = x, p[1] = y, p[2] = 0.0f;
  }
  // A press at (x, y), moves by the steps, and the release where the pointer ends; the frame
  // before it lays the pieces out where they are. The press's answer.
  i32 Drag(Puzzle* level, f32 x, f32 y, const std::vector<std::pair<f32, f32>>& steps) {
    Frame(level);
    const i32 taken = level->OnPointerDown(x, y, 0);
    for (const auto& [dx, dy] : steps) {
      x += dx, y += dy;
      level->OnPointerMove(x, y, 0);
    }
    if (taken == 0) level->OnPointerUp(x, y, 0);
    return taken;
  }
  // Piece i dragged from where it is to (x, y) in one move.
  i32 DropAt(Puzzle* level, u32 i, f32 x, f32 y) {
    const f32* p = level->m_pieces[i].m_vPosition;
    return Drag(level, p[0], p[1], {{x - p[0], y - p[1]}});
  }
  static std::vector<u32> Layers(const Puzzle* level) {
    std::vector<u32> layers;
    for (const PuzzlePiece& p : level->m_pieces) layers.push_back(p.m_nLayer);
    return layers;
  }
  static std::vector<u8> Row(const std::vector<u8>& table, u32 i) {
    return std::vector<u8>(table.begin() + 4 * i, table.begin() + 4 * i + 4);
  }
};

TEST_F(PuzzleTest, KeysInTheirOrderMakeThePiecesAndTheJoinTable) {
  auto* level = Make({}, 0);
  EXPECT_EQ(level->m_nType, 520u);
  EXPECT_EQ(level->CheckParameters(), ERR_FAILED);  // no board
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
  } cases[] = {
      {"puzzle_game_play", "nothing", ERR_FAILED},
      {"puzzle_game_play", "board", SCRIPT_DONE},
      {"snap_piece", "1", ERR_FAILED},               // no table yet
      {"puzzle_snap", "1", ERR_FAILED},              // a row longer than the pieces
      {"puzzle_number_element", "7", ERR_FAILED},    // more pieces than items
      {"puzzle_number_element", "70000", ERR_FAILED},
      {"puzzle_number_element", "4", SCRIPT_DONE},
      {"puzzle_number_element", "3", ERR_FAILED},    // the tables keep their first size
      {"puzzle_number_element", "4", SCRIPT_DONE},   // the same count again, as at each visit
      {"puzzle_game_element", "nothing", ERR_FAILED},
      {"puzzle_game_element", "piece", SCRIPT_DONE},
      {"puzzle_snap", "5", ERR_FAILED},
      {"puzzle_snap", "4", SCRIPT_DONE},
      {"snap_piece", "2,3", SCRIPT_DONE},
      {"snap_piece", "1,5", ERR_FAILED},  // beyond the row; the row stays
      {"snap_piece", "1,4", SCRIPT_DONE},
      {"snap_piece", "1,4", SCRIPT_DONE},
      {"snap_piece", "", SCRIPT_DONE},
      {"snap_piece", "1", ERR_FAILED},  // a fifth row
      {"puzzle_other", "1", SCRIPT_DONE},
      {"elsewhere", "1", SCRIPT_DONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {c.key, c.value}), c.answer) << c.key << " " << c.value;
  }
  EXPECT_EQ(level->m_nBoardElement, 1);
  ASSERT_EQ(level->m_nPieceCount, 4u);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(level->m_pieces[i].m_nElement, static_cast<i32>(kFirstPiece + i));
  EXPECT_EQ(level->m_nJoinRowCounter, 4u);
  EXPECT_EQ(Row(level->m_joinTable, 0), (std::vector<u8>{0, 1, 1, 0}));
  EXPECT_EQ(Row(level->m_joinTable, 1), (std::vector<u8>{1, 0, 0, 1}));
  EXPECT_EQ(Row(level->m_joinTable, 3), (std::vector<u8>{0, 0, 0, 0}));
  EXPECT_EQ(level->CheckParameters(), 0);

  // A missing name changes no piece; pieces without items keep the level from starting.
  auto* unnamed = Make({{"puzzle_game_play", "board"}, {"puzzle_number_element", "2"}}, 1);
  EXPECT_EQ(Call(unnamed, &CObjectsBase::setObjectParameters, {"puzzle_game_element", "piece_0"}), ERR_FAILED);
  EXPECT_EQ(unnamed->m_pieces[0].m_nElement, -1);
  EXPECT_EQ(unnamed->CheckParameters(), ERR_FAILED);
  EXPECT_EQ(Call(unnamed, &CObjectsBase::_waitForEvent, {"reset"}), ERR_FAILED);

  // The script's text is read, never cut: the same literal twice fills two equal rows.
  const std::string text = "1,2";
  auto* twice = Make({{"puzzle_number_element", "2"}, {"puzzle_snap", "2"}}, 2);
  EXPECT_EQ(Call(twice, &CObjectsBase::setObjectParameters, {"snap_piece", text.c_str()}), SCRIPT_DONE);
  EXPECT_EQ(Call(twice, &CObjectsBase::setObjectParameters, {"snap_piece", text.c_str()}), SCRIPT_DONE);
  EXPECT_EQ(text, "1,2");
  EXPECT_EQ(twice->m_joinTable, (std::vector<u8>{1, 1, 1, 1}));

  // Values kept in bytes and flags.
  const auto number = [](Puzzle* p, const char* key) -> u32 {
    if (!std::strcmp(key, "puzzle_snap_range")) return p->m_nSnapRange;
    if (!std::strcmp(key, "puzzle_random_count")) return p->m_nRandomCount;
    if (!std::strcmp(key, "puzzle_rotate")) return p->m_bRotate;
    if (!std::strcmp(key, "puzzle_grid")) return p->m_bGrid;
    if (!std::strcmp(key, "finish_snap")) return p->m_bFinishBySnap;
    if (!std::strcmp(key, "puzzle_selected_color")) return p->m_nSelectedColor;
    return static_cast<u32>(p->m_nGridColumns) << 8 | static_cast<u32>(p->m_nGridRows);
  };
  struct Stored {
    const char* key;
    const char* value;
    u32 stored;
  } values[] = {
      {"puzzle_snap_range", "0", 1},         {"puzzle_snap_range", "300", 44},   {"puzzle_snap_range", "-3", 1},
      {"puzzle_random_count", "0", 1},       {"puzzle_random_count", "7", 7},    {"puzzle_rotate", "1", 1},
      {"puzzle_rotate", "2", 0},             {"puzzle_grid", "1", 1},            {"finish_snap", "1", 1},
      {"finish_snap", "01", 1},              {"finish_snap", "yes", 0},          {"puzzle_grid_row_col", "1x300", 2 << 8 | 44},
      {"puzzle_grid_row_col", "4X3", 255 << 8 | 255}, {"puzzle_selected_color", "0x80ff00FF", 0x80FF00FFu},
      {"puzzle_selected_color", "80FF00FF", 0xFFFFFFFFu},
  };
  for (const Stored& v : values) {
    Call(level, &CObjectsBase::setObjectParameters, {v.key, v.value});
    EXPECT_EQ(number(level, v.key), v.stored) << v.key << " " << v.value;
  }
}

TEST_F(PuzzleTest, TheDealScattersInsideThePlayAreaWithAtMostTwoTurns) {
  PuzzleKeys keys = kKeys;
  keys.push_back({"puzzle_rotate", "1"});
  auto* level = Make(keys, 0);
  // The first piece's place and turn from the first three random values.
  Seed(77);
  const f64 r1 = UtilsRandom(s) / 4294967296.0, r2 = UtilsRandom(s) / 4294967296.0;
  const u32 turn = static_cast<u32>((static_cast<u64>(UtilsRandom(s)) * 3) >> 32);
  Seed(77);
  level->m_bFinished = 1;
  level->m_joins.assign(16, 1);
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(level->m_joins, std::vector<u8>(16, 0));
  EXPECT_EQ(level->m_permissions, level->m_joinTable);
  const PuzzlePiece& first = level->m_pieces[0];
  EXPECT_EQ(first.m_vPosition[0], static_cast<f32>(-462.0 + r1 * 924.0));
  EXPECT_EQ(first.m_vPosition[1], static_cast<f32>(-334.0 + r2 * 668.0));
  EXPECT_EQ(first.m_nRotation, turn);
  EXPECT_EQ(first.m_vHome[0], -50.0f);
  EXPECT_EQ(first.m_vHome[1], -50.0f);
  // Deal after deal: every piece inside, layers in index order, turns 0 to 2 and each seen.
  u32 seen[4] = {};
  for (u32 deal = 0; deal < 30; ++deal) {
    ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    for (u32 i = 0; i < 4; ++i) {
      const PuzzlePiece& p = level->m_pieces[i];
      EXPECT_TRUE(p.m_vPosition[0] >= -462.0f && p.m_vPosition[0] <= 462.0f) << p.m_vPosition[0];
      EXPECT_TRUE(p.m_vPosition[1] >= -334.0f && p.m_vPosition[1] <= 334.0f) << p.m_vPosition[1];
      EXPECT_EQ(p.m_vPosition[2], 0.0f);
      EXPECT_EQ(p.m_nLayer, i);
      EXPECT_EQ(p.m_bPlaced | p.m_bJoined | p.m_bDragging, 0);
      ++seen[p.m_nRotation];
    }
  }
  EXPECT_GT(seen[0], 0u);
  EXPECT_GT(seen[1], 0u);
  EXPECT_GT(seen[2], 0u);
  EXPECT_EQ(seen[3], 0u);
}

TEST_F(PuzzleTest, RotateOffsetTurnsByQuarterTurns) {
  struct Case {
    u32 rotation;
    f32 x, y;
  } cases[] = {{0, 3, 5}, {1, -5, 3}, {2, -3, -5}, {3, 5, -3}};
  for (const Case& c : cases) {
    f32 x = 0, y = 0;
    CObjectsLevelPuzzle::RotateOffset(3, 5, c.rotation, &x, &y);
    EXPECT_EQ(x, c.x) << c.rotation;
    EXPECT_EQ(y, c.y) << c.rotation;
  }
}

TEST_F(PuzzleTest, DropsLockOrJoinOnlyBelowTheSnapRange) {
  enum Target { kHome, kBesideSecond, kBesideFourth };
  struct Case {
    const char* name;
    Target target;
    f32 off;
    u8 rot0, rot1;
    bool finishSnap, noRange;
    bool placed, joined;
  } cases[] = {
      {"home below the range", kHome, 9.5f, 0, 0, false, false, true, false},
      {"home at the range", kHome, 10.0f, 0, 0, false, false, false, false},
      {"home above the range", kHome, 10.5f, 0, 0, false, false, false, false},
      {"home turned", kHome, 0.0f, 1, 0, false, false, false, false},
      {"home when finished by joining", kHome, 0.0f, 0, 0, true, false, false, false},
      {"home without a range", kHome, 0.0f, 0, 0, false, true, false, false},
      {"join below the range", kBesideSecond, 9.5f, 0, 0, false, false, false, true},
      {"join at the range", kBesideSecond, 10.0f, 0, 0, false, false, false, false},
      {"join above the range", kBesideSecond, 10.5f, 0, 0, false, false, false, false},
      {"join turned alike", kBesideSecond, 0.0f, 1, 1, false, false, false, true},
      {"join turned otherwise", kBesideSecond, 0.0f, 1, 0, false, false, false, false},
      {"join without a range", kBesideSecond, 0.0f, 0, 0, false, true, false, false},
      {"join not allowed", kBesideFourth, 0.0f, 0, 0, false, false, false, false},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleKeys keys = kKeys;
    if (c.noRange) keys.erase(keys.begin() + 3);
    if (c.finishSnap) keys.push_back({"finish_snap", "1"});
    auto* level = Dealt(keys, index++);
    level->m_pieces[0].m_nRotation = c.rot0;
    level->m_pieces[1].m_nRotation = c.rot1;
    const PuzzlePiece& moved = level->m_pieces[0];
    const u32 other = c.target == kBesideFourth ? 3 : 1;
    f32 ox = moved.m_vHome[0] - level->m_pieces[other].m_vHome[0];
    f32 oy = moved.m_vHome[1] - level->m_pieces[other].m_vHome[1];
    CObjectsLevelPuzzle::RotateOffset(ox, oy, c.rot0, &ox, &oy);
    f32 x = kSpots[other][0] + ox, y = kSpots[other][1] + oy;
    if (c.target == kHome) x = moved.m_vHome[0], y = moved.m_vHome[1];
    ASSERT_EQ(DropAt(level, 0, x + c.off, y), 0);
    EXPECT_EQ(moved.m_bPlaced, c.placed ? 1 : 0);
    EXPECT_EQ(level->Cell(level->m_joins, 0, other), c.joined ? 1 : 0);
    EXPECT_EQ(moved.m_bJoined, c.joined ? 1 : 0);
    // Locked at home, pulled into place, or left where it was dropped.
    const f32 ex = c.placed ? moved.m_vHome[0] : c.joined ? x : x + c.off;
    EXPECT_EQ(moved.m_vPosition[0], ex);
    EXPECT_EQ(moved.m_vPosition[1], c.placed ? moved.m_vHome[1] : y);
    EXPECT_EQ(level->m_bFinished, 0);
  }
}

TEST_F(PuzzleTest, AClickTurnsThePieceAndItsGroupADragDoesNot) {
  PuzzleKeys keys = kKeys;
  keys.push_back({"puzzle_rotate", "1"});
  struct Case {
    const char* name;
    std::vector<std::pair<f32, f32>> steps;
    u8 rotation;
  } cases[] = {
      {"a click", {}, 1},
      {"a drag of the tenth of the range", {{0.5f, 0.0f}, {0.0f, -0.5f}}, 1},
      {"a longer drag", {{0.5f, 0.0f}, {0.0f, -0.5f}, {0.5f, 0.0f}}, 0},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* level = Dealt(keys, index++);
    // Pieces 1 and 2 in one group, side by side.
    ASSERT_EQ(DropAt(level, 1, kSpots[0][0] + 100.0f, kSpots[0][1]), 0);
    ASSERT_EQ(level->Cell(level->m_joins, 0, 1), 1);
    EXPECT_EQ(Drag(level, kSpots[0][0], kSpots[0][1], c.steps), 0);
    EXPECT_EQ(level->m_pieces[0].m_nRotation, c.rotation);
    EXPECT_EQ(level->m_pieces[1].m_nRotation, c.rotation);
    EXPECT_EQ(level->m_pieces[0].m_fDragDistance, 0.0f);
    EXPECT_EQ(level->m_bTurnArmed, 1);
    if (c.rotation == 1) {
      // The group turned about the clicked piece: the second piece now below it.
      EXPECT_EQ(level->m_pieces[1].m_vPosition[0], level->m_pieces[0].m_vPosition[0]);
      EXPECT_EQ(level->m_pieces[1].m_vPosition[1], level->m_pieces[0].m_vPosition[1] + 100.0f);
    }
  }
  // Only clicks reach the third quarter turn; a fourth turns back.
  auto* level = Dealt(keys, index++);
  for (u8 expected : {1, 2, 3, 0}) {
    Drag(level, kSpots[2][0], kSpots[2][1], {});
    EXPECT_EQ(level->m_pieces[2].m_nRotation, expected);
  }
}

TEST_F(PuzzleTest, JoinsCloseGroupsWidenPermissionsAndMoveTogether) {
  auto* level = Dealt(kKeys, 0);
  // Piece 2 joins piece 1: the permissions of each side join up; the table stays.
  ASSERT_EQ(DropAt(level, 1, kSpots[0][0] + 100.0f, kSpots[0][1]), 0);
  // Those allowed with piece 2 (1 and 4) first, then those allowed with piece 1, which now
  // include 1 and 4: every piece may join every other.
  EXPECT_EQ(level->m_permissions, std::vector<u8>(16, 1));
  EXPECT_EQ(level->m_joinTable, (std::vector<u8>{0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0}));
  // Piece 4 joins piece 2: one group of 1, 2 and 4, every member with every other and itself.
  ASSERT_EQ(DropAt(level, 3, kSpots[0][0] + 100.0f, kSpots[0][1] + 100.0f), 0);
  for (u32 k : {0u, 1u, 3u}) {
    EXPECT_EQ(Row(level->m_joins, k), (std::vector<u8>{1, 1, 0, 1})) << k;
    EXPECT_EQ(level->m_pieces[k].m_nLayer, 3u) << k;
  }
  EXPECT_EQ(Row(level->m_joins, 2), (std::vector<u8>{0, 0, 0, 0}));
  // The group follows the piece dragged; only that piece is kept inside the play area.
  ASSERT_EQ(Drag(level, kSpots[0][0], kSpots[0][1], {{-200.0f, 10.0f}}), 0);
  EXPECT_EQ(level->m_pieces[0].m_vPosition[0], -512.0f);
  EXPECT_EQ(level->m_pieces[0].m_vPosition[1], -190.0f);
  EXPECT_EQ(level->m_pieces[1].m_vPosition[0], -412.0f);
  EXPECT_EQ(level->m_pieces[3].m_vPosition[1], -90.0f);
  ASSERT_EQ(Drag(level, -412.0f, -90.0f, {{0.0f, -400.0f}}), 0);  // picked by a member
  EXPECT_EQ(level->m_pieces[3].m_vPosition[1], -384.0f);
  EXPECT_EQ(level->m_pieces[0].m_vPosition[1], -484.0f);

  // One join per drop: piece 3's place beside piece 1 is also its place beside piece 4.
  auto* one = Dealt(kKeys, 1);
  Put(one, 0, 0.0f, 0.0f);
  Put(one, 3, 100.0f, 100.0f);
  ASSERT_EQ(DropAt(one, 2, 0.0f, 100.0f), 0);
  EXPECT_EQ(one->Cell(one->m_joins, 2, 0), 1);
  EXPECT_EQ(one->Cell(one->m_joins, 2, 3), 0);
}

TEST_F(PuzzleTest, PickingTakesTheTopmostUnplacedPieceAndLayersFollow) {
  auto* level = Dealt(kKeys, 0);
  EXPECT_EQ(level->OnPointerDown(0.0f, 300.0f, 0), ERR_FAILED);  // no piece there
  ASSERT_EQ(Drag(level, kSpots[1][0], kSpots[1][1], {{0.0f, 20.0f}}), 0);
  EXPECT_EQ(Layers(level), (std::vector<u32>{0, 3, 1, 2}));
  // Locked at home: the pieces below it come up one, it goes to the bottom.
  ASSERT_EQ(DropAt(level, 1, 50.0f, -50.0f), 0);
  EXPECT_EQ(level->m_pieces[1].m_bPlaced, 1);
  EXPECT_EQ(Layers(level), (std::vector<u32>{1, 0, 2, 3}));
  EXPECT_EQ(Drag(level, 50.0f, -50.0f, {}), ERR_FAILED);  // placed pieces are not picked
  // Two pieces on one spot: the higher layer, then on one layer the first index.
  Put(level, 0, 0.0f, 300.0f);
  Put(level, 2, 0.0f, 300.0f);
  Frame(level);
  ASSERT_EQ(level->OnPointerDown(0.0f, 300.0f, 0), 0);
  EXPECT_EQ(level->m_pieces[2].m_bDragging, 1);
  EXPECT_EQ(level->m_pieces[0].m_bDragging, 0);
  level->m_pieces[0].m_nLayer = level->m_pieces[2].m_nLayer = 3;
  ASSERT_EQ(level->OnPointerDown(0.0f, 300.0f, 0), 0);
  EXPECT_EQ(level->m_pieces[0].m_bDragging, 1);
  EXPECT_EQ(level->m_pieces[2].m_bDragging, 0);
}

TEST_F(PuzzleTest, PiecesAreDrawnByLayersUntilTheEnd) {
  auto* level = Dealt(kKeys, 0);
  level->m_pieces[1].m_nLayer = 3, level->m_pieces[3].m_nLayer = 1;
  level->m_pieces[2].m_nRotation = 1;
  const std::vector<u32> drawn = Frame(level);
  // The background and the board, then the pieces bottom first.
  EXPECT_EQ(drawn, (std::vector<u32>{0, 1, 2, 5, 4, 3}));
  // Each item stands where its piece is, turned by its quarter turns.
  const f32* m = WorldMatrix(level, 5);
  EXPECT_EQ(m[12], kSpots[3][0]);
  EXPECT_EQ(m[13], kSpots[3][1]);
  EXPECT_EQ(level->GetElement(4)->m_fTurnAngle, 1.5707964f);
  level->m_bFinished = 1;
  EXPECT_EQ(Frame(level), (std::vector<u32>{0, 1}));
}

TEST_F(PuzzleTest, SkippingFinishesTheLevelAndOtherEventsAreNotItsOwn) {
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
    u8 finished;
  } cases[] = {
      {"event", "other", SCRIPT_DONE_NOVALUE, 0},
      {"other", "skip", SCRIPT_DONE_NOVALUE, 0},
      {"event", "skip", SCRIPT_DONE, 1},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    auto* level = Dealt(kKeys, index++);
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {c.key, c.value}), c.answer) << c.key << " " << c.value;
    EXPECT_EQ(level->m_bFinished, c.finished) << c.key << " " << c.value;
  }
  auto* level = Dealt(kKeys, index++);
  EXPECT_EQ(level->OnWaitForEvent("other", nullptr), ERR_FAILED);
  EXPECT_EQ(level->OnSkip(), 0);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(Frame(level), (std::vector<u32>{0, 1}));  // the pieces are gone
  // A new deal brings them back.
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(Frame(level).size(), 6u);
}

const char kPuzzleScript[] =
    "export var step = 0;\n"
    "function OnStart() {\n"
    "  setObjectParameters(\"puzzle_game_play\", \"board\");\n"
    "  setObjectParameters(\"puzzle_number_element\", \"4\");\n"
    "  setObjectParameters(\"puzzle_game_element\", \"piece\");\n"
    "  setObjectParameters(\"puzzle_snap_range\", \"10\");\n"
    "  setObjectParameters(\"puzzle_snap\", \"4\");\n"
    "  setObjectParameters(\"snap_piece\", \"2,3\");\n"
    "  setObjectParameters(\"snap_piece\", \"1,4\");\n"
    "  setObjectParameters(\"snap_piece\", \"1,4\");\n"
    "  setObjectParameters(\"snap_piece\", \"2,3\");\n"
    "  setObjectParameters(\"finish_snap\", FINISH);\n"
    "  _waitForEvent(\"reset\");\n"
    "  step = 1;\n"
    "  _waitForEvent(\"finished\");\n"
    "  step = 2;\n"
    "  return 1;\n"
    "}\n";

TEST_F(PuzzleTest, TheScriptGoesOnWhenEveryPieceIsHomeOrAllAreJoined) {
  struct Case {
    const char* name;
    const char* finish;
  } cases[] = {{"home", "\"0\""}, {"joined", "\"1\""}};
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = kPuzzleScript;
    script.replace(script.find("FINISH"), 6, c.finish);
    auto* level = MakeLevel<CObjectsLevelPuzzle>(index++, Room(), script);
    ASSERT_EQ(level->m_nPieceCount, 4u);
    EXPECT_EQ(Global(level, "step"), 1u);
    for (u32 i = 0; i < 4; ++i) Put(level, i, kSpots[i][0], kSpots[i][1]);
    level->m_pieces[2].m_nRotation = level->m_pieces[3].m_nRotation = 0;
    level->m_pieces[0].m_nRotation = level->m_pieces[1].m_nRotation = 0;
    // Piece 2 joins piece 1, then piece 4 piece 2, then piece 3 piece 1 (home: the group of
    // 1 is locked home with piece 1, then 3 goes home).
    ASSERT_EQ(DropAt(level, 1, kSpots[0][0] + 100.0f, kSpots[0][1]), 0);
    ASSERT_EQ(DropAt(level, 3, kSpots[0][0] + 100.0f, kSpots[0][1] + 100.0f), 0);
    if (c.finish[1] == '0') {
      ASSERT_EQ(DropAt(level, 0, -50.0f, -50.0f), 0);
      for (u32 k : {0u, 1u, 3u}) EXPECT_EQ(level->m_pieces[k].m_bPlaced, 1) << k;
      EXPECT_EQ(Layers(level)[1], 0u);
      Frame(level);
      EXPECT_EQ(Global(level, "step"), 1u);
      ASSERT_EQ(DropAt(level, 2, -50.0f, 50.0f), 0);
    } else {
      // Dropped at home it does not lock: it joins.
      ASSERT_EQ(DropAt(level, 0, -50.0f, -50.0f), 0);
      EXPECT_EQ(level->m_pieces[0].m_bPlaced, 0);
      Frame(level);
      EXPECT_EQ(Global(level, "step"), 1u);
      ASSERT_EQ(DropAt(level, 2, -50.0f, 50.0f), 0);
    }
    EXPECT_EQ(level->m_bFinished, 1);
    Frame(level);
    Frame(level);
    EXPECT_EQ(Global(level, "step"), 2u);
  }
}

// Where the bytes first appear in the file.
size_t FindBytes(const std::vector<u8>& file, const std::vector<u8>& bytes) {
  const auto at = std::search(file.begin(), file.end(), bytes.begin(), bytes.end());
  EXPECT_NE(at, file.end());
  return static_cast<size_t>(at - file.begin());
}

TEST_F(PuzzleTest, StateRoundTripsAndRefusesDamage) {
  PuzzleKeys keys = kKeys;
  keys.push_back({"puzzle_rotate", "1"});
  keys.push_back({"puzzle_selected_color", "0x80FFFF00"});
  keys.push_back({"puzzle_grid_row_col", "2x2"});
  auto* level = Dealt(keys, 0);
  ASSERT_EQ(DropAt(level, 1, kSpots[0][0] + 100.0f, kSpots[0][1]), 0);
  ASSERT_EQ(DropAt(level, 2, -50.0f, 50.0f), 0);
  Drag(level, kSpots[3][0], kSpots[3][1], {});  // a turn
  Frame(level);
  ASSERT_EQ(level->OnPointerDown(kSpots[0][0], kSpots[0][1], 0), 0);
  level->OnPointerMove(kSpots[0][0] + 0.25f, kSpots[0][1], 0);  // mid-drag
  const std::vector<u8> file = SavedObjectFile(level);
  auto* copy = Make({}, 1);
  ASSERT_EQ(LoadObjectFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(copy->m_nPieceCount, 4u);
  EXPECT_EQ(copy->m_joins, level->m_joins);
  EXPECT_EQ(copy->m_pieces[3].m_nRotation, 1);
  EXPECT_EQ(copy->m_pieces[0].m_bDragging, 1);
  EXPECT_EQ(copy->m_pieces[2].m_bPlaced, 1);
  EXPECT_EQ(copy->m_nSelectedColor, 0x80FFFF00u);

  // The fields: board, finished, count, 4 records of 40 bytes, joins and permissions, 11 bytes,
  // the join table, then rotate and the rest.
  const size_t fields = FindBytes(file, {1, 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0});
  const size_t pieces = fields + 9, tail = pieces + 160 + 32 + 11 + 16;
  struct Case {
    const char* name;
    size_t at;
    std::vector<u8> bytes;
  } cases[] = {
      {"a count of 65,536 pieces", fields + 5, {0, 0, 1, 0}},
      {"more pieces than items", fields + 5, {7, 0, 0, 0}},
      {"more pieces than bytes", fields + 5, {5, 0, 0, 0}},
      {"a board beyond the items", fields, {6, 0, 0, 0}},
      {"a piece beyond the items", pieces + 40, {6, 0, 0, 0}},
      {"a layer beyond the pieces", pieces + 4, {4, 0, 0, 0}},
      {"a fifth quarter turn", pieces + 8, {4}},
      {"a position not a number", pieces + 22, {0, 0, 0xC0, 0x7F}},
      {"a row counter beyond the pieces", pieces + 160 + 33, {5, 0, 0, 0}},
      {"a row length beyond the pieces", tail + 11, {5, 0, 0, 0}},
  };
  u32 index = 2;
  for (const Case& c : cases) {
    std::vector<u8> damaged = file;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(c.at));
    auto* target = Make({}, index++);
    EXPECT_EQ(LoadObjectFile(target, damaged), ERR_FAILED) << c.name;
    EXPECT_EQ(target->m_nPieceCount, 0u) << c.name;
  }
  // A state of no pieces frees the level's.
  auto* fresh = Make({}, index++);
  auto* played = Dealt(kKeys, index++);
  ASSERT_EQ(LoadObjectFile(played, SavedObjectFile(fresh)), 0);
  EXPECT_EQ(played->m_nPieceCount, 0u);
  EXPECT_TRUE(played->m_pieces.empty());
}

}  // namespace
