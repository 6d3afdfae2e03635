// The script engine: creation, reset and destruction of engines and instances, the last
// status and error text, the exported globals the host reads and writes, and the helpers every
// part of the language uses. All text handled by scripts is 8-bit; error texts are wide.
#pragma once

#include <bit>

#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsFormat.h"

// Capacity of an error text, terminator included.
constexpr u32 SCRIPT_ERROR_MAX = 4096;
// Deepest chain of run frames (blocks and calls) one call may build.
constexpr u32 SCRIPT_FRAME_DEPTH_MAX = 256;
// Deepest nesting the compiler and the compiled-file reader accept (parentheses, calls,
// braced bodies, nested functions).
constexpr u32 SCRIPT_NESTING_MAX = 64;
// Most calls into the engine running at once, one inside another through host functions (each
// run keeps the records of its calls, up to the frame depth limit, on the thread's stack).
constexpr u32 SCRIPT_CALLS_NESTED_MAX = 32;

// A new engine with no instance; null when out of memory.
ScriptEngine* ScriptEngineCreate();
// Resets (dropping host functions) and frees every instance, then the engine. Null allowed. 0.
i32 ScriptEngineDestroy(ScriptEngine* engine);

// A new instance (empty root function, no frames, no host functions, empty globals), placed in
// the first free position of the engine's list (its index), else appended. parent: the
// instance whose exported names it sees, or null. Null when out of memory (status
// ERR_OUT_OF_MEMORY).
ScriptInstance* ScriptInstanceCreate(ScriptEngine* engine, ScriptInstance* parent);
// Resets the instance dropping its host functions, frees it and frees its position. Frames of
// other instances that run its functions are released, and children lose it as parent.
// ERR_FAILED when the instance is not in the engine's list, or while a run uses it (as Reset).
i32 ScriptInstanceDestroy(ScriptEngine* engine, ScriptInstance* instance);
// State 0; releases every frame (and frames of other instances running its functions); frees
// the function tree and empties the globals; the root becomes {flags 1, line 0, no host,
// no result, no parameters}. dropHosts: also frees the host functions. 0; ERR_FAILED, changing
// nothing, while a run is inside the interpreter with a frame of the instance (a host function
// compiling into, resetting or destroying the instance that runs it).
i32 ScriptInstanceReset(ScriptEngine* engine, ScriptInstance* instance, bool dropHosts);

// Writes an empty string, then the last error text when it fits in capacity characters with
// its terminator. Answers the last status.
i32 ScriptGetLastError(ScriptEngine* engine, wchar* buffer, u32 capacity);

// Exported globals of the instance or, failing that, of its parents. The value's type must
// already be ULONG, FLOAT or STRING respectively. SCRIPT_ERR_NO_VARIABLE when no exported
// global has that name (also when one exists without "export"), SCRIPT_ERR_TYPE on another
// type (value unchanged), ERR_OUT_OF_MEMORY when a string cannot be copied. Set copies the
// string; Get answers it without a copy (owned by the script).
i32 ScriptSetGlobalLong(ScriptEngine* engine, ScriptInstance* instance, const char* name, u32 value);
i32 ScriptSetGlobalFloat(ScriptEngine* engine, ScriptInstance* instance, const char* name, f32 value);
i32 ScriptSetGlobalString(ScriptEngine* engine, ScriptInstance* instance, const char* name, const char* value);
i32 ScriptGetGlobalLong(ScriptEngine* engine, ScriptInstance* instance, const char* name, u32* value);
i32 ScriptGetGlobalFloat(ScriptEngine* engine, ScriptInstance* instance, const char* name, f32* value);
i32 ScriptGetGlobalString(ScriptEngine* engine, ScriptInstance* instance, const char* name, const char** value);

// ---- Helpers -------------------------------------------------------------------------------

