#include "Orvane3D/3DEngine.h"

#include "Orvane3D/3DView.h"

C3DEngine::~C3DEngine() { delete m_pView; }

i32 C3DEngine::Load(HWND__*) {
  if (!m_pView) m_pView = new C3DView(m_pSharedInfos);
  return 0;
}

i32 C3DEngine::Release() {
  delete m_pView;
  m_pView = nullptr;
  return 0;
}
