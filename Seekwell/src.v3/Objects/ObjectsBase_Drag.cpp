// Drag limits of an item: the endless strip of a looped item, the grid a dropped or thrown item
// snaps to, and the drag area that bounds a press and a drag. All of them work on the item's
// drag offset, its displacement from its laid-out place.
#include <cmath>
#include <cstring>

#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/Random.h"
#include "World/SharedInfosEx.h"

namespace {

// Brings an offset within [-half, half] by whole steps of an endless strip.
void WrapAxis(f32* offset, f32 step) {
  const f32 half = step * 0.5f;
  // A strip without size (or a damaged one) has no steps to wrap by; looping would not end.
  if (!(step > 0.0f) || !std::isfinite(*offset)) return;
  if (*offset > 0.0f) {
    *offset = std::fmod(*offset, step);
    while (*offset > half) *offset -= step;
  } else if (*offset < 0.0f) {
    *offset = -std::fmod(-*offset, step);
    while (*offset < -half) *offset += step;
  }
}

// The multiple of cell nearest to the offset; an exact half goes towards +infinity.
f32 SnapAxis(f32 offset, f32 cell) {
  if (!(cell != 0.0f) || !std::isfinite(cell)) return offset;
  const f32 a = std::fabs(offset) / cell;
  if (offset < 0.0f) return -(std::ceil(a - 0.5f) * cell);
  return std::floor(a + 0.5f) * cell;
}

// A random place in [margin x size, (1 - margin) x size).
f32 RandomOffset(CSharedInfos* shared, f32 margin, f32 size) {
  const f32 u = static_cast<f32>(UtilsRandom(shared));
  const f32 start = margin * size;
  const f32 end = (1.0f - margin) * size;
  const f32 offset = (u * (1.0f - margin - margin) * 2.3283064e-10f + margin) * size;
  // The largest draws round up to the far end in f32, which the range leaves out.
  return offset >= end && end > start ? std::nextafter(end, start) : offset;
}

}  // namespace

void CObjectsBase::WrapElementScroll(ElementInfo* element) {
  const f32 stepX = element->m_fWidth * 0.33333334f;
  const f32 stepY = element->m_fHeight * 0.33333334f;
  if (element->m_nFadeSpec & ITEM_FADE_Y_ONLY) WrapAxis(&element->m_vDragOffset[1], stepY);
  if (element->m_nFadeSpec & ITEM_FADE_X_ONLY) WrapAxis(&element->m_vDragOffset[0], stepX);
}

void CObjectsBase::SnapElementToGrid(ElementInfo* element) {
  if (element->m_fGridStep == 0.0f) return;
  element->m_vDragOffset[0] = SnapAxis(element->m_vDragOffset[0], element->m_fGridStep * element->m_fWidth);
  element->m_vDragOffset[1] = SnapAxis(element->m_vDragOffset[1], element->m_fGridStep * element->m_fHeight);
}

void CObjectsBase::RandomizeElementOffset(ElementInfo* element, u8 alongX, u8 alongY, f32 margin) {
  if (alongX) element->m_vDragOffset[0] = RandomOffset(m_pSharedInfos, margin, element->m_fWidth);
  if (alongY) element->m_vDragOffset[1] = RandomOffset(m_pSharedInfos, margin, element->m_fHeight);
}

bool CObjectsBase::GetDragArea(const ElementInfo* element, f32 area[4]) {
  // The row comes from the element file or a script: one beyond the table bounds nothing.
  if (element->m_nDragArea < 0 || !m_pRects || static_cast<u32>(element->m_nDragArea) >= m_nRectCount) return false;
  const HitRect& rect = m_pRects[element->m_nDragArea];
  area[0] = rect.m_fLeft;
  area[1] = rect.m_fTop;
  area[2] = rect.m_fRight;
  area[3] = rect.m_fBottom;
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (m_bAlternateView && ex && ex->m_bSmallScreen) {
    vec3 position;
    GetObjectPosition(&position);
    area[0] -= position.x;
    area[2] -= position.x;
    area[1] -= position.y;
    area[3] -= position.y;
  }
  return true;
}

bool CObjectsBase::IsPointOutsideDragArea(ElementInfo* element, f32 x, f32 y) {
  f32 area[4];
  if (!GetDragArea(element, area)) return false;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  const f32* view = GetObjectViewMatrix();
  if (!math || !view) return false;
  f32 inverse[16];
  std::memcpy(inverse, view, sizeof(inverse));
  math->InvertInPlace(inverse);
  vec3 p;
  math->Vec3TransformCoord(&p, x, y, 0.0f, inverse);
  return p.x < area[0] || p.x > area[2] || p.y < area[1] || p.y > area[3];
}

bool CObjectsBase::IsDragOutsideArea(ElementInfo* element, f32 dx, f32 dy) {
  f32 area[4];
  if (!GetDragArea(element, area)) return false;
  // The item's index: the records may be larger than ElementInfo, so it is found by address.
  u32 item = 0;
  while (item < m_nElementCount && GetElement(item) != element) ++item;
  if (item == m_nElementCount) return false;
  vec3 position;
  GetElementWorldPosition(&position, item);
  const f32 cx = position.x - dx + element->m_vDragOffset[0];
  const f32 cy = position.y - dy + element->m_vDragOffset[1];
  const f32 half = element->m_fRadius * 0.5f;
  return cx < area[0] + half || cx > area[2] - half || cy < area[1] + half || cy > area[3] - half;
}
