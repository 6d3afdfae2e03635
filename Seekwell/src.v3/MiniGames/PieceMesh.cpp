// CPieceMesh: measuring a board, building its piece quads and drawing one piece.
#include "MiniGames/PieceMesh.h"

#include <algorithm>
#include <cmath>

#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

constexpr u32 kPieceCreationFlags = 0x28010;  // a screen object
constexpr u32 kPieceRenderFlags = 0x20C29;

bool PositiveFiniteValue(f32 value) { return std::isfinite(value) && value > 0.0f; }

// The texture rectangle (u0, v0, u1, v1) of a mesh entry: the extent of its vertices' uv.
void EntryTextureRect(C3DObject* mesh, u32 entry, f32 rect[4]) {
  u32 base = 0, count = 0;
  // An entry without vertices keeps the whole texture, 0 to 1, as its rectangle.
  mesh->GetEntryFields(entry, &base, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  rect[0] = rect[1] = 0.0f;
  rect[2] = rect[3] = 1.0f;
  bool any = false;
  for (u32 v = base; v < base + count && v < mesh->m_nVertexCount; ++v) {
    vec2 uv{};
    mesh->GetVertexUV(&uv, v);
    if (!any) {
      // The first vertex replaces the defaults instead of being compared with them; otherwise a
      // board using 0.25 to 0.5 of its texture would still come out as 0 to 1.
      rect[0] = rect[2] = uv.x;
      rect[1] = rect[3] = uv.y;
      any = true;
      continue;
    }
    rect[0] = std::min(rect[0], uv.x), rect[2] = std::max(rect[2], uv.x);
    rect[1] = std::min(rect[1], uv.y), rect[3] = std::max(rect[3], uv.y);
  }
}

}  // namespace

