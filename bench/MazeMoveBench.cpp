// The maze's move resolution on a 32 x 32 maze: the token slides the whole length of the top
// corridor (31 steps, each testing the four ways, the switches and the blocks beside it) and
// back, in a maze whose other rows hold walls, sliding blocks, a gate and its switch. Also the
// arrows' update after a move, and a push of a block followed by the slide that ends beside it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchObjectWorld.h"
#include "Kest/ScriptStatus.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kSide = 32;
constexpr const char* kItemNames[] = {"board", "up", "down", "left", "right", "reset", "token", "block", "gate", "switch"};
constexpr u32 kItems = sizeof(kItemNames) / sizeof(kItemNames[0]);

// Row 0 is the corridor, row 1 a wall under it; below, columns of walls with blocks between
// them, a switch and its gate, and the goal in the far corner.
std::string Row(u32 r) {
  std::string row(kSide, '.');
  if (r == 0) {
    row[0] = 'T';
    return row;
  }
  for (u32 c = 0; c < kSide; ++c) {
    if (r == 1 || c % 4 == 0) row[c] = '#';
    else if (c % 4 == 2 && r % 5 == 3) row[c] = 'B';
  }
  if (r == 10) row[5] = 'S';
  if (r == 20) row[6] = 'D';
  if (r == kSide - 1) row[kSide - 1] = 'G';
  return row;
}

class Maze : public BenchHeadless {
 public:
  Maze() {
    m_level = std::make_unique<CObjectsLevelLabyrinthe>(Shared(), 0, 0);
    m_level->Load();
    m_level->m_pElements = m_level->AllocElements(kItems);
    m_level->m_nElementCount = kItems;
    for (u32 i = 0; i < kItems; ++i) {
      m_level->InitElement(i);
      ElementInfo* e = m_level->GetElement(i);
      e->m_nEntry = i;
      e->m_szName = UtilsStrDupA(kItemNames[i], 0);
      const f32 half = i == 0 ? 320.0f : 10.0f;
      const f32 rect[4] = {-half, -half, half, half};
      for (u32 k = 0; k < 4; ++k) e->m_rcDesign[k] = rect[k];
    }
    const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);
    const char* keys[][2] = {{"labyrinthe_item_name", "board"},
                             {"labyrinthe_register_arrow_up", "up"},
                             {"labyrinthe_register_arrow_down", "down"},
                             {"labyrinthe_register_arrow_left", "left"},
                             {"labyrinthe_register_arrow_right", "right"},
                             {"labyrinthe_register_arrow_reset", "reset"},
                             {"labyrinthe_add_col_row", size.c_str()},
                             {"labyrinthe_register_token", "char=T, item=token"},
                             {"labyrinthe_register_goal", "char=G"},
                             {"labyrinthe_register_wall", "char=#"},
                             {"labyrinthe_register_sliding_block", "char=B, item=block, mode=slide_xy"},
                             {"labyrinthe_register_switch_and_gate",
                              "char_gate=D, item_gate_on=gate, char_switch=S, item_switch_on=switch, mode=push"}};
    bool ok = true;
    for (const auto& key : keys) ok = ok && m_level->LoadEventsFromParam(key[0], key[1]) == SCRIPT_DONE;
    for (u32 r = 0; r < kSide; ++r) ok = ok && m_level->LoadEventsFromParam("labyrinthe_add_row", Row(r).c_str()) == SCRIPT_DONE;
    if (!ok || m_level->CheckParameters() < 0 || m_level->ResetLayout() < 0) m_level.reset();
  }
  ~Maze() {
    if (m_level) m_level->Release();
  }
  CObjectsLevelLabyrinthe* Level() { return m_level.get(); }

 private:
  std::unique_ptr<CObjectsLevelLabyrinthe> m_level;
};

// One move each way along the corridor: 2 x 31 steps.
void BM_MazeSlideAlongTheCorridor(benchmark::State& state) {
  Maze maze;
  CObjectsLevelLabyrinthe* level = maze.Level();
  if (!level) return state.SkipWithError("no maze");
  for (auto _ : state) {
    level->MoveToken(level->m_pToken, LABYRINTHE_RIGHT);
    level->MoveToken(level->m_pToken, LABYRINTHE_LEFT);
  }
  if (level->m_pToken->m_positions[0].column != 0) state.SkipWithError("the token did not come back");
  state.SetItemsProcessed(state.iterations() * 2 * (kSide - 1));
}
BENCHMARK(BM_MazeSlideAlongTheCorridor);

void BM_MazeUpdateArrows(benchmark::State& state) {
  Maze maze;
  CObjectsLevelLabyrinthe* level = maze.Level();
  if (!level) return state.SkipWithError("no maze");
  for (auto _ : state) benchmark::DoNotOptimize(level->UpdateArrows());
}
BENCHMARK(BM_MazeUpdateArrows);

// A push of a block one cell and the move back, inside a column of the lower maze: the token
// set beside a block, the maze laid out again each time (not timed).
void BM_MazePushABlock(benchmark::State& state) {
  Maze maze;
  CObjectsLevelLabyrinthe* level = maze.Level();
  if (!level) return state.SkipWithError("no maze");
  for (auto _ : state) {
    state.PauseTiming();
    level->ResetLayout();
    // The token put at (2, 2), right above the block of row 3.
    CLabyrintheElement* token = level->m_pToken;
    i32* from = level->Slots(level->CellIndex(0, 0));
    from[0] = -1;
    token->m_positions[0] = {2, 2};
    level->Slots(level->CellIndex(2, 2))[0] = static_cast<i32>(token->m_nIndex);
    state.ResumeTiming();
    level->MoveToken(token, LABYRINTHE_DOWN);
  }
  // The block went one cell down and the token stopped behind it.
  if (!(level->m_pToken->m_positions[0] == LabyrinthePosition{2, 3})) state.SkipWithError("the block was not pushed");
}
BENCHMARK(BM_MazePushABlock);

}  // namespace

BENCHMARK_MAIN();
