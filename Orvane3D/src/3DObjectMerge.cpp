// C3DObjectPrivate: merging objects and normal lines. Not part of this build yet: both fail
// with ERR_FAILED and change nothing.
#include "Orvane3D/3DObjectPrivate.h"

#include "OrvaneUtils/ResultCodes.h"

i32 C3DObjectPrivate::MakeFromObjects(C3DObject**, u32, const wchar*) { return ERR_FAILED; }

i32 C3DObjectPrivate::MakeNormalLines(C3DObject**, u32, f32, u32) { return ERR_FAILED; }
