// CObjectsLevelWheelStack: clicks, the turn and move animations, and the drawing of the wheel
// and its pieces.
#include <cstring>

#include "Managers/SurroundManager.h"
#include "MiniGames/ObjectsLevelWheelStack.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/TimerFactor.h"

namespace {

// An animation runs its time from 1 down to 0 at this rate per frame unit: 10 units, 1/3 s.
constexpr f64 kWheelStackAnimRate = 0.1;

// The world's frame clock read twice: the time spent in a click does not enter the next frame.
void SkipClickTime(CSharedInfos* shared) {
  // Without a timer factor there is no clock to move on, and the click goes through all the same.
  if (!shared->m_pTimerFactor) return;
  shared->m_pTimerFactor->Update();
  shared->m_pTimerFactor->Update();
}

}  // namespace

// ---- Sounds and hits ----

void CObjectsLevelWheelStack::PlayClickSound(u32 item) {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return;
  // The index is not checked here, so a caller must pass an element index, never a piece number
  // (PieceElement turns one into the other). A click sound of 0 means the element has none of its
  // own.
  const u32 clickSound = GetElement(item)->m_nClickSound;
  if (clickSound != 0) {
    sounds->PlayItemClickSound(m_nIndex, clickSound);
  } else {
    sounds->PlayDefaultClickSound();
  }
}

void CObjectsLevelWheelStack::PlayNullClickSound() {
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNullClickSound();
}

// ---- Clicks ----

i32 CObjectsLevelWheelStack::OnPointerDown(f32, f32, u8) { return ERR_FAILED; }
i32 CObjectsLevelWheelStack::OnPointerMove(f32, f32, u8) { return ERR_FAILED; }
i32 CObjectsLevelWheelStack::OnPointerUp(f32, f32, u8) { return ERR_FAILED; }

// Tries the row pieces, then the arm pieces, then the wheel, and last the other elements of the
// level. A hit returns 0 even when the move behind it was refused, so the click does not go on to
// what lies underneath.
i32 CObjectsLevelWheelStack::OnClick(f32 x, f32 y, u8 flag) {
  // The moving piece, the offset and the time are single fields: a second move or turn would
  // overwrite the one still running.
  if (m_nAnimState != WHEEL_STACK_IDLE) {
    PlayNullClickSound();
    return ERR_FAILED;
  }
  // The first item hit takes the click, whether its move is allowed or refused (the move plays
  // the null click sound then).
  for (u32 slot = 0; slot < m_row.size(); ++slot) {
    const i32 piece = m_row[slot].m_nPiece;
    if (piece < 0 || !RayHitsItem(PieceElement(piece), x, y)) continue;
    MoveRowPieceToWheel(slot);
    return 0;
  }
  for (u32 arm = 0; arm < m_arms.size(); ++arm) {
    for (u32 level = 0; level < m_arms[arm].size(); ++level) {
      const i32 piece = m_arms[arm][level].m_nPiece;
      if (piece < 0 || !RayHitsItem(PieceElement(piece), x, y)) continue;
      MoveWheelPieceToRow(arm, level);
      return 0;
    }
  }
  // The wheel comes after the pieces hanging on it, otherwise a click on an arm piece could turn
  // the wheel instead of moving the piece.
  if (m_nWheelItem >= 0 && RayHitsItem(static_cast<u32>(m_nWheelItem), x, y)) {
    TurnWheel();
    return 0;
  }
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) == 0) return CObjectsLevel::OnClick(x, y, flag);
  return ERR_FAILED;
}

// The quarter changes at once and the animation catches up: m_nQuarter already names the new
// facing arm while PoseWheel draws the wheel on its way there.
i32 CObjectsLevelWheelStack::TurnWheel() {
  if (m_nWheelItem < 0) return ERR_FAILED;
  // No arms: there is no quarter to turn to.
  if (m_arms.empty()) {
    PlayNullClickSound();
    return ERR_FAILED;
  }
  PlayClickSound(static_cast<u32>(m_nWheelItem));
  SkipClickTime(m_pSharedInfos);
  m_nAnimState = WHEEL_STACK_TURN;
  // Negative because it is what is still missing from the new angle. At time 1 it cancels the
  // quarter just added, so the wheel starts from where it stood.
  m_fTurnDirection = -WHEEL_STACK_QUARTER_TURN;
  m_fAnimTime = 1.0f;
  m_nQuarter = (m_nQuarter + 1) % static_cast<u32>(m_arms.size());
  return 0;
}

