/*
 * Floats a text upwards while it fades with profile 0, and leaves the drawing to a callback of the
 * owner. The text is either an owned copy or the caller's pointer, and Release tells them apart by
 * m_bOwnsText.
 */
#include "Orvane3D_ToolBox/ParticuleText.h"

#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

CParticuleText::~CParticuleText() { Release(); }

i32 CParticuleText::Init(const vec3* position, const wchar* text, u8 copy, const f32* extents, u16 value, f32 life,
                         u32 color) {
  m_nKind = PARTICLE_KIND_TEXT;
  // Frees a copy kept from an earlier Init before the pointer is replaced.
  Release();
  if (position) m_vPosition = *position;
  m_vDrawPosition = m_vPosition;
  if (copy && text) {
    m_pszText = UtilsStrDupW(text, UtilsStrLenW(text));
    if (!m_pszText) return ERR_OUT_OF_MEMORY;
    m_bOwnsText = 1;
  } else {
    // The caller's text is borrowed here and must outlive its use by the particle.
    m_pszText = const_cast<wchar*>(text);
  }
  if (extents) {
    m_afExtent[0] = extents[0];
    m_afExtent[1] = extents[1];
  }
  m_nTextValue = value;
  m_fLife = m_fLifeTotal = life;
  m_nColor = color;
  return 0;
}

u8 CParticuleText::Animate(f32 step) {
  f32 t = 0.0f;
  if (!Age(step, &t)) return 1;
  m_vDrawPosition = m_vPosition;
  // Measured from the unchanged start position, so steps do not add up: with an extent of 20, t =
  // 0.5 lifts the text by 10.
  m_vDrawPosition.y = m_vPosition.y - t * m_afExtent[1];
  const f32 alpha = ParticleProfileAlpha(0, t, 0.0f);
  // Alpha replaces the top byte and the lower 24 colour bits stay as given to Init.
  m_nColor = (static_cast<u32>(static_cast<i32>(alpha * 255.0f)) << 24) | (m_nColor & 0x00FFFFFF);
  return 0;
}

void CParticuleText::Draw() {
  if (m_pOwner && m_pOwner->pfnDrawText) {
    m_pOwner->pfnDrawText(&m_vDrawPosition, m_nColor, m_afExtent, m_nTextValue, m_pszText, m_pOwner->pTextContext);
  }
}

i32 CParticuleText::Release() {
  if (m_bOwnsText) UTILS_FREE(m_pszText);
  m_pszText = nullptr;
  m_bOwnsText = 0;
  return 0;
}
