#include "Managers/ScalingManager.h"

#include <cmath>
#include <new>

#include "Eases/ItemEase.h"
#include "Managers/MotionSlots.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Eases/ScalingItemEase.h"
#include "World/SeekwellWorld.h"

namespace {

using Slots = MotionSlots<CScalingItemEase>;

}  // namespace

CScalingManager* WorldScalingManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pScalingManager : nullptr;
}

CScalingManager::CScalingManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CScalingManager::~CScalingManager() {
  // The objects may be gone by now: the scalings are deleted without touching them.
  Slots::Delete(m_ppAnims, m_nSlots);
  delete m_pCommands;
}

i32 CScalingManager::Load() { return LoadCommandList(m_pSharedInfos, m_pCommands); }

i32 CScalingManager::Release() {
  Slots{m_ppAnims, m_nSlots, m_nActive}.Release();
  ReleaseCommandList(m_pCommands);
  return 0;
}

void CScalingManager::Update() { Slots{m_ppAnims, m_nSlots, m_nActive}.Update(m_pCommands); }

void CScalingManager::RemoveAll() { Slots{m_ppAnims, m_nSlots, m_nActive}.StopAll(); }

i32 CScalingManager::Remove(u32 handle) { return Slots{m_ppAnims, m_nSlots, m_nActive}.Remove(handle); }

CScalingItemEase* CScalingManager::GetScaling(u32 handle) {
  return Slots{m_ppAnims, m_nSlots, m_nActive}.Get(handle);
}

i32 CScalingManager::AddCommand(const CommandHandle* handle) {
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

i32 CScalingManager::GetEaseIndex(const char* name) { return EaseCurveFindRow(name); }

EaseCurve CScalingManager::GetEaseFunction(const char* name) { return EaseCurveFindFunction(name); }

const char* CScalingManager::GetEaseName(const char* name) { return EaseCurveFindName(name); }

u32 CScalingManager::AddScaling(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex) {
  if (easeIndex < 0 || easeIndex >= EASE_CURVE_ROW_COUNT) return 0;
  const ElementInfo* e = FindEaseElement(m_pSharedInfos, objectIndex, elementIndex);
  // An entry named by the script or restored from a profile may lie beyond the table.
  if (!e || !e->m_pScales || targetRow >= e->m_nScaleCount || e->m_nCurrentScale >= e->m_nScaleCount) return 0;
  const f32 change = e->m_pScales[targetRow].m_fValue - e->m_pScales[e->m_nCurrentScale].m_fValue;
  // "none" scales as "linear" does; it is kept under that name so that its record reads back.
  const EaseCurveRow& row = EaseCurveTable[easeIndex == 0 ? 1 : easeIndex];
  auto* ease = new (std::nothrow) CScalingItemEase(m_pSharedInfos, MOTION_SLOT_EASE, objectIndex, elementIndex,
                                                   targetRow, change, seconds, row.function, row.name);
  return Slots{m_ppAnims, m_nSlots, m_nActive}.Store(ease);
}

i32 CScalingManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  return Slots{m_ppAnims, m_nSlots, m_nActive}.Save(tree, chunk, m_pCommands);
}

i32 CScalingManager::LoadState(CUtilsStreamChunk* chunk) {
  CSharedInfos* shared = m_pSharedInfos;
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  const CObjectsManager* objects = game ? game->m_pObjectsManager : nullptr;
  auto make = [shared] {
    return new (std::nothrow) CScalingItemEase(shared, MOTION_SLOT_EASE, 0, 0, 0, 0.0f, 1.0f, nullptr, nullptr);
  };
  auto sound = [shared, objects](const CScalingItemEase& ease) {
    if (!std::isfinite(ease.m_fAmplitude)) return false;
    // Without objects to check against (a check of the file alone) the indices are looked up
    // again whenever the scaling runs.
    if (!objects || objects->m_nObjectCount == 0) return true;
    if (ease.m_nObjectIndex >= objects->m_nObjectCount) return false;
    // An item that is not there (yet) ends the scaling when it runs; one that is there must
    // have the target entry.
    const ElementInfo* e = FindEaseElement(shared, ease.m_nObjectIndex, ease.m_nElementIndex);
    return !e || ease.m_nTargetRow < e->m_nScaleCount;
  };
  return Slots{m_ppAnims, m_nSlots, m_nActive}.Load(shared, chunk, m_pCommands, make, sound);
}