CPieceMesh::CPieceMesh(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CPieceMesh::~CPieceMesh() { Release(); }

i32 CPieceMesh::Create() {
  // A second call keeps the existing mesh and reports success. Build needs this call to have
  // succeeded, since it makes no mesh itself.
  if (m_pMesh) return 0;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  m_pMesh = engine ? engine->CreateObject(kPieceCreationFlags, kPieceRenderFlags) : nullptr;
  return m_pMesh ? 0 : ERR_FAILED;
}

void CPieceMesh::Release() {
  if (!m_pMesh) return;
  // The board's texture is detached before the object goes back to the engine. With the pointer
  // cleared at the end, a repeated call, such as the destructor's, does nothing.
  ReleaseDeviceData();
  if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseObject(m_pMesh);
  m_pMesh = nullptr;
}

void CPieceMesh::ReleaseDeviceData() {
  // With no images Draw refuses every piece, so nothing is rendered from emptied buffers. The
  // measured cell size and origin stay as they were.
  m_nImageCount = 0;
  if (!m_pMesh) return;
  // The texture is the board's: dropped, never handed back to the engine from here.
  m_pMesh->SetTexture(nullptr, 0);
  m_pMesh->Release();
}

i32 CPieceMesh::Build(CObjectsBase* level, u32 board, u32 atlasColumns, u32 atlasRows, u32 columns, u32 rows,
                      const u8* used) {
  // The board must exist both as an item, for its rectangle, and as an entry of the level's mesh,
  // for its texture and uv.
  if (!level || board >= level->m_nElementCount || !level->m_pMesh || board >= level->m_pMesh->m_nEntryCount) {
    return ERR_FAILED;
  }
  f32 uv[4];
  EntryTextureRect(level->m_pMesh, board, uv);
  return Build(level->GetElement(board)->m_rcDesign, uv, level->m_pMesh->GetEntryTexture(board, 0), atlasColumns,
               atlasRows, columns, rows, used);
}

i32 CPieceMesh::Build(const f32 rect[4], const f32 uv[4], C3DTexture* texture, u32 atlasColumns, u32 atlasRows,
                      u32 columns, u32 rows, const u8* used) {
  if (!m_pMesh || atlasColumns == 0 || atlasRows == 0 || columns == 0 || rows == 0) return ERR_FAILED;
  // Two grids are in play: columns and rows divide the board into cells, while the atlas counts
  // divide the texture into images. A 600 x 400 board of 6 x 4 cells gives quads of 100 x 100,
  // whatever the atlas holds.
  const f32 cellWidth = (rect[2] - rect[0]) / static_cast<f32>(columns);
  const f32 cellHeight = (rect[3] - rect[1]) / static_cast<f32>(rows);
  // An empty, reversed or non-finite rectangle is refused here, before the old mesh data is
  // dropped, so a refused call leaves the previous build usable.
  if (!PositiveFiniteValue(cellWidth) || !PositiveFiniteValue(cellHeight)) return ERR_FAILED;

  const u32 images = atlasColumns * atlasRows;
  ReleaseDeviceData();
  // From here on the old pieces are gone; if this fails, the image count stays 0 and Draw does
  // nothing.
  if (m_pMesh->InitConstruct(images, 4 * images, 4 * images) < 0) return ERR_FAILED;
  const f32 du = (uv[2] - uv[0]) / static_cast<f32>(atlasColumns);
  const f32 dv = (uv[3] - uv[1]) / static_cast<f32>(atlasRows);
  // The quads are centred on the origin, so the position given to Draw is the middle of a piece
  // and scaling grows it evenly around that point.
  const f32 hw = cellWidth / 2.0f, hh = cellHeight / 2.0f;
  m_pMesh->LockIndices();
  m_pMesh->ResetIndices();
  for (u32 k = 0; k < images; ++k) {
    // Without a used table every image gets its quad. A skipped image still gets its entry and
    // indices below, so entry numbers stay equal to image numbers.
    if (!used || used[k]) {
      // Images are counted row by row: with 3 atlas columns, image 4 lies in column 1 of row 1.
      const f32 u0 = uv[0] + static_cast<f32>(k % atlasColumns) * du;
      const f32 v0 = uv[1] + static_cast<f32>(k / atlasColumns) * dv;
      // Top-left, top-right, bottom-left, bottom-right: one strip of two triangles.
      m_pMesh->SetVertex(4 * k + 0, -hw, -hh, 0.0f, 0xFFFFFFFF, u0, v0);
      m_pMesh->SetVertex(4 * k + 1, hw, -hh, 0.0f, 0xFFFFFFFF, u0 + du, v0);
      m_pMesh->SetVertex(4 * k + 2, -hw, hh, 0.0f, 0xFFFFFFFF, u0, v0 + dv);
      m_pMesh->SetVertex(4 * k + 3, hw, hh, 0.0f, 0xFFFFFFFF, u0 + du, v0 + dv);
    }
    m_pMesh->SetEntry(k, 4 * k, 4, 4 * k, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
    m_pMesh->SetIndexSequence(4 * k, 4);
  }
  m_pMesh->Update(1);
  if (texture) m_pMesh->SetTexture(texture, 0);

  // Set only once the mesh is complete, as this count is what lets Draw accept an image.
  m_nImageCount = images;
  m_nColumns = columns;
  m_nRows = rows;
  m_fCellWidth = cellWidth;
  m_fCellHeight = cellHeight;
  m_fOriginX = rect[0];
  m_fOriginY = rect[1];
  return 0;
}

bool CPieceMesh::CellFromPoint(f32 x, f32 y, i32* column, i32* row) const {
  for (u32 c = 0; c < m_nColumns; ++c) {
    const f32 left = m_fOriginX + static_cast<f32>(c) * m_fCellWidth;
    // Both borders are excluded: with origin 0 and cells of 100, x = 250 is column 2, but x = 200
    // lies on a line and belongs to no cell. The outputs are written only when a cell is found.
    if (!(left < x && x < left + m_fCellWidth)) continue;
    for (u32 r = 0; r < m_nRows; ++r) {
      const f32 top = m_fOriginY + static_cast<f32>(r) * m_fCellHeight;
      if (top < y && y < top + m_fCellHeight) {
        *column = static_cast<i32>(c);
        *row = static_cast<i32>(r);
        return true;
      }
    }
  }
  return false;
}

void CPieceMesh::Draw(u32 image, const f32* boardMatrix, f32 x, f32 y, f32 scale, u32 color) {
  if (!m_pMesh || image >= m_nImageCount) return;
  vec3 at{};
  // x and y are in the board's own space. They are carried through the matrix first because
  // SetPosition below is given the finished place, while the matrix supplies the board's
  // orientation and size.
  m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&at, x, y, 0.0f, boardMatrix);
  m_pMesh->SetMatrix(boardMatrix);
  if (scale != 1.0f) m_pMesh->Scale(scale);
  m_pMesh->SetPosition(at.x, at.y, at.z);
  m_pMesh->SetColor(color);
  m_pMesh->RenderEntry(image);
}

void CPieceMesh::ScreenRect(const f32* boardMatrix, f32 rect[4]) const {
  const f32 x0 = m_fOriginX, y0 = m_fOriginY;
  const f32 x1 = x0 + static_cast<f32>(m_nColumns) * m_fCellWidth, y1 = y0 + static_cast<f32>(m_nRows) * m_fCellHeight;
  // Bit 0 of the corner picks right over left and bit 1 bottom over top. All four are transformed
  // because on a turned board any of them can be the outermost; corner 0 seeds the rectangle, so
  // its old contents do not matter.
  for (u32 corner = 0; corner < 4; ++corner) {
    vec3 at{};
    m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&at, corner & 1 ? x1 : x0, corner & 2 ? y1 : y0, 0.0f, boardMatrix);
    rect[0] = corner == 0 ? at.x : std::min(rect[0], at.x), rect[1] = corner == 0 ? at.y : std::min(rect[1], at.y);
    rect[2] = corner == 0 ? at.x : std::max(rect[2], at.x), rect[3] = corner == 0 ? at.y : std::max(rect[3], at.y);
  }
}

i32 CPieceMesh::DragCells(f32 offset, f32 cell) {
  const f32 half = cell / 2.0f;
  // Exactly half a cell still counts as no move. The negated test on the cell also catches NaN,
  // and a NaN offset fails both comparisons, so either gives 0.
  if (!(cell > 0.0f) || !(offset < -half || offset > half)) return 0;
  // Beyond half a cell one cell, and one more for each further whole cell beyond it, counted
  // step by step as the release has always counted (same float rounding); a drag of more than
  // kMaxDragCells cells counts as that many.
  f32 d = (offset < 0.0f ? -offset : offset) - half;
  i32 n = 1;
  // With cells of 100, an offset of 51 gives 1, 150 still 1, 151 gives 2 and -260 gives -3. The
  // cap also keeps the loop below finite: an infinite distance, or one so large that taking off a
  // cell no longer changes it, would never end.
  if (!(d / cell < static_cast<f32>(kMaxDragCells))) {
    n = kMaxDragCells;
  } else {
    while (d > cell) d -= cell, ++n;
  }
  return offset < 0.0f ? -n : n;
}
