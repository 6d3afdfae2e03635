#include "Orvane3D/3DMath.h"

#include <cstring>

f32 C3DMath::Determinant(const f32* m) {
  // Expansion by 2x2 minors of the top two and bottom two rows.
  const f32 s0 = m[0] * m[5] - m[4] * m[1];
  const f32 s1 = m[0] * m[6] - m[4] * m[2];
  const f32 s2 = m[0] * m[7] - m[4] * m[3];
  const f32 s3 = m[1] * m[6] - m[5] * m[2];
  const f32 s4 = m[1] * m[7] - m[5] * m[3];
  const f32 s5 = m[2] * m[7] - m[6] * m[3];
  const f32 c5 = m[10] * m[15] - m[14] * m[11];
  const f32 c4 = m[9] * m[15] - m[13] * m[11];
  const f32 c3 = m[9] * m[14] - m[13] * m[10];
  const f32 c2 = m[8] * m[15] - m[12] * m[11];
  const f32 c1 = m[8] * m[14] - m[12] * m[10];
  const f32 c0 = m[8] * m[13] - m[12] * m[9];
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

void C3DMath::Identity(f32* m) {
  std::memset(m, 0, 16 * sizeof(f32));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

f32* C3DMath::Inverse(f32* out, f32* invDet, const f32* in) {
  f32 m[16];
  std::memcpy(m, in, sizeof(m));  // out may alias in
  const f32 k = 1.0f / Determinant(m);
  out[0] = (m[5] * m[10] - m[6] * m[9]) * k;
  out[1] = (m[2] * m[9] - m[1] * m[10]) * k;
  out[2] = (m[1] * m[6] - m[2] * m[5]) * k;
  out[4] = (m[6] * m[8] - m[4] * m[10]) * k;
  out[5] = (m[0] * m[10] - m[2] * m[8]) * k;
  out[6] = (m[2] * m[4] - m[0] * m[6]) * k;
  out[8] = (m[4] * m[9] - m[5] * m[8]) * k;
  out[9] = (m[1] * m[8] - m[0] * m[9]) * k;
  out[10] = (m[0] * m[5] - m[1] * m[4]) * k;
  out[3] = m[3];
  out[7] = m[7];
  out[11] = m[11];
  out[15] = m[15];
  for (int j = 0; j < 3; ++j) out[12 + j] = -(m[12] * out[j] + m[13] * out[4 + j] + m[14] * out[8 + j]);
  *invDet = k;
  return out;
}

f32* C3DMath::InvertInPlace(f32* m) {
  f32 invDet;
  return Inverse(m, &invDet, m);
}
