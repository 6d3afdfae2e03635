// Compiled script files: the function tree of an instance, written field by field
// (little-endian) and read back by ScriptCompileBuffer, which knows the file by its first word.
//
// Layout: header {u32 magic 0x6D2B4F08, u32 0x00010000, u32 version 1, u32 1, u8 1}, u32
// instance index, the root function record (recursive). Host functions are not stored: the
// reader declares the registered ones first, so the same host functions must be registered in
// the same order as when the file was written.
#pragma once

#include "Kest/ScriptRecords.h"

constexpr u32 SCRIPT_COMPILED_VERSION = 1;
constexpr u32 SCRIPT_COMPILED_HEADER_SIZE = 17;

// Field width W of an instruction record: 1 when all four fields are below 255, 2 when below
// 65,535, else 4.
u32 ScriptFieldWidth(const ScriptInstruction& instruction);

// Writes the instance's tree to a new buffer (UtilsAlloc; the caller frees it). Null and
// ERR_OUT_OF_MEMORY when memory runs out.
u8* ScriptWriteCompiledBuffer(ScriptEngine* engine, ScriptInstance* instance, u32* size);
// Writes the instance's tree to the file (wide path). SCRIPT_ERR_OPEN when it cannot be
// created, SCRIPT_ERR_FORMAT on a short write.
i32 ScriptWriteCompiledFile(ScriptEngine* engine, ScriptInstance* instance, const wchar* path);
// Reads a compiled buffer into an instance that already holds its host functions (called by
// ScriptCompileBuffer). The header is checked (SCRIPT_ERR_VERSION, SCRIPT_ERR_FORMAT); every
// count, index, opcode and nesting level is checked against the bytes and tables it refers to
// (ERR_FAILED). The instance keeps its own index.
i32 ScriptReadCompiled(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size);
