/*
 * Switches between the default and the transition effect through one pointer, m_pActiveShader. The
 * effects call back into it: Begin and SetUniforms reach SetActiveShader, which may end the
 * default effect, and Apply reaches RestoreDefaultShader, which may begin it again. Because these
 * calls nest, the moment at which the pointer changes decides whether they stop or loop.
 */
#include "Managers/ShaderManager.h"

#include <new>

#include "Managers/ShaderEffect.h"
#include "Orvane3D/3DEngine.h"
#include "OrvaneUtils/ResultCodes.h"
#include "World/SeekwellWorld.h"

CShaderManager* WorldShaderManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pShaderManager : nullptr;
}

CShaderManager::~CShaderManager() { Release(); }

namespace {
template <class Effect>
i32 MakeEffect(CSharedInfos* s, u32 kind, CShaderManager* manager, Effect** out) {
  *out = new (std::nothrow) Effect(s, kind, manager);
  if (!*out) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // The effect stays in *out when its Load fails, so the manager still owns it and Release gives
  // back whatever it had loaded.
  return (*out)->Load() < 0 ? ERR_FAILED : 0;
}
}  // namespace

i32 CShaderManager::Load() {
  if (const i32 made = MakeEffect(m_pSharedInfos, SHADER_EFFECT_TRANSITION, this, &m_pTransitionShader); made < 0)
    return made;
  return MakeEffect(m_pSharedInfos, SHADER_EFFECT_DEFAULT, this, &m_pDefaultShader);
}

i32 CShaderManager::Release() {
  m_pActiveShader = nullptr;
  if (m_pDefaultShader) m_pDefaultShader->Release();
  delete m_pDefaultShader;
  m_pDefaultShader = nullptr;
  if (m_pTransitionShader) m_pTransitionShader->Release();
  delete m_pTransitionShader;
  m_pTransitionShader = nullptr;
  return 0;
}

bool CShaderManager::DefaultSupported() const {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  return m_pDefaultShader && engine && engine->IsDefaultShaderSupported() >= 0;
}

bool CShaderManager::DefaultActive() const {
  return m_pDefaultShader && m_pActiveShader == static_cast<CShaderEffect*>(m_pDefaultShader);
}

void CShaderManager::EnableDefaultShader() {
  if (DefaultSupported() && !DefaultActive()) m_pDefaultShader->Begin();
}

void CShaderManager::DisableDefaultShader() {
  if (!DefaultSupported() || !DefaultActive()) return;
  // Still active while it ends, so its Apply does not begin it again.
  m_pDefaultShader->Apply();
  m_pActiveShader = nullptr;
}

void CShaderManager::SetActiveShader(CShaderEffect* effect) {
  if (effect == m_pActiveShader) return;
  // Apply runs while the default effect is still the active one, so its call to
  // RestoreDefaultShader returns at once. Were the pointer changed first, the default effect would
  // begin again under the new one.
  if (DefaultSupported() && DefaultActive()) m_pDefaultShader->Apply();
  m_pActiveShader = effect;
}

void CShaderManager::RestoreDefaultShader() {
  if (!DefaultSupported() || DefaultActive()) return;
  m_pActiveShader = nullptr;
  m_pDefaultShader->Begin();
}
