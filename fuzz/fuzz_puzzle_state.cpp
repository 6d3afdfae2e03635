// Fuzz target: any bytes as the saved chunk of a puzzle level. The first byte picks the level
// class from the table below, the rest is the object's chunk, loaded into a level of that class
// with four items: its record, its class's fields, then the item records. Whatever loads must
// save, load into a fresh level and save again to the same bytes.
//
// A class gets one row of kClasses and a seed in corpus/fuzz_puzzle_state/, written by the row's
// in-play state: SEEKWELL_FUZZ_SEED=<seed file> SEEKWELL_FUZZ_SEED_CLASS=<row> fuzz_puzzle_state -runs=1
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzObjects.h"
#include "FuzzSeed.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
#include "MiniGames/ObjectsLevelMatch3.h"
#include "MiniGames/ObjectsLevelPuzzle.h"
#include "MiniGames/ObjectsLevelSliding.h"
#include "MiniGames/ObjectsLevelSwitch.h"
#include "MiniGames/ObjectsLevelWheelStack.h"
#include "MiniGames/ObjectsLevelWheels.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kItems = 4;

// A grid of 3 x 3 cells in play: pieces moved and turned, item 1 the picture, a swap running.
void GridInPlay(CGridLevel* grid) {
  grid->m_nGamePlayElement = 1;
  grid->m_nColumns = grid->m_nRows = 3;
  grid->m_fCellWidth = grid->m_fCellHeight = 100.0f;
  grid->m_fGridLeft = grid->m_fGridTop = -150.0f;
  grid->m_nRandomCount = 4;
  grid->m_nSelectedColor = 0x80FFFF00u;
  grid->m_cells.assign(9, GridCell{0, 0, 0});
  for (u16 i = 0; i < 9; ++i) grid->m_cells[i] = GridCell{static_cast<u16>((i + 4) % 9), static_cast<u8>(i % 4), 0};
  grid->m_nAnimKind = GRID_ANIM_SWAP;
  grid->m_nAnimCellA = 2;
  grid->m_nAnimCellB = 5;
  grid->m_fAnimProgress = 0.45f;
}

// One row per level class: how it is made and a state of it in the middle of a game.
struct PuzzleClass {
  const char* name;
  CObjectsBase* (*make)(CSharedInfos* shared);
  void (*inPlay)(CObjectsBase* object);
};

