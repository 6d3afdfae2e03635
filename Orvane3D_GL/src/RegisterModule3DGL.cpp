/*
 * Adds the OpenGL renderer's descriptor and factory to the 3D module registry.
 */
#include "Orvane3D_GL/RegisterModule3DGL.h"

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_GL/3DEngine_GL.h"

i32 RegisterModule3DGL(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_GL], CreateModule3DGL);
}
