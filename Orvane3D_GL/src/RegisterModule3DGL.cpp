#include "Orvane3D_GL/RegisterModule3DGL.h"

#include "Orvane3D/3DEngineNULL.h"
#include "Orvane3D/3DWorld.h"

namespace {
// The device layer of this renderer is not built yet: it runs on the headless renderer, which
// keeps every element on the CPU and draws nothing, so that the program starts, runs its frames
// and shuts down with the renderer it selects.
CModuleObject* CreateModule3DGL(CSharedInfos* sharedInfos) { return CreateModule3DNULL(sharedInfos); }
}  // namespace

i32 RegisterModule3DGL(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[4], CreateModule3DGL);
}
