// C3DShaderNULL: the headless renderer's shader. It compiles nothing: any text loads (the base
// records the name), the uniform values are kept by name, and Apply / Unapply are counted, so
// that the shader paths of the game can run without a device.
#pragma once

#include <array>
#include <map>
#include <string>

#include "Orvane3D/3DShader.h"

class C3DShaderNULL : public C3DShader {
 public:
  using C3DShader::C3DShader;

  void Apply(C3DTexture* texture0, C3DTexture* texture1, C3DTexture* texture2) override;
  void Unapply() override;
  // Keep the value under its name (an int as a float); 0. ERR_FAILED for a null name.
  i32 SetInt(const char* name, i32 value) override;
  i32 SetFloat(const char* name, f32 value) override;
  i32 SetFloat2(const char* name, f32 x, f32 y) override;
  i32 SetFloat3(const char* name, f32 x, f32 y, f32 z) override;
  i32 SetFloat4(const char* name, f32 x, f32 y, f32 z, f32 w) override;

  std::map<std::string, std::array<f32, 4>> m_uniforms;
  u32 m_nApplied = 0;
  bool m_bCurrent = false;
  C3DTexture* m_apTextures[3] = {nullptr, nullptr, nullptr};

 private:
  i32 Keep(const char* name, f32 x, f32 y, f32 z, f32 w);
};
