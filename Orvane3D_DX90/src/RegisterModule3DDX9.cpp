#include "Orvane3D_DX90/RegisterModule3DDX9.h"

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_GL/3DEngine_GL.h"

namespace {
// The Direct3D 9 device layer of this renderer is not built yet, and it is to be written over
// OpenGL anyway: until it exists, the renderer the entry point selects by default runs on the
// OpenGL renderer, so the game shows real frames.
CModuleObject* CreateModule3DDX9(CSharedInfos* sharedInfos) { return CreateModule3DGL(sharedInfos); }
}  // namespace

i32 RegisterModule3DDX9(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9], CreateModule3DDX9);
}
