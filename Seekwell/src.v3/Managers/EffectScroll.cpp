#include "Managers/EffectScroll.h"

#include <cmath>
#include <numbers>

#include "Eases/ItemEase.h"
#include "Objects/ObjectsBase.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

void CEffectScroll::SetDirection(f32 degrees) {
  const f64 a = static_cast<f64>(degrees) * std::numbers::pi / 180.0;
  m_vDirection[0] = static_cast<f32>(-std::cos(a));
  m_vDirection[1] = static_cast<f32>(std::sin(a));
}

i32 CEffectScroll::Init() {
  const ElementInfo* item = Item();
  if (item && item->m_pEffectRecord) {
    SetDirection(std::isfinite(item->m_pEffectRecord->m_fAngle) ? item->m_pEffectRecord->m_fAngle : 0.0f);
    if (!AnimatedParams()) LogStillPeriod();
  }
  return 0;
}

i32 CEffectScroll::Update() {
  const EffectRecord* p = AnimatedParams();
  if (!p) return 0;
  f32 whole = 0.0f;
  const f32 d = std::modf(EffectFrameFactor(m_pSharedInfos) / (p->m_fPeriod * 30.0f), &whole);
  f32 du = d * m_vDirection[0];
  f32 dv = d * m_vDirection[1];
  m_dProgress += d;
  m_vOffset[0] += du;
  m_vOffset[1] += dv;
  if (m_dProgress > 1.0) {
    du -= m_vOffset[0];
    dv -= m_vOffset[1];
    m_vOffset[0] = m_vOffset[1] = 0.0f;
    m_dProgress -= 1.0;
  }
  MoveTexture(du, dv);
  return 0;
}

void CEffectScroll::MoveTexture(f32 du, f32 dv) {
  CObjectsBase* object = FindEaseObject(m_pSharedInfos, m_nObjectIndex);
  C3DObject* mesh = object ? object->m_pMesh : nullptr;
  const ElementInfo* item = Item();
  if (!mesh || !item || item->m_nEntry >= mesh->m_nEntryCount) return;
  mesh->LockIndices();
  u32 base = 0, start = 0, count = 0;
  mesh->GetEntryFields(item->m_nEntry, &base, nullptr, &start, &count, nullptr, nullptr, nullptr, nullptr);
  for (u32 i = 0; i + 3 <= count; i += 3) {
    for (u32 k = 0; k < 3; ++k) {
      const u32 vertex = mesh->GetIndex(start + i + k) + base;
      vec2 uv{};
      mesh->GetVertexUV(&uv, vertex);
      mesh->SetVertexUV(vertex, uv.x + du, uv.y + dv);
    }
  }
  mesh->Update(1);
}

i32 CEffectScroll::LoadState(CUtilsStreamChunk* chunk) {
  const i32 base = CScreenEffect::LoadState(chunk);
  if (base < 0) return base;
  f64 progress = 0.0;
  f32 direction[2];
  if (!chunk->Read(&progress, 8, 1) || !chunk->Read(direction, 4, 2)) return ERR_FAILED;
  if (!std::isfinite(progress) || progress < 0.0 || progress > 1.0 || !std::isfinite(direction[0]) ||
      !std::isfinite(direction[1])) {
    return ERR_INVALID_DATA;
  }
  m_dProgress = progress;
  m_vDirection[0] = direction[0];
  m_vDirection[1] = direction[1];
  m_vOffset[0] = m_vOffset[1] = 0.0f;
  return 0;
}

i32 CEffectScroll::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CScreenEffect::SaveState(tree, chunk) < 0) return ERR_FAILED;
  return chunk->Write(&m_dProgress, 8, 1) && chunk->Write(m_vDirection, 4, 2) ? 0 : ERR_FAILED;
}
