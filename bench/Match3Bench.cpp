// The match-three board: the search for a move on a settled board, a full collapse and refill
// (a third of the cells removed, then settled again), and one frame of a board in its busiest
// phase (every piece falling in with its bounce): the update and the drawing of the board with
// its score text and five popups. Boards of 8 x 8 and 16 x 16 cells, seven kinds.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchObjectWorld.h"
#include "MiniGames/ObjectsLevelMatch3.h"

namespace {

i32 FixedClock() { return 4242; }

// A dealt board of n x n cells on a 640 x 640 board item, all pieces settled.
class Board : public BenchHeadless {
 public:
  Board(u32 n, u8 flags) {
    m_level = std::make_unique<CObjectsLevelMatch3>(Shared(), 0, 0);
    m_level->Load();
    C3DObject* mesh = m_level->m_pMesh;
    mesh->InitConstruct(1, 4, 4);
    mesh->LockIndices();
    const f32 corners[4][2] = {{-320, -320}, {320, -320}, {-320, 320}, {320, 320}};
    for (u32 v = 0; v < 4; ++v) {
      mesh->SetVertex(v, corners[v][0], corners[v][1], 0, ~0u, v & 1 ? 1.0f : 0.0f, v & 2 ? 1.0f : 0.0f);
    }
    mesh->SetEntry(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
    mesh->SetIndexSequence(0, 4);
    mesh->Update(1);
    m_level->m_pElements = m_level->AllocElements(1);
    m_level->m_nElementCount = 1;
    m_level->InitElement(0);
    ElementInfo* board = m_level->GetElement(0);
    const f32 rect[4] = {-320, -320, 320, 320};
    for (u32 i = 0; i < 4; ++i) board->m_rcDesign[i] = rect[i];
    m_level->m_pfnReseedClock = FixedClock;
    m_level->m_nBoardElement = 0;
    m_level->m_nAtlasColumns = 4, m_level->m_nAtlasRows = 2;
    m_level->m_nGridColumns = m_level->m_nGridRows = static_cast<u8>(n);
    m_level->m_nKindCount = 7, m_level->m_nKindOffset = 1;
    m_level->m_nPlayFlags = flags;
    m_level->m_nPointsPerMatch = 10;
    m_level->m_nPointsToWin = 1000000;
    if (m_level->CheckParameters() < 0 || m_level->ResetGrid(true) < 0) m_level.reset();
    else m_level->SetCellsState(MATCH3_FALLING, MATCH3_SETTLED);
  }
  ~Board() {
    if (m_level) m_level->Release();
  }
  CObjectsLevelMatch3* Level() { return m_level.get(); }

 private:
  std::unique_ptr<CObjectsLevelMatch3> m_level;
};

void BM_CountPossibleMoves(benchmark::State& state) {
  Board board(static_cast<u32>(state.range(0)), static_cast<u8>(state.range(1)));
  CObjectsLevelMatch3* level = board.Level();
  if (!level) return state.SkipWithError("no board");
  for (auto _ : state) benchmark::DoNotOptimize(level->CountPossibleMoves());
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
// Switch play (neighbour swaps), then free ring slides (every pair of a line).
BENCHMARK(BM_CountPossibleMoves)
    ->Args({8, MATCH3_SWITCH})
    ->Args({16, MATCH3_SWITCH})
    ->Args({8, MATCH3_SLIDE})
    ->Args({16, MATCH3_SLIDE});

void BM_CollapseAndRefill(benchmark::State& state) {
  Board board(static_cast<u32>(state.range(0)), MATCH3_SWITCH);
  CObjectsLevelMatch3* level = board.Level();
  if (!level) return state.SkipWithError("no board");
  for (auto _ : state) {
    for (u32 i = 0; i < level->m_nGridCells; i += 3) level->m_pGrid[i].m_nState = MATCH3_MATCHED;
    level->CollapseAndRefill();
    level->SetCellsState(MATCH3_FALLING, MATCH3_SETTLED);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_CollapseAndRefill)->Arg(8)->Arg(16);

void BM_BusiestFrame(benchmark::State& state) {
  Board board(static_cast<u32>(state.range(0)), MATCH3_SWITCH);
  CObjectsLevelMatch3* level = board.Level();
  if (!level) return state.SkipWithError("no board");
  level->ResetGrid(true);
  for (i32 i = 0; i < 5; ++i) level->AddScorePopup(30);
  for (auto _ : state) {
    // Halfway through the fall: every piece moves, the popups fade.
    level->m_nPhase = MATCH3_PHASE_FALLING;
    level->m_fPhaseProgress = 0.5f;
    for (Match3ScorePopup& popup : level->m_popups) popup.m_fLife = 0.5f;
    board.Engine()->BeginScene();
    level->Update();
    level->DrawElement(0);
  }
}
BENCHMARK(BM_BusiestFrame)->Arg(8)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
