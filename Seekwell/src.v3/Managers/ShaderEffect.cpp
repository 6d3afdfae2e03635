/*
 * Loads one engine shader per effect and switches it on and off around drawing. LoadSource picks
 * the source by renderer family and leaves m_pShader null where nothing can be drawn; that null
 * pointer is what turns the later calls into no-ops. An effect begins by announcing itself to the
 * manager and then applying its shader, and it ends through Apply, which hands control back to the
 * manager so that the default effect can resume. Shaders and textures belong to the engine and go
 * back to it in Release.
 */
#include "Managers/ShaderEffect.h"

#include <cmath>
#include <initializer_list>

#include "Managers/ShaderManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DShader.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

// Shader sources and their textures always come from the packer.
constexpr u8 kPackerMode = 2;
constexpr const wchar* kShaderSection = u"SHADER";
// The failure line is issued with the log off.
constexpr u8 kLogOff = 0;
// Renderer descriptor flags of the two shader families.
constexpr u32 kOpenGLFlags[] = {0x1000010, 0x1000040, 0x1000080};
constexpr u32 kDirectX9Flags = 0x1000002;
// The headless renderer draws nothing: its effects stay inert like those of a renderer
// without shaders.
constexpr u32 kHeadlessFlags = 0x1002000;
// Texture creation of the noise and control textures.
constexpr u32 kTextureFlags = 1;
constexpr u32 kTextureOptions = 0x52;

enum class Family { kNone, kOpenGL, kDirectX9, kHeadless };

// All wanted bits must be present: 0x1000010 needs both 0x1000000 and 0x10, so the high bit that
// the families share does not match on its own.
bool HasFlags(u32 flags, u32 wanted) { return (flags & wanted) == wanted; }

Family RendererFamily(const CSharedInfos* s) {
  const ModuleDescriptor* d = s->m_module3D.pDescriptor;
  if (!d) return Family::kNone;
  for (u32 wanted : kOpenGLFlags) {
    if (HasFlags(d->nFlags, wanted)) return Family::kOpenGL;
  }
  if (HasFlags(d->nFlags, kDirectX9Flags)) return Family::kDirectX9;
  if (HasFlags(d->nFlags, kHeadlessFlags)) return Family::kHeadless;
  return Family::kNone;
}

bool ShaderSupported(CSharedInfos* s) {
  C3DEngine* engine = EngineOf(s);
  return engine && engine->IsShaderSupported() >= 0;
}

// A float parameter; a value that is not finite keeps the default.
f32 FiniteParam(CSharedInfos* s, const wchar* key, f32 def) {
  CUtilsParameters* app = s->m_pParametersApp;
  const f32 value = app ? app->GetFloat(kShaderSection, key, def) : def;
  return std::isfinite(value) ? value : def;
}

}  // namespace

// ---- CShaderEffect ---------------------------------------------------------------------------

CShaderEffect::~CShaderEffect() = default;

i32 CShaderEffect::Release() {
  if (m_pShader) {
    if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseShader(m_pShader);
  }
  // Cleared even when the engine is already gone, so a second Release has nothing to give back and
  // later calls see an effect without a shader.
  m_pShader = nullptr;
  return 0;
}

void CShaderEffect::Apply() {
  if (!m_pShader) return;
  m_pShader->Unapply();
  // The manager is called after the shader is off, because it may begin the default effect at
  // once. When the default effect itself ends while still marked active, the manager returns
  // without beginning it again.
  if (m_pManager) m_pManager->RestoreDefaultShader();
}

i32 CShaderEffect::LoadSource(const wchar* glKey, const wchar* glDefault, const wchar* dxKey,
                              const wchar* dxDefault) {
  if (!ShaderSupported(m_pSharedInfos)) return 0;
  const Family family = RendererFamily(m_pSharedInfos);
  // Tested before a shader is created, so a headless run returns 0 with m_pShader null. Callers
  // must therefore read 0 as "no error", not as "a shader is there".
  if (family == Family::kHeadless) return 0;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  m_pShader = engine->CreateShader(1, 0);
  // The new shader is already in m_pShader when a later step fails, so Release still returns it to
  // the engine.
  if (!m_pShader) return ERR_FAILED;
  if (family == Family::kNone) {
    UtilsLog(m_pSharedInfos->m_szLogPath, kLogOff, u"# CShaderTransition::Load - no compatible shader implemented !\n");
    return ERR_FAILED;
  }
  const bool gl = family == Family::kOpenGL;
  if (AutoLoadShaderFromParam(kPackerMode, m_pShader, kShaderSection, gl ? glKey : dxKey, gl ? glDefault : dxDefault,
                              m_pSharedInfos->m_pParametersApp, m_pSharedInfos) < 0)
    return ERR_FAILED;
  return 0;
}

