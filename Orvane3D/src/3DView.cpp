/*
 * Builds the view and projection matrices of a 3D view and keeps its viewport and scissor
 * rectangles. Matrices, screen sizes and camera settings live in the shared CSharedInfos block;
 * the angle, the orientation and both rectangles are fields of the view. An orientation call
 * exchanges a width and height pair where needed and then rebuilds both projections, so the math
 * object and the camera settings must be in place first. SetScissorOnScreen reads the screen
 * matrices and the viewport, so it must come after the calls that set them.
 */
#include "Orvane3D/3DView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {
// The shared field of view is in degrees while PerspectiveFov is given radians: 45 becomes about
// 0.7854.
constexpr f64 kDegreesToRadians = 0.017453292522222223;
constexpr f32 kPi = 3.1415927f;
constexpr f32 kHalfPi = 1.5707964f;
}  // namespace

i32 C3DView::UpdateView() {
  CSharedInfos* s = m_pSharedInfos;
  std::memcpy(s->m_matView, s->m_matCamera, sizeof(s->m_matView));
  // The math object answers with the matrix it wrote (never null today: a singular camera
  // gives non-finite elements); its answer is the result.
  return s->m_p3DMath->InvertInPlace(s->m_matView) ? 0 : ERR_FAILED;
}

i32 C3DView::RefreshView() {
  UpdateView();
  return 0;
}

i32 C3DView::UpdateProjection() {
  CSharedInfos* s = m_pSharedInfos;
  C3DMath* math = s->m_p3DMath;
  const f32 w = s->m_nVirtualWidth;
  const f32 h = s->m_nVirtualHeight;
  // The virtual size gives the ratio, so a change to it takes effect only when this method runs
  // again.
  s->m_fAspectRatio = w / h;

  math->Identity(s->m_matProjection);
  math->PerspectiveFov(s->m_matProjection, static_cast<f32>(s->m_fViewFieldDeg * kDegreesToRadians), s->m_fAspectRatio,
                       s->m_fViewNear, s->m_fViewFar);
  math->RotateZ(s->m_matProjection, m_fAngle);

  math->Identity(s->m_matProjectionScreen);
  if (m_nOrientation == 3 || m_nOrientation == 4) {
    math->Ortho(s->m_matProjectionScreen, 0.0f, -w, -h, 0.0f, s->m_fViewNearScreen, s->m_fViewFarScreen);
    math->RotateZ(s->m_matProjectionScreen, m_fAngle);
    math->Translate(s->m_matProjectionScreen, -h * 0.5f, -w * 0.5f, 0.0f);
  } else {
    math->Ortho(s->m_matProjectionScreen, 0.0f, w, h, 0.0f, s->m_fViewNearScreen, s->m_fViewFarScreen);
    math->RotateZ(s->m_matProjectionScreen, m_fAngle);
    math->Translate(s->m_matProjectionScreen, -w * 0.5f, -h * 0.5f, 0.0f);
  }
  ApplyViewTransform();
  return 0;
}

// m_bSwapped records that the pair is already exchanged, so going from 3 to 4 leaves the sizes
// alone and going back to 1 exchanges them once more. Values outside 1 to 4 change nothing.
void C3DView::SwapForOrientation(u32 orientation, u16* width, u16* height) {
  const bool quarterTurn = orientation == 3 || orientation == 4;
  const bool upright = orientation == 1 || orientation == 2;
  if ((quarterTurn && !m_bSwapped) || (upright && m_bSwapped)) {
    std::swap(*width, *height);
    m_bSwapped = quarterTurn ? 1 : 0;
  }
}

i32 C3DView::SetOrientation(u32 orientation) {
  CSharedInfos* s = m_pSharedInfos;
  m_nOrientation = orientation;
  // The swap must precede UpdateProjection, which reads the virtual size, and SetViewport, which
  // receives it.
  SwapForOrientation(orientation, &s->m_nVirtualWidth, &s->m_nVirtualHeight);
  UpdateProjection();
  return SetViewport(0, 0, s->m_nVirtualWidth, s->m_nVirtualHeight);
}

f32 C3DView::SetOrientationAngle(u32 orientation) {
  CSharedInfos* s = m_pSharedInfos;
  m_nOrientation = orientation;
  switch (orientation) {
    case 1: m_fAngle = 0.0f; break;
    case 2: m_fAngle = kPi; break;
    case 3: m_fAngle = -kHalfPi; break;
    case 4: m_fAngle = kHalfPi; break;
    // An unknown orientation keeps the previous angle, and that angle is also what the caller gets
    // back.
    default: break;
  }
  SwapForOrientation(orientation, &s->m_nRealWidth, &s->m_nRealHeight);
  UpdateProjection();
  return m_fAngle;
}

