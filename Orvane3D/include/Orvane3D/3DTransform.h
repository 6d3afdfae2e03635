// C3DTransform: the placement base of objects, containers and interface meshes. It owns one
// matrix and points at the matrix in force, its own or one that another object owns (a
// parent container's or a game element's); the placement operations act on the matrix in
// force through the world's math object, multiplying new transforms in front.
//
// Invariant: the owner of a foreign matrix outlives the pointer, or the pointer is reset
// with ResetMatrixPointer first.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

class C3DTransform : public CRootObject {
 public:
  // Points m_pMatrix at m_matOwn, which starts as the identity. sharedInfos must hold the
  // math object before any operation from Identity on is called.
  explicit C3DTransform(CSharedInfos* sharedInfos);

  // 1: makes matrix (not copied, not owned) the matrix in force.
  virtual void SetMatrixPointer(f32* matrix);
  // 2: copies sixteen floats into the matrix in force.
  virtual void SetMatrix(const f32* values);
  // 3: makes the own matrix the one in force again; returns it.
  virtual f32* ResetMatrixPointer();
  // 4: the matrix in force becomes the identity.
  virtual f32* Identity();
  // 5: sets the translation row alone to (x, y, z).
  virtual f32* SetPosition(f32 x, f32 y, f32 z);
  // 6: translates by (x, y, z) in front of the current placement.
  virtual f32* Translate(f32 x, f32 y, f32 z);
  // 7: rotates about z by angle (radians) in front of the current placement.
  virtual f32* RotateZ(f32 angle);
  // 8: scales by s on every axis in front of the current placement.
  virtual f32* Scale(f32 s);
  // 9: scales by (x, y, z), passed to the math object as a vector.
  virtual f32* ScaleVector(f32 x, f32 y, f32 z);
  // 10: scales by (x, y, z), passed to the math object as three floats.
  virtual f32* ScaleXYZ(f32 x, f32 y, f32 z);

  CSharedInfos* m_pSharedInfos;
  f32 m_matOwn[16];
  f32* m_pMatrix;
};
