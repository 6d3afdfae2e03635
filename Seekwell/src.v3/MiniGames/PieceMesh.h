// CPieceMesh: the pieces of a board level (match-three, sliding blocks) drawn in place of the
// level's board element, each a quad cut from the board element's own picture.
//
// The board element's picture is an atlas of images, `atlas columns` across and `atlas rows`
// down; image k lies at atlas row k / atlas columns, column k mod atlas columns. The mesh holds
// one quad (one entry, four vertices, four indices) per image, the size of one grid cell and
// centred on its own origin, so that a piece is drawn by placing the mesh at the cell's centre.
//
// The board is measured in the board element's local plane (the plane in which its design
// rectangle and the pointer's local point, ScreenToElementLocal, are given): the cell size is the
// rectangle's size divided by the grid size, the grid origin is the rectangle's minimum corner,
// cell (c, r) spans origin + (c, r) x cell size to origin + (c + 1, r + 1) x cell size. Pieces are
// drawn through the board element's matrix, so drawing and hit tests agree wherever the board
// stands.
//
// The mesh borrows the board entry's texture: it never releases it, and drops it whenever its
// own device data goes (ReleaseDeviceData, Release), so the board's model may go first.
#pragma once

#include "OrvaneUtils/Types.h"

class C3DObject;
class C3DTexture;
class CObjectsBase;
struct CSharedInfos;

class CPieceMesh {
 public:
  explicit CPieceMesh(CSharedInfos* sharedInfos);
  // Gives the mesh back to the engine (Release).
  ~CPieceMesh();
  CPieceMesh(const CPieceMesh&) = delete;
  CPieceMesh& operator=(const CPieceMesh&) = delete;

  // The engine's screen object (creation flags 0x28010, render flags 0x20C29). 0, or
  // ERR_FAILED when the engine makes none. Harmless when it exists already.
  i32 Create();
  // Drops the texture and gives the mesh back to the engine; harmless twice.
  void Release();
  // Drops the texture and the quads; the mesh stays and Build makes them again.
  void ReleaseDeviceData();

  // Measures the board (element `board` of the level) for a grid of columns x rows cells and
  // gives the mesh atlasColumns x atlasRows quads over the texture rectangle of the board's
  // render-mesh entry, with the entry's texture. `used` (may be null: every image) has one byte
  // per image; images whose byte is 0 get an entry without vertices. ERR_FAILED, with nothing
  // built, without a mesh, for a board that is not an item of the level, a grid or atlas size of
  // 0, or a rectangle whose width or height is not a positive finite number (a drag could never
  // be counted in cells of size 0).
  i32 Build(CObjectsBase* level, u32 board, u32 atlasColumns, u32 atlasRows, u32 columns, u32 rows,
            const u8* used = nullptr);
  // The same for a board rectangle (left, top, right, bottom, local units), the picture's
  // texture rectangle (u0, v0, u1, v1) and its texture (may be null), however they were found.
  i32 Build(const f32 rect[4], const f32 uv[4], C3DTexture* texture, u32 atlasColumns, u32 atlasRows, u32 columns,
            u32 rows, const u8* used = nullptr);

  // The cell under the local point: hit only strictly inside a cell, cells tried column by
  // column, each from row 0 down; a point on a border hits nothing. false when none.
  bool CellFromPoint(f32 x, f32 y, i32* column, i32* row) const;
  // The local centre of cell (column, row).
  f32 CellCentreX(i32 column) const {
    return m_fOriginX + static_cast<f32>(column) * m_fCellWidth + m_fCellWidth / 2.0f;
  }
  f32 CellCentreY(i32 row) const { return m_fOriginY + static_cast<f32>(row) * m_fCellHeight + m_fCellHeight / 2.0f; }

  // The board measured, through its matrix, on the screen: the smallest upright rectangle
  // {left, top, right, bottom} that holds its four corners.
  void ScreenRect(const f32* boardMatrix, f32 rect[4]) const;
  // Draws image `image` through the board's matrix (16 floats, row vectors), scaled by `scale`
  // in the board's plane, centred on the matrix's image of the local point (x, y), in `color`
  // (ARGB). An image without a quad draws nothing.
  void Draw(u32 image, const f32* boardMatrix, f32 x, f32 y, f32 scale, u32 color);

  // The whole cells a drag of `offset` local units moves along a line of cells of size `cell`
  // (> 0): the offset rounded to the nearest whole number of cells, an exact half rounding
  // down, signed as the offset; 0 up to half a cell; at most kMaxDragCells either way.
  static i32 DragCells(f32 offset, f32 cell);
  static constexpr i32 kMaxDragCells = 65536;

  C3DObject* m_pMesh = nullptr;
  u32 m_nImageCount = 0;  // quads built
  u32 m_nColumns = 0, m_nRows = 0;  // grid measured
  f32 m_fCellWidth = 0.0f, m_fCellHeight = 0.0f;
  f32 m_fOriginX = 0.0f, m_fOriginY = 0.0f;

 private:
  CSharedInfos* m_pSharedInfos;
};
