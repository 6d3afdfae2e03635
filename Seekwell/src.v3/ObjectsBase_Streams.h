// Streams on the files of game objects (element, modifier files), opened from the source that
// the object-file resource mode names: bits 4 to 7 of the managed world's m_nAppFlags.
#pragma once

#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

// 1 memory, 2 packer, 4 file; 0 without a managed world.
u8 ObjectResourceMode(CSharedInfos* shared);

// A new, not yet opened stream on the named object file (data path + name in file mode).
// ERR_FAILED when the memory or packer lookup fails or the path does not fit;
// ERR_OUT_OF_MEMORY (also the world's last error) for another mode or when the stream cannot
// be made. The caller opens, closes and deletes it.
i32 OpenObjectStream(CSharedInfos* shared, const wchar* name, CUtilsStream** out);

// The whole named object file, read once into a new block (*size bytes; readers parse it from
// memory). 0; the codes of OpenObjectStream; ERR_FAILED when it cannot be opened or read, or
// its source cannot tell its size; ERR_OUT_OF_MEMORY (also the world's last error).
i32 ReadWholeObjectFile(CSharedInfos* shared, const wchar* name, UtilsBuffer<u8>* out, u32* size);
