/*
 * Adds a caster's side and cap vertex counts to the device's counters; no device or an index past
 * the last caster changes nothing.
 */
#include "Orvane3D_NULL/3DStencilShadowNULL.h"

#include "Orvane3D_NULL/3DDeviceNULL.h"

void C3DStencilShadowNULL::Draw(u32 index) {
  DeviceBlockNULL* device = DeviceNULL(m_pSharedInfos);
  if (!device || index >= m_nCasterCount) return;
  device->nShadowSideVertices += m_pCasters[index].nSideCount;
  device->nShadowCapVertices += m_pCasters[index].nCapCount;
}
