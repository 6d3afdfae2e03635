/*
 * Writes the move offset of an object or of one of its items while it travels between two position
 * rows. FindTarget hides which of the two is moved, so Start, Update and Stop share one path. A
 * derived class advances the value before calling the Update here, and Stop replaces the offset by
 * a change of row.
 */
#include "Eases/VectorEase.h"

#include "Eases/ItemEase.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

CVectorEase::CVectorEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, u32 targetRow,
                         const f32* delta, f32 seconds)
    : m_pWorld(world), m_nKind(kind), m_nTargetRow(targetRow), m_nObjectIndex(objectIndex),
      m_nElementIndex(elementIndex), m_fSpeed(EaseSpeed(seconds)) {
  // A null delta becomes zero, so Update then writes an offset of zero.
  for (u32 i = 0; i < 3; ++i) m_vDelta[i] = delta ? delta[i] : 0.0f;
}

// Fills out with pointers into the live object or item, so writes through them change it directly.
// A null row array is reported with a count of 0, which makes the range checks in Start and Stop
// fail before a row is used.
bool CVectorEase::FindTarget(Target* out) const {
  if (m_nElementIndex == EASE_OBJECT_ITSELF) {
    CObjectsBase* object = FindEaseObject(m_pWorld, m_nObjectIndex);
    if (!object) return false;
    *out = {object->m_pConstructPositions, object->m_pConstructPositions ? object->m_nConstructPositionCount : 0,
            &object->m_nCurrentConstructPosition, &object->m_nMoveHandle, object->m_vMoveOffset};
    return true;
  }
  ElementInfo* e = FindEaseElement(m_pWorld, m_nObjectIndex, m_nElementIndex);
  if (!e) return false;
  *out = {e->m_pPositions, e->m_pPositions ? e->m_nPositionCount : 0, &e->m_nCurrentPosition, &e->m_nMoveHandle,
          e->m_vMoveOffset};
  return true;
}

i32 CVectorEase::Start() {
  Target t;
  // FindTarget must come first in the condition, because t is not filled in when it fails.
  if (FindTarget(&t) && m_nTargetRow < t.rowCount && *t.currentRow < t.rowCount) {
    const ConstructPosition& to = t.rows[m_nTargetRow];
    const ConstructPosition& from = t.rows[*t.currentRow];
    t.offset[0] = to.x - from.x;
    t.offset[1] = to.y - from.y;
    t.offset[2] = to.z - from.z;
  }
  return 0;
}

i32 CVectorEase::Stop() {
  Target t;
  if (!FindTarget(&t)) return 0;
  for (u32 i = 0; i < 3; ++i) t.offset[i] = 0.0f;
  // An unknown target row leaves the current row alone, so the target then falls back to where it
  // started.
  if (m_nTargetRow < t.rowCount) *t.currentRow = m_nTargetRow;
  *t.moveHandle = 0;
  return 0;
}

i32 CVectorEase::Update() {
  Target t;
  if (!FindTarget(&t)) {
    m_bDone = 1;
    return ERR_FAILED;
  }
  // A value of 0.25 with a delta of (100, 40, 0) gives an offset of (25, 10, 0). The offset is
  // assigned, not added to, so steps do not accumulate.
  for (u32 i = 0; i < 3; ++i) t.offset[i] = m_fValue * m_vDelta[i];
  return 0;
}

i32 CVectorEase::LoadFromStream(CUtilsStreamChunk* stream) {
  if (!stream->Read(&m_nObjectIndex, 4, 1) || !stream->Read(&m_nElementIndex, 4, 1) ||
      !stream->Read(&m_bDone, 1, 1) || !stream->Read(&m_fT, 4, 1) || !stream->Read(&m_fValue, 4, 1) ||
      !stream->Read(&m_fSpeed, 4, 1)) {
    return ERR_FAILED;
  }
  // The three delta floats follow the 21 bytes read above and complete the 33 of
  // VECTOR_EASE_RECORD_SIZE.
  for (f32& d : m_vDelta) {
    if (!stream->Read(&d, 4, 1)) return ERR_FAILED;
  }
  return 0;
}

i32 CVectorEase::SaveToStream(CUtilsStreamChunkTree*, CUtilsStreamChunk* stream) {
  if (!stream->Write(&m_nObjectIndex, 4, 1) || !stream->Write(&m_nElementIndex, 4, 1) ||
      !stream->Write(&m_bDone, 1, 1) || !stream->Write(&m_fT, 4, 1) || !stream->Write(&m_fValue, 4, 1) ||
      !stream->Write(&m_fSpeed, 4, 1)) {
    return ERR_FAILED;
  }
  for (const f32& d : m_vDelta) {
    if (!stream->Write(&d, 4, 1)) return ERR_FAILED;
  }
  return 0;
}
