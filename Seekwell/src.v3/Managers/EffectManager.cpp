/*
 * Owns a sparse array of effects and drives them together with the storm and pulse cycles shared
 * through the world. Update advances the cycles first and the effects second, so that effects read
 * this frame's cycle values. Loading builds a complete second manager and takes over its array
 * only when the whole record has proved good; the cycles read are set aside until
 * ApplyLoadedCycles puts them into the world.
 */
#include "Managers/EffectManager.h"

#include "Managers/EffectPulseFlicker.h"
#include "Managers/EffectStorm.h"
#include "Managers/ManagerState.h"
#include "Managers/SurroundManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SharedInfosEx.h"

namespace {

// Bytes of each type's state record (base included), by type.
u32 EffectStateBytes(u32 type) {
  // The sizes are the base's 12 bytes plus the type's own fields, such as 1 + 4 + 1 + 1 = 7 for
  // type 2. Callers only test for zero, which marks type 0 and types past the table as unknown.
  static const u32 bytes[] = {0, 12 + 34, 12 + 7, 12 + 5, 12 + 12, 12 + 16};
  return type < sizeof(bytes) / sizeof(bytes[0]) ? bytes[type] : 0;
}

}  // namespace

CEffectManager::~CEffectManager() { DeleteAll(false); }

void CEffectManager::DeleteAll(bool release) {
  for (u32 i = 0; m_apEffects && i < m_nEffectSlots; ++i) {
    if (!m_apEffects[i]) continue;
    if (release) m_apEffects[i]->Release();
    delete m_apEffects[i];
  }
  // Array, slot count and both type counts are cleared together, so a destructor running after
  // Release finds nothing left to delete.
  UTILS_FREE(m_apEffects);
  m_apEffects = nullptr;
  m_nEffectSlots = m_nStormEffects = m_nPulseEffects = 0;
}

// Other types are not counted. A by of -1 converts to the largest unsigned value, and the wrapping
// addition lowers the count by one.
void CEffectManager::Count(u32 type, i32 by) {
  if (type == EFFECT_TYPE_STORM) m_nStormEffects += by;
  if (type == EFFECT_TYPE_PULSE) m_nPulseEffects += by;
}

i32 CEffectManager::Release() {
  DeleteAll(true);
  return 0;
}

i32 CEffectManager::Update() {
  // A negative result is not passed on as an error: it is the cue to give every storm effect new
  // levels, chosen by the phase the cycle has just reached.
  if (m_nStormEffects && CEffectStorm::UpdateStorm(m_pSharedInfos) < 0) {
    const StormCycle* storm = WorldStormCycle(m_pSharedInfos);
    const u8 random = storm && storm->nPhase == 2 ? 1 : 0;
    for (u32 i = 0; i < m_nEffectSlots; ++i) {
      if (m_apEffects[i] && m_apEffects[i]->m_nType == EFFECT_TYPE_STORM) static_cast<CEffectStorm*>(m_apEffects[i])->SetLevels(random);
    }
  }
  if (m_nPulseEffects) CEffectPulseFlicker::UpdatePulse(m_pSharedInfos);
  for (u32 i = 0; i < m_nEffectSlots; ++i) {
    if (m_apEffects[i]) m_apEffects[i]->Update();
  }
  return 0;
}

i32 CEffectManager::RequestSounds() {
  if (!m_nStormEffects) return 0;
  if (CEffectStorm::RegisterStormSound(m_pSharedInfos, true) < 0) return ERR_FAILED;
  const StormCycle* storm = WorldStormCycle(m_pSharedInfos);
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  // A missing cycle, a negative sound index or no surround manager means there is nothing to
  // request, which counts as success.
  if (!storm || storm->nSound < 0 || !sounds) return 0;
  return sounds->RequestSound(static_cast<u32>(storm->nSound)) < 0 ? ERR_FAILED : 0;
}

