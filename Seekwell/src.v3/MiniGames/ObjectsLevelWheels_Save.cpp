// CObjectsLevelWheels: the saved state, written field by field and read back whole and checked
// before anything is kept.
#include <cmath>

#include "Managers/ManagerState.h"
#include "MiniGames/ObjectsLevelWheels.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

bool PutValues(CUtilsStreamChunk* chunk, const std::vector<u16>& values) {
  // An empty vector may have a null data pointer, so nothing is written for it and that counts as
  // success.
  return values.empty() || chunk->Write(values.data(), sizeof(u16), static_cast<u32>(values.size()));
}

bool GetValues(CUtilsStreamChunk* chunk, u32 count, std::vector<u16>* values) {
  // The vector is sized before the read, because Read fills its storage directly.
  values->assign(count, 0);
  return count == 0 || chunk->Read(values->data(), sizeof(u16), count);
}

// The order of the fields must stay the same as in GetWheel, as nothing in the record names them.
// The first failed write stops the chain.
bool PutWheel(CUtilsStreamChunk* chunk, const WheelRecord& w) {
  return ChunkPut(chunk, w.m_nReserved0) && ChunkPut(chunk, w.m_fAngle) && ChunkPut(chunk, w.m_bSelected) &&
         ChunkPut(chunk, w.m_fRadius) && ChunkPut(chunk, w.m_nReserved1) &&
         chunk->WriteStringA(w.m_sTextureName.empty() ? nullptr : w.m_sTextureName.c_str(), true) &&
         ChunkPut(chunk, w.m_bTurningForward) && ChunkPut(chunk, w.m_bTurningBackward) &&
         ChunkPut(chunk, w.m_bCheckWhenDone) && ChunkPut(chunk, w.m_fStepTime) && ChunkPut(chunk, w.m_fStepRatio);
}

bool GetWheel(CUtilsStreamChunk* chunk, WheelRecord* w) {
  if (!ChunkGet(chunk, &w->m_nReserved0) || !ChunkGet(chunk, &w->m_fAngle) || !ChunkGet(chunk, &w->m_bSelected) ||
      !ChunkGet(chunk, &w->m_fRadius) || !ChunkGet(chunk, &w->m_nReserved1)) {
    return false;
  }
  char* name = nullptr;
  if (!chunk->ReadStringA(&name, true)) return false;
  // A missing name, which PutWheel writes for an empty one, comes back as an empty string. The
  // text is copied, so the buffer handed out by ReadStringA can be freed right after.
  w->m_sTextureName = name ? name : "";
  UTILS_FREE(name);
  return ChunkGet(chunk, &w->m_bTurningForward) && ChunkGet(chunk, &w->m_bTurningBackward) &&
         ChunkGet(chunk, &w->m_bCheckWhenDone) && ChunkGet(chunk, &w->m_fStepTime) && ChunkGet(chunk, &w->m_fStepRatio);
}

}  // namespace

i32 CObjectsLevelWheels::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  // The wheel count goes out twice, as a word and as a byte, and ReadState refuses the state if
  // they differ. Empty links are skipped just as empty value arrays are in PutValues.
  bool written = ChunkPut(chunk, m_nGamePlayElement) && ChunkPut(chunk, m_bFinished) &&
                 ChunkPut(chunk, m_nWheelCount) && ChunkPut(chunk, m_nStepsAdded) &&
                 ChunkPut(chunk, m_nMarginsAdded) && ChunkPut(chunk, m_nSizesAdded) &&
                 ChunkPut(chunk, m_nLinksAdded) && ChunkPut(chunk, m_nRandomCount) && ChunkPut(chunk, m_nSnapStep) &&
                 ChunkPut(chunk, m_bDragMode) && ChunkPut(chunk, m_nWheelCountByte) && PutValues(chunk, m_sizes) &&
                 PutValues(chunk, m_steps) && PutValues(chunk, m_margins) &&
                 (m_links.empty() || chunk->Write(m_links.data(), 1, static_cast<u32>(m_links.size())));
  // Stops at the first wheel that cannot be written; the base is then not called and the save
  // fails.
  for (u32 i = 0; written && i < m_wheels.size(); ++i) written = PutWheel(chunk, m_wheels[i]);
  if (!written) return ERR_FAILED;
  return CObjectsLevel::SaveStateEx(tree, chunk);
}