// The piece changes its place in the game at the click; what follows is drawing only. A call with
// an empty slot or without a wheel fails silently, a move against the rules plays the null click
// sound.
i32 CObjectsLevelWheelStack::MoveRowPieceToWheel(u32 slot) {
  if (slot >= m_row.size() || m_row[slot].m_nPiece < 0 || m_nWheelItem < 0) return ERR_FAILED;
  // Only the last filled slot moves, onto a facing arm that has room (and levels at all).
  bool refused = m_nQuarter >= m_arms.size() || m_nLevelCount == 0;
  for (u32 later = slot + 1; later < m_row.size() && !refused; ++later) refused = m_row[later].m_nPiece >= 0;
  std::vector<WheelStackSlot>* arm = refused ? nullptr : &m_arms[m_nQuarter];
  // Arms fill from level 0 outwards, so a piece on the last level means a full arm. This test also
  // guarantees that the search for a free level below ends inside the arm.
  if (refused || (*arm)[m_nLevelCount - 1].m_nPiece >= 0) {
    PlayNullClickSound();
    return ERR_FAILED;
  }
  const i32 piece = m_row[slot].m_nPiece;
  PlayClickSound(PieceElement(piece));
  m_nMovingPiece = piece;
  u32 k = 0;
  while ((*arm)[k].m_nPiece >= 0) ++k;
  vec3 wheel, p;
  GetElementWorldPosition(&wheel, static_cast<u32>(m_nWheelItem));
  GetElementWorldPosition(&p, PieceElement(piece));
  // Start minus destination, the facing arm lying on the wheel's low x side. With the wheel at x
  // 500, a level distance of 100 and the piece at x 200, the vector is 200 - 400 = -200; at time
  // 0.5 the offset is -100 and the piece is halfway.
  m_vMoveVector = vec3{p.x - (wheel.x - m_levelDistances[k]), p.y - wheel.y, p.z - wheel.z};
  m_vOffset = m_vMoveVector;
  (*arm)[k].m_nPiece = piece;
  m_row[slot].m_nPiece = -1;
  m_nAnimState = WHEEL_STACK_MOVE;
  m_fAnimTime = 1.0f;
  return 0;
}

// The reverse of MoveRowPieceToWheel: the arm level is emptied and the first empty slot filled at
// once, then the drawn piece travels there.
i32 CObjectsLevelWheelStack::MoveWheelPieceToRow(u32 arm, u32 level) {
  if (arm >= m_arms.size() || level >= m_arms[arm].size() || m_arms[arm][level].m_nPiece < 0 || m_nWheelItem < 0) {
    return ERR_FAILED;
  }
  // Only the outermost piece of the facing arm moves, into a row that has room.
  bool refused = arm != m_nQuarter || m_row.empty() || m_row.back().m_nPiece >= 0;
  // With levels 0 and 1 both filled, a click on level 0 is refused until the piece on level 1 has
  // left.
  for (u32 higher = level + 1; higher < m_arms[arm].size() && !refused; ++higher) {
    refused = m_arms[arm][higher].m_nPiece >= 0;
  }
  if (refused) {
    PlayNullClickSound();
    return ERR_FAILED;
  }
  const i32 piece = m_arms[arm][level].m_nPiece;
  PlayClickSound(PieceElement(piece));
  m_nMovingPiece = piece;
  u32 j = 0;
  while (m_row[j].m_nPiece >= 0) ++j;
  vec3 wheel;
  GetElementWorldPosition(&wheel, static_cast<u32>(m_nWheelItem));
  const HorizontalStack& target = m_row[j];
  // Draw places arm pieces through their matrix and sets no world position for them, so the start
  // is worked out from the wheel and the level distance. The target is the slot's stored position.
  m_vMoveVector = vec3{wheel.x - m_levelDistances[level] - target.m_fX, wheel.y - target.m_fY, wheel.z - target.m_fZ};
  m_vOffset = m_vMoveVector;
  m_row[j].m_nPiece = piece;
  m_arms[arm][level].m_nPiece = -1;
  SkipClickTime(m_pSharedInfos);
  m_nAnimState = WHEEL_STACK_MOVE;
  m_fAnimTime = 1.0f;
  return 0;
}

void CObjectsLevelWheelStack::PoseWheel() {
  if (m_nWheelItem < 0 || static_cast<u32>(m_nWheelItem) >= m_nElementCount) return;
  ElementInfo* wheel = GetElement(static_cast<u32>(m_nWheelItem));
  if (wheel->m_pRotations && wheel->m_nRotationCount) {
    // Turning from quarter 0 to 1 gives 1.57 - 1.57 = 0 at time 1, 0.79 at time 0.5 and 1.57 at
    // time 0. From quarter 3 to 0 it runs from -1.57 up to 0, and -1.57 is the same pose as
    // quarter 3, so the wheel does not spin back.
    wheel->m_pRotations[0].m_fValue =
        static_cast<f32>(m_nQuarter) * WHEEL_STACK_QUARTER_TURN + m_fTurnDirection * m_fAnimTime;
  }
}

