/*
 * Passes a string to a drawing callback at the node's position, then draws the children. The
 * string is either borrowed through SetTextPointer, and must then outlive its use here, or copied
 * by SetText; m_bTextOwned records which, so that FreeOwnedText frees only copies.
 */
#include "Orvane3D/3DContainerText.h"

#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

C3DContainerText::~C3DContainerText() { FreeOwnedText(); }

void C3DContainerText::FreeOwnedText() {
  if (m_bTextOwned) UTILS_FREE(const_cast<wchar*>(m_szText));
  m_bTextOwned = 0;
  m_szText = nullptr;
}

void C3DContainerText::DrawText(const f32* position) {
  if (!m_pfnDraw) return;
  vec3 scale;
  m_pSharedInfos->m_p3DMath->GetScale(&scale, m_matWorld);
  const f32 drawScale[2] = {scale.x * m_fTextScaleX, scale.y * m_fTextScaleY};
  m_pfnDraw(position, m_nColor, drawScale, m_nDrawFlags, m_szText, m_pDrawContext);
}

void C3DContainerText::Draw(u32 argument) {
  DrawText(m_afWorldPosition);
  C3DContainer::Draw(argument);
}

void C3DContainerText::DrawWithMatrix(f32* matrix) {
  // The translation starts at element 12 of the matrix.
  DrawText(matrix + 12);
  C3DContainer::DrawWithMatrix(matrix);
}

void C3DContainerText::SetTextScale(f32 x, f32 y) {
  m_fTextScaleX = x;
  m_fTextScaleY = y;
}

void C3DContainerText::SetTextPointer(const wchar* text) {
  FreeOwnedText();
  m_szText = text;
}

u32 C3DContainerText::SetText(const wchar* text) {
  // The old copy is freed before the new one is made, so text must not point into it.
  FreeOwnedText();
  if (!text) return 0;
  wchar* copy = UtilsStrDupW(text, 0);
  if (!copy) return 0;
  m_szText = copy;
  m_bTextOwned = 1;
  return UtilsStrLenW(copy) * static_cast<u32>(sizeof(wchar));
}
