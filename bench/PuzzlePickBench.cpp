// Picking in the piece puzzle: one press among 100 pieces of 40 x 40 in eight layers, laid in
// stacks of eight (one piece of each layer) on a 1024 x 768 screen, each piece tested on its
// collision entry through the inverse of its matrix. A press on the top of a stack finds it
// first; a press on the short last stack tests the 60 pieces of the layers above its top first;
// a press between the stacks tests all 100. The layers are put back after each press.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchObjectWorld.h"
#include "MiniGames/ObjectsLevelPuzzle.h"

namespace {

constexpr u32 kPieces = 100, kLayers = 8, kItems = kPieces + 1;
constexpr f32 kPieceSize = 40.0f;

// Item 0 the board over the screen, items 1 to 100 the pieces: piece i on stack i / 8, in layer
// i % 8; the stacks 60 units apart in rows of five.
class PuzzleBoard : public BenchHeadless {
 public:
  PuzzleBoard() {
    m_level = std::make_unique<CObjectsLevelPuzzle>(Shared(), 0, 0);
    m_level->Load();
    BuildQuads(m_level->m_pMesh);
    BuildQuads(m_level->m_pCollisionMesh);
    m_level->m_pElements = m_level->AllocElements(kItems);
    m_level->m_nElementCount = kItems;
    for (u32 i = 0; i < kItems; ++i) InitBenchItem(m_level.get(), i, 0.0f, 0.0f);
    const f32 visible[4] = {-512, -384, 512, 384};
    for (u32 i = 0; i < 4; ++i) Ex()->m_rcVisible[i] = visible[i];
    m_level->m_nBoardElement = 0;
    if (m_level->AllocPieces(kPieces) < 0) {
      m_level.reset();
      return;
    }
    for (u32 i = 0; i < kPieces; ++i) {
      PuzzlePiece& p = m_level->m_pieces[i];
      p.m_nElement = static_cast<i32>(i + 1);
      p.m_nLayer = i % kLayers;
      p.m_vPosition[0] = Stack(i / kLayers).x;
      p.m_vPosition[1] = Stack(i / kLayers).y;
    }
    for (const PuzzlePiece& p : m_level->m_pieces) m_layers.push_back(p.m_nLayer);
    // One frame lays the pieces out: their matrices are what picking inverts.
    Engine()->BeginScene();
    m_level->Draw();
  }
  ~PuzzleBoard() {
    if (m_level) m_level->Release();
  }
  CObjectsLevelPuzzle* Level() { return m_level.get(); }
  void PutLayersBack() {
    for (u32 i = 0; i < kPieces; ++i) m_level->m_pieces[i].m_nLayer = m_layers[i];
  }
  // The centre of stack k.
  static vec3 Stack(u32 k) { return {-300.0f + 60.0f * static_cast<f32>(k % 5), -300.0f + 60.0f * static_cast<f32>(k / 5), 0}; }

 private:
  // Item 0, the board, covers the screen; the others are the pieces.
  static void BuildQuads(C3DObject* mesh) {
    BuildBenchQuads(mesh, kItems, [](u32 i) { return i == 0 ? 1024.0f : kPieceSize / 2.0f; });
  }

  std::unique_ptr<CObjectsLevelPuzzle> m_level;
  std::vector<u32> m_layers;
};

void Press(benchmark::State& state, f32 x, f32 y, i32 expected) {
  PuzzleBoard board;
  CObjectsLevelPuzzle* level = board.Level();
  if (!level) return state.SkipWithError("no pieces");
  if (level->OnPointerDown(x, y, 0) != expected) return state.SkipWithError("unexpected press");
  for (auto _ : state) {
    benchmark::DoNotOptimize(level->OnPointerDown(x, y, 0));
    board.PutLayersBack();
  }
  state.SetItemsProcessed(state.iterations());
}

// Stack 0 holds pieces 0 to 7: its top, piece 7, is the first piece of the top layer.
void BM_PickFullStack(benchmark::State& state) {
  const vec3 at = PuzzleBoard::Stack(0);
  Press(state, at.x, at.y, 0);
}
// Stack 12 holds pieces 96 to 99 (layers 0 to 3): its top is found after the 48 pieces of
// layers 7 to 4 and the 12 of layer 3 before it.
void BM_PickShortStack(benchmark::State& state) {
  const vec3 at = PuzzleBoard::Stack(12);
  Press(state, at.x, at.y, 0);
}
void BM_PickMiss(benchmark::State& state) { Press(state, 400.0f, 300.0f, ERR_FAILED); }

BENCHMARK(BM_PickFullStack);
BENCHMARK(BM_PickShortStack);
BENCHMARK(BM_PickMiss);

}  // namespace

BENCHMARK_MAIN();
