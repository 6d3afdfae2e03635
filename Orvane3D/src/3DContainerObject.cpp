/*
 * Draws one C3DObject as a tree node: the object gets the node's colour, a matrix and an optional
 * texture, is rendered whole or as a single entry, and the children follow.
 */
#include "Orvane3D/3DContainerObject.h"

#include "Orvane3D/3DObject.h"

C3DContainerObject::~C3DContainerObject() {
  // After a draw the object may still point at this node's m_matWorld, which disappears with the
  // node.
  if (m_pObject && m_pObject->m_pMatrix == m_matWorld) m_pObject->ResetMatrixPointer();
}

void C3DContainerObject::DrawObject(f32* matrix) {
  if (!m_pObject) return;
  m_pObject->SetColor(m_nColor);
  m_pObject->SetMatrixPointer(matrix);
  if (m_nEntry == -1) {
    if (m_pTexture) m_pObject->SetTexture(m_pTexture, 0);
    m_pObject->Render();
  } else {
    if (m_pTexture) m_pObject->SetEntryTexture(m_pTexture, static_cast<u32>(m_nEntry), 0);
    m_pObject->RenderEntry(static_cast<u32>(m_nEntry));
  }
}

void C3DContainerObject::Draw(u32 argument) {
  DrawObject(m_matWorld);
  C3DContainer::Draw(argument);
}

void C3DContainerObject::DrawWithMatrix(f32* matrix) {
  DrawObject(matrix);
  C3DContainer::DrawWithMatrix(matrix);
}
