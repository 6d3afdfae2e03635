// The compiler: script source text (or a compiled file) into the function tree of an instance.
//
// Source text is 8-bit. Comments are "//" to the line end and "/* ... */"; statements end at
// ';' (outside parentheses and strings), '{' and '}'; a header with a one-statement body
// ("if (a) x = 1;") gets its braces. Keywords are whole words. Expressions have no operator
// precedence: operands combine strictly from left to right. Every diagnostic begins with
// "ERROR LINE %02d: " and becomes the engine's last error text.
#pragma once

#include "Kest/ScriptRecords.h"

// Magic of a compiled script file (its first little-endian word).
constexpr u32 SCRIPT_COMPILED_MAGIC = 0x6D2B4F08;

// Resets the instance (host functions kept), declares every host function in the top-level
// list, then reads the buffer as a compiled file when it begins with the magic, else compiles
// it as source (after which the resolve pass runs). 0 or the failing status; a failed
// compilation leaves a partial tree that the next compilation resets.
i32 ScriptCompileBuffer(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size);
// Reads the file (wide path) whole, then ScriptCompileBuffer. SCRIPT_ERR_OPEN when it cannot be
// opened, SCRIPT_ERR_FORMAT on a short read, ERR_OUT_OF_MEMORY.
i32 ScriptCompileFile(ScriptEngine* engine, ScriptInstance* instance, const wchar* path);
// Link pass after a build: every call must reach a function (SCRIPT_ERR_NO_FUNCTION) and every
// external name a parent's exported global (SCRIPT_ERR_NO_VARIABLE). 0 or the status.
i32 ScriptLink(ScriptEngine* engine, ScriptInstance* instance);
