/*
 * Writes an item's scale offset while its scale moves between two rows. Start sets the offset from
 * the rows, Update overwrites it with amplitude times the value that a derived class advances, and
 * Stop makes the target row current. Each of the three looks the item up again by its indices.
 */
#include "Eases/ScalarEase.h"

#include "Eases/ItemEase.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

CScalarEase::CScalarEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, u32 targetRow,
                         f32 amplitude, f32 seconds)
    : m_pWorld(world), m_nKind(kind), m_nTargetRow(targetRow), m_nObjectIndex(objectIndex),
      m_nElementIndex(elementIndex), m_fSpeed(EaseSpeed(seconds)), m_fAmplitude(amplitude) {}

ElementInfo* CScalarEase::FindElement() const { return FindEaseElement(m_pWorld, m_nObjectIndex, m_nElementIndex); }

i32 CScalarEase::Start() {
  ElementInfo* e = FindElement();
  // Both rows index m_pScales, so both are checked first. Moving from a row of 1.0 to one of 1.5
  // gives an offset of 0.5.
  if (e && e->m_pScales && m_nTargetRow < e->m_nScaleCount && e->m_nCurrentScale < e->m_nScaleCount) {
    e->m_fScaleOffset = e->m_pScales[m_nTargetRow].m_fValue - e->m_pScales[e->m_nCurrentScale].m_fValue;
  }
  return 0;
}

i32 CScalarEase::Stop() {
  ElementInfo* e = FindElement();
  if (!e) return 0;
  // The row change and the offset reset belong together: the drawn scale is row plus offset, so
  // doing only one would make the item jump.
  if (m_nTargetRow < e->m_nScaleCount) e->m_nCurrentScale = m_nTargetRow;
  e->m_nScaleHandle = 0;
  e->m_fScaleOffset = 0.0f;
  return 0;
}

i32 CScalarEase::Update() {
  ElementInfo* e = FindElement();
  if (!e) {
    m_bDone = 1;
    return ERR_FAILED;
  }
  e->m_fScaleOffset = m_fAmplitude * m_fValue;
  return 0;
}

i32 CScalarEase::LoadFromStream(CUtilsStreamChunk* stream) {
  // Order and sizes must match SaveToStream: 4+4+1+4+4+4+4 = 25 bytes, which is
  // SCALAR_EASE_RECORD_SIZE.
  if (!stream->Read(&m_nObjectIndex, 4, 1) || !stream->Read(&m_nElementIndex, 4, 1) ||
      !stream->Read(&m_bDone, 1, 1) || !stream->Read(&m_fT, 4, 1) || !stream->Read(&m_fValue, 4, 1) ||
      !stream->Read(&m_fSpeed, 4, 1) || !stream->Read(&m_fAmplitude, 4, 1)) {
    return ERR_FAILED;
  }
  return 0;
}

i32 CScalarEase::SaveToStream(CUtilsStreamChunkTree*, CUtilsStreamChunk* stream) {
  if (!stream->Write(&m_nObjectIndex, 4, 1) || !stream->Write(&m_nElementIndex, 4, 1) ||
      !stream->Write(&m_bDone, 1, 1) || !stream->Write(&m_fT, 4, 1) || !stream->Write(&m_fValue, 4, 1) ||
      !stream->Write(&m_fSpeed, 4, 1) || !stream->Write(&m_fAmplitude, 4, 1)) {
    return ERR_FAILED;
  }
  return 0;
}
