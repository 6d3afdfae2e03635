/*
 * Animates an item's texture by rewriting texture coordinates in its object's mesh. Init turns the
 * item's angle into a direction; Update advances a progress between 0 and 1, derives the shift
 * from it, and PlaceTexture writes the start coordinates plus that shift. LoadState restores
 * progress, direction and shift but leaves the mesh alone, so the next Update makes them visible.
 */
#include "Managers/EffectScroll.h"

#include <cmath>
#include <numbers>

#include "Eases/ItemEase.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

void CEffectScroll::SetDirection(f32 degrees) {
  // 0 degrees gives (-1, 0) and 90 degrees gives about (0, 1).
  const f64 a = static_cast<f64>(degrees) * std::numbers::pi / 180.0;
  m_vDirection[0] = static_cast<f32>(-std::cos(a));
  m_vDirection[1] = static_cast<f32>(std::sin(a));
}

i32 CEffectScroll::Init() {
  const ElementInfo* item = Item();
  if (item && item->m_pEffectRecord) {
    // A NaN or infinite angle becomes 0; otherwise it would spread into the direction, which
    // LoadState refuses when it is not finite.
    SetDirection(std::isfinite(item->m_pEffectRecord->m_fAngle) ? item->m_pEffectRecord->m_fAngle : 0.0f);
    if (!AnimatedParams()) LogStillPeriod();
  }
  return 0;
}

i32 CEffectScroll::Update() {
  const EffectRecord* p = AnimatedParams();
  if (!p) return 0;
  f32 whole = 0.0f;
  // Whole periods are dropped, since they bring the texture back to the same place. With a period
  // of 2, a trip takes 60 frame units: a factor of 90 gives 1.5 and adds 0.5.
  const f32 d = std::modf(EffectFrameFactor(m_pSharedInfos) / (p->m_fPeriod * 30.0f), &whole);
  m_dProgress += d;
  // One subtraction is enough because the step is below 1. A progress of exactly 1.0 stays, which
  // is why LoadState accepts it.
  if (m_dProgress > 1.0) m_dProgress -= 1.0;
  // The shift follows from the progress alone, which a save keeps: a loaded game places the
  // texture where the game it was saved from had it, to the bit.
  m_vOffset[0] = static_cast<f32>(m_dProgress) * m_vDirection[0];
  m_vOffset[1] = static_cast<f32>(m_dProgress) * m_vDirection[1];
  PlaceTexture();
  return 0;
}

void CEffectScroll::PlaceTexture() {
  CObjectsBase* object = FindEaseObject(m_pSharedInfos, m_nObjectIndex);
  C3DObject* mesh = object ? object->m_pMesh : nullptr;
  const ElementInfo* item = Item();
  if (!mesh || !item || item->m_nEntry >= mesh->m_nEntryCount) return;
  mesh->LockIndices();
  u32 base = 0, start = 0, count = 0;
  mesh->GetEntryFields(item->m_nEntry, &base, nullptr, &start, &count, nullptr, nullptr, nullptr, nullptr);
  count -= count % 3;  // whole triangles
  // The coordinates the texture travels from: the mesh's when the scroll first moved it.
  if (!m_pStartUV || m_nStartCount != count) {
    // At least one element is allocated, so that an empty entry still gets a buffer and is not
    // sampled again at each call. If the allocation fails, the count of 0 skips both loops and the
    // next call tries again.
    m_pStartUV.reset(static_cast<vec2*>(UTILS_ALLOC(sizeof(vec2) * (count ? count : 1))));
    m_nStartCount = m_pStartUV ? count : 0;
    for (u32 i = 0; i < m_nStartCount; ++i) mesh->GetVertexUV(&m_pStartUV.get()[i], mesh->GetIndex(start + i) + base);
  }
  // Every listed vertex back at its start, then moved by the shift once per listing.
  for (u32 i = 0; i < m_nStartCount; ++i) {
    const vec2& from = m_pStartUV.get()[i];
    mesh->SetVertexUV(mesh->GetIndex(start + i) + base, from.x, from.y);
  }
  // This needs its own pass, because resetting and moving in one loop would wipe the moves of
  // earlier listings. With a shift of 0.25, a vertex listed three times ends 0.75 from its start.
  for (u32 i = 0; i < m_nStartCount; ++i) {
    const u32 vertex = mesh->GetIndex(start + i) + base;
    vec2 uv{};
    mesh->GetVertexUV(&uv, vertex);
    mesh->SetVertexUV(vertex, uv.x + m_vOffset[0], uv.y + m_vOffset[1]);
  }
  mesh->Update(1);
}

i32 CEffectScroll::LoadState(CUtilsStreamChunk* chunk) {
  const i32 base = CScreenEffect::LoadState(chunk);
  if (base < 0) return base;
  f64 progress = 0.0;
  f32 direction[2];
  if (!chunk->Read(&progress, 8, 1) || !chunk->Read(direction, 4, 2)) return ERR_FAILED;
  // Checked before the first member is set, so a refused record leaves the scroll's own fields as
  // they were.
  if (!std::isfinite(progress) || progress < 0.0 || progress > 1.0 || !std::isfinite(direction[0]) ||
      !std::isfinite(direction[1])) {
    return ERR_INVALID_DATA;
  }
  m_dProgress = progress;
  m_vDirection[0] = direction[0];
  m_vDirection[1] = direction[1];
  m_vOffset[0] = static_cast<f32>(progress) * direction[0];
  m_vOffset[1] = static_cast<f32>(progress) * direction[1];
  return 0;
}

i32 CEffectScroll::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CScreenEffect::SaveState(tree, chunk) < 0) return ERR_FAILED;
  return chunk->Write(&m_dProgress, 8, 1) && chunk->Write(m_vDirection, 4, 2) ? 0 : ERR_FAILED;
}
