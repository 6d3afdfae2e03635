#include "Managers/EffectManager.h"

#include <cmath>
#include <cstring>

#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

CEffectManager::~CEffectManager() { RemoveAll(); }

i32 CEffectManager::Update() {
  if (m_nPulses) m_fPulseTime += static_cast<f32>(m_pSharedInfos->m_dFrameFactor) * 0.033333335f;
  return 0;
}

i32 CEffectManager::Release() { return RemoveAll(); }

u32 CEffectManager::AddEffect(u32 kind, u32 objectIndex, u32 elementIndex) {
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

namespace {

constexpr u32 EFFECT_KIND_STORM = 1;

// Bytes of each kind's own state in the profile record, by kind (kinds without a row: none).
u32 EffectStateBytes(u32 kind) {
  static const u32 bytes[] = {0, 34, 7, 5, 12, 16};
  return kind < sizeof(bytes) / sizeof(bytes[0]) ? bytes[kind] : 0;
}

// The pulse state: u32 phase, f32 level, f32 position.
constexpr u32 PULSE_POSITION_OFFSET = 8;

}  // namespace

i32 CEffectManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  if (!chunk || !chunk->Write(&m_nSlots, 4, 1)) return ERR_FAILED;
  u32 storms = 0;
  for (u32 i = 0; i < m_nSlots; ++i) {
    const Effect& e = m_pSlots[i];
    if (!chunk->Write(&e.kind, 4, 1)) return ERR_FAILED;
    if (e.kind == 0) continue;
    if (e.kind == EFFECT_KIND_STORM) ++storms;
    u8 state[34] = {};
    if (e.kind == EFFECT_KIND_PULSE) std::memcpy(state + PULSE_POSITION_OFFSET, &m_fPulseTime, 4);
    const u32 words[3] = {e.objectIndex, e.elementIndex, e.kind};
    const u32 stateBytes = EffectStateBytes(e.kind);
    if (!chunk->Write(words, 4, 3) || (stateBytes && !chunk->Write(state, 1, stateBytes))) return ERR_FAILED;
  }
  const u32 counts[2] = {storms, m_nPulses};
  return chunk->Write(counts, 4, 2) ? 0 : ERR_FAILED;
}

i32 CEffectManager::LoadState(CUtilsStreamChunk* chunk) {
  u32 slots = 0;
  if (!chunk || !chunk->Read(&slots, 4, 1)) return ERR_FAILED;
  // Every slot takes at least its kind word: a count beyond the bytes is damage, not a size.
  if (u64{slots} * 4 > chunk->GetDataLength()) return ERR_FAILED;
  Effect* read = nullptr;
  if (slots) {
    read = static_cast<Effect*>(UTILS_CALLOC(slots, sizeof(Effect)));
    if (!read) {
      if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  u32 effects = 0, storms = 0, pulses = 0;
  f32 pulseTime = 0.0f;
  bool valid = true;
  for (u32 i = 0; valid && i < slots; ++i) {
    Effect& e = read[i];
    valid = chunk->Read(&e.kind, 4, 1);
    if (!valid || e.kind == 0) continue;
    u32 words[3];
    u8 state[34];
    const u32 stateBytes = EffectStateBytes(e.kind);
    valid = chunk->Read(words, 4, 3) && words[2] == e.kind && (!stateBytes || chunk->Read(state, 1, stateBytes));
    if (!valid) break;
    e.objectIndex = words[0];
    e.elementIndex = words[1];
    ++effects;
    if (e.kind == EFFECT_KIND_STORM) ++storms;
    if (e.kind == EFFECT_KIND_PULSE) {
      ++pulses;
      std::memcpy(&pulseTime, state + PULSE_POSITION_OFFSET, 4);
      valid = std::isfinite(pulseTime) && pulseTime >= 0.0f;
    }
  }
  u32 counts[2];
  if (valid) valid = chunk->Read(counts, 4, 2) && counts[0] == storms && counts[1] == pulses;
  if (!valid) {
    UTILS_FREE(read);
    return ERR_FAILED;
  }
  RemoveAll();
  m_pSlots = read;
  m_nSlots = slots;
  m_nEffects = effects;
  m_nPulses = pulses;
  m_fPulseTime = pulseTime;
  return 0;
}
