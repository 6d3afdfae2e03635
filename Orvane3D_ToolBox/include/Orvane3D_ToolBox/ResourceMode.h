// Where the toolbox loads a family of files from: one 4-bit mode per family in the managed
// world's m_nAppFlags.
#pragma once

#include "OrvaneUtils/Types.h"

enum ResourceMode : u8 { RESOURCE_MEMORY = 1, RESOURCE_PACKER = 2, RESOURCE_FILE = 4 };
// Bits 0-3: textures the toolbox loads itself; bits 12-15: fonts, external parameters and
// every stream opened by OpenStream.
inline u8 ResourceModeTextures(u32 appFlags) { return static_cast<u8>(appFlags & 0xF); }
inline u8 ResourceModeStreams(u32 appFlags) { return static_cast<u8>((appFlags >> 12) & 0xF); }
