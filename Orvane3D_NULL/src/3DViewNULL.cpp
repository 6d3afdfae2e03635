/*
 * Counts view and screen transform requests in the device block, and does nothing while there is
 * no device.
 */
#include "Orvane3D_NULL/3DViewNULL.h"

#include "Orvane3D_NULL/3DDeviceNULL.h"

void C3DViewNULL::ApplyViewTransform() {
  if (DeviceBlockNULL* device = DeviceNULL(m_pSharedInfos)) ++device->nViewTransforms;
}

void C3DViewNULL::ApplyScreenTransform() {
  if (DeviceBlockNULL* device = DeviceNULL(m_pSharedInfos)) ++device->nScreenTransforms;
}
