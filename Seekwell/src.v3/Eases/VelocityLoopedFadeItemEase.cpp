/*
 * Slides an item of a looping strip along a single axis and wraps its offset after each move.
 * Update replaces the inherited one completely and works on the loop velocity and friction, while
 * Start and Stop are inherited. The slide ends with a snap and a last wrap once the velocity is
 * small.
 */
#include "Eases/VelocityLoopedFadeItemEase.h"

#include <cmath>

#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

// Passes hide as 0, so the inherited Stop completes the waiters and clears the handle without
// hiding the item.
CVelocityLoopedFadeItemEase::CVelocityLoopedFadeItemEase(CSharedInfos* world, u32 kind, u32 objectIndex,
                                                         u32 elementIndex, f32 seconds, const f32* velocity,
                                                         f32 friction, u8 axis)
    : CVelocityFadeItemEase(world, kind, objectIndex, elementIndex, seconds, 0, velocity, friction), m_nAxis(axis),
      m_vLoopVelocity{velocity ? velocity[0] : 0.0f, velocity ? velocity[1] : 0.0f}, m_fLoopFriction(friction) {}

void CVelocityLoopedFadeItemEase::Wrap(ElementInfo* element) {
  if (CObjectsBase* object = FindEaseObject(m_pWorld, m_nObjectIndex)) object->WrapElementScroll(element);
}

i32 CVelocityLoopedFadeItemEase::Update() {
  if (m_bDone) return ERR_FAILED;
  ElementInfo* element = FindElement();
  if (!element) {
    m_bDone = 1;
    return ERR_FAILED;
  }
  if (m_vLoopVelocity[0] != 0.0f || m_vLoopVelocity[1] != 0.0f) {
    const f32 f = static_cast<f32>(m_pWorld->m_dFrameFactor);
    // Any nonzero axis counts as y, which keeps the index at 0 or 1.
    const u32 axis = m_nAxis == 0 ? 0 : 1;
    const f32 d = f * m_vLoopVelocity[axis];
    m_vLoopVelocity[0] *= m_fLoopFriction;
    // Both components decay, though only the one on the axis moves the item, because the length
    // below is taken from both.
    m_vLoopVelocity[1] *= m_fLoopFriction;
    element->m_vDragOffset[axis] += d;
    Wrap(element);
  }
  const f32 length = std::sqrt(m_vLoopVelocity[0] * m_vLoopVelocity[0] + m_vLoopVelocity[1] * m_vLoopVelocity[1]);
  // Negated so that a NaN length, which fails every comparison, ends the slide as well.
  if (!(length >= 1.0f)) {
    SnapToGrid(element);
    // The snap works on the same item after the wrap above, so the offset is wrapped once more.
    Wrap(element);
    m_bDone = 1;
  }
  return 0;
}

i32 CVelocityLoopedFadeItemEase::LoadFromStream(CUtilsStreamChunk* stream) {
  // The reserved byte has to be read even though its value is dropped, or the axis and the floats
  // after it would be read one byte early.
  if (CVelocityFadeItemEase::LoadFromStream(stream) != 0 || !stream->Read(&m_nReserved, 1, 1) ||
      !stream->Read(&m_nAxis, 1, 1) || !stream->Read(m_vLoopVelocity, 4, 2) || !stream->Read(&m_fLoopFriction, 4, 1)) {
    return ERR_FAILED;
  }
  m_nReserved = 0;
  // Both velocity copies must be valid: the base load has already checked the inherited one.
  return m_nAxis <= 1 && IsSlideValid(m_vLoopVelocity, m_fLoopFriction) ? 0 : ERR_FAILED;
}

i32 CVelocityLoopedFadeItemEase::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* stream) {
  const u8 reserved = 0;
  if (CVelocityFadeItemEase::SaveToStream(tree, stream) != 0 || !stream->Write(&reserved, 1, 1) ||
      !stream->Write(&m_nAxis, 1, 1) || !stream->Write(m_vLoopVelocity, 4, 2) ||
      !stream->Write(&m_fLoopFriction, 4, 1)) {
    return ERR_FAILED;
  }
  return 0;
}