const PuzzleClass kClasses[] = {
    {"switch", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelSwitch(shared, 0, 0); },
     [](CObjectsBase* object) {
       auto* level = static_cast<CObjectsLevelSwitch*>(object);
       GridInPlay(level);
       level->m_nGameMode = GRID_MODE_SWITCH;
       level->m_nGameFlags = GRID_SWITCH | GRID_ROTATE;
       level->m_nSelectedCell = 7;
       level->m_nLinkCount = 2;
       level->m_nLinkListsRead = 2;
       level->m_linkLists.assign(18, 0);
       for (u32 i : {0u, 1u, 2u, 12u, 13u}) level->m_linkLists[i] = 1;
     }},
    {"jigsaw", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelJigsaw(shared, 0, 0); },
     [](CObjectsBase* object) {
       auto* level = static_cast<CObjectsLevelJigsaw*>(object);
       GridInPlay(level);
       level->m_nGameMode = GRID_MODE_SLIDE;
       level->m_nGameFlags = GRID_SLIDE | GRID_SLIDE_X | GRID_SLIDE_Y | GRID_SLIDE_REPEAT;
     }},
    // A board in play whose runs are being removed, a popup rising and a call waiting for the end.
    {"match3", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelMatch3(shared, 0, 0); },
     [](CObjectsBase* object) {
       auto* level = static_cast<CObjectsLevelMatch3*>(object);
       const char* keys[][2] = {{"match3_game_play", "item1"}, {"match3_game_type", "slide,switch"},
                                {"match3_row_col", "4x2"},        {"match3_grid_row_col", "4x4"},
                                {"match3_elem_used_count", "5"},  {"match3_elem_used_offset", "1"},
                                {"match3_points_per_match", "10"}, {"match3_points_to_win", "300"}};
       for (const auto& key : keys) level->LoadEventsFromParam(key[0], key[1]);
       level->m_pGrid = static_cast<Match3Cell*>(UTILS_CALLOC(16, sizeof(Match3Cell)));
       level->m_nGridCells = 16;
       level->m_nCellColumns = level->m_nCellRows = 4;
       for (u32 i = 0; i < 16; ++i) {
         level->m_pGrid[i] = Match3Cell{i < 4 ? 40.0f : 0.0f, static_cast<u16>(1 + i % 5),
                                        i < 3 ? MATCH3_MATCHED : MATCH3_SETTLED, 0};
       }
       level->m_nPhase = MATCH3_REMOVING;
       level->m_fPhaseProgress = 0.375f;
       level->m_nOperandA = 2;
       level->m_nOperandB = 3;
       level->m_nScore = 120;
       level->m_nSelectedCell = 6;
       level->m_popups.push_back({0.5f, {10.0f, -20.0f, 0.0f}, 30});
       level->m_bFinishedWaiter = 1;
     }},
    {"sliding", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelSliding(shared, 0, 0); },
     [](CObjectsBase* object) {
       // A board dealt, its key block moved onto the target and a call waiting for the end.
       auto* level = static_cast<CObjectsLevelSliding*>(object);
       const char* keys[][2] = {{"sliding_game_play", "item1"}, {"sliding_row_col", "2x1"},
                                {"sliding_grid_row_col", "3x1"}, {"sliding_shape", "x,0:0,1:0"},
                                {"sliding_row", "0/0/1k,1/0/1k,.t"}};
       for (const auto& key : keys) level->LoadEventsFromParam(key[0], key[1]);
       level->ResetGrid();
       level->m_Board.MoveBlock(0, 0, 1, 0);
       level->m_bExiting = 1;
       level->m_bFinishedWaiter = 1;
     }},
    // Three pieces: two joined and turned once, one home, the first being dragged; a call waiting.
    {"puzzle", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelPuzzle(shared, 0, 0); },
     [](CObjectsBase* object) {
       auto* level = static_cast<CObjectsLevelPuzzle*>(object);
       const char* keys[][2] = {{"puzzle_game_play", "item0"}, {"puzzle_number_element", "3"},
                                {"puzzle_rotate", "1"},         {"puzzle_snap_range", "12"},
                                {"puzzle_snap", "3"},           {"snap_piece", "2"},
                                {"snap_piece", "1,3"},          {"snap_piece", "2"}};
       for (const auto& key : keys) level->LoadEventsFromParam(key[0], key[1]);
       for (u32 k = 0; k < level->m_pieces.size(); ++k) {
         level->m_pieces[k] = PuzzlePiece{static_cast<i32>(k + 1), 2 - k, static_cast<u8>(k < 2), static_cast<u8>(k == 0),
                                          {10.0f * static_cast<f32>(k), 0, 0}, {100.0f + static_cast<f32>(k), 50.0f, 0},
                                          static_cast<u8>(k == 2), static_cast<u8>(k < 2), 0.5f};
       }
       if (level->m_nPieceCount == 3) {
         for (u32 k : {0u, 1u}) {
           for (u32 m : {0u, 1u}) level->Cell(level->m_joins, k, m) = 1;
         }
       }
       level->m_permissions = level->m_joinTable;
       level->m_bFinishedWaiter = 1;
     }},
    // The wheel (item 0) a quarter on, pieces in the row and on two arms, a move running and a
    // call waiting for the end.
    {"wheelstack", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelWheelStack(shared, 0, 0); },
     [](CObjectsBase* object) {
       auto* level = static_cast<CObjectsLevelWheelStack*>(object);
       for (const char* key : {"horizontal_stack_count", "wheel_stack_count", "wheel_stack_sub_count"}) {
         level->LoadEventsFromParam(key, "4");
       }
       level->m_nWheelItem = 0;
       level->m_pieces = {1, 2, 3};
       for (u32 i = 0; i < 4; ++i) {
         level->m_row[i] = {i == 0 ? 0 : -1, i < 3 ? static_cast<i32>(i) : -1, -400.0f + 100.0f * i, 10.0f, 0.0f};
       }
       level->m_arms[1][0].m_nPiece = 1;
       level->m_arms[1][1].m_nPiece = 2;
       level->m_levelDistances = {50.0f, 100.0f};
       level->m_nQuarter = 1;
       level->m_nAnimState = WHEEL_STACK_MOVE;
       level->m_fAnimTime = 0.5f;
       level->m_bFinishedWaiter = 1;
     }},
    // Three wheels, the outer one's row turning the middle one, a click step under way and a
    // call waiting for the end.
    {"wheels", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelWheels(shared, 0, 0); },
     [](CObjectsBase* object) {
       auto* level = static_cast<CObjectsLevelWheels*>(object);
       const char* keys[][2] = {{"wheel_game_play", "item1"}, {"wheel_nb_count", "3"},   {"wheel_angle", "8"},
                                {"wheel_angle", "4"},         {"wheel_angle", "7"},      {"wheel_pourcent", "100"},
                                {"wheel_pourcent", "60"},     {"wheel_pourcent", "30"},  {"wheel_finish_marge", "1"},
                                {"wheel_attached", "2"},      {"wheel_text_name", "rings"}};
       for (const auto& key : keys) level->LoadEventsFromParam(key[0], key[1]);
       const f32 angles[] = {0.0f, 3.0f, 5.0f};
       for (u32 i = 0; i < 3; ++i) level->m_wheels[i].m_fAngle = angles[i];
       level->m_wheels[0].m_bSelected = level->m_wheels[0].m_bCheckWhenDone = 1;
       level->m_wheels[0].m_bTurningForward = level->m_wheels[1].m_bTurningForward = 1;
       level->m_wheels[0].m_fStepTime = level->m_wheels[1].m_fStepTime = 0.45f;
       level->m_wheels[0].m_fStepRatio = 1.0f;
       level->m_wheels[1].m_fStepRatio = 2.0f;
       level->m_bFinishedWaiter = 1;
     }},
    {"maze", [](CSharedInfos* shared) -> CObjectsBase* { return new CObjectsLevelLabyrinthe(shared, 0, 0); },
     [](CObjectsBase* object) {
       // A token moved onto a push switch that opened its gate, a block beside it, a flashlight.
       auto* level = static_cast<CObjectsLevelLabyrinthe*>(object);
       const char* keys[][2] = {
           {"labyrinthe_item_name", "item1"},        {"labyrinthe_register_arrow_up", "item0"},
           {"labyrinthe_register_arrow_down", "item0"}, {"labyrinthe_register_arrow_left", "item0"},
           {"labyrinthe_register_arrow_right", "item0"}, {"labyrinthe_register_arrow_reset", "item3"},
           {"labyrinthe_add_col_row", "5x2"},        {"labyrinthe_register_token", "char=T, item=item2, function_name=moved"},
           {"labyrinthe_register_goal", "char=G"},   {"labyrinthe_register_wall", "char=#"},
           {"labyrinthe_register_sliding_block", "char=B, item=item3, mode=slide_x"},
           {"labyrinthe_register_switch_and_gate",
            "char_gate=D, item_gate_on=item0, item_gate_off=item1, char_switch=S, item_switch_on=item2, mode=push"},
           {"labyrinthe_add_row", "TS.DG"},          {"labyrinthe_add_row", "#.B.."}};
       for (const auto& key : keys) level->LoadEventsFromParam(key[0], key[1]);
       level->OnExtraRender("flashlight", "on");
       level->ResetLayout();
       level->MoveToken(level->m_pToken, LABYRINTHE_RIGHT);
       level->m_bFinishedWaiter = 1;
     }},
};
constexpr u32 kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

CObjectsBase* Make(CSharedInfos* shared, u32 kind) { return kClasses[kind].make(shared); }

std::vector<u8> Seed(CSharedInfos* shared, u32 kind) {
  fuzz::ObjectWithItems room(Make(shared, kind), kItems);
  kClasses[kind].inPlay(room.object);
  return fuzz::ClassInput(kind, room.object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ObjectsHeadless* headless = [] {
    auto* h = new fuzz::ObjectsHeadless();
    fuzz::WriteSeed(Seed(h->s, fuzz::SeedClass(kClassCount)));
    return h;
  }();
  fuzz::RoundTripClassInput(headless->s, data, size, kClassCount, kItems, Make);
  return 0;
}