u32 CEffectManager::AddEffect(u32 type, u32 objectIndex, u32 elementIndex) {
  CScreenEffect* effect = CScreenEffect::Create(m_pSharedInfos, type, objectIndex, elementIndex);
  if (!effect) {
    // Create returns null for an unknown type too, so memory is reported only when the type has a
    // known size.
    if (EffectStateBytes(type)) ReportOutOfMemory(m_pSharedInfos);
    return 0;
  }
  if (type == EFFECT_TYPE_STORM) {
    const StormCycle* storm = WorldStormCycle(m_pSharedInfos);
    // A storm effect gets its levels from the cycle's present phase before Init and the first
    // Update run.
    static_cast<CEffectStorm*>(effect)->SetLevels(storm && storm->nPhase == 2 ? 1 : 0);
  }
  if (effect->Init() < 0) {
    effect->Release();
    delete effect;
    return 0;
  }
  effect->Update();
  // The effect enters the array only after it has started, so the failure paths above delete it
  // without touching a slot or a count. With slots 0 to 2 in use, removing handle 2 empties slot
  // 1, and the next effect gets handle 2 again.
  u32 slot = 0;
  while (slot < m_nEffectSlots && m_apEffects[slot]) ++slot;
  if (slot == m_nEffectSlots) {
    // The result goes into a separate pointer because a failed realloc leaves the old array valid
    // and still owned. The count is widened to 64 bits so that adding one cannot wrap to 0.
    auto* grown = static_cast<CScreenEffect**>(UTILS_REALLOC(m_apEffects, (u64{m_nEffectSlots} + 1) * sizeof(void*)));
    if (!grown) {
      ReportOutOfMemory(m_pSharedInfos);
      effect->Release();
      delete effect;
      return 0;
    }
    m_apEffects = grown;
    m_apEffects[m_nEffectSlots++] = nullptr;
  }
  m_apEffects[slot] = effect;
  Count(type, 1);
  return slot + 1;
}

i32 CEffectManager::RemoveEffect(u32 handle) {
  CScreenEffect* effect = GetEffect(handle);
  if (!effect) return 0;
  // The type must be read before the effect is deleted.
  Count(effect->m_nType, -1);
  effect->Release();
  delete effect;
  m_apEffects[handle - 1] = nullptr;
  return 0;
}

void CEffectManager::RestartPulse() { CEffectPulseFlicker::RestartPulse(m_pSharedInfos); }

u32 CEffectManager::GetEffectCount() const {
  u32 count = 0;
  for (u32 i = 0; i < m_nEffectSlots; ++i) count += m_apEffects[i] ? 1 : 0;
  return count;
}

// True for a manager without effects; free slots are skipped.
bool CEffectManager::Addresses(u32 objectIndex, u32 elements) const {
  for (u32 i = 0; i < m_nEffectSlots; ++i) {
    const CScreenEffect* e = m_apEffects[i];
    if (e && (e->m_nObjectIndex != objectIndex || e->m_nItemIndex >= elements)) return false;
  }
  return true;
}

i32 CEffectManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk || !chunk->Write(&m_nEffectSlots, 4, 1)) return ERR_FAILED;
  for (u32 i = 0; i < m_nEffectSlots; ++i) {
    CScreenEffect* e = m_apEffects[i];
    // Free slots are written as type 0 so that each effect returns to the same slot on loading and
    // the handles kept in the items still fit.
    const u32 type = e ? e->m_nType : 0;
    if (!chunk->Write(&type, 4, 1)) return ERR_FAILED;
    if (e && e->SaveState(tree, chunk) < 0) return ERR_FAILED;
  }
  const u32 counts[2] = {m_nStormEffects, m_nPulseEffects};
  return chunk->Write(counts, 4, 2) ? 0 : ERR_FAILED;
}

namespace {

// Keeps the world's cycles while a record is read (its effects set them as they load) and puts
// them back after.
struct KeptCycles {
  explicit KeptCycles(CSharedInfos* s) : storm(WorldStormCycle(s)), pulse(WorldPulseCycle(s)) {
    if (storm) stormBefore = *storm;
    if (pulse) pulseBefore = *pulse;
  }
  // Runs on every way out of LoadState, so a refused record leaves the world's cycles as they were
  // too.
  ~KeptCycles() {
    if (storm) *storm = stormBefore;
    if (pulse) *pulse = pulseBefore;
  }
  StormCycle* storm;
  PulseCycle* pulse;
  StormCycle stormBefore{};
  PulseCycle pulseBefore{};
};

}  // namespace

