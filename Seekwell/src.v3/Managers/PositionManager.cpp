#include "Managers/PositionManager.h"

#include <cmath>
#include <new>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "World/SeekwellWorld.h"

namespace {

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

u32 CPositionManager::AddMove(u32 targetRow, i32 easeIndex, f32 seconds, u32 objectIndex, u32 elementIndex) {
  const EaseCurveRow* row = EaseRow(easeIndex);
  if (!row) return 0;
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
  auto* ease = new (std::nothrow) CPositionEase(m_pSharedInfos, MOTION_SLOT_EASE, objectIndex, elementIndex, targetRow,
                                                delta, seconds, row->function, row->name);
  return Slots().Store(ease);
}

i32 CPositionManager::LoadState(CUtilsStreamChunk* chunk) {
  CSharedInfos* shared = m_pSharedInfos;
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  const u32 objects = game && game->m_pObjectsManager ? game->m_pObjectsManager->m_nObjectCount : 0;
  auto make = [shared] {
    const f32 rest[3] = {0.0f, 0.0f, 0.0f};
    return new (std::nothrow) CPositionEase(shared, MOTION_SLOT_EASE, 0, 0, 0, rest, 1.0f, nullptr, nullptr);
  };
  auto sound = [objects](const CPositionEase& ease) {
    for (f32 d : ease.m_vDelta) {
      if (!std::isfinite(d)) return false;
    }
    // Without objects to check against (a check of the file alone) the indices are looked up
    // again whenever the move runs. An item that is not there (yet) ends the move when it
    // runs; one that is there must have the target row.
    if (objects != 0 && ease.m_nObjectIndex >= objects) return false;
    CVectorEase::Target target;
    return !ease.FindTarget(&target) || RowExists(ease.m_nTargetRow, target.rowCount);
  };
  return Slots().Load(shared, chunk, m_pCommands, make, sound);
}
