// The match-three board through the OpenGL renderer while a deal falls in: the pieces on their
// way down from above the board show only on the board, never over what lies around it, with
// the screen at the window's size and with the screen's picture between two side bars. The
// pictures are kept as build-test/artifacts/match3_deal_*.png (the tests run in build-test/tests).
// Without an X display the test skips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MiniGames/ObjectsLevelMatch3.h"
#include "Orvane3D_GL/GlFixture.h"
#include "Seekwell/MiniGames/PieceAtlas.h"

namespace {

constexpr int kBoardWidth = 200, kBoardHeight = 160;
constexpr f32 kBoardRect[4] = {40.0f, 40.0f, 120.0f, 120.0f};  // the board in virtual pixels: 4 x 4 cells of 20

i32 PixelClock() { return 777; }

class Match3Pixels : public GlTest {
 protected:
  Match3Pixels() : GlTest(kBoardWidth, kBoardHeight) {}

  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    math.Identity(s->m_matViewScreen);  // as the world's load leaves it
    level = std::make_unique<CObjectsLevelMatch3>(s, 0, 0);
    level->m_pElements = level->AllocElements(1);
    ASSERT_NE(level->m_pElements, nullptr);
    level->m_nElementCount = 1;
    level->InitElement(0);
    math.Identity(level->GetElement(0)->m_mFinal);  // the board's local plane is the screen's
    level->m_nBoardElement = 0;
    level->m_nAtlasColumns = 4, level->m_nAtlasRows = 1;
    level->m_nGridColumns = level->m_nGridRows = 4;
    level->m_nKindCount = 4, level->m_nKindOffset = 0;
    level->m_pfnReseedClock = PixelClock;
    CPieceMesh& pieces = level->m_pieces;
    ASSERT_EQ(pieces.Create(), 0);
    const f32 uv[4] = {0, 0, 1, 1};
    ASSERT_EQ(pieces.Build(kBoardRect, uv, nullptr, 4, 1, 4, 4), 0);
    const std::u16string atlas = WritePieceAtlas(folder);
    ASSERT_EQ(pieces.m_pMesh->LoadTextureFromFile(1, 0x52, atlas.c_str(), 0), 0);
  }
  void TearDown() override {
    level.reset();
    GlTest::TearDown();
  }

  std::unique_ptr<CObjectsLevelMatch3> level;
  TestFolder folder;
};

TEST_F(Match3Pixels, ADealFallingInShowsOnlyOnTheBoard) {
  // The virtual screen over the whole window, then a 160 x 160 one between bars of 20 pixels.
  struct Screen {
    const char* name;
    u16 width, height;
    u32 left;
  };
  const Screen screens[] = {{"window", kBoardWidth, kBoardHeight, 0}, {"bars", kBoardHeight, kBoardHeight, 20}};
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    // The scene's start fits the viewport to the screen's picture.
    s->m_nVirtualWidth = screen.width, s->m_nVirtualHeight = screen.height;
    s->m_nPictureLeft = static_cast<u16>(screen.left);
    engine->m_pView->UpdateProjection();
    // Halfway through the fall the top rows are still above the board.
    ASSERT_EQ(level->ResetGrid(true), 0);
    level->m_fPhaseProgress = 0.5f;
    ASSERT_EQ(engine->BeginScene(), 0);
    ASSERT_EQ(level->DrawElement(0), 0);
    EXPECT_EQ(engine->m_pView->m_bScissor, 0) << "what is drawn after the board is not clipped";
    const DrawnImage picture = Frame();
    KeepPicture(picture, std::string("match3_deal_") + screen.name + ".png");
    int on = 0, off = 0;
    for (u32 y = 0; y < screen.height; ++y) {
      for (u32 x = screen.left; x < screen.left + screen.width; ++x) {
        const u8* p = picture.At(x, y);
        if (p[0] < 0x80 && p[1] < 0x80 && p[2] < 0x80) continue;
        const f32 vx = static_cast<f32>(x - screen.left) + 0.5f, vy = static_cast<f32>(y) + 0.5f;
        const bool onBoard = vx > kBoardRect[0] && vx < kBoardRect[2] && vy > kBoardRect[1] && vy < kBoardRect[3];
        ++(onBoard ? on : off);
      }
    }
    EXPECT_GT(on, 1000) << "the pieces show on the board";
    EXPECT_EQ(off, 0) << "and nowhere else";
    EXPECT_EQ(engine->EndScene(), 0);
  }
}

}  // namespace
