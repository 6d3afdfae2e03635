// The OpenGL back end of the device layer. Until it is built, devices cannot start on a
// window: CreateDevice answers D3DERR_NOTAVAILABLE.
#include "D3D9BackEnd.h"

std::unique_ptr<D3D9BackEnd> D3D9CreateGlBackEnd() { return nullptr; }
