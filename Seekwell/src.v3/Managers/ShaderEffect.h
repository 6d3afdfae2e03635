// The full-screen shader effects: CShaderDefault, a screen shader around the world's whole
// draw, and CShaderTransition, which dissolves one item under a "fade_transition" fade through
// a noise and a control texture. Each holds one engine shader, loaded from the packer in the
// source of the renderer's family ("*.gl.frag" for OpenGL, "*.dx.frag" for Direct3D 9). On a
// renderer without shader support Load keeps no shader and every other operation does nothing.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class C3DShader;
class C3DTexture;
class CShaderManager;

// Effect kinds, given by the creator.
constexpr u32 SHADER_EFFECT_DEFAULT = 1;
constexpr u32 SHADER_EFFECT_TRANSITION = 2;

class CShaderEffect : public CRootObject {
 public:
  // manager: the shader manager told when the effect begins and ends (may be null).
  CShaderEffect(CSharedInfos* sharedInfos, u32 kind, CShaderManager* manager = nullptr)
      : m_pSharedInfos(sharedInfos), m_nKind(kind), m_pManager(manager) {}
  ~CShaderEffect() override;

  // 0 or ERR_FAILED.
  virtual i32 Load() = 0;
  // The shader goes back to the engine; 0.
  virtual i32 Release();
  // Makes the effect's shader current (the default effect); nothing in the base.
  virtual void Begin() {}
  // Stops the shader and lets the manager bring the default effect back.
  virtual void Apply();

  C3DShader* GetShader() const { return m_pShader; }

  CSharedInfos* m_pSharedInfos;
  u32 m_nKind;
  C3DShader* m_pShader = nullptr;
  CShaderManager* m_pManager;

 protected:
  // Steps 1 to 4 of both effects' Load: no shader support keeps no shader (0); otherwise the
  // shader of the renderer family's source (key and default name of each family).
  i32 LoadSource(const wchar* glKey, const wchar* glDefault, const wchar* dxKey, const wchar* dxDefault);
};

class CShaderDefault : public CShaderEffect {
 public:
  using CShaderEffect::CShaderEffect;
  i32 Load() override;
  // Tells the manager this effect is active, then applies the shader without extra textures.
  void Begin() override;
};

class CShaderTransition : public CShaderEffect {
 public:
  using CShaderEffect::CShaderEffect;
  i32 Load() override;
  // The shader and both textures go back to the engine; 0.
  i32 Release() override;
  // Makes the effect active, applies the shader with the noise (unit 1) and control (unit 2)
  // textures and sets the seven uniforms for the fade ratio and the item's on-screen
  // rectangle (fractions of the screen, y downwards). False when nothing was applied (no
  // shader, or an empty or unreadable rectangle, which covers no pixel): the caller then
  // draws nothing through it.
  bool SetUniforms(f32 ratio, const f32 minCorner[2], const f32 maxCorner[2]);

  C3DTexture* m_pNoiseTexture = nullptr;
  C3DTexture* m_pControlTexture = nullptr;
  f32 m_fBorderWidth = 0.0f;
  f32 m_fNoiseAmp = 0.0f;
};
