#include "Orvane3D_DX90/RegisterModule3DDX9.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DWorld.h"

namespace {
// The device layer of this renderer is not built yet: its engine draws nothing, so that the
// program starts, runs its frames and shuts down with the renderer it selects.
CModuleObject* CreateModule3DDX9(CSharedInfos* sharedInfos) { return new C3DEngine(sharedInfos); }
}  // namespace

i32 RegisterModule3DDX9(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[1], CreateModule3DDX9);
}
