// Statuses of the script language. Every script operation answers 0 or one of these (or the
// program-wide ERR_FAILED / ERR_OUT_OF_MEMORY of OrvaneUtils/ResultCodes.h); every failure has
// the top bit set. The control statuses never leave the interpreter, except SCRIPT_SUSPEND.
#pragma once

#include "OrvaneUtils/ResultCodes.h"

constexpr i32 SCRIPT_ERR_INTERNAL = MakeResult(0x80000004u);      // compile-time slot bookkeeping broken
constexpr i32 SCRIPT_ERR_POP = MakeResult(0x80000006u);           // more slots popped than a table holds
constexpr i32 SCRIPT_ERR_VERSION = MakeResult(0x8000000Fu);       // compiled file of another version
constexpr i32 SCRIPT_ERR_OPEN = MakeResult(0x80000010u);          // a file cannot be opened
constexpr i32 SCRIPT_ERR_FORMAT = MakeResult(0x80000011u);        // short read/write, bad compiled header
constexpr i32 SCRIPT_ERR_TWICE = MakeResult(0x80000012u);         // a variable declared twice
constexpr i32 SCRIPT_ERR_NO_VARIABLE = MakeResult(0x80000013u);   // a name nobody declares or exports
constexpr i32 SCRIPT_ERR_TYPE = MakeResult(0x80000014u);          // global get/set of another type
constexpr i32 SCRIPT_ERR_BODY = MakeResult(0x80000015u);          // a function given a second body
constexpr i32 SCRIPT_ERR_NO_FUNCTION = MakeResult(0x80000016u);   // a called function exists nowhere
constexpr i32 SCRIPT_ERR_PARAM_COUNT = MakeResult(0x80000017u);   // call by name with a wrong value count
constexpr i32 SCRIPT_ERR_SYNTAX = MakeResult(0x80000018u);        // a statement the compiler refuses
constexpr i32 SCRIPT_ERR_UNSUPPORTED = MakeResult(0x80000019u);   // operator/types the language lacks
constexpr i32 SCRIPT_RETURN = MakeResult(0x8000001Au);            // a "return" ran
constexpr i32 SCRIPT_LEAVE = MakeResult(0x8000001Bu);             // a block condition was zero
constexpr i32 SCRIPT_BREAK = MakeResult(0x8000001Cu);             // a "break" ran
constexpr i32 SCRIPT_CONTINUE = MakeResult(0x8000001Du);          // a "continue" ran
constexpr i32 SCRIPT_CALL = MakeResult(0x8000001Fu);              // a frame was pushed (or re-entered)
constexpr i32 SCRIPT_SUSPEND = MakeResult(0x80000020u);           // a host function made the script wait
constexpr i32 SCRIPT_DONE = MakeResult(0x80000021u);              // a host function finished with a result
constexpr i32 SCRIPT_DONE_NOVALUE = MakeResult(0x80000022u);      // a host function finished without one

// A status that ends a call as a failure (SCRIPT_SUSPEND is a wait, not a failure).
inline bool ScriptFailed(i32 status) { return status < 0 && status != SCRIPT_SUSPEND; }
