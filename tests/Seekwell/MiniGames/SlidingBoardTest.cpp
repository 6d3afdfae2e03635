// The rules of the sliding blocks on hand-made boards: the board texts, the check of blocks
// against their shapes, the free lines, the moves and the win test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MiniGames/SlidingBoard.h"

namespace {

// A board of columns x rows from shape and row texts, checked against a 16-image atlas.
CSlidingBoard Board(i32 columns, i32 rows, const std::vector<const char*>& shapes,
                    const std::vector<const char*>& lines) {
  CSlidingBoard board;
  EXPECT_TRUE(board.SetGridSize(columns, rows));
  for (const char* shape : shapes) EXPECT_TRUE(board.AddShape(shape)) << shape;
  for (const char* line : lines) EXPECT_TRUE(board.AddRow(line)) << line;
  return board;
}

TEST(SlidingBoard, TextsAreReadWholeOrRefusedWithoutChange) {
  struct Case {
    const char* text;
    bool taken;
  };
  const Case shapes[] = {
      {"x,0:0,1:0", true},     {"y,0:0,0:1", true},   {"xy,0:0", true},      {"none,0:0", true},
      {" xy , -1:0 , 0:0", true},                      {"x,0:0,1 0:0", false},
      {"x,1:0,2:0", false},    // the anchor is none of the block's cells
      {"x,0:0,0:0", false},    {"z,0:0", false},      {"x", false},          {"x,0:0,1", false},
      {"x,0:0,64:0", false},   {"x,0:0,1:0x", false}, {"", false},           {"X,0:0", false},
  };
  CSlidingBoard board;
  EXPECT_FALSE(board.AddShape("x,0:0"));  // no grid yet
  ASSERT_TRUE(board.SetGridSize(3, 2));
  u16 count = 0;
  for (const Case& c : shapes) {
    EXPECT_EQ(board.AddShape(c.text), c.taken) << c.text;
    count = static_cast<u16>(count + c.taken);
    EXPECT_EQ(board.ShapeCount(), count) << c.text;
  }
  ASSERT_TRUE(board.SetGridSize(3, 2));  // a new board: the shapes go
  EXPECT_EQ(board.ShapeCount(), 0u);
  const char* refused[] = {"0/0/1,1/0/1", "0/0/1,1/0/1,.,.", "0/0,.,.", "-1/0/1,.,.", ".k,.,.", "0/0/1q,.,.", ""};
  for (const char* text : refused) EXPECT_FALSE(board.AddRow(text)) << text;
  EXPECT_EQ(board.RowsRead(), 0u);
  EXPECT_TRUE(board.AddRow("0/0/1k,1/0/1k,.t"));
  EXPECT_TRUE(board.AddRow(" . , 2/1/3t , ."));
  EXPECT_FALSE(board.AddRow(".,.,."));  // every row is filled
  EXPECT_EQ(board.RowsRead(), 2u);
  EXPECT_EQ(board.LayoutCell(0, 0)->m_nFlags, SLIDING_KEY);
  EXPECT_EQ(board.LayoutCell(1, 1)->m_nFlags, SLIDING_TARGET);
  EXPECT_EQ(board.LayoutCell(1, 1)->m_nImage, 2);
  EXPECT_EQ(board.LayoutCell(1, 1)->m_nShape, 1u);
  EXPECT_EQ(board.LayoutCell(1, 1)->m_nBlock, 3);
  for (const auto& [columns, rows] : std::vector<std::pair<i32, i32>>{{0, 3}, {3, 0}, {-1, -1}, {65, 2}, {2, 65}}) {
    EXPECT_FALSE(board.SetGridSize(columns, rows));
  }
  EXPECT_EQ(board.RowsRead(), 2u);
  EXPECT_EQ(board.Columns(), 3u);
}

TEST(SlidingBoard, EveryBlockMustBeItsShapeAtOneAnchor) {
  struct Case {
    const char* what;
    std::vector<const char*> lines;
    u32 atlas;
    bool valid;
  } cases[] = {
      {"two blocks", {"0/0/1,1/0/1,2/1/2", ".,.,3/1/2"}, 16, true},
      {"a block one cell short", {"0/0/1,.,2/1/2", ".,.,3/1/2"}, 16, false},
      {"a block one cell long", {"0/0/1,1/0/1,1/0/1", ".,.,."}, 16, false},
      {"a block in two places", {"0/0/1,1/0/1,.", ".,0/0/1,1/0/1"}, 16, false},
      {"a block of two shapes", {"0/0/1,1/1/1,.", ".,1/1/1,."}, 16, false},
      {"a key mark on part of a block", {"0/0/1k,1/0/1,.", ".,.,."}, 16, false},
      {"a shape past the last", {"0/3/1,.,.", ".,.,."}, 16, false},
      {"an image past the atlas", {"0/0/1,16/0/1,.", ".,.,."}, 16, false},
      {"a shape that leaves the grid", {".,.,.", ".,.,2/1/2"}, 16, false},
      {"a row missing", {"0/0/1,1/0/1,."}, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSlidingBoard board = Board(3, 2, {"x,0:0,1:0", "y,0:0,0:1", "none,0:0"}, c.lines);
    EXPECT_EQ(board.Validate(c.atlas), c.valid);
    EXPECT_EQ(board.Reset(), c.valid);
    EXPECT_EQ(board.HasGrid(), c.valid);
  }
  // Every cell carries its block's anchor, also when the shape's anchor is not its first cell.
  CSlidingBoard board = Board(3, 1, {"x,-1:0,0:0"}, {".,4/0/7,5/0/7"});
  ASSERT_TRUE(board.Validate(16));
  ASSERT_TRUE(board.Reset());
  for (i32 c = 1; c < 3; ++c) {
    EXPECT_EQ(board.GridCell(c, 0)->m_nAnchorColumn, 2u);
    EXPECT_EQ(board.GridCell(c, 0)->m_nAnchorRow, 0u);
  }
  EXPECT_EQ(board.ImageTable(6), (std::vector<u8>{0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(board.GridCell(3, 0), nullptr);
}

// A 5x4 board:      0 1 2 3 4
//                 0 A A . B .     A: two cells across, slides across
//                 1 . . . B C     B: two cells down, slides down
//                 2 D . E E .     C: one cell, slides both ways
//                 3 D . . . F     D: two cells down, may not move; E: across; F: down
TEST(SlidingBoard, AFreeLineEndsAtTheFirstPlaceTheBlockDoesNotFit) {
  CSlidingBoard board =
      Board(5, 4, {"x,0:0,1:0", "y,0:0,0:1", "xy,0:0", "none,0:0,0:1", "y,0:0"},
            {"0/0/1,1/0/1,.,2/1/2,.", ".,.,.,3/1/2,4/2/3", "5/3/4,.,6/0/5,7/0/5,.", "8/3/4,.,.,.,9/4/6"});
  ASSERT_TRUE(board.Validate(16) && board.Reset());
  struct Case {
    i32 column, row;
    SlidingLimits limits;
  } cases[] = {
      {0, 0, {0, 0, 1, 0}},    // A: right to the column before B, not up or down
      {1, 0, {0, 0, 1, 0}},    // the same from A's other cell
      {3, 1, {0, 0, 0, 0}},    // B: E is right below it
      {4, 1, {0, -1, 0, 1}},   // C: B on its left, the edge on its right; up to the edge, down to F
      {2, 2, {-1, 0, 1, 0}},   // E: left to D, right to the edge
      {0, 3, {0, 0, 0, 0}},    // D: its shape does not move
      {4, 3, {0, -1, 0, 0}},   // F: up to C, down at the edge
      {1, 1, {0, 0, 0, 0}},    // an empty cell
      {5, 0, {0, 0, 0, 0}},    // outside the grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    const SlidingLimits l = board.DragLimits(c.column, c.row);
    EXPECT_EQ(l.minX, c.limits.minX);
    EXPECT_EQ(l.minY, c.limits.minY);
    EXPECT_EQ(l.maxX, c.limits.maxX);
    EXPECT_EQ(l.maxY, c.limits.maxY);
  }
}

TEST(SlidingBoard, AMoveRewritesTheBlockAndTakesItsKeyMarkAlong) {
  // The key block stands on columns 3 and 4; the targets are 4 and 5. Moved two cells right it
  // covers 5 and 6: the cell it left at 4 must not count as covered any more.
  CSlidingBoard board = Board(7, 1, {"x,0:0,1:0"}, {".,.,.,0/0/1k,1/0/1kt,.t,."});
  ASSERT_TRUE(board.Validate(16) && board.Reset());
  EXPECT_FALSE(board.IsSolved());
  ASSERT_TRUE(board.MoveBlock(4, 0, 2, 0));
  const SlidingCell* left = board.GridCell(3, 0);
  EXPECT_TRUE(left->IsEmpty());
  EXPECT_EQ(left->m_nAnchorColumn, 0xFFFFu);
  EXPECT_EQ(left->m_nShape, 0xFFFFu);
  EXPECT_EQ(left->m_nBlock, -1);
  EXPECT_EQ(board.GridCell(4, 0)->m_nFlags, SLIDING_TARGET);  // other flags stay where they were
  for (i32 c = 5; c < 7; ++c) {
    EXPECT_EQ(board.GridCell(c, 0)->m_nAnchorColumn, 5u);
    EXPECT_EQ(board.GridCell(c, 0)->m_nImage, c - 5);
    EXPECT_TRUE(board.GridCell(c, 0)->m_nFlags & SLIDING_KEY);
  }
  EXPECT_FALSE(board.IsSolved());
  ASSERT_TRUE(board.MoveBlock(5, 0, -1, 0));
  EXPECT_TRUE(board.IsSolved());

  // No move, an empty cell, or a place the block does not fit moves nothing.
  EXPECT_FALSE(board.MoveBlock(4, 0, 0, 0));
  EXPECT_FALSE(board.MoveBlock(0, 0, 1, 0));
  EXPECT_FALSE(board.MoveBlock(4, 0, 2, 0));
  EXPECT_FALSE(board.MoveBlock(4, 0, 0, 1));
  EXPECT_EQ(board.GridCell(4, 0)->m_nAnchorColumn, 4u);

  // A layout without targets is solved; so is a board before its first deal.
  CSlidingBoard open = Board(2, 1, {"x,0:0"}, {"0/0/1,."});
  EXPECT_TRUE(open.IsSolved());
  ASSERT_TRUE(open.Validate(16) && open.Reset());
  EXPECT_TRUE(open.IsSolved());
}

}  // namespace
