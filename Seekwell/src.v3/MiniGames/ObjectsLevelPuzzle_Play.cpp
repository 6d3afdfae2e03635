// CObjectsLevelPuzzle: picking, dragging, dropping and drawing the pieces.
#include "MiniGames/ObjectsLevelPuzzle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Managers/SurroundManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "Orvane3D/3DMath.h"

namespace {

// Carries a piece from press to drop and draws the pieces after the level. A press marks the
// picked piece as dragging, and the move and the release find it again by that flag. m_joins tells
// which pieces move, turn and lock together, m_permissions which may still join, and groups rest
// on their members sharing one rotation and keeping their home offsets turned by it. The handlers
// change only the piece records and tables; Draw then copies position and rotation into the items.
constexpr f32 kQuarterTurn = 1.5707964f;

f32 Length3(f32 x, f32 y, f32 z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

std::vector<u32> CObjectsLevelPuzzle::ByLayer(bool topFirst) const {
  std::vector<u32> order;
  ByLayer(topFirst, &order);
  return order;
}

void CObjectsLevelPuzzle::ByLayer(bool topFirst, std::vector<u32>* order) const {
  order->resize(m_pieces.size());
  for (u32 i = 0; i < order->size(); ++i) (*order)[i] = i;
  // Index order within a layer either way; std::sort needs no buffer of its own, as a stable
  // sort would.
  std::sort(order->begin(), order->end(), [this, topFirst](u32 a, u32 b) {
    const u32 la = m_pieces[a].m_nLayer, lb = m_pieces[b].m_nLayer;
    if (la != lb) return topFirst ? la > lb : la < lb;
    return a < b;
  });
}

bool CObjectsLevelPuzzle::HitTestPiece(const PuzzlePiece& piece, f32 x, f32 y) {
  // The sign is tested before the cast, since -1 as u32 would become 4294967295.
  return piece.m_nElement >= 0 && RayHitsItem(static_cast<u32>(piece.m_nElement), x, y);
}

// ---- Pointer ----

i32 CObjectsLevelPuzzle::OnPointerDown(f32 x, f32 y, u8 flag) {
  if (!HasPieces()) return CObjectsLevel::OnPointerDown(x, y, flag);
  vec3 local;
  ScreenToElementLocal(&local, x, y, 0.0f, static_cast<u32>(m_nBoardElement));
  for (PuzzlePiece& piece : m_pieces) piece.m_bDragging = 0;
  const u32 n = m_nPieceCount;
  i32 picked = -1;
  // Layers are walked from the top, so the first hit wins; locked pieces are passed over.
  for (u32 k : ByLayer(true)) {
    if (!m_pieces[k].m_bPlaced && HitTestPiece(m_pieces[k], x, y)) {
      picked = static_cast<i32>(k);
      break;
    }
  }
  m_vLastPointer[0] = local.x, m_vLastPointer[1] = local.y, m_vLastPointer[2] = local.z;
  if (picked < 0) return ERR_FAILED;
  const u32 i = static_cast<u32>(picked);
  const u32 layer = m_pieces[i].m_nLayer;
  m_pieces[i].m_bDragging = 1;
  // Closes the gap the picked piece leaves, keeping layers within 0 to N - 1. Picking layer 1 of
  // 0, 1, 2, 3 moves 2 to 1 and 3 to 2, then the piece goes to 3.
  for (PuzzlePiece& piece : m_pieces) {
    if (piece.m_nLayer > layer) --piece.m_nLayer;
  }
  // k == i is tested apart because a piece that has not joined has no link to itself yet;
  // JoinGroups writes those.
  for (u32 k = 0; k < n; ++k) {
    if (k == i || Cell(m_joins, i, k)) m_pieces[k].m_nLayer = n - 1;
  }
  return 0;
}

i32 CObjectsLevelPuzzle::OnPointerMove(f32 x, f32 y, u8 flag) {
  if (!HasPieces()) return CObjectsLevel::OnPointerMove(x, y, flag);
  u32 i = 0;
  while (i < m_nPieceCount && !m_pieces[i].m_bDragging) ++i;
  if (i == m_nPieceCount) return 0;
  vec3 local;
  ScreenToElementLocal(&local, x, y, 0.0f, static_cast<u32>(m_nBoardElement));
  // Only the pointer's movement is applied, so the piece keeps the spot where it was grabbed
  // instead of jumping to the pointer.
  const f32 dx = local.x - m_vLastPointer[0], dy = local.y - m_vLastPointer[1];
  m_vLastPointer[0] = local.x, m_vLastPointer[1] = local.y, m_vLastPointer[2] = local.z;
  PuzzlePiece& piece = m_pieces[i];
  if (m_bRotate) {
    piece.m_fDragDistance += Length3(dx, dy, 0.0f);
    // The path length counts, not the distance from the start. With a snap range of 20, more than
    // 2 units of movement make the release a drop instead of a turn.
    if (piece.m_fDragDistance > static_cast<f32>(m_nSnapRange) * 0.1f) m_bTurnArmed = 0;
  }
  // Drawing puts the item where the piece is (its drag offset follows the position).
  f32 area[4];
  PlayArea(area);
  // The clamp discards overshoot, as the last pointer has already moved on. With the right edge at
  // 800, a piece at 790 moved by 30 stops at 800, and a move back by 10 brings it to 790 at once.
  piece.m_vPosition[0] = std::fmin(area[2], std::fmax(area[0], piece.m_vPosition[0] + dx));
  piece.m_vPosition[1] = std::fmin(area[3], std::fmax(area[1], piece.m_vPosition[1] + dy));
  // The group follows, whether inside the play area or not.
  for (u32 k = 0; k < m_nPieceCount; ++k) {
    if (k == i || !Cell(m_joins, i, k)) continue;
    f32 ox, oy;
    // Members are set from their home offsets, not moved by dx and dy, so the clamp above reaches
    // them too and no rounding error builds up over many moves.
    RotateOffset(m_pieces[k].m_vHome[0] - piece.m_vHome[0], m_pieces[k].m_vHome[1] - piece.m_vHome[1],
                 piece.m_nRotation, &ox, &oy);
    m_pieces[k].m_vPosition[0] = piece.m_vPosition[0] + ox;
    m_pieces[k].m_vPosition[1] = piece.m_vPosition[1] + oy;
    m_pieces[k].m_vPosition[2] = piece.m_vPosition[2] + (m_pieces[k].m_vHome[2] - piece.m_vHome[2]);
  }
  return 0;
}

i32 CObjectsLevelPuzzle::OnPointerUp(f32 x, f32 y, u8 flag) {
  if (!HasPieces()) return CObjectsLevel::OnPointerUp(x, y, flag);
  for (u32 i = 0; i < m_nPieceCount; ++i) {
    if (m_pieces[i].m_bDragging && DropPiece(i)) break;
  }
  return 0;
}

void CObjectsLevelPuzzle::PlayDropSound() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return;
  const u32 clickSound = GetElement(static_cast<u32>(m_nBoardElement))->m_nClickSound;
  if (clickSound != 0) {
    sounds->PlayItemClickSound(m_nIndex, clickSound);
  } else {
    sounds->PlayDefaultClickSound();
  }
}

bool CObjectsLevelPuzzle::DropPiece(u32 i) {
  PlayDropSound();
  PuzzlePiece& piece = m_pieces[i];
  // A click rather than a drag turns the piece.
  if (m_bTurnArmed && m_bRotate) {
    TurnGroup(i);
    TestSolved();
    return true;
  }
  const f32 home = Length3(piece.m_vHome[0] - piece.m_vPosition[0], piece.m_vHome[1] - piece.m_vPosition[1],
                           piece.m_vHome[2] - piece.m_vPosition[2]);
  piece.m_fDragDistance = 0.0f;
  // Reached after a drag, or when turning is off; arms the turn again so that the next press
  // without a drag counts as a click.
  m_bTurnArmed = 1;
  const f32 range = static_cast<f32>(m_nSnapRange);
  // The comparison is strict: a piece exactly at the range does not lock. Testing the dropped
  // piece is enough for its group, which shares its rotation and offsets.
  if (home < range && piece.m_nRotation == 0 && !m_bFinishBySnap) {
    PlaceGroup(i);
    TestSolved();
    return true;
  }
  for (u32 j = 0; j < m_nPieceCount; ++j) {
    // Only the dropped piece's own row is read, so a join table that lets i join j but not j join
    // i works only when i is the one dropped.
    if (j == i || Cell(m_joins, i, j) || !Cell(m_permissions, i, j)) continue;
    const PuzzlePiece& other = m_pieces[j];
    if (other.m_nRotation != piece.m_nRotation) continue;
    f32 ox, oy;
    // Finds where the piece belongs beside the other. Homes (150, 100) and (100, 100) with two
    // quarter turns turn the offset (50, 0) into (-50, 0); with the other at (300, 200) the place
    // is (250, 200). A drop at (253, 204), depth matching, is 5 away and joins if the range is 10.
    RotateOffset(piece.m_vHome[0] - other.m_vHome[0], piece.m_vHome[1] - other.m_vHome[1], piece.m_nRotation, &ox, &oy);
    const f32 tx = other.m_vPosition[0] + ox, ty = other.m_vPosition[1] + oy;
    const f32 tz = other.m_vPosition[2] + (piece.m_vHome[2] - other.m_vHome[2]);
    if (Length3(tx - piece.m_vPosition[0], ty - piece.m_vPosition[1], tz - piece.m_vPosition[2]) < range) {
      piece.m_vPosition[0] = tx, piece.m_vPosition[1] = ty, piece.m_vPosition[2] = tz;
      JoinGroups(i, j);
      // The lowest index that fits wins, even if another neighbour is nearer.
      break;
    }
  }
  return false;
}

void CObjectsLevelPuzzle::TurnGroup(u32 i) {
  PuzzlePiece& piece = m_pieces[i];
  piece.m_nRotation = static_cast<u8>((piece.m_nRotation + 1) % 4);
  piece.m_fDragDistance = 0.0f;
  for (u32 k = 0; k < m_nPieceCount; ++k) {
    if (k == i || !Cell(m_joins, i, k)) continue;
    PuzzlePiece& member = m_pieces[k];
    member.m_nRotation = static_cast<u8>((member.m_nRotation + 1) % 4);
    member.m_fDragDistance = 0.0f;
    f32 ox, oy;
    // piece.m_nRotation is already the new rotation here, so it must be advanced before this loop.
    RotateOffset(member.m_vHome[0] - piece.m_vHome[0], member.m_vHome[1] - piece.m_vHome[1], piece.m_nRotation, &ox, &oy);
    member.m_vPosition[0] = piece.m_vPosition[0] + ox;
    member.m_vPosition[1] = piece.m_vPosition[1] + oy;
    member.m_vPosition[2] = piece.m_vPosition[2] + (member.m_vHome[2] - piece.m_vHome[2]);
  }
}

void CObjectsLevelPuzzle::PlaceGroup(u32 i) {
  const u32 layer = m_pieces[i].m_nLayer;
  // Makes room at the bottom: locking layer 3 of 0 to 3 lifts 0, 1, 2 to 1, 2, 3 before the locked
  // pieces take 0. Nothing rises above the old layer, so N - 1 is not exceeded.
  for (PuzzlePiece& piece : m_pieces) {
    if (piece.m_nLayer < layer) ++piece.m_nLayer;
  }
  for (u32 k = 0; k < m_nPieceCount; ++k) {
    PuzzlePiece& piece = m_pieces[k];
    if (k != i && (!Cell(m_joins, i, k) || piece.m_bPlaced)) continue;
    std::memcpy(piece.m_vPosition, piece.m_vHome, sizeof(piece.m_vPosition));
    piece.m_bDragging = 0;
    piece.m_bPlaced = 1;
    piece.m_bJoined = 0;
    piece.m_nLayer = 0;
  }
}

void CObjectsLevelPuzzle::JoinGroups(u32 i, u32 j) {
  const u32 n = m_nPieceCount;
  const PuzzlePiece& anchor = m_pieces[j];
  // i's group comes along into its place beside j.
  for (u32 k = 0; k < n; ++k) {
    if (k == i || !Cell(m_joins, i, k)) continue;
    PuzzlePiece& member = m_pieces[k];
    f32 ox, oy;
    // DropPiece has already put i in its exact place, so measuring from the anchor also keeps the
    // members right relative to i.
    RotateOffset(member.m_vHome[0] - anchor.m_vHome[0], member.m_vHome[1] - anchor.m_vHome[1], member.m_nRotation, &ox,
                 &oy);
    member.m_vPosition[0] = anchor.m_vPosition[0] + ox;
    member.m_vPosition[1] = anchor.m_vPosition[1] + oy;
    member.m_vPosition[2] = anchor.m_vPosition[2] + (member.m_vHome[2] - anchor.m_vHome[2]);
  }
  m_pieces[i].m_bJoined = m_pieces[j].m_bJoined = 1;
  // One group of both, every member linked to every other and to itself, all on top.
  std::vector<u32> group;
  // Members are collected before any link is written, because the writes change the rows tested
  // here. Joining {1, 2} with {4} gives {1, 2, 4} and sets nine cells, so one row again names the
  // whole group, as the single pass in OnPointerMove needs.
  for (u32 k = 0; k < n; ++k) {
    if (k == i || k == j || Cell(m_joins, i, k) || Cell(m_joins, j, k)) group.push_back(k);
  }
  for (u32 k : group) {
    m_pieces[k].m_nLayer = n - 1;
    for (u32 m : group) Cell(m_joins, k, m) = 1;
  }
  // The permissions widen: pieces that may join i (or j) may join one another.
  for (u32 p : {i, j}) {
    std::vector<u32> allowed;
    for (u32 k = 0; k < n; ++k) {
      if (Cell(m_permissions, p, k)) allowed.push_back(k);
    }
    for (u32 k : allowed) {
      for (u32 m : allowed) Cell(m_permissions, k, m) = 1;
    }
  }
  if (m_bFinishBySnap) TestSolved();
}

// ---- Drawing ----

i32 CObjectsLevelPuzzle::DrawElement(u32 item) {
  // Refused so that a piece is not also drawn in item order, without its layer.
  if (IsPieceElement(item)) return ERR_FAILED;
  return CObjectsLevel::DrawElement(item);
}

void CObjectsLevelPuzzle::Draw() {
  CObjectsLevel::Draw();
  if (m_bFinished || !HasPieces()) return;
  ByLayer(false, &m_drawOrder);
  for (u32 i : m_drawOrder) {
    const PuzzlePiece& piece = m_pieces[i];
    if (piece.m_nElement < 0 || static_cast<u32>(piece.m_nElement) >= m_nElementCount) continue;
    const u32 item = static_cast<u32>(piece.m_nElement);
    ElementInfo* e = GetElement(item);
    vec3 own;
    GetElementWorldPosition(&own, item);
    e->m_fTurnAngle = static_cast<f32>(piece.m_nRotation) * kQuarterTurn;
    // The offset is relative to the item's own position: own x 100 and piece x 340 give 240. Turn
    // and offset must be set before UpdateElementMatrix.
    e->m_vDragOffset[0] = piece.m_vPosition[0] - own.x;
    e->m_vDragOffset[1] = piece.m_vPosition[1] - own.y;
    e->m_vDragOffset[2] = piece.m_vPosition[2] - own.z;
    UpdateElementMatrix(item, 1.0f, false);
    // The qualified call bypasses the override above, which would refuse the piece.
    CObjectsLevel::DrawElement(item);
  }
}
