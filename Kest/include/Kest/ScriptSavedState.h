// Saved script state: an instance's globals and its frame list as byte buffers, for the
// player's profile. Functions and variables are named by ancestor lists and indices, so the
// buffers can only be read back into instances built from the same scripts in the same order.
//
// Slot table record: u32 owner instance, u32 owner frame, u32 N, then N slots {u32 ancestor
// count A of the variable's function or -1 for no variable; A u32 ancestors and u32 variable
// index; u8 type; STRING: u32 length with the NUL (0 = null) and the bytes, else u32 value}.
// Frames buffer: u32 count, then per frame {u32 id, call record, pc; u32 instance of its
// function, u32 ancestor count and ancestors; u8 has-block [u32 block, -1 = body]; u8
// shares-slots: 1 -> u32 owner instance [-1 -> u32 owner frame id], 0 -> u8 has-table [table
// record]; u32 parent id, u32 child id (-1 none)}. Frames are written so that a frame sharing
// the table of a function frame comes after it; ids are positions in the buffer.
#pragma once

#include "Kest/ScriptRecords.h"

// New buffer (UtilsAlloc; the caller frees it) with the globals record; null when out of memory.
u8* ScriptSaveGlobals(ScriptEngine* engine, ScriptInstance* instance, u32* size);
// Replaces the globals with the record. Checked completely first: ERR_FAILED on any bad or
// short field (globals unchanged), ERR_OUT_OF_MEMORY.
i32 ScriptLoadGlobals(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size);
// New buffer with the frames record; null when out of memory.
u8* ScriptSaveFrames(ScriptEngine* engine, ScriptInstance* instance, u32* size);
// Replaces every frame of the instance by the frames of the buffer. Checked completely first
// (functions, blocks, pcs, tables, links and chains): ERR_FAILED with the frames unchanged,
// ERR_OUT_OF_MEMORY.
i32 ScriptLoadFrames(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size);

// Saved state read and checked against its instance but not applied yet, so that a caller can
// read several buffers and then apply all of them or none. What is not applied is freed with
// it. It refers to the instance's function tree: apply it before the instance changes.
struct ScriptStagedState {
  ScriptSlotTable globals{};
  ScriptArray<ScriptFrame*> frames;
  ScriptArray<u32> freeFrames;
  bool hasGlobals = false;
  bool hasFrames = false;

  ScriptStagedState() = default;
  ~ScriptStagedState();
  ScriptStagedState(const ScriptStagedState&) = delete;
  ScriptStagedState& operator=(const ScriptStagedState&) = delete;
};
// Read a globals or frames buffer into staged (replacing what it held of that kind), with the
// checks of the loaders above; the instance is not changed. 0, ERR_FAILED, ERR_OUT_OF_MEMORY.
i32 ScriptStageGlobals(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size,
                       ScriptStagedState* staged);
i32 ScriptStageFrames(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size,
                      ScriptStagedState* staged);
// Replaces the instance's globals and / or frames by what was staged for it. Cannot fail.
void ScriptApplyStaged(ScriptInstance* instance, ScriptStagedState* staged);
