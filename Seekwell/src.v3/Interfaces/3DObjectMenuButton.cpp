// C3DObjectMenuButton: the three-slice button and its sizing.
#include "Interfaces/3DObjectMenuButton.h"

#include <cmath>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"

namespace {
// The index here is also the quad and entry index. The body must stay at 1, since SetSize reads
// entry 1 for the repeat width and gives quad 1 the repeated u range.
const MenuSliceKey kButtonSlices[C3DObjectMenuButton::kSliceCount] = {
    {u"BTN_LEFT_TEXTURE_FILE_NAME", u"btn_left.png", 0},
    {u"BTN_BODY_TEXTURE_FILE_NAME", u"btn_body.png", MENU_SLICE_REPEAT_U},
    {u"BTN_RIGHT_TEXTURE_FILE_NAME", u"btn_right.png", 0},
};
}  // namespace

const MenuSliceSet C3DObjectMenuButton::kSlices = {u"BTN", u"BTN_REPEAT_X", kButtonSlices, kSliceCount};

// For example 2.6 gives 3, 2.5 gives 2 and -2.5 gives -3.
f32 MenuSnap(f32 v) { return std::ceil(v - 0.5f); }

i32 C3DObjectMenuButton::BuildMesh(C3DTexture* const* textures) { return BuildSlices(textures, kSliceCount); }

void C3DObjectMenuButton::SetSize(f32 width, f32 height, f32 endWidth, u32 color, u8 repeat) {
  m_fWidth = width;
  m_fHeight = height;
  if (!m_pObject) return;
  // Each edge is snapped on its own: a width of 5 gives -3 and 2, which is still 5 units.
  const f32 left = MenuSnap(-width / 2), right = MenuSnap(width / 2);
  const f32 bottom = MenuSnap(-height / 2), top = MenuSnap(height / 2);
  const f32 end = MenuSnap(endWidth);
  f32 uMax = 1.0f;
  if (repeat) {
    // With width 100, ends of 10 and a body texture 32 wide, the body spans 80 units; 80 / 32 =
    // 2.5 snaps to 2 repeats.
    const C3DTexture* body = m_pObject->GetEntryTexture(1, 0);
    // A body texture without texels cannot set a repeat count: the body is drawn once.
    if (body && body->m_nWidth > 0) uMax = MenuSnap((right - end - (left + end)) / static_cast<f32>(body->m_nWidth));
  }
  const f32 xs[3][2] = {{left, left + end}, {left + end, right - end}, {right - end, right}};
  const f32 us[3] = {1.0f, uMax, 1.0f};
  m_pObject->LockIndices();
  for (u32 q = 0; q < kSliceCount; ++q) {
    // The corners go bottom left, bottom right, top left, top right, the order that the triangle
    // strip of BuildSlices needs to cover the quad.
    const u32 v = 4 * q;
    m_pObject->SetVertex(v + 0, xs[q][0], bottom, 0.0f, color, 0.0f, 0.0f);
    m_pObject->SetVertex(v + 1, xs[q][1], bottom, 0.0f, color, us[q], 0.0f);
    m_pObject->SetVertex(v + 2, xs[q][0], top, 0.0f, color, 0.0f, 1.0f);
    m_pObject->SetVertex(v + 3, xs[q][1], top, 0.0f, color, us[q], 1.0f);
  }
  m_pObject->Update(0);
}
