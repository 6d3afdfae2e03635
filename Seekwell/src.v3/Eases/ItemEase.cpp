/*
 * Shared ground for eases that animate one element of an object. An ease stores object and element
 * indices instead of pointers, so each lookup goes through the world and gives null once the
 * target is gone. The duration is turned into a speed at construction, and EaseStep scales that
 * speed by the frame factor into a step from 0 to 2.
 */
#include "Eases/ItemEase.h"

#include <cfloat>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SeekwellWorld.h"

CObjectsBase* FindEaseObject(CSharedInfos* world, u32 objectIndex) {
  if (!world) return nullptr;
  auto* game = dynamic_cast<CSeekwellWorld*>(world->m_pWorld);
  if (!game || !game->m_pObjectsManager) return nullptr;
  return game->m_pObjectsManager->GetObject(objectIndex);
}

ElementInfo* FindEaseElement(CSharedInfos* world, u32 objectIndex, u32 elementIndex) {
  CObjectsBase* object = FindEaseObject(world, objectIndex);
  if (!object || !object->m_pElements || elementIndex >= object->m_nElementCount) return nullptr;
  return object->GetElement(elementIndex);
}

// Half a second gives speed 2. A zero, negative or NaN duration gives the largest float instead of
// a division by zero.
f32 EaseSpeed(f32 seconds) { return seconds > 0.0f ? 1.0f / seconds : FLT_MAX; }

f32 EaseStep(const CSharedInfos* world, f32 speed) {
  // A speed read from a damaged profile that is not positive would hold the ease (and every
  // script waiting on it) forever: such an ease ends on its next frame.
  if (!(speed > 0.0f)) return 2.0f;
  // At frame factor 1, speed 2 gives a step of about 0.067, so a range of 1 takes about 15 frames.
  f64 step = world->m_dFrameFactor * speed * 0.033333335f;
  if (!(step >= 0.0)) step = 0.0;  // also NaN
  // A step of 2 still carries any value between 0 and 1 strictly past either end.
  if (step > 2.0) step = 2.0;
  return static_cast<f32>(step);
}

i32 ReadEaseCurveName(CUtilsStreamChunk* stream, EaseCurve* ease, const char** name) {
  char* read = nullptr;
  if (!stream->ReadStringA(&read, false)) return ERR_FAILED;
  EaseCurve function = EaseCurveFindFunction(read);
  // The text read from the stream is freed next, so the name passed on must come from this lookup.
  // Both outputs stay untouched on failure.
  const char* own = EaseCurveFindName(read);
  UTILS_FREE(read);
  if (!function) return ERR_FAILED;
  *ease = function;
  *name = own;
  return 0;
}

i32 WriteEaseCurveName(CUtilsStreamChunk* stream, const char* name) {
  return stream->WriteStringA(name ? name : "linear", false) ? 0 : ERR_FAILED;
}

// The parameter counts down towards 0 while the result rises: without a curve, 0.25 left gives
// 0.75. The negated comparison also ends the ease on NaN.
f32 StepEaseCurve(const CSharedInfos* world, f32 speed, EaseCurve ease, f32* t, u8* done) {
  *t -= EaseStep(world, speed);
  if (!(*t >= 0.0f)) {
    *done = 1;
    *t = 0.0f;
  }
  return 1.0f - (ease ? ease(*t) : *t);
}

CItemEase::CItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex, f32 seconds)
    : m_pWorld(world), m_nKind(kind), m_nObjectIndex(objectIndex), m_nElementIndex(elementIndex),
      m_fSpeed(EaseSpeed(seconds)) {}

ElementInfo* CItemEase::FindElement() const { return FindEaseElement(m_pWorld, m_nObjectIndex, m_nElementIndex); }

i32 CItemEase::Start() { return 0; }

i32 CItemEase::Stop() {
  if (ElementInfo* element = FindElement()) element->m_nFadeHandle = 0;
  return 0;
}

i32 CItemEase::Update() { return 0; }

// Field order must match SaveToStream. The kind is not part of the record and keeps its
// constructor value.
i32 CItemEase::LoadFromStream(CUtilsStreamChunk* stream) {
  if (!stream->Read(&m_nObjectIndex, 4, 1) || !stream->Read(&m_nElementIndex, 4, 1) ||
      !stream->Read(&m_bDone, 1, 1) || !stream->Read(&m_fSpeed, 4, 1)) {
    return ERR_FAILED;
  }
  return 0;
}

i32 CItemEase::SaveToStream(CUtilsStreamChunkTree*, CUtilsStreamChunk* stream) {
  if (!stream->Write(&m_nObjectIndex, 4, 1) || !stream->Write(&m_nElementIndex, 4, 1) ||
      !stream->Write(&m_bDone, 1, 1) || !stream->Write(&m_fSpeed, 4, 1)) {
    return ERR_FAILED;
  }
  return 0;
}
