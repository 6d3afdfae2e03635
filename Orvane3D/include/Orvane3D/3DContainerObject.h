// C3DContainerObject: a container that draws one 3D object (not owned) with the container's
// world matrix, colour and texture (not owned), either the whole object or one entry.
//
// While it draws, the object's matrix in force is the container's world matrix; the container
// gives the object its own matrix back when it is deleted, so the object never keeps a pointer
// into a deleted container. The engine clears the object and the texture when it releases them.
#pragma once

#include "Orvane3D/3DContainer.h"

class C3DObject;
class C3DTexture;

class C3DContainerObject : public C3DContainer {
 public:
  using C3DContainer::C3DContainer;
  ~C3DContainerObject() override;

  // 12: the object takes the colour and the world matrix; with entry -1 the texture (when set)
  // goes on stage 0 of every entry and the whole object draws (Render), otherwise on that entry
  // and that entry draws (RenderEntry); then the visible children draw. Nothing of the object
  // without one.
  void Draw(u32 argument) override;
  // 13: the same with the given matrix instead of the world matrix.
  void DrawWithMatrix(f32* matrix) override;
  // 44 to 49: store / return the object, the texture (null: none) and the entry (-1: all).
  virtual void SetObject(C3DObject* object) { m_pObject = object; }
  virtual void SetTexture(C3DTexture* texture) { m_pTexture = texture; }
  virtual void SetEntry(i32 entry) { m_nEntry = entry; }
  virtual C3DObject* GetObject() { return m_pObject; }
  virtual C3DTexture* GetTexture() { return m_pTexture; }
  virtual i32 GetEntry() { return m_nEntry; }

  C3DObject* m_pObject = nullptr;
  C3DTexture* m_pTexture = nullptr;
  i32 m_nEntry = -1;

 private:
  void DrawObject(f32* matrix);
};