// ---- CShaderDefault --------------------------------------------------------------------------

i32 CShaderDefault::Load() {
  return LoadSource(u"SHADER_DEFAULT_GL_PATH", u"default.gl.frag", u"SHADER_DEFAULT_DX_PATH", u"default.dx.frag");
}

void CShaderDefault::Begin() {
  if (!m_pShader) return;
  // The manager records this effect first, so the shader applied on the next line is the last one
  // set, not one the manager then switches off.
  if (m_pManager) m_pManager->SetActiveShader(this);
  m_pShader->Apply(nullptr, nullptr, nullptr);
}

// ---- CShaderTransition -----------------------------------------------------------------------

i32 CShaderTransition::Load() {
  const i32 loaded = LoadSource(u"SHADER_TRANSITION_GL_PATH", u"transition.gl.frag", u"SHADER_TRANSITION_DX_PATH",
                                u"transition.dx.frag");
  // Without a shader there is nothing to feed, so the textures are not created; 0 is passed on as
  // success and a negative result as failure.
  if (loaded < 0 || !m_pShader) return loaded;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  struct Source {
    C3DTexture** texture;
    const wchar* key;
    const wchar* def;
  };
  const Source sources[2] = {{&m_pNoiseTexture, u"SHADER_NOISE_TEXTURE_PATH", u"transition_noise.png"},
                             {&m_pControlTexture, u"SHADER_CONTROL_TEXTURE_PATH", u"transition_con_b.png"}};
  for (const Source& source : sources) {
    *source.texture = engine->CreateTexture(kTextureFlags, kTextureOptions);
    // The texture sits in its member before its file is loaded, so a failed load leaves it where
    // Release finds it.
    if (!*source.texture) return ERR_FAILED;
    if (AutoLoadTextureFromParam(kPackerMode, *source.texture, kShaderSection, source.key, source.def,
                                 m_pSharedInfos->m_pParametersApp, m_pSharedInfos) < 0)
      return ERR_FAILED;
  }
  m_fBorderWidth = FiniteParam(m_pSharedInfos, u"SHADER_TRANSITION_BORDER_WIDTH", 0.4f);
  m_fNoiseAmp = FiniteParam(m_pSharedInfos, u"SHADER_TRANSITION_NOISE_AMP", 1.0f);
  return 0;
}

i32 CShaderTransition::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  for (C3DTexture** texture : {&m_pNoiseTexture, &m_pControlTexture}) {
    if (*texture && engine) engine->ReleaseTexture(*texture, 1);
    *texture = nullptr;
  }
  return CShaderEffect::Release();
}

bool CShaderTransition::SetUniforms(f32 ratio, const f32 minCorner[2], const f32 maxCorner[2]) {
  if (!m_pShader) return false;
  const f32 width = maxCorner[0] - minCorner[0];
  const f32 height = maxCorner[1] - minCorner[1];
  // An empty rectangle would give infinite scales; it covers no pixel anyway.
  if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) return false;
  // Reached only once the rectangle has passed, so a refused call leaves the active effect, and
  // with it the default shader, untouched.
  if (m_pManager) m_pManager->SetActiveShader(this);
  m_pShader->Apply(nullptr, m_pNoiseTexture, m_pControlTexture);
  const f32 vw = static_cast<f32>(m_pSharedInfos->m_nVirtualWidth);
  const f32 vh = static_cast<f32>(m_pSharedInfos->m_nVirtualHeight);
  // The rectangle counts y downwards and the uniform upwards, so the lower edge becomes the
  // origin: a bottom at 0.75 gives 0.25. On the next line a width of 0.5 gives a scale of 2, which
  // maps the item onto 0..1.
  m_pShader->SetFloat2("u_min_pos", minCorner[0], 1.0f - maxCorner[1]);
  m_pShader->SetFloat2("u_pos_scale", 1.0f / width, 1.0f / height);
  m_pShader->SetFloat("u_trans_ratio", 1.0f - ratio);
  // A border width of 0.4 gives a factor of 2.5; a width of 0 or less gives 1, which avoids the
  // division.
  m_pShader->SetFloat("u_border_factor", m_fBorderWidth > 0.0f ? 1.0f / m_fBorderWidth : 1.0f);
  m_pShader->SetFloat("u_noise_amp", m_fNoiseAmp);
  m_pShader->SetFloat("u_recip_screen_width", vw > 0.0f ? 1.0f / vw : 0.0f);
  m_pShader->SetFloat("u_recip_screen_height", vh > 0.0f ? 1.0f / vh : 0.0f);
  return true;
}