// Heap copy of the first length bytes (0: up to the terminator); null when out of memory, for
// null text, or for a text longer than SCRIPT_STRING_MAX.
char* ScriptStrDup(const char* text, u32 length);
wchar* ScriptWStrDup(const wchar* text, u32 length);
// The size of the block that holds a STRING slot's text of that length (ScriptValue): the next
// power of two above the length, at most SCRIPT_STRING_MAX + 1 (a join grows the block by
// doubling, so the joins that build a string move its bytes about once in all), and at least
// SCRIPT_STRING_ROOM_MIN, so that short texts of any length share one size of block and an
// assignment of one to a slot holding another writes in its block.
constexpr u32 SCRIPT_STRING_ROOM_MIN = 16;
constexpr u32 ScriptStringRoom(u32 length) {
  return length < SCRIPT_STRING_ROOM_MIN ? SCRIPT_STRING_ROOM_MIN
         : length < SCRIPT_STRING_MAX    ? std::bit_ceil(length + 1)
                                         : SCRIPT_STRING_MAX + 1;
}
// A new block for a STRING slot (ScriptStringRoom) holding the first length bytes of text and a
// terminator; null when out of memory or for a length above SCRIPT_STRING_MAX.
char* ScriptNewString(const char* text, u32 length);
// Frees a STRING slot's block (null allowed) holding a text of that length. The blocks of short
// texts (ScriptStringRoom's least) are kept, a few on each thread, for ScriptNewString to hand
// out again: a string that a script copies and drops at every turn (an argument, a parameter, a
// temporary) then takes no trip through the heap.
void ScriptFreeString(char* string, u32 length);
// Copies a host's text into a new block for a STRING slot: *copy and *length receive it (null
// and 0 for null text). false, with nothing allocated, when out of memory or when the text is
// longer than SCRIPT_STRING_MAX (which is not read past).
bool ScriptCopyHostString(const char* text, char** copy, u32* length);
// "_%s_%d_" from a function name and a value number, into out (capacity bytes).
void ScriptFormatSlotName(char* out, u32 capacity, const char* function, u32 number);
// Whether name (with its hash) is "_%s_%d_" for that function name and number.
bool ScriptIsSlotName(const char* name, u32 nameHash, const char* function, u32 number);
// The same test for a call-slot variable's name, with the name read only once (the calls of a
// running script test the same slots again and again).
// (Reads the name into the variable's call-slot fields; ScriptIsCallSlot calls it once.)
void ScriptParseCallSlot(ScriptVariable* variable);
inline bool ScriptIsCallSlot(ScriptVariable* variable, const char* function, u32 number) {
  if (!function) return false;
  if (variable->callParsed == 0) ScriptParseCallSlot(variable);
  if (variable->callParsed != 1 || variable->callNumber != number) return false;
  const u32 length = variable->callNameLength;
  // The name's characters up to length are never NUL, so a shorter function name stops the loop.
  const char* name = variable->name + 1;
  for (u32 i = 0; i < length; ++i) {
    if (name[i] != function[i]) return false;
  }
  return function[length] == 0;
}
// The same test against a function record: the name is compared once, then the record is
// remembered by the variable.
bool ScriptIsCallSlotOfName(ScriptVariable* variable, const ScriptFunctionRecord* function, u32 number);
inline bool ScriptIsCallSlotOf(ScriptVariable* variable, const ScriptFunctionRecord* function, u32 number) {
  if (variable->callOf == function && variable->callOfGeneration == function->instance->generation) {
    return variable->callNumber == number;
  }
  return ScriptIsCallSlotOfName(variable, function, number);
}
// The call slot of that number for the function in the table: the first from the top.
inline ScriptValue* ScriptFindCallSlot(ScriptSlotTable* table, const ScriptFunctionRecord* function, u32 number) {
  for (u32 i = table->slots.count; i-- > 0;) {
    ScriptValue* slot = &table->slots.items[i];
    ScriptVariable* v = slot->variable;
    if (v && (v->flags & SCRIPT_VAR_CALL) && ScriptIsCallSlotOf(v, function, number)) return slot;
  }
  return nullptr;
}
// A float's bit pattern and back; no rounding.
f32 ScriptULongToFloat(u32 bits);
u32 ScriptFloatToULong(f32 value);
// Frees a slot's string and clears it to UNKNOWN with no variable.
void ScriptReleaseValue(ScriptValue* value);
// Removes the top count slots (freeing their strings).
inline void ScriptTableCut(ScriptSlotTable* table, u32 count) {
  if (count > table->slots.count) count = table->slots.count;
  ScriptValue* items = table->slots.items;
  u32 top = table->slots.count;
  for (u32 i = 0; i < count; ++i) {
    ScriptValue& slot = items[--top];
    if (slot.type == SCRIPT_STRING) ScriptFreeString(slot.string, slot.value);
    slot = ScriptValue{};
  }
  table->slots.count = top;
}
void ScriptTableFree(ScriptSlotTable* table);

// Keeps a heap copy of the formatted text as the last error text (capacity SCRIPT_ERROR_MAX).
// The last status is left to the caller.
void ScriptKeepError(ScriptEngine* engine, const wchar* text);
template <class... A>
void ScriptSetError(ScriptEngine* engine, const wchar* format, const A&... args) {
  wchar text[SCRIPT_ERROR_MAX];
  UtilsSprintf(text, format, args...);
  ScriptKeepError(engine, text);
}
// ScriptSetError, then the status becomes the engine's last status and is answered.
template <class... A>
i32 ScriptFail(ScriptEngine* engine, i32 status, const wchar* format, const A&... args) {
  ScriptSetError(engine, format, args...);
  engine->lastStatus = static_cast<u32>(status);
  return status;
}
// Records status as the last status and answers it.
inline i32 ScriptStatus(ScriptEngine* engine, i32 status) {
  engine->lastStatus = static_cast<u32>(status);
  return status;
}
