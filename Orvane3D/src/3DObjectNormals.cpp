// C3DObjectPrivate: vertex normals. Not built yet: a request leaves the normals as they are
// (Update still clears the request bits).
#include "Orvane3D/3DObjectPrivate.h"

void C3DObjectPrivate::ComputeNormals() {}

void C3DObjectPrivate::ComputeSmoothNormals() {}
