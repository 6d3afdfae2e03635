/*
 * Keeps a slot array of effects and the counts and time of the shared pulse. A handle is the slot
 * number plus 1, and slots never move, so handles stay valid while others are removed.
 */
#include "EffectManager.h"

#include "OrvaneUtils/UtilsMemory.h"

CEffectManager::~CEffectManager() { RemoveAll(); }

i32 CEffectManager::Update() {
  // The time stands still while no pulse effect exists.
  if (m_nPulses) m_fPulseTime += static_cast<f32>(m_pSharedInfos->m_dFrameFactor) * 0.033333335f;
  return 0;
}

i32 CEffectManager::Release() { return RemoveAll(); }

u32 CEffectManager::AddEffect(u32 kind, u32 objectIndex, u32 elementIndex) {
  // Reuses the first free slot: after handle 2 of 3 is removed, the next effect gets handle 2.
  u32 slot = 0;
  while (slot < m_nSlots && m_pSlots[slot].kind != 0) ++slot;
  if (slot == m_nSlots) {
    auto* grown = static_cast<Effect*>(UTILS_REALLOC(m_pSlots, (m_nSlots + 1) * sizeof(Effect)));
    if (!grown) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return 0;
    }
    m_pSlots = grown;
    ++m_nSlots;
  }
  m_pSlots[slot] = {kind, objectIndex, elementIndex};
  ++m_nEffects;
  if (kind == EFFECT_KIND_PULSE) ++m_nPulses;
  return slot + 1;
}

i32 CEffectManager::RemoveEffect(u32 handle) {
  // Rejecting a slot that is already free keeps a repeated removal from lowering the counts twice.
  if (handle == 0 || handle > m_nSlots || m_pSlots[handle - 1].kind == 0) return 0;
  if (m_pSlots[handle - 1].kind == EFFECT_KIND_PULSE) --m_nPulses;
  m_pSlots[handle - 1].kind = 0;
  --m_nEffects;
  return 0;
}

i32 CEffectManager::RemoveAll() {
  UTILS_FREE(m_pSlots);
  m_pSlots = nullptr;
  m_nSlots = m_nEffects = m_nPulses = 0;
  m_fPulseTime = 0.0f;
  return 0;
}
