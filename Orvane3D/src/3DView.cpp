#include "Orvane3D/3DView.h"

#include <cstring>

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"

i32 C3DView::UpdateView() {
  CSharedInfos* s = m_pSharedInfos;
  std::memcpy(s->m_matView, s->m_matCamera, sizeof(s->m_matView));
  s->m_p3DMath->InvertInPlace(s->m_matView);
  return 0;
}

i32 C3DView::RefreshView() {
  UpdateView();
  return 0;
}

f32 C3DView::SetOrientationAngle(u32 orientation) {
  constexpr f32 kHalfPi = 1.5707964f;
  m_nOrientation = orientation;
  switch (orientation) {
    case 2: return 2.0f * kHalfPi;
    case 3: return -kHalfPi;
    case 4: return kHalfPi;
    default: return 0.0f;
  }
}

i32 C3DView::SetViewport(u32 x, u32 y, u32 width, u32 height) {
  m_anViewport[0] = x;
  m_anViewport[1] = y;
  m_anViewport[2] = width;
  m_anViewport[3] = height;
  return 0;
}
