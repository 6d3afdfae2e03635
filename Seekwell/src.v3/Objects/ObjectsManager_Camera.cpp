// The scene camera's per-frame pass: the two view matrices through which the scene and the
// screen-space objects are drawn.
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"
#include "World/SharedInfosEx.h"

namespace {
// Keeps value between 0 and limit whichever sign limit has: with a limit of -300, a pan of -350
// becomes -300 and one of 20 becomes 0.
f32 ClampToward(f32 value, f32 limit) {
  const f32 low = limit < 0.0f ? limit : 0.0f, high = limit < 0.0f ? 0.0f : limit;
  return value < low ? low : value > high ? high : value;
}
}  // namespace

void CObjectsManager::UpdateCamera(u8 reset) {
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (ex && math) {
    math->Identity(ex->m_mSceneView);
    math->Identity(ex->m_mScreenView);
    const f32* fit = ex->m_xfFit;
    if (reset) {
      m_vPan[0] = m_vPan[1] = m_vPan[2] = 0.0f;
      m_fZoom = 1.0f;
    } else {
      const f32 previous = m_fZoom;
      const f32 width = ex->m_rcVisible[2] - ex->m_rcVisible[0];
      const f32 height = ex->m_rcVisible[3] - ex->m_rcVisible[1];
      if (m_bZoomReturn) {
        // At a frame factor of 1 the glide takes off 4.75 percent, so 2.0 becomes 1.905; a zoom
        // request made meanwhile is dropped.
        m_fZoom -= m_fZoom * 0.95f * static_cast<f32>(m_pSharedInfos->m_dFrameFactor) * 0.05f;
        if (m_fZoom <= 1.0f) m_bZoomReturn = 0, m_fZoom = 1.0f;
      } else {
        m_fZoom += m_fZoomSpeed;
      }
      const f32 virtualWidth = m_pSharedInfos->m_nVirtualWidth;
      if (m_fZoom < 1.0f) {
        m_fZoom = 1.0f;
      } else if (virtualWidth > 0.0f && m_fZoom > width / virtualWidth) {
        m_fZoom = width / virtualWidth;
      }
      // A visible area narrower than the screen leaves no room to zoom.
      if (m_fZoom < 1.0f) m_fZoom = 1.0f;
      for (u32 i = 0; i < 3; ++i) m_vPan[i] += m_vPanStep[i] / m_fZoom;
      // The point under the pointer stays in place.
      const f32 keep = 1.0f / m_fZoom - 1.0f / previous;
      // Zooming from 1 to 2 with the pointer at 400 gives keep = 0.5 - 1 = -0.5 and a pan change
      // of -200, and 2 * (400 - 200) is 400 again.
      m_vPan[0] += keep * m_pSharedInfos->m_fMouseX;
      m_vPan[1] += keep * m_pSharedInfos->m_fMouseY;
      // The clamp must follow both pan changes and use the final zoom: at 1.0 the limit is 0,
      // which brings the pan back to 0.
      m_vPan[0] = ClampToward(m_vPan[0], (width / m_fZoom - width) * fit[2]);
      m_vPan[1] = ClampToward(m_vPan[1], (height / m_fZoom - height) * fit[3]);
      math->Scale(ex->m_mSceneView, m_fZoom);
      const vec3 pan = {m_vPan[0], m_vPan[1], m_vPan[2]};
      math->Translate(ex->m_mSceneView, &pan);
    }
    math->Translate(ex->m_mSceneView, fit[0], fit[1], 0.0f);
    math->Scale(ex->m_mSceneView, fit[2], fit[3], 1.0f);
    const f32* screen = ex->m_bSmallScreen ? ex->m_xfFitReduced : ex->m_xfFit;
    math->Translate(ex->m_mScreenView, screen[0], screen[1], 0.0f);
    math->Scale(ex->m_mScreenView, screen[2], screen[3], 1.0f);
  }
  // Cleared even when no matrix could be built, because the events add to these sums and an old
  // request would be applied again.
  m_vPanStep[0] = m_vPanStep[1] = m_vPanStep[2] = 0.0f;
  m_fZoomSpeed = 0.0f;
}
