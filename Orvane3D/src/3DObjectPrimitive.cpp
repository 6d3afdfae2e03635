// C3DObjectPrivate: procedural shapes. The builders are not part of this build yet: every
// type fails with ERR_FAILED and changes nothing.
#include "Orvane3D/3DObjectPrivate.h"

#include "OrvaneUtils/ResultCodes.h"

i32 C3DObjectPrivate::MakePrimitive(u32, void*) { return ERR_FAILED; }
