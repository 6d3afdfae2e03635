/*
 * Registers the DX9 renderer's descriptor and factory under MODULE_3D; world is dereferenced, so
 * must be non-null.
 */
#include "Orvane3D_DX90/RegisterModule3DDX9.h"

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"

i32 RegisterModule3DDX9(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9], CreateModule3DDX90);
}
