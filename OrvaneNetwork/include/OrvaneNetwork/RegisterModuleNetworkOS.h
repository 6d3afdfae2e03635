#pragma once

#include "OrvaneUtils/Types.h"

class CWorld;

// Registers the operating system's network engine ("OS", network id 1) in the module
// registry; 0, or ERR_FAILED when no entry could be allocated.
i32 RegisterModuleNetworkOS(CWorld* world);
