// The piece mesh of the board levels: the quads cut from the board's picture, the board's
// measure and cell hit test, the drag count in whole cells and the drawing through the board.
#include "MiniGames/PieceMesh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Seekwell/LevelHarness.h"
#include "MiniGames/MiniGameLevels.h"

namespace {

TEST(PieceMeshDrag, CountsTheNearestWholeCellsAnExactHalfRoundingDown) {
  struct Case {
    f32 offset;
    i32 cells;
  } cases[] = {
      {0.0f, 0},     {50.0f, 0},    {-50.0f, 0},    {50.01f, 1},     {-50.01f, -1}, {100.0f, 1},
      {150.0f, 1},   {-150.0f, -1}, {150.01f, 2},   {-150.01f, -2},  {1000.0f, 10}, {-949.0f, -9},
      {std::numeric_limits<f32>::infinity(), CPieceMesh::kMaxDragCells}, {1.0e30f, CPieceMesh::kMaxDragCells},
      {std::numeric_limits<f32>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CPieceMesh::DragCells(c.offset, 100.0f), c.cells) << c.offset;
  EXPECT_EQ(CPieceMesh::DragCells(500.0f, 0.0f), 0);  // no cell size: nothing to count
}

class PieceMeshTest : public LevelHarness {
 protected:
  // A level whose item 0 is a 400 x 200 board at (100, 50) and whose item 1 is a flat line, with
  // the board entry's picture covering u 0.25 to 0.75 and v 0 to 0.5 of its texture.
  CObjectsLevel* Board() {
    auto* level = MakeLevel<CObjectsLevelMemory>(0, {{"board", -200, -100, 200, 100, 100.0f, 50.0f},
                                                     {"line", -50, 0, 50, 0}});
    EXPECT_EQ(level->LoadReleaseModel(0), 0);
    const f32 rects[2][4] = {{-200, -100, 200, 100}, {-50, 0, 50, 0}};
    for (u32 i = 0; i < 2; ++i) std::memcpy(level->GetElement(i)->m_rcDesign, rects[i], sizeof(rects[i]));
    C3DObject* mesh = level->m_pMesh;
    mesh->LockIndices();
    for (u32 v = 0; v < 4; ++v) {
      vec2 uv{};
      mesh->GetVertexUV(&uv, v);
      mesh->SetVertexUV(v, 0.25f + uv.x * 0.5f, uv.y * 0.5f);
    }
    mesh->Update(0);
    return level;
  }
};

TEST_F(PieceMeshTest, CutsOneQuadPerAtlasImageTheSizeOfACell) {
  CObjectsLevel* level = Board();
  CPieceMesh pieces(s);
  ASSERT_EQ(pieces.Create(), 0);
  const u8 used[6] = {1, 1, 1, 1, 0, 1};
  ASSERT_EQ(pieces.Build(level, 0, 3, 2, 4, 2, used), 0);
  EXPECT_EQ(pieces.m_nImageCount, 6u);
  EXPECT_EQ(pieces.m_pMesh->m_nEntryCount, 6u);
  EXPECT_FLOAT_EQ(pieces.m_fCellWidth, 100.0f);
  EXPECT_FLOAT_EQ(pieces.m_fCellHeight, 100.0f);
  EXPECT_FLOAT_EQ(pieces.m_fOriginX, -200.0f);
  EXPECT_FLOAT_EQ(pieces.m_fOriginY, -100.0f);
  // Image 5 is atlas column 2 of row 1: u from 0.25 + 2/3 of the half width, v the lower half.
  const f32 du = 0.5f / 3.0f;
  const f32 expected[4][4] = {{-50, -50, 0.25f + 2 * du, 0.25f},
                              {50, -50, 0.75f, 0.25f},
                              {-50, 50, 0.25f + 2 * du, 0.5f},
                              {50, 50, 0.75f, 0.5f}};
  for (u32 c = 0; c < 4; ++c) {
    vec3 p{};
    vec2 uv{};
    pieces.m_pMesh->GetVertexPosition(&p, 4 * 5 + c);
    pieces.m_pMesh->GetVertexUV(&uv, 4 * 5 + c);
    EXPECT_FLOAT_EQ(p.x, expected[c][0]) << c;
    EXPECT_FLOAT_EQ(p.y, expected[c][1]) << c;
    EXPECT_NEAR(uv.x, expected[c][2], 1e-6) << c;
    EXPECT_NEAR(uv.y, expected[c][3], 1e-6) << c;
  }
  // An image left out keeps its entry but gets no vertices.
  u32 base = 99, count = 99;
  pieces.m_pMesh->GetEntryFields(4, &base, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(base, 16u);
  EXPECT_EQ(count, 4u);
  vec3 p{1, 1, 1};
  pieces.m_pMesh->GetVertexPosition(&p, 16);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
}

TEST_F(PieceMeshTest, RefusesBoardsThatCannotBeCutIntoCells) {
  CObjectsLevel* level = Board();
  CPieceMesh pieces(s);
  EXPECT_EQ(pieces.Build(level, 0, 3, 2, 4, 2), ERR_FAILED);  // no mesh yet
  ASSERT_EQ(pieces.Create(), 0);
  struct Case {
    u32 board, atlasColumns, atlasRows, columns, rows;
  } cases[] = {{1, 3, 2, 4, 2}, {2, 3, 2, 4, 2}, {0, 0, 2, 4, 2}, {0, 3, 0, 4, 2}, {0, 3, 2, 0, 2}, {0, 3, 2, 4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(pieces.Build(level, c.board, c.atlasColumns, c.atlasRows, c.columns, c.rows), ERR_FAILED) << c.board;
    EXPECT_EQ(pieces.m_nImageCount, 0u);
  }
  level->GetElement(0)->m_rcDesign[2] = std::numeric_limits<f32>::quiet_NaN();
  EXPECT_EQ(pieces.Build(level, 0, 3, 2, 4, 2), ERR_FAILED);
}

TEST_F(PieceMeshTest, APointHitsACellOnlyStrictlyInsideIt) {
  CObjectsLevel* level = Board();
  CPieceMesh pieces(s);
  ASSERT_EQ(pieces.Create(), 0);
  ASSERT_EQ(pieces.Build(level, 0, 3, 2, 4, 2), 0);
  struct Case {
    f32 x, y;
    bool hit;
    i32 column, row;
  } cases[] = {{-199, -99, true, 0, 0}, {150, 50, true, 3, 1}, {-100, 10, false, 0, 0}, {10, 0, false, 0, 0},
               {-200, 10, false, 0, 0}, {201, 10, false, 0, 0}, {99.5f, -0.5f, true, 2, 0}};
  for (const Case& c : cases) {
    i32 column = -1, row = -1;
    EXPECT_EQ(pieces.CellFromPoint(c.x, c.y, &column, &row), c.hit) << c.x << "," << c.y;
    if (c.hit) EXPECT_EQ(column * 10 + row, c.column * 10 + c.row) << c.x << "," << c.y;
  }
}

TEST_F(PieceMeshTest, DrawsAPieceThroughTheBoardMatrixAtTheCellCentre) {
  CObjectsLevel* level = Board();
  CPieceMesh pieces(s);
  ASSERT_EQ(pieces.Create(), 0);
  ASSERT_EQ(pieces.Build(level, 0, 3, 2, 4, 2), 0);
  f32 board[16];
  math.Identity(board);
  math.Scale(board, 2.0f);
  board[12] = 100.0f, board[13] = 50.0f;  // the board at (100, 50), twice its size
  engine->BeginScene();
  pieces.Draw(4, board, pieces.CellCentreX(3), pieces.CellCentreY(1), 0.5f, 0x80FF0000u);
  pieces.Draw(6, board, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu);  // no such image: nothing
  const auto& log = engine->Device()->drawLog;
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].nEntry, 4u);
  EXPECT_EQ(log[0].nColor, 0x80FF0000u);
  // Centre (150, 50) scaled by 2 and moved by (100, 50); the quad scaled by 2 x 0.5.
  EXPECT_FLOAT_EQ(log[0].matWorld[12], 400.0f);
  EXPECT_FLOAT_EQ(log[0].matWorld[13], 150.0f);
  EXPECT_FLOAT_EQ(log[0].matWorld[0], 1.0f);
  EXPECT_FLOAT_EQ(log[0].matWorld[5], 1.0f);
}

}  // namespace
