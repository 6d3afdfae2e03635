#include "Managers/PositionManager.h"

#include <cmath>
#include <new>

#include "Eases/ItemEase.h"
#include "Managers/MotionSlots.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Eases/PositionEase.h"
#include "World/SeekwellWorld.h"
#include "Eases/VectorEase.h"

namespace {

using Slots = MotionSlots<CPositionEase>;

// Point k of a position table: point 0 is the origin, whatever row 0 holds (the rows above it
// are offsets from the base position).
void Point(const ConstructPosition* rows, u32 k, f32* out) {
  out[0] = out[1] = out[2] = 0.0f;
  if (k == 0) return;
  out[0] = rows[k].x;
  out[1] = rows[k].y;
  out[2] = rows[k].z;
}

// Whether a row may be moved from or to: 0 (the origin) or a row of the table.
bool RowExists(u32 row, u32 rowCount) { return row == 0 || row < rowCount; }

}  // namespace

CPositionManager* WorldPositionManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pPositionManager : nullptr;
}

CPositionManager::CPositionManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CPositionManager::~CPositionManager() {
  // The objects may be gone by now: the moves are deleted without touching them.
  Slots::Delete(m_ppAnims, m_nSlots);
  delete m_pCommands;
}

i32 CPositionManager::Load() { return LoadCommandList(m_pSharedInfos, m_pCommands); }

i32 CPositionManager::Release() {
  Slots{m_ppAnims, m_nSlots, m_nActive}.Release();
  ReleaseCommandList(m_pCommands);
  return 0;
}

void CPositionManager::Update() { Slots{m_ppAnims, m_nSlots, m_nActive}.Update(m_pCommands); }

void CPositionManager::RemoveAll() { Slots{m_ppAnims, m_nSlots, m_nActive}.StopAll(); }

i32 CPositionManager::Remove(u32 handle) { return Slots{m_ppAnims, m_nSlots, m_nActive}.Remove(handle); }

CPositionEase* CPositionManager::GetMove(u32 handle) { return Slots{m_ppAnims, m_nSlots, m_nActive}.Get(handle); }

i32 CPositionManager::AddCommand(const CommandHandle* handle) {
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

i32 CPositionManager::GetEaseIndex(const char* name) { return EaseCurveFindRow(name); }

EaseCurve CPositionManager::GetEaseFunction(const char* name) { return EaseCurveFindFunction(name); }

const char* CPositionManager::GetEaseName(const char* name) { return EaseCurveFindName(name); }

u32 CPositionManager::AddMove(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex) {
  if (easeIndex < 0 || easeIndex >= EASE_CURVE_ROW_COUNT) return 0;
  CVectorEase probe(m_pSharedInfos, MOTION_SLOT_EASE, objectIndex, elementIndex, targetRow, nullptr, seconds);
  CVectorEase::Target target;
  if (!probe.FindTarget(&target)) return 0;
  // A row named by the script or restored from a profile may lie beyond the table.
  if (!RowExists(targetRow, target.rowCount) || !RowExists(*target.currentRow, target.rowCount)) return 0;
  f32 to[3];
  f32 from[3];
  Point(target.rows, targetRow, to);
  Point(target.rows, *target.currentRow, from);
  const f32 delta[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  // "none" moves as "linear" does; it is kept under that name so that its record reads back.
  const EaseCurveRow& row = EaseCurveTable[easeIndex == 0 ? 1 : easeIndex];
  auto* ease = new (std::nothrow) CPositionEase(m_pSharedInfos, MOTION_SLOT_EASE, objectIndex, elementIndex,
                                                targetRow, delta, seconds, row.function, row.name);
  return Slots{m_ppAnims, m_nSlots, m_nActive}.Store(ease);
}

i32 CPositionManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  return Slots{m_ppAnims, m_nSlots, m_nActive}.Save(tree, chunk, m_pCommands);
}

i32 CPositionManager::LoadState(CUtilsStreamChunk* chunk) {
  CSharedInfos* shared = m_pSharedInfos;
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  const CObjectsManager* objects = game ? game->m_pObjectsManager : nullptr;
  auto make = [shared] {
    const f32 rest[3] = {0.0f, 0.0f, 0.0f};
    return new (std::nothrow) CPositionEase(shared, MOTION_SLOT_EASE, 0, 0, 0, rest, 1.0f, nullptr, nullptr);
  };
  auto sound = [objects](const CPositionEase& ease) {
    for (f32 d : ease.m_vDelta) {
      if (!std::isfinite(d)) return false;
    }
    // Without objects to check against (a check of the file alone) the indices are looked up
    // again whenever the move runs.
    if (!objects || objects->m_nObjectCount == 0) return true;
    if (ease.m_nObjectIndex >= objects->m_nObjectCount) return false;
    // An item that is not there (yet) ends the move when it runs; one that is there must have
    // the target row.
    CVectorEase::Target target;
    return !ease.FindTarget(&target) || RowExists(ease.m_nTargetRow, target.rowCount);
  };
  return Slots{m_ppAnims, m_nSlots, m_nActive}.Load(shared, chunk, m_pCommands, make, sound);
}
