#pragma once

#include "OrvaneUtils/Types.h"

class CWorld;

// Registers the DirectSound audio back end ("DX81", audio id 2) in the module registry; 0, or
// ERR_FAILED when no entry could be allocated.
i32 RegisterModuleAudioDX81(CWorld* world);
