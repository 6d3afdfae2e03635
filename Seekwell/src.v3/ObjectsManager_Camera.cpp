// The scene camera's per-frame pass: the two view matrices through which the scene and the
// screen-space objects are drawn.
#include "ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "OrvaneUtils/SharedInfos.h"
#include "SharedInfosEx.h"

// Zoom and pan requests come with the objects manager's pointer routing; until it exists every
// pass is a reset pass, which holds the camera at rest: both matrices are the screen fit alone.
void CObjectsManager::UpdateCamera(u8 reset) {
  (void)reset;
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (!ex || !math) return;
  m_fZoom = 1.0f;
  const f32* scene = ex->m_xfFit;
  const f32* screen = ex->m_bSmallScreen ? ex->m_xfFitReduced : ex->m_xfFit;
  math->Identity(ex->m_mSceneView);
  math->Translate(ex->m_mSceneView, scene[0], scene[1], 0.0f);
  math->Scale(ex->m_mSceneView, scene[2], scene[3], 1.0f);
  math->Identity(ex->m_mScreenView);
  math->Translate(ex->m_mScreenView, screen[0], screen[1], 0.0f);
  math->Scale(ex->m_mScreenView, screen[2], screen[3], 1.0f);
}
