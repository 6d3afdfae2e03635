// CObjectsBase: the highlight and obstruction pass of the element drawing. An item that names a
// highlight item has that item drawn once more with additive-style blending over the scene; an
// item that names an obstruction area has the world's obstruction overlay laid over that
// rectangle. Both draw with the depth test and depth writes on (render flags 0x8000 and
// 0x10000), and the element pass clears the depth buffer again once it is done
// (ResetHighlightedElement).
#include "Objects/ObjectsBase.h"

#include "Objects/Obstruction.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kPassFlags = RENDER_DEPTH_TEST | RENDER_DEPTH_WRITE;

// Engine table rows of the pass: depth compare, alpha compare with its reference, blends; then
// the rows the element pass runs with again.
constexpr u32 kDepthCompare = 1;
constexpr u32 kPassAlphaCompare = 4;
constexpr u8 kPassAlphaReference = 1;
constexpr u32 kPassSrcBlend = 2;
constexpr u32 kPassDestBlend = 3;
constexpr u32 kRestSrcBlend = 0;
constexpr u32 kRestDestBlend = 1;
constexpr u32 kRestAlphaCompare = 7;

// Draws entry of mesh in the pass's states, then puts the states and the mesh's two flags back.
void DrawInPass(C3DEngine* engine, C3DObject* mesh, u32 entry) {
  const u32 kept = mesh->m_nRenderFlags & kPassFlags;
  mesh->m_nRenderFlags |= kPassFlags;
  mesh->PrepareEntry(entry);
  if (engine) {
    engine->SetDepthFunc(kDepthCompare);
    engine->SetAlphaFunc(kPassAlphaCompare, kPassAlphaReference);
    engine->SetSrcBlend(kPassSrcBlend);
    engine->SetDestBlend(kPassDestBlend);
  }
  mesh->DrawEntry(entry);
  if (engine) {
    engine->SetSrcBlend(kRestSrcBlend);
    engine->SetDestBlend(kRestDestBlend);
    engine->SetAlphaFunc(kRestAlphaCompare, 0);
    engine->SetDepthFunc(kDepthCompare);
  }
  mesh->EndEntry(entry);
  mesh->m_nRenderFlags = (mesh->m_nRenderFlags & ~kPassFlags) | kept;
}

}  // namespace

void CObjectsBase::DrawHighlightedElement(u32 item) {
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!ex || !m_pMesh || !m_pElements || item >= m_nElementCount || item >= m_pMesh->m_nEntryCount) return;
  if (ex->m_pHighlightObject == m_pMesh && ex->m_nHighlightElement == static_cast<i32>(item)) return;
  DrawHighlightedElementEx(GetElement(item));
}

void CObjectsBase::DrawHighlightedElementEx(ElementInfo* element) {
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!ex || !m_pMesh || !element || element->m_nEntry >= m_pMesh->m_nEntryCount) return;
  const i32 entry = static_cast<i32>(element->m_nEntry);
  if (ex->m_pHighlightObject == m_pMesh && ex->m_nHighlightElement == entry) return;
  ex->m_pHighlightObject = m_pMesh;
  ex->m_nHighlightElement = entry;
  ex->m_nHighlightElement2 = -1;
  // The mesh draws with the item's matrix only for this call: it never keeps a pointer into the
  // item records.
  m_pMesh->SetMatrixPointer(element->m_mFinal);
  DrawInPass(EngineOf(m_pSharedInfos), m_pMesh, element->m_nEntry);
  m_pMesh->ResetMatrixPointer();
}

void CObjectsBase::DrawElementObstruction(u32 r) {
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!ex || !m_pRects || r >= m_nRectCount) return;
  if (ex->m_pHighlightObject == m_pMesh && ex->m_nHighlightElement2 == static_cast<i32>(r)) return;
  ex->m_pHighlightObject = m_pMesh;
  ex->m_nHighlightElement = -1;
  ex->m_nHighlightElement2 = static_cast<i32>(r);
  const HitRect& row = m_pRects[r];
  f32 rect[4] = {row.m_fLeft, row.m_fTop, row.m_fRight, row.m_fBottom};
  if (m_bAlternateView && ex->m_bSmallScreen) {
    vec3 at;
    GetObjectPosition(&at);
    rect[0] -= at.x, rect[2] -= at.x;
    rect[1] -= at.y, rect[3] -= at.y;
  }
  CObstruction* overlay = WorldObstruction(m_pSharedInfos);
  if (!overlay || overlay->DrawAt(rect) < 0) return;
  overlay->m_pObject->SetMatrix(GetObjectViewMatrix());
  DrawInPass(EngineOf(m_pSharedInfos), overlay->m_pObject, 0);
}

void CObjectsBase::ResetHighlightedElement() {
  if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ClearBuffers(0, 1, 0);
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!ex) return;
  ex->m_pHighlightObject = nullptr;
  ex->m_nHighlightElement = -1;
  ex->m_nHighlightElement2 = -1;
}
