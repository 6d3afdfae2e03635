/*
 * Records what is asked of a shader: Apply counts itself, marks the shader current and keeps the
 * three texture pointers, while the setters pad their values to four floats and store them through
 * Keep.
 */
#include "Orvane3D_NULL/3DShaderNULL.h"

#include "OrvaneUtils/ResultCodes.h"

void C3DShaderNULL::Apply(C3DTexture* texture0, C3DTexture* texture1, C3DTexture* texture2) {
  ++m_nApplied;
  m_bCurrent = true;
  m_apTextures[0] = texture0;
  m_apTextures[1] = texture1;
  m_apTextures[2] = texture2;
}

// The count and texture pointers of the last Apply stay readable.
void C3DShaderNULL::Unapply() { m_bCurrent = false; }

// Setting a name again replaces all four components: SetFloat after SetFloat4 leaves (value, 0, 0,
// 0).
i32 C3DShaderNULL::Keep(const char* name, f32 x, f32 y, f32 z, f32 w) {
  if (!name) return ERR_FAILED;
  m_uniforms[name] = {x, y, z, w};
  return ERR_OK;
}

i32 C3DShaderNULL::SetInt(const char* name, i32 value) { return Keep(name, static_cast<f32>(value), 0, 0, 0); }
i32 C3DShaderNULL::SetFloat(const char* name, f32 value) { return Keep(name, value, 0, 0, 0); }
i32 C3DShaderNULL::SetFloat2(const char* name, f32 x, f32 y) { return Keep(name, x, y, 0, 0); }
i32 C3DShaderNULL::SetFloat3(const char* name, f32 x, f32 y, f32 z) { return Keep(name, x, y, z, 0); }
i32 C3DShaderNULL::SetFloat4(const char* name, f32 x, f32 y, f32 z, f32 w) { return Keep(name, x, y, z, w); }
