// The interpreter: calls from the host by function name (or of the whole top level), run
// frames, control statuses, suspension and resumption.
//
// A call has one frame per entered block and per called function; the frames of a call form
// one chain linked by parent and child. The run makes a frame only when it can be seen (a host
// call, a suspension, a failure), with the id, links and pc it would have had had it been made
// at the entry. A host function answering SCRIPT_SUSPEND stops the call with every frame kept;
// calling the same function again with resume set continues after that host call. Frames stay
// in the instance's list (released frames are reused), so their ids can be saved
// (ScriptSavedState.h).
#pragma once

#include "Kest/ScriptRecords.h"

// Type word of a call by name: one nibble per value, lowest first; nibble 0 is the result,
// the others the parameters: 1 ULONG, 2 FLOAT, 4 STRING. Bits 28 to 31: the number of values.
constexpr u32 SCRIPT_TYPE_ULONG = 1;
constexpr u32 SCRIPT_TYPE_FLOAT = 2;
constexpr u32 SCRIPT_TYPE_STRING = 4;
// The type word of values of these types, in nibble order, with their count in bits 28 to 31:
// ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_STRING) is 0x20000041. Host registrations use the
// same word (the count is computed again there).
template <class... T>
constexpr u32 ScriptTypes(T... types) {
  u32 word = 0, shift = 0;
  ((word |= static_cast<u32>(types) << shift, shift += 4), ...);
  return word | static_cast<u32>(sizeof...(types)) << 28;
}

// What work costs in steps of the run budget beyond the frame switch it runs after, so that a
// budget bounds the time of a call whatever it does, and the same call always fails at the same
// step. Entering a block or a called body, and each loop turn, takes n / SCRIPT_STEP_INSTRUCTIONS
// steps for the n instructions of the block's code. An instruction copying, joining or comparing n
// bytes takes n / SCRIPT_STEP_BYTES (a join pays for what it appends, a comparison for texts of
// one length); a host function call n / SCRIPT_HOST_STEP_BYTES for the n bytes of the string
// arguments it is handed (it may walk them token by token), then n / SCRIPT_STEP_BYTES for a
// string it answers. Less is free, as a plain instruction is.
constexpr u32 SCRIPT_STEP_INSTRUCTIONS = 128;
constexpr u32 SCRIPT_STEP_BYTES = 1024;
constexpr u32 SCRIPT_HOST_STEP_BYTES = 16;

// Calls the flag-1 function of that name of the top-level list, or runs the top level (null
// name). resume: continue the suspended run of that function when there is one (else start
// over). callRecord: handed to every frame and host function of the call. args and typeWord:
// the values (the count must equal the function's parameter count, result included: else
// SCRIPT_ERR_PARAM_COUNT "ERROR: Invalid parameters count in \"%S\""); a ULONG result of a
// "return" is written to args[0] when nibble 0 is 1.
// 0 when the function ended, SCRIPT_SUSPEND when a host function made it wait, ERR_FAILED with
// no error text when no such function exists, its run is executing now (a host function
// calling back into it) or SCRIPT_CALLS_NESTED_MAX calls run already, one inside another, or
// the failing status (frames are then left as they are). A run
// that takes more steps than the engine's run budget fails with SCRIPT_ERR_UNSUPPORTED
// "ERROR LINE %02d: More than %d steps in one call"; one whose engine's stop flag is raised fails
// at its next step with ERR_FAILED "ERROR LINE %02d: The run was stopped". The line is that of
// the instruction the run was about to do (or doing, when its work took the steps).
i32 ScriptCallFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name, bool resume,
                       u32 callRecord, ScriptWord* args, u32 typeWord);
// 0 when the top-level list has a flag-1 function of that name, else ERR_FAILED.
i32 ScriptHasFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name);
// Empty or null name: releases every frame and empties the frame list; while a run of the
// instance is in progress (a host function calling this) that run is kept, every other one is
// released, and the result is ERR_FAILED. Otherwise releases every run of that function (with
// the frames it called) that is not in progress; ERR_FAILED when there is no such function.
i32 ScriptStopFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name);
// Whether a run of that function is suspended (or stopped by a failure) and can be resumed.
bool ScriptIsFunctionRunning(ScriptEngine* engine, ScriptInstance* instance, const char* name);
// Runs *frame from its pc. The run moves between the frames of the chain as the call loop
// would: into a block or a called function's body, and back to the parent when a block ends
// or is left and when a function returns to a caller of the chain. It stops at the end of the
// chain's outermost block (0), at a loop turn's end only to start the next turn in place, or at
// the first negative status that needs the call loop (pc not advanced); *frame then receives the
// frame running. skipElse: skip the following else-if and else blocks first. Every move and
// every loop turn takes one step of *budget (the steps left to the call, counted only when the
// engine's run budget is set), long blocks and work on long strings more (SCRIPT_STEP_BYTES
// above), and both are refused once the engine's stop flag is raised.
i32 ScriptRunFrame(ScriptEngine* engine, ScriptInstance* instance, ScriptFrame** frame, bool skipElse, u32* budget);
// A host function may be called while frames of its run are not made yet (they are made only
// where something can see them): makes them, as they stand, before anything reads or changes
// the frames of the engine's instances. Every call above does it first; so do a reset, the
// destruction of an instance, a save of frames and the staging of loaded ones.
void ScriptSettleFrames(ScriptEngine* engine);
// Frees a block's run-time form (with the block).
void ScriptFreeBlockPlan(ScriptBlock* block);
// Frees a function's run-time form of all its blocks (with the function).
void ScriptFreeFlatPlan(ScriptFunctionRecord* function);
