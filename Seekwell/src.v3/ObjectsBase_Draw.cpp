// CObjectsBase: placement, layout and drawing of the items.
#include "ObjectsBase.h"

i32 CObjectsBase::Resize() { return 0; }
void CObjectsBase::Draw() {}
void CObjectsBase::ResetDrawStates(bool layered) { (void)layered; }
void CObjectsBase::DrawElements(u32 layerMask) { (void)layerMask; }
i32 CObjectsBase::UpdateElementBounds(u32 item) { (void)item; return 0; }
// Answers ERR_FAILED whatever the item, whereas UpdateElementBounds and DrawElement answer 0, so a
// caller that checks results sees them differ.
i32 CObjectsBase::UpdateAndDrawElement(u32 item, f32 alpha) { (void)item, (void)alpha; return ERR_FAILED; }
i32 CObjectsBase::UpdateElementMatrix(u32 item, f32 alpha, bool force) { (void)item, (void)alpha, (void)force; return ERR_FAILED; }
i32 CObjectsBase::DrawElement(u32 item) { (void)item; return 0; }
// Writes nothing through out: the caller's vector keeps what it held before the call, so it needs
// a value beforehand.
void CObjectsBase::GetObjectPosition(vec3* out) { (void)out; }
const f32* CObjectsBase::GetObjectViewMatrix() { return m_pSharedInfos->m_matView; }
// The item is neither used nor range-checked. Each one gets the same shared view matrix as
// GetObjectViewMatrix, by pointer and not as a copy, so later changes to that matrix show through
// it.
const f32* CObjectsBase::GetElementViewMatrix(u32 item) { (void)item; return m_pSharedInfos->m_matView; }
void CObjectsBase::GetElementWorldPosition(vec3* out, u32 item) { (void)out, (void)item; }
void CObjectsBase::SetElementWorldPosition(u32 item, const vec3* position) { (void)item, (void)position; }
void CObjectsBase::AlignElementToAnchor(u32 item, u32 reference) { (void)item, (void)reference; }
void CObjectsBase::ScreenToElementLocal(vec3* out, f32 x, f32 y, f32 z, u32 item) { (void)out, (void)x, (void)y, (void)z, (void)item; }
i32 CObjectsBase::DrawElementMesh(u32 item) { (void)item; return ERR_FAILED; }
