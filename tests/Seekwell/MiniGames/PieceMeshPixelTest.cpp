// The piece mesh through the OpenGL renderer: each piece shows its own image of the atlas, in its
// cell, tinted by its colour. The picture is kept in build-test/artifacts/.
#include <gtest/gtest.h>

#include <string>

#include "MiniGames/PieceMesh.h"
#include "Orvane3D_GL/GlFixture.h"
#include "Seekwell/MiniGames/PieceAtlas.h"

namespace {

constexpr int kPieceSide = 128;

class PieceMeshPixels : public GlTest {
 protected:
  PieceMeshPixels() : GlTest(kPieceSide, kPieceSide) {}

  TestFolder folder;
};

TEST_F(PieceMeshPixels, EachPieceShowsItsImageInItsCell) {
  CPieceMesh pieces(s);
  ASSERT_EQ(pieces.Create(), 0);
  const f32 rect[4] = {0, 0, kPieceSide, kPieceSide};
  const f32 uv[4] = {0, 0, 1, 1};
  ASSERT_EQ(pieces.Build(rect, uv, nullptr, 4, 1, 2, 2), 0);
  const std::u16string atlas = WritePieceAtlas(folder);
  ASSERT_EQ(pieces.m_pMesh->LoadTextureFromFile(1, 0x52, atlas.c_str(), 0), 0);
  f32 board[16];
  math.Identity(board);
  ASSERT_EQ(engine->BeginScene(), 0);
  // Images 3, 2, 1, 0 in cells (0, 0), (1, 0), (0, 1), (1, 1); the last one tinted half red.
  pieces.Draw(3, board, pieces.CellCentreX(0), pieces.CellCentreY(0), 1.0f, 0xFFFFFFFFu);
  pieces.Draw(2, board, pieces.CellCentreX(1), pieces.CellCentreY(0), 1.0f, 0xFFFFFFFFu);
  pieces.Draw(1, board, pieces.CellCentreX(0), pieces.CellCentreY(1), 1.0f, 0xFFFFFFFFu);
  pieces.Draw(3, board, pieces.CellCentreX(1), pieces.CellCentreY(1), 0.5f, 0xFFFF0000u);
  KeepPicture(Frame(), "piece_mesh.png");
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFu);
  EXPECT_EQ(Pixel(96, 32), 0x0000FFu);
  EXPECT_EQ(Pixel(32, 96), 0x00FF00u);
  EXPECT_EQ(Pixel(96, 96), 0xFF0000u);  // white through the red tint
  EXPECT_EQ(Pixel(68, 68), 0x000000u);  // outside the half-size piece: the clear colour
  EXPECT_EQ(engine->EndScene(), 0);
  pieces.Release();
}

}  // namespace