void CEffectManager::ApplyLoadedCycles() {
  // The cycles are set before the effects are shown because a pulse effect's Show multiplies by
  // the world's current pulse level.
  if (StormCycle* storm = WorldStormCycle(m_pSharedInfos); storm && m_bLoadedStorm) *storm = m_loadedStorm;
  if (PulseCycle* pulse = WorldPulseCycle(m_pSharedInfos); pulse && m_bLoadedPulse) *pulse = m_loadedPulse;
  for (u32 i = 0; i < m_nEffectSlots; ++i) {
    if (m_apEffects[i]) m_apEffects[i]->Show();
  }
}

i32 CEffectManager::LoadState(CUtilsStreamChunk* chunk) {
  KeptCycles kept(m_pSharedInfos);
  u32 slots = 0;
  if (!chunk || !chunk->Read(&slots, 4, 1)) return ERR_FAILED;
  // Every slot takes at least its type word: a count beyond the bytes is damage, not a size.
  if (u64{slots} * 4 > chunk->GetDataLength()) return ERR_FAILED;
  // Holds the effects while they are read; on an early return its destructor deletes them without
  // Release, leaving the items' alphas alone.
  CEffectManager read(m_pSharedInfos);
  if (slots) {
    // Zeroed memory matters here: slots not yet read must be null for that destructor.
    read.m_apEffects = static_cast<CScreenEffect**>(UTILS_CALLOC(slots, sizeof(void*)));
    if (!read.m_apEffects) {
      ReportOutOfMemory(m_pSharedInfos);
      return ERR_OUT_OF_MEMORY;
    }
    read.m_nEffectSlots = slots;
  }
  for (u32 i = 0; i < slots; ++i) {
    u32 type = 0;
    if (!chunk->Read(&type, 4, 1)) return ERR_FAILED;
    if (type == 0) continue;
    // A type of unknown size would leave every later read misaligned.
    if (!EffectStateBytes(type)) return ERR_INVALID_DATA;
    CScreenEffect* effect = CScreenEffect::Create(m_pSharedInfos, type, 0, 0);
    if (!effect) {
      ReportOutOfMemory(m_pSharedInfos);
      return ERR_OUT_OF_MEMORY;
    }
    // Stored before its state is read, so that a failed LoadState leaves the effect owned and it
    // is freed with the rest.
    read.m_apEffects[i] = effect;
    read.Count(type, 1);
    const i32 result = effect->LoadState(chunk);
    if (result < 0) return result;
  }
  u32 counts[2];
  if (!chunk->Read(counts, 4, 2)) return ERR_FAILED;
  // Counts that disagree with the slots would freeze a cycle or drive it without effects.
  if (counts[0] != read.m_nStormEffects || counts[1] != read.m_nPulseEffects) return ERR_FAILED;
  DeleteAll(false);
  m_bLoadedStorm = read.m_nStormEffects && kept.storm;
  m_bLoadedPulse = read.m_nPulseEffects && kept.pulse;
  // The world still holds the cycles just read at this point; they must be copied before kept goes
  // out of scope and restores the earlier ones.
  if (m_bLoadedStorm) m_loadedStorm = *kept.storm;
  if (m_bLoadedPulse) m_loadedPulse = *kept.pulse;
  m_apEffects = read.m_apEffects;
  m_nEffectSlots = read.m_nEffectSlots;
  m_nStormEffects = read.m_nStormEffects;
  m_nPulseEffects = read.m_nPulseEffects;
  // The effects now belong to this manager; without clearing these fields the temporary's
  // destructor would delete them.
  read.m_apEffects = nullptr;
  read.m_nEffectSlots = read.m_nStormEffects = read.m_nPulseEffects = 0;
  return 0;
}
