// Floating text: rises by its second extent over its life while its alpha follows profile 0;
// drawn through the particle system's text-draw function.
#pragma once

#include "Orvane3D_ToolBox/Particule.h"

class CParticuleText : public CParticule {
 public:
  CParticuleText(CSharedInfos* sharedInfos, ParticleOwner* owner) : CParticule(sharedInfos, owner) {}
  ~CParticuleText() override;

  // text: copied when copy is set, else borrowed (it must then outlive the particle);
  // extents: two f32 handed to the draw function, the second the height risen. 0, or
  // ERR_OUT_OF_MEMORY when the copy cannot be made.
  virtual i32 Init(const vec3* position, const wchar* text, u8 copy, const f32* extents, u16 value, f32 life,
                   u32 color);
  u8 Animate(f32 step) override;
  void Draw() override;
  // Frees a copied text. 0.
  i32 Release() override;

  f32 m_afExtent[2] = {0.0f, 0.0f};
  u16 m_nTextValue = 0;
  u8 m_bOwnsText = 0;
  wchar* m_pszText = nullptr;
  vec3 m_vDrawPosition = {0.0f, 0.0f, 0.0f};
};
