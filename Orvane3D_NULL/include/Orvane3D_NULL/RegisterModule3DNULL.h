#pragma once

#include "OrvaneUtils/Types.h"

class CWorld;

// Registers the headless renderer in the module registry; 0, or ERR_FAILED when no entry could
// be allocated.
i32 RegisterModule3DNULL(CWorld* world);
