#include "Orvane3D_DX90/RegisterModule3DDX9.h"

#include "Orvane3D/3DEngineNULL.h"
#include "Orvane3D/3DWorld.h"

namespace {
// The device layer of this renderer is not built yet: it runs on the headless renderer, which
// keeps every element on the CPU and draws nothing, so that the program starts, runs its frames
// and shuts down with the renderer it selects.
CModuleObject* CreateModule3DDX9(CSharedInfos* sharedInfos) { return CreateModule3DNULL(sharedInfos); }
}  // namespace

i32 RegisterModule3DDX9(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[1], CreateModule3DDX9);
}
