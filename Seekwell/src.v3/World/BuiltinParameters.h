// The two built-in parameter sets compiled into the program, stored scrambled with the packer
// key. Their sources are the parameter files World.ini and App.ini beside the game's code.
#pragma once

#include "OrvaneUtils/Types.h"

extern const u8 g_abBuiltinWorldParameters[];
extern const u32 g_nBuiltinWorldParametersSize;
extern const u8 g_abBuiltinAppParameters[];
extern const u32 g_nBuiltinAppParametersSize;
