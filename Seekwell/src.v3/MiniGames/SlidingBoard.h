// CSlidingBoard: the rules of the sliding blocks, apart from the screen: the block shapes, the
// starting layout with its target marks, the grid being played, the free line a block may slide
// along, the move of a block and the win test. The level (CObjectsLevelSliding) feeds it the
// script's texts and turns pointer motion into cells.
//
// Invariant once Validate succeeded: every block of the layout is exactly its shape laid at its
// anchor, inside the grid, so that moves that pass CanPlaceBlockAt never leave the grid.
#pragma once

#include <vector>

#include "OrvaneUtils/Types.h"

class CUtilsStreamChunk;

// Cell flags.
constexpr u16 SLIDING_TARGET = 0x4000;  // read in the layout: the key block must cover it
constexpr u16 SLIDING_KEY = 0x8000;     // read in the grid: a cell of the key block

// Move flags of a shape.
constexpr u8 SLIDING_MOVE_X = 0x1;
constexpr u8 SLIDING_MOVE_Y = 0x2;

// Limits of a board described by a script.
constexpr u32 SLIDING_MAX_GRID = 64;     // columns and rows each
constexpr u32 SLIDING_MAX_ATLAS = 64;    // atlas columns and rows each
constexpr u32 SLIDING_MAX_SHAPES = 256;

struct SlidingShape {
  std::vector<i16> m_aOffsets;  // (column offset, row offset) pairs from the block's anchor
  u8 m_nMoveFlags = 0;          // SLIDING_MOVE_X, SLIDING_MOVE_Y
  u16 OffsetCount() const { return static_cast<u16>(m_aOffsets.size() / 2); }
};

// One cell of the layout or of the grid. Every cell of a block carries the block's anchor, shape
// and id; an empty cell has image -1 and 0xFFFF in anchor, shape and block.
struct SlidingCell {
  u16 m_nAnchorColumn = 0xFFFF, m_nAnchorRow = 0xFFFF;
  i16 m_nImage = -1;
  u16 m_nShape = 0xFFFF;
  i16 m_nBlock = -1;
  u16 m_nFlags = 0;
  bool IsEmpty() const { return m_nImage == -1; }
};

// How far a pressed block may slide, in whole cells (minimum <= 0 <= maximum).
struct SlidingLimits {
  i32 minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class CSlidingBoard {
 public:
  // ---- The board a script describes ----

  // Starts a new board of columns x rows (1 to SLIDING_MAX_GRID each): shapes, rows and grid
  // are dropped. false (nothing changed) for another size.
  bool SetGridSize(i32 columns, i32 rows);
  // Adds the next shape from "x|y|xy|none,dx:dy,dx:dy,...": the move word, then the offsets of
  // the block's cells from its anchor, which is one of them (0:0); no offset twice, each within
  // the grid's size. false (nothing changed) for any other text, without a grid, or beyond
  // SLIDING_MAX_SHAPES.
  bool AddShape(const char* text);
  // Fills the next layout row from one comma-separated cell per column: "." for an empty cell or
  // "image/shape/block" (decimal numbers), each followed by "k" for a cell of the key block
  // and/or "t" for a target cell ("0/1/2k", ".t"). false (nothing changed) for any other text,
  // a cell count other than the columns, or when every row is filled.
  bool AddRow(const char* text);
  // Checks the whole layout against the shapes and the atlas of atlasImages images, and gives
  // every cell its block's anchor: each block's cells must be exactly its shape laid at one
  // anchor, with one shape and one key mark for all its cells, each image below atlasImages.
  // false when a row is missing or any of this fails (the anchors are then not relied on).
  bool Validate(u32 atlasImages);
  // Whether the last Validate succeeded and nothing changed the description since.
  bool IsValid() const { return m_bValid; }
  // The atlas images the layout shows: entry k is 1 for an image used, else 0 (atlasImages
  // entries).
  std::vector<u8> ImageTable(u32 atlasImages) const;

  // ---- Play ----

  // Deals: the grid becomes a copy of the layout. false (no grid) unless the board is valid.
  bool Reset();
  bool HasGrid() const { return !m_aGrid.empty(); }
  // Cell (column, row) of the grid; null outside it or without a grid.
  const SlidingCell* GridCell(i32 column, i32 row) const;
  const SlidingCell* LayoutCell(i32 column, i32 row) const;
  // The free cells the block at (column, row) can slide over along each axis its shape allows,
  // scanning anchor positions away from its own until the first that does not fit. All 0 for an
  // empty cell, a cell outside the grid, or a block that may not move.
  SlidingLimits DragLimits(i32 column, i32 row) const;
  // Whether block `block` of shape `shape` fits with its anchor at (column, row): each of its
  // cells inside the grid on an empty cell or on a cell of the same block.
  bool CanPlaceBlockAt(u16 shape, i16 block, i32 column, i32 row) const;
  // Moves the block at (column, row) by (columns, rows) cells when it fits there: its cells are
  // emptied (the key mark goes with the block; target marks are read in the layout), then
  // written whole at their new places with their anchor moved. false (nothing moved) for an
  // empty cell, no move, or a place the block does not fit.
  bool MoveBlock(i32 column, i32 row, i32 columns, i32 rows);
  // Every target cell of the layout holds a key-block cell in the grid (no targets: solved).
  bool IsSolved() const;

  // ---- Saved state ----

  // Writes the description (sizes, rows read, shapes, layout) and the grid when dealt.
  bool SaveState(CUtilsStreamChunk* chunk) const;
  // Reads what SaveState wrote and checks it: sizes and shapes within the script's limits, layout
  // cells as the rows' texts make them, and a dealt grid only on a board that passes Validate
  // against atlasImages, each of its blocks the layout's block moved whole along its axes. false
  // (nothing changed) when refused.
  bool LoadState(CUtilsStreamChunk* chunk, u32 atlasImages);

  u16 Columns() const { return m_nColumns; }
  u16 Rows() const { return m_nRows; }
  u16 RowsRead() const { return m_nRowsRead; }
  u16 ShapeCount() const { return static_cast<u16>(m_aShapes.size()); }
  const SlidingShape& Shape(u16 i) const { return m_aShapes[i]; }

 private:
  u16 m_nColumns = 0, m_nRows = 0;
  u16 m_nRowsRead = 0;
  bool m_bValid = false;
  std::vector<SlidingShape> m_aShapes;
  std::vector<SlidingCell> m_aLayout;  // columns x rows, row-major
  std::vector<SlidingCell> m_aGrid;    // empty before the first deal

  // Whether the grid holds each block of the (validated) layout moved whole by one offset its
  // shape's axes allow, with its anchor moved alike, and nothing else.
  bool GridMatchesLayout() const;
};