// Fills this object as it goes, so a failure leaves it half read. LoadState therefore calls it on
// a temporary object and not on the live level.
bool CObjectsLevelWheels::ReadState(CUtilsStreamChunk* chunk) {
  if (!ChunkGet(chunk, &m_nGamePlayElement) || !ChunkGet(chunk, &m_bFinished) || !ChunkGet(chunk, &m_nWheelCount) ||
      !ChunkGet(chunk, &m_nStepsAdded) || !ChunkGet(chunk, &m_nMarginsAdded) || !ChunkGet(chunk, &m_nSizesAdded) ||
      !ChunkGet(chunk, &m_nLinksAdded) || !ChunkGet(chunk, &m_nRandomCount) || !ChunkGet(chunk, &m_nSnapStep) ||
      !ChunkGet(chunk, &m_bDragMode) || !ChunkGet(chunk, &m_nWheelCountByte)) {
    return false;
  }
  // One count sizes and walks every array: the word must say what the byte says.
  if (m_nWheelCount != m_nWheelCountByte) return false;
  // Having matched a byte, the count is at most 255, so the link table below asks for no more than
  // 255 x 255 = 65,025 bytes whatever the state holds.
  const u32 count = m_nWheelCount;
  if (!GetValues(chunk, count, &m_sizes) || !GetValues(chunk, count, &m_steps) ||
      !GetValues(chunk, count, &m_margins)) {
    return false;
  }
  m_links.assign(static_cast<size_t>(count) * count, 0);
  if (!m_links.empty() && !chunk->Read(m_links.data(), 1, static_cast<u32>(m_links.size()))) return false;
  m_wheels.assign(count, WheelRecord{});
  for (WheelRecord& w : m_wheels) {
    if (!GetWheel(chunk, &w)) return false;
  }
  return true;
}

// Works on the arrays ReadState has sized, so it may run only after that has succeeded.
bool CObjectsLevelWheels::ValidState(u32 elementCount) const {
  const u32 count = m_nWheelCount;
  // -1 means no play item was named, which is a valid state for a level not yet set up. The sign
  // is tested before the cast, which would turn other negative numbers into large indices.
  if (!(m_nGamePlayElement == -1 || (m_nGamePlayElement >= 0 && static_cast<u32>(m_nGamePlayElement) < elementCount))) {
    return false;
  }
  // The counters tell how many wheels have been given a value; equal to the count means all of
  // them, and more would point past the arrays.
  if (m_bFinished > 1 || m_bDragMode > 1 || m_nStepsAdded > count || m_nMarginsAdded > count || m_nSizesAdded > count ||
      m_nLinksAdded > count) {
    return false;
  }
  for (u32 i = 0; i < count; ++i) {
    const WheelRecord& w = m_wheels[i];
    // A full turn itself is accepted, and a wheel of no steps passes only with angle 0. Written as
    // a negated range so that NaN, which fails every comparison, is refused too.
    if (!(w.m_fAngle >= 0.0f && w.m_fAngle <= static_cast<f32>(m_steps[i]))) return false;
    if (!std::isfinite(w.m_fRadius) || !std::isfinite(w.m_fStepTime) || !std::isfinite(w.m_fStepRatio)) return false;
    // A name as long as the limit is refused as well, which leaves room for the terminating zero.
    if (w.m_sTextureName.size() >= AUTOLOAD_NAME_MAX) return false;
  }
  return true;
}

void CObjectsLevelWheels::TakeState(CObjectsLevelWheels* loaded) {
  // Has to come first: it lets the old pictures go and clears the arrays and counters, so run
  // later it would wipe the values just taken.
  ReleaseWheels();
  m_nGamePlayElement = loaded->m_nGamePlayElement;
  m_bFinished = loaded->m_bFinished;
  m_nWheelCount = loaded->m_nWheelCount;
  m_nStepsAdded = loaded->m_nStepsAdded;
  m_nMarginsAdded = loaded->m_nMarginsAdded;
  m_nSizesAdded = loaded->m_nSizesAdded;
  m_nLinksAdded = loaded->m_nLinksAdded;
  m_nRandomCount = loaded->m_nRandomCount;
  m_nSnapStep = loaded->m_nSnapStep;
  m_bDragMode = loaded->m_bDragMode;
  m_nWheelCountByte = loaded->m_nWheelCountByte;
  // Swapping hands the arrays over without copying; what this object held goes to the temporary
  // one and is freed with it.
  m_sizes.swap(loaded->m_sizes);
  m_steps.swap(loaded->m_steps);
  m_margins.swap(loaded->m_margins);
  m_links.swap(loaded->m_links);
  m_wheels.swap(loaded->m_wheels);
  // The pointer is not part of the saved state, so the next press sets it anew.
  m_vPointer[0] = m_vPointer[1] = m_vPointer[2] = 0.0f;
}

i32 CObjectsLevelWheels::LoadState(CUtilsStreamChunk* chunk) {
  // The base object's record is read directly, not through the level base, because this class's
  // fields lie between that record and the finished waiter, which is read separately below.
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // A temporary level receives the fields, so a short or invalid state leaves the current wheels
  // and their pictures as they were.
  CObjectsLevelWheels loaded(m_pSharedInfos, m_nIndex, m_nConstructId);
  // The play item is checked against this object's item count, as the temporary object has no
  // items of its own to check against.
  if (!loaded.ReadState(chunk) || !loaded.ValidState(m_nElementCount)) return ERR_FAILED;
  TakeState(&loaded);
  if (LoadFinishedWaiter(chunk) < 0) return ERR_FAILED;
  // The pictures were let go with the old set: made and loaded again with the mesh. A level
  // not loaded yet (no mesh) builds them when its start checks its settings; one that cannot
  // be drawn (a picture missing) stays undrawn until a build succeeds.
  if (m_pWheelMesh && m_nWheelCount && Playable()) BuildWheelMesh();
  return 0;
}
