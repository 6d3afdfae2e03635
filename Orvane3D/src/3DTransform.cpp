/*
 * Keeps a 4x4 matrix and passes the operations on it to the shared math module. They work through
 * one pointer, which starts at the object's own matrix, set to identity, and can be moved to a
 * caller's buffer.
 */
#include "Orvane3D/3DTransform.h"

#include <cstring>

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"

C3DTransform::C3DTransform(CSharedInfos* sharedInfos)
    : m_pSharedInfos(sharedInfos), m_matOwn{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      m_pMatrix(m_matOwn) {}

// The buffer is borrowed: later calls write straight into it, so it must hold 16 floats and
// outlive its use here.
void C3DTransform::SetMatrixPointer(f32* matrix) { m_pMatrix = matrix; }

// memmove allows values that overlap the current matrix.
void C3DTransform::SetMatrix(const f32* values) { std::memmove(m_pMatrix, values, 16 * sizeof(f32)); }

// The own matrix returns as it was last left, not as identity.
f32* C3DTransform::ResetMatrixPointer() {
  m_pMatrix = m_matOwn;
  return m_pMatrix;
}

f32* C3DTransform::Identity() { return m_pSharedInfos->m_p3DMath->Identity(m_pMatrix); }

f32* C3DTransform::SetPosition(f32 x, f32 y, f32 z) {
  const vec3 v = {x, y, z};
  return m_pSharedInfos->m_p3DMath->SetTranslation(m_pMatrix, &v);
}

f32* C3DTransform::Translate(f32 x, f32 y, f32 z) {
  const vec3 v = {x, y, z};
  return m_pSharedInfos->m_p3DMath->Translate(m_pMatrix, &v);
}

f32* C3DTransform::RotateZ(f32 angle) { return m_pSharedInfos->m_p3DMath->RotateZ(m_pMatrix, angle); }

f32* C3DTransform::Scale(f32 s) { return m_pSharedInfos->m_p3DMath->Scale(m_pMatrix, s); }

f32* C3DTransform::ScaleVector(f32 x, f32 y, f32 z) {
  const vec3 v = {x, y, z};
  return m_pSharedInfos->m_p3DMath->Scale(m_pMatrix, &v);
}

f32* C3DTransform::ScaleXYZ(f32 x, f32 y, f32 z) {
  return m_pSharedInfos->m_p3DMath->Scale(m_pMatrix, x, y, z);
}