i32 C3DView::ResetViewport() {
  SetViewport(0, 0, m_pSharedInfos->m_nRealWidth, m_pSharedInfos->m_nRealHeight);
  return 0;
}

i32 C3DView::FitViewportToPicture() {
  const CSharedInfos* s = m_pSharedInfos;
  // Rounds down just as CWorld::Resize does, so the size matches the one used there to centre the
  // picture.
  return SetViewport(s->m_nPictureLeft, s->m_nPictureTop, static_cast<u32>(std::floor(s->m_nVirtualWidth * s->m_fFactorX)),
                     static_cast<u32>(std::floor(s->m_nVirtualHeight * s->m_fFactorY)));
}

i32 C3DView::SetViewport(u32 x, u32 y, u32 width, u32 height) {
  m_anViewport[0] = x;
  m_anViewport[1] = y;
  m_anViewport[2] = width;
  m_anViewport[3] = height;
  return 0;
}

i32 C3DView::DisableScissor() {
  m_bScissor = 0;
  return 0;
}

i32 C3DView::SetScissorOnScreen(const f32 rect[4]) {
  const CSharedInfos* s = m_pSharedInfos;
  C3DMath* math = s->m_p3DMath;
  if (!math) return ERR_FAILED;
  // The corners in viewport pixels (y down); a turned screen may bring any corner to any side.
  const f64 vx = m_anViewport[0], vy = m_anViewport[1], vw = m_anViewport[2], vh = m_anViewport[3];
  f64 lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
  for (u32 corner = 0; corner < 4; ++corner) {
    vec4 c{};
    // Bit 0 of the corner number picks the x value and bit 1 the y value, so rect holds x0, y0,
    // x1, y1.
    math->Vec4Transform(&c, rect[corner & 1 ? 2 : 0], rect[corner & 2 ? 3 : 1], 0.0f, 1.0f, s->m_matViewScreen);
    math->Vec4Transform(&c, &c, s->m_matProjectionScreen);
    const f64 p[2] = {vx + (f64{c.x} / c.w + 1.0) * 0.5 * vw, vy + (1.0 - f64{c.y} / c.w) * 0.5 * vh};
    // Checked before the box is touched, so a failure leaves the previous scissor in force.
    if (c.w == 0.0f || !std::isfinite(p[0]) || !std::isfinite(p[1])) return ERR_FAILED;
    for (u32 i = 0; i < 2; ++i) {
      lo[i] = corner == 0 ? p[i] : std::min(lo[i], p[i]);
      hi[i] = corner == 0 ? p[i] : std::max(hi[i], p[i]);
    }
  }
  // Pixel i is drawn when its centre i + 0.5 lies in [lo, hi); within the viewport and the
  // scissor in force.
  f64 first[2] = {vx, vy}, end[2] = {vx + vw, vy + vh};
  if (m_bScissor) {
    for (u32 i = 0; i < 2; ++i) {
      first[i] = std::max<f64>(first[i], m_anScissor[i]);
      end[i] = std::min<f64>(end[i], static_cast<f64>(m_anScissor[i]) + m_anScissor[i + 2]);
    }
  }
  u32 box[4];
  for (u32 i = 0; i < 2; ++i) {
    // An empty overlap would put end before first, which std::clamp does not allow; raising end
    // gives a box of size 0 instead.
    end[i] = std::max(end[i], first[i]);
    // With lo = 10.5 and hi = 20.5 this gives from = 10 and to = 20, so pixels 10 to 19 are drawn.
    const f64 from = std::clamp(std::ceil(lo[i] - 0.5), first[i], end[i]);
    const f64 to = std::clamp(std::ceil(hi[i] - 0.5), from, end[i]);
    box[i] = static_cast<u32>(from);
    box[i + 2] = static_cast<u32>(to - from);
  }
  return SetScissor(box[0], box[1], box[2], box[3]);
}

// Replaces the box outright; the narrowing to an earlier scissor happens in SetScissorOnScreen.
i32 C3DView::SetScissor(u32 x, u32 y, u32 width, u32 height) {
  m_anScissor[0] = x;
  m_anScissor[1] = y;
  m_anScissor[2] = width;
  m_anScissor[3] = height;
  m_bScissor = 1;
  return 0;
}
