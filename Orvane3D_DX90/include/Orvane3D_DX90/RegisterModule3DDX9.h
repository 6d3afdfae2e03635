#pragma once

#include "OrvaneUtils/Types.h"

class CWorld;

// Registers the DX9 renderer in the module registry; 0, or ERR_FAILED when no entry could be
// allocated.
i32 RegisterModule3DDX9(CWorld* world);