bool CObjectsLevelWheelStack::IsSolved() const {
  for (const HorizontalStack& slot : m_row) {
    // Both are -1 for a slot without a finished piece, so such a slot must be empty.
    if (slot.m_nPiece != slot.m_nFinishedPiece) return false;
  }
  return true;
}

// ---- Frames ----

void CObjectsLevelWheelStack::Update() {
  CObjectsLevel::Update();
  if (m_nAnimState == WHEEL_STACK_TURN) {
    m_fAnimTime = static_cast<f32>(m_fAnimTime - m_pSharedInfos->m_dFrameFactor * kWheelStackAnimRate);
    if (m_fAnimTime < 0.0f) {
      m_fTurnDirection = 0.0f;
      m_nAnimState = WHEEL_STACK_IDLE;
      m_fAnimTime = 0.0f;
    }
    // Posed after the end test, so the last frame puts the wheel exactly on its quarter, with no
    // remainder of the turn.
    PoseWheel();
  } else if (m_nAnimState == WHEEL_STACK_MOVE) {
    m_fAnimTime = static_cast<f32>(m_fAnimTime - m_pSharedInfos->m_dFrameFactor * kWheelStackAnimRate);
    if (m_fAnimTime < 0.0f) {
      StopAnimation();
      // A turn leaves the row as it is, so the solved test belongs to the end of a move.
      if (IsSolved()) {
        m_bFinished = 1;
        NotifyFinished();
      }
    }
    // Scaled from the full vector each frame instead of reduced step by step, so rounding does not
    // add up on the way.
    m_vOffset = vec3{m_fAnimTime * m_vMoveVector.x, m_fAnimTime * m_vMoveVector.y, m_fAnimTime * m_vMoveVector.z};
  }
}

// Keeps the wheel and the pieces out of the level base's pass. Draw calls
// CObjectsLevel::DrawElement by its full name to get past this refusal.
i32 CObjectsLevelWheelStack::DrawElement(u32 item) {
  if (static_cast<i32>(item) == m_nWheelItem) return ERR_FAILED;
  for (const i32 element : m_pieces) {
    if (static_cast<u32>(element) == item) return ERR_FAILED;
  }
  return CObjectsLevel::DrawElement(item);
}

void CObjectsLevelWheelStack::Draw() {
  CObjectsLevel::Draw();
  // Without a valid wheel the row pieces are not drawn either.
  if (m_nWheelItem < 0 || !m_pElements || static_cast<u32>(m_nWheelItem) >= m_nElementCount) return;
  const u32 wheelItem = static_cast<u32>(m_nWheelItem);
  CObjectsLevel::DrawElement(wheelItem);
  const bool moving = m_nAnimState == WHEEL_STACK_MOVE;
  for (const HorizontalStack& slot : m_row) {
    if (slot.m_nPiece < 0) continue;
    const u32 item = PieceElement(slot.m_nPiece);
    vec3 p{slot.m_fX, slot.m_fY, slot.m_fZ};
    // The slot holds the resting place; the offset shrinks to zero as the piece arrives there.
    if (moving && slot.m_nPiece == m_nMovingPiece) p = vec3{p.x + m_vOffset.x, p.y + m_vOffset.y, p.z + m_vOffset.z};
    // This position is also what MoveRowPieceToWheel reads as the start of its move.
    SetElementWorldPosition(item, &p);
    // The element pass built the matrix before the piece took its place of this frame.
    CObjectsLevel::UpdateElementMatrix(item, GetElement(item)->m_fAlpha, false);
    CObjectsLevel::DrawElement(item);
  }
  // The arm pieces hang on the wheel's matrix, which carries its angle.
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  const f32* wheelMatrix = GetElement(wheelItem)->m_mFinal;
  for (const std::vector<WheelStackSlot>& arm : m_arms) {
    for (u32 k = 0; k < arm.size(); ++k) {
      const WheelStackSlot& level = arm[k];
      if (level.m_nPiece < 0) continue;
      const u32 item = PieceElement(level.m_nPiece);
      f32* m = GetElement(item)->m_mFinal;
      // A copy, since the steps below change it for this piece while the next pieces need the
      // wheel's matrix unchanged.
      std::memcpy(m, wheelMatrix, 16 * sizeof(f32));
      const f32 distance = m_levelDistances[k];
      // A level distance of 100 and a direction of (-1, 0) put the piece 100 to the low x side of
      // the wheel's centre.
      math->Translate(m, distance * level.m_fDirectionX, distance * level.m_fDirectionY, 0.0f);
      math->RotateZ(m, level.m_fAngle);
      if (moving && level.m_nPiece == m_nMovingPiece) math->Translate(m, m_vOffset.x, m_vOffset.y, m_vOffset.z);
      CObjectsLevel::DrawElement(item);
    }
  }
}
