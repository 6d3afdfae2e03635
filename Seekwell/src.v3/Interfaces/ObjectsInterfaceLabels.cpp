/*
 * Puts two layers over the game object's operations: the matrix update and the draw first ask the
 * popup manager whether its label group differs from -1, and the forwarded results go through
 * MapResult. The popup manager is fetched from the world on each request, so no pointer is kept
 * and a missing manager counts as no group. The model load is the one longer path: a flag on the
 * mesh, the base load, then the index of the pictures.
 */
#include "Interfaces/ObjectsInterfaceLabels.h"

#include "Managers/PopupManager.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "World/SeekwellWorld.h"

CPopupManager* CObjectsInterfaceLabels::PopupManager() const {
  // Both casts give null for a null pointer as well as for another type, so callers test the one
  // result.
  auto* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
  return world ? dynamic_cast<CPopupManager*>(world->m_pPopupManager) : nullptr;
}

bool CObjectsInterfaceLabels::HasCurrentLabel() const {
  const CPopupManager* popups = PopupManager();
  return popups && popups->m_nLabelGroup != -1;
}

i32 CObjectsInterfaceLabels::UpdateElementMatrix(u32 item, f32 alpha, bool force) {
  if (!HasCurrentLabel()) return ERR_FAILED;
  return MapResult(CObjectsBase::UpdateElementMatrix(item, alpha, force));
}

i32 CObjectsInterfaceLabels::DrawElement(u32 item) {
  if (!HasCurrentLabel()) return ERR_FAILED;
  return MapResult(CObjectsBase::DrawElement(item));
}

i32 CObjectsInterfaceLabels::LoadReleaseModel(u32 fileIndex) {
  // The flag has to be on the mesh before the base load runs, since that call brings in the model.
  if (m_pMesh) m_pMesh->m_nRenderFlags |= RENDER_TEXTURE_NAME_ONLY;
  if (CObjectsBase::LoadReleaseModel(fileIndex) < 0) return ERR_FAILED;
  // Without a popup manager (a tool reading the files) there is no picture bookkeeping to build.
  CPopupManager* popups = PopupManager();
  if (popups && popups->IndexLabelImages() < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CObjectsInterfaceLabels::LoadReleaseModel failed! internal error\n");
    return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsInterfaceLabels::OnSkip() { return MapResult(CObjectsBase::OnSkip()); }

i32 CObjectsInterfaceLabels::LoadState(CUtilsStreamChunk* chunk) { return MapResult(CObjectsBase::LoadState(chunk)); }

i32 CObjectsInterfaceLabels::LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) {
  return MapResult(CObjectsBase::LoadElementFromProfile(chunk, element));
}

i32 CObjectsInterfaceLabels::SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk,
                                                  ElementInfo* element) {
  return MapResult(CObjectsBase::SaveElementToProfile(tree, chunk, element));
}

i32 CObjectsInterfaceLabels::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  return MapResult(CObjectsBase::SaveStateEx(tree, chunk));
}
