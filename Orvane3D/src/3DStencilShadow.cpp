#include "Orvane3D/3DStencilShadow.h"

#include <cfloat>

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {
constexpr u32 kListBytesPerVertex = 12;
constexpr u32 kCapacityPerObjectVertex = 200;
}  // namespace

C3DStencilShadow::~C3DStencilShadow() {
  Release();
  UTILS_FREE(m_pCasters);
}

void C3DStencilShadow::FreeLists(ShadowCasterRecord& record) {
  UTILS_FREE(record.pSideList);
  UTILS_FREE(record.pCapList);
  record.pSideList = nullptr;
  record.pCapList = nullptr;
}

i32 C3DStencilShadow::Init(u32 casterCount, u32 shadowColor) {
  Release();
  UTILS_FREE(m_pCasters);
  m_pCasters = nullptr;
  m_nCasterCount = 0;
  if (casterCount > 0) {
    m_pCasters = static_cast<ShadowCasterRecord*>(UTILS_CALLOC(casterCount, sizeof(ShadowCasterRecord)));
    if (!m_pCasters) return ERR_OUT_OF_MEMORY;
    m_nCasterCount = casterCount;
  }
  CUtilsParameters* parameters = m_pSharedInfos ? m_pSharedInfos->m_pParametersWorld : nullptr;
  m_bShowConstruct = parameters ? parameters->GetBool(u"STENCIL_SHADOW", u"SHOW_CONSTRUCT", 0) : 0;
  m_nShadowColor = shadowColor;
  m_pSharedInfos->m_p3DMath->Identity(m_matShadow);
  for (u32 i = 0; i < m_nCasterCount; ++i) {
    ShadowCasterRecord& r = m_pCasters[i];
    for (u32 c = 0; c < 3; ++c) {
      r.afClampMax[c] = FLT_MAX;
      r.afClampMin[c] = -FLT_MAX;
    }
  }
  return ERR_OK;
}

i32 C3DStencilShadow::Release() {
  for (u32 i = 0; i < m_nCasterCount; ++i) FreeLists(m_pCasters[i]);
  return ERR_OK;
}

i32 C3DStencilShadow::SetCaster(u32 index, C3DObject* object, const f32* matrix, const f32* clampMax,
                                const f32* clampMin) {
  if (index >= m_nCasterCount) return ERR_FAILED;
  ShadowCasterRecord& r = m_pCasters[index];
  r.pObject = object;
  r.pMatrix = matrix;
  for (u32 c = 0; c < 3; ++c) {
    r.afClampMax[c] = clampMax[c];
    r.afClampMin[c] = clampMin[c];
  }
  r.nCapacity = r.nSideCount = r.nCapCount = 0;
  FreeLists(r);
  if (!object) return ERR_OK;
  const u64 capacity = static_cast<u64>(object->m_nVertexCount) * kCapacityPerObjectVertex;
  if (capacity == 0) return ERR_OK;
  if (capacity * kListBytesPerVertex > 0xFFFFFFFFull) return ERR_OUT_OF_MEMORY;
  const u32 bytes = static_cast<u32>(capacity * kListBytesPerVertex);
  r.pSideList = static_cast<f32*>(UTILS_ALLOC(bytes));
  r.pCapList = static_cast<f32*>(UTILS_ALLOC(bytes));
  if (!r.pSideList || !r.pCapList) {
    FreeLists(r);
    return ERR_OUT_OF_MEMORY;
  }
  r.nCapacity = static_cast<u32>(capacity);
  return ERR_OK;
}
