/*
 * Slides a released item by adding its decaying velocity to the drag offset each frame. Without
 * hide, Update ends the slide once the velocity is small and snaps the item; with hide, the
 * inherited fade step runs alongside and the low velocity does not end the ease. Stop reports the
 * end to the object's waiters before it settles the item.
 */
#include "Eases/VelocityFadeItemEase.h"

#include <cmath>

#include "Managers/CommandList.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

bool IsSlideValid(const f32 velocity[2], f32 friction) {
  // A NaN friction fails both comparisons and is rejected. A friction of 1 is excluded because the
  // velocity would never shrink.
  return std::isfinite(velocity[0]) && std::isfinite(velocity[1]) && friction >= 0.0f && friction < 1.0f;
}

CVelocityFadeItemEase::CVelocityFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex, u32 elementIndex,
                                             f32 seconds, u8 hide, const f32* velocity, f32 friction)
    : CFadeItemEase(world, kind, objectIndex, elementIndex, seconds, 0), m_bHide(hide),
      m_vVelocity{velocity ? velocity[0] : 0.0f, velocity ? velocity[1] : 0.0f}, m_fFriction(friction) {}

i32 CVelocityFadeItemEase::Start() { return 0; }

void CVelocityFadeItemEase::CompleteDraggedWaiters() {
  CObjectsBase* object = FindEaseObject(m_pWorld, m_nObjectIndex);
  if (object && object->m_pDraggedWaiters) object->m_pDraggedWaiters->CompleteAll(1, m_nObjectIndex, m_nElementIndex);
}

void CVelocityFadeItemEase::SnapToGrid(ElementInfo* element) {
  if (CObjectsBase* object = FindEaseObject(m_pWorld, m_nObjectIndex)) object->SnapElementToGrid(element);
}

i32 CVelocityFadeItemEase::Update() {
  if (m_bDone) return ERR_FAILED;
  ElementInfo* element = FindElement();
  if (!element) {
    m_bDone = 1;
    return ERR_FAILED;
  }
  if (m_bHide) FadeOutStep(element);
  if (m_vVelocity[0] != 0.0f || m_vVelocity[1] != 0.0f) {
    const f32 f = static_cast<f32>(m_pWorld->m_dFrameFactor);
    // The move uses the velocity from before the friction. With a frame factor of 1, a velocity of
    // (10, 0) and a friction of 0.9, the item moves by 10 and keeps a velocity of 9 for the next
    // frame.
    const f32 dx = f * m_vVelocity[0];
    const f32 dy = f * m_vVelocity[1];
    m_vVelocity[0] *= m_fFriction;
    m_vVelocity[1] *= m_fFriction;
    element->m_vDragOffset[0] += dx;
    element->m_vDragOffset[1] += dy;
  }
  // Written so that a velocity that is not a number ends the slide too.
  if (!m_bHide && !(std::sqrt(m_vVelocity[0] * m_vVelocity[0] + m_vVelocity[1] * m_vVelocity[1]) >= 1.0f)) {
    // The check sees the velocity after friction: a speed of 1.05 with friction 0.9 still moves
    // the item, drops to 0.945 and ends the slide in the same frame.
    SnapToGrid(element);
    m_bDone = 1;
  }
  return 0;
}

i32 CVelocityFadeItemEase::Stop() {
  CompleteDraggedWaiters();
  if (m_bHide) return CFadeItemEase::Stop();
  return CItemEase::Stop();
}

i32 CVelocityFadeItemEase::LoadFromStream(CUtilsStreamChunk* stream) {
  // The base record comes first, then 1+8+4 = 13 bytes in the order SaveToStream writes them.
  if (CFadeItemEase::LoadFromStream(stream) != 0 || !stream->Read(&m_bHide, 1, 1) ||
      !stream->Read(m_vVelocity, 4, 2) || !stream->Read(&m_fFriction, 4, 1)) {
    return ERR_FAILED;
  }
  // The fields already hold the rejected values when this answers ERR_FAILED.
  return IsSlideValid(m_vVelocity, m_fFriction) ? 0 : ERR_FAILED;
}

i32 CVelocityFadeItemEase::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) {
  if (CFadeItemEase::SaveToStream(tree, stream) != 0 || !stream->Write(&m_bHide, 1, 1) ||
      !stream->Write(m_vVelocity, 4, 2) || !stream->Write(&m_fFriction, 4, 1)) {
    return ERR_FAILED;
  }
  return 0;
}
