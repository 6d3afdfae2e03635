// The world data of a small test scene: virtual and real size alike (factor 1, upright), the
// view distances and field of the game, alpha blending and depth writing on, the camera at the
// origin.
#pragma once

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"

inline void SetTestView(CSharedInfos* s, C3DMath* math, u16 width, u16 height) {
  s->m_p3DMath = math;
  s->m_nVirtualWidth = s->m_nRealWidth = width;
  s->m_nVirtualHeight = s->m_nRealHeight = height;
  s->m_fFactorX = s->m_fFactorY = 1.0f;
  s->m_nOrientation = 1;
  s->m_fViewNear = 1.0f;
  s->m_fViewFar = 1000.0f;
  s->m_fViewNearScreen = -1000.0f;
  s->m_fViewFarScreen = 1000.0f;
  s->m_fViewFieldDeg = 45.0f;
  s->m_bAlphaBlend = {1, 1};
  s->m_bDepthWrite = {1, 1};
  math->Identity(s->m_matCamera);
}
