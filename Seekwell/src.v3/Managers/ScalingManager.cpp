#include "Managers/ScalingManager.h"

#include <cmath>
#include <new>

#include "Eases/ItemEase.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "World/SeekwellWorld.h"

CScalingManager* WorldScalingManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pScalingManager : nullptr;
}

u32 CScalingManager::AddScaling(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex) {
  const EaseCurveRow* row = EaseRow(easeIndex);
  if (!row) return 0;
  const ElementInfo* e = FindEaseElement(m_pSharedInfos, objectIndex, elementIndex);
  // An entry named by the script or restored from a profile may lie beyond the table.
  if (!e || !e->m_pScales || targetRow >= e->m_nScaleCount || e->m_nCurrentScale >= e->m_nScaleCount) return 0;
  const f32 change = e->m_pScales[targetRow].m_fValue - e->m_pScales[e->m_nCurrentScale].m_fValue;
  auto* ease = new (std::nothrow) CScalingItemEase(m_pSharedInfos, MOTION_SLOT_EASE, objectIndex, elementIndex,
                                                   targetRow, change, seconds, row->function, row->name);
  return Slots().Store(ease);
}

i32 CScalingManager::LoadState(CUtilsStreamChunk* chunk) {
  CSharedInfos* shared = m_pSharedInfos;
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  const u32 objects = game && game->m_pObjectsManager ? game->m_pObjectsManager->m_nObjectCount : 0;
  auto make = [shared] {
    return new (std::nothrow) CScalingItemEase(shared, MOTION_SLOT_EASE, 0, 0, 0, 0.0f, 1.0f, nullptr, nullptr);
  };
  auto sound = [shared, objects](const CScalingItemEase& ease) {
    if (!std::isfinite(ease.m_fAmplitude)) return false;
    // Without objects to check against (a check of the file alone) the indices are looked up
    // again whenever the scaling runs. An item that is not there (yet) ends the scaling when
    // it runs; one that is there must have the target entry.
    if (objects != 0 && ease.m_nObjectIndex >= objects) return false;
    const ElementInfo* e = FindEaseElement(shared, ease.m_nObjectIndex, ease.m_nElementIndex);
    return !e || ease.m_nTargetRow < e->m_nScaleCount;
  };
  return Slots().Load(shared, chunk, m_pCommands, make, sound);
}
