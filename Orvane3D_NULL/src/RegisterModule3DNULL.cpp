/*
 * Registers the null renderer's descriptor and module factory under MODULE_3D, passing back
 * RegisterBackEnd's result.
 */
#include "Orvane3D_NULL/RegisterModule3DNULL.h"

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_NULL/3DEngineNULL.h"

i32 RegisterModule3DNULL(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_rendererDescriptorNULL, CreateModule3DNULL);
}
