// C3DMath: the engine's one math object (matrices of sixteen f32, row-major, points as row
// vectors, new transforms multiplied in front). Reached through m_p3DMath of the world data.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class C3DMath : public CRootObject {
 public:
  explicit C3DMath(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

  // The full 4x4 determinant.
  f32 Determinant(const f32* m);
  void SetIdentity(f32* m) { Identity(m); }
  void Identity(f32* m);
  // Inverse of an affine matrix; *invDet receives 1 / Determinant(m). out may be m. A singular
  // matrix gives infinite or not-a-number elements, never a fault.
  f32* Inverse(f32* out, f32* invDet, const f32* m);
  f32* InvertInPlace(f32* m);

  CSharedInfos* m_pSharedInfos;
};
