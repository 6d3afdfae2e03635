// Internal: whole-file reads and writes for the compiler and the compiled-file writer (paths
// are wide; '\\' is taken as '/').
#pragma once

#include "OrvaneUtils/Types.h"

// Reads the whole file into a new buffer (UtilsAlloc; at least 1 byte allocated). 0,
// SCRIPT_ERR_OPEN, SCRIPT_ERR_FORMAT (short read) or ERR_OUT_OF_MEMORY.
i32 ScriptReadWholeFile(const wchar* path, u8** data, u32* size);
// Creates or truncates the file and writes the bytes. 0, SCRIPT_ERR_OPEN or SCRIPT_ERR_FORMAT.
i32 ScriptWriteWholeFile(const wchar* path, const u8* data, u32 size);
