// Internal: building, searching and freeing the function tree, and the frame list helpers that
// the interpreter, the saved state and the engine share.
#pragma once

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptRecords.h"

// Sets up an empty function record (no allocation).
void ScriptInitFunction(ScriptFunctionRecord* function, ScriptInstance* instance, ScriptFunctionRecord* enclosing,
                        u8 flags, u32 index, u32 line);
// Frees everything a function record owns (not the record itself) and empties it.
void ScriptFreeFunctionContents(ScriptFunctionRecord* function);
// Appends a new function record to enclosing's list (index = its position; ancestors built).
// name: copied, or null. Null when out of memory.
ScriptFunctionRecord* ScriptNewFunction(ScriptFunctionRecord* enclosing, const char* name, u8 flags, u32 line);
// Rebuilds the ancestor list: -1 (the root), then the index of each enclosing function from the
// outermost, the last the function's own. false when out of memory.
bool ScriptBuildAncestors(ScriptFunctionRecord* function);
// Appends a variable (index = its position). name: copied, or null. Null when out of memory.
ScriptVariable* ScriptNewVariable(ScriptFunctionRecord* function, const char* name, u8 flags, u32 line);
// Enters a named variable of the function (its name set) into the function's name index.
// false when out of memory (nothing changed).
bool ScriptIndexVariable(ScriptFunctionRecord* function, ScriptVariable* variable);
// Appends a block (index = its position, no step, nothing to pop). Null when out of memory.
ScriptBlock* ScriptNewBlock(ScriptFunctionRecord* function, u32 kind, ScriptBlock* parent, u32 entryCount);
// Renames a record (copy); false when out of memory.
bool ScriptSetName(char** field, u32* hash, const char* name);

// The last variable of the function with that name and one of the flags (through the name
// index: every named variable must have been entered).
ScriptVariable* ScriptFindVariable(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags);
// The variable before this one in its function with the same name, or null.
ScriptVariable* ScriptPreviousSameName(const ScriptVariable* variable);
// The first function of the function's own list with that name and one of the flags.
ScriptFunctionRecord* ScriptFindFunction(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags);
// As ScriptFindFunction over the function's list, then its enclosing functions' lists.
ScriptFunctionRecord* ScriptFindVisibleFunction(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags);
// The flag-2 function of that name in the top-level list of a parent of instance (nearest
// first); null when none. *owner receives the parent that has it.
ScriptFunctionRecord* ScriptFindParentFunction(ScriptInstance* instance, const char* name, u32 hash,
                                               ScriptInstance** owner);
// The position in the globals of a parent of instance (nearest first) of the slot bound to an
// exported top-level variable of that name. false when none. *owner receives the parent.
bool ScriptFindParentGlobal(ScriptInstance* instance, const char* name, u32 hash, ScriptInstance** owner,
                            u32* position);
// Whether a parent of instance exports a top-level variable of that name (compile time).
bool ScriptParentExportsVariable(ScriptInstance* instance, const char* name, u32 hash);

// ---- Frames -----------------------------------------------------------------------------------

// A new frame appended to the instance's list (its id the position), zeroed; null when out of
// memory.
ScriptFrame* ScriptAppendFrame(ScriptInstance* instance);

// Makes the list of released frames hold at least count ids, appending the frames it lacks with
// their ids under the others: frames taken one after the other from the top then get the ids
// they would have got had the list been empty below its own (the n-th past its end the n-th
// new one). False when out of memory (the frames made so far stay released).
bool ScriptReserveFreeFrames(ScriptInstance* instance, u32 count);
// Undoes ScriptReserveFreeFrames back to a list of count frames: the frames appended since,
// never used, are freed with their ids under the others.
void ScriptDropReservedFrames(ScriptInstance* instance, u32 count);

// Fills a released frame for the block of the function under parent (not linked as its child),
// on the shared table (null: the globals for the root's body, else the frame's own table).
inline void ScriptFillFrame(ScriptFrame* frame, ScriptFunctionRecord* function, ScriptBlock* block,
                            ScriptFrame* parent, ScriptSlotTable* shared) {
  frame->callRecord = parent ? parent->callRecord : 0;
  frame->pc = 0;
  frame->block = block;
  frame->function = function;
  frame->parent = parent;
  frame->child = nullptr;
  frame->depth = parent ? parent->depth + 1 : 0;
  frame->busy = 0;
  frame->planned = 0;
  frame->argsOnTop = 0;
  if (shared) {
    frame->table = shared;
    frame->sharesSlots = 1;
  } else if (!function->enclosing && block == &function->body) {
    frame->table = &function->instance->globals;
    frame->sharesSlots = 1;
  } else {
    if (frame->ownTable.slots.count) ScriptTableCut(&frame->ownTable, frame->ownTable.slots.count);
    frame->ownTable.ownerFrame = frame->id;
    frame->ownTable.ownerInstance = 0xFFFFFFFFu;
    frame->table = &frame->ownTable;
    frame->sharesSlots = 0;
  }
}

// A frame for the block of the function, child of parent, on the shared table (ScriptFillFrame).
// Reuses a released frame when there is one (its id kept), else appends. Null when out of
// memory. Inline: every call and block entry that is seen takes one.
inline ScriptFrame* ScriptNewFrame(ScriptInstance* instance, ScriptFunctionRecord* function, ScriptBlock* block,
                                   ScriptFrame* parent, ScriptSlotTable* shared) {
  ScriptFrame* frame;
  if (instance->freeFrames.count > 0) {
    frame = instance->frames.items[instance->freeFrames.items[--instance->freeFrames.count]];
  } else if (!(frame = ScriptAppendFrame(instance))) {
    return nullptr;
  }
  ScriptFillFrame(frame, function, block, parent, shared);
  if (parent) parent->child = frame;
  return frame;
}

// What a released frame holds of its run: nothing (its links are cleared by the caller).
inline void ScriptClearFrame(ScriptFrame* frame) {
  frame->table = nullptr;
  frame->block = nullptr;
  frame->function = nullptr;
  frame->sharesSlots = 0;
  frame->pc = 0;
  frame->planned = 0;
}
// Releases one frame: a block's table is cut back to its entry count and a function body's
// own table emptied (the top level keeps its globals); unlinked from parent and child; its
// id becomes free for reuse. Harmless on a released frame.
[[gnu::always_inline]] inline void ScriptReleaseFrame(ScriptInstance* instance, ScriptFrame* frame) {
  if (!frame->table) return;
  if (frame->table == &frame->ownTable) {
    if (frame->ownTable.slots.count) ScriptTableCut(&frame->ownTable, frame->ownTable.slots.count);
  } else if (frame->block && frame->function && frame->block != &frame->function->body) {
    // A block's slots end with it (also at the top level, where they live in the globals).
    if (frame->table->slots.count > frame->block->entryCount) {
      ScriptTableCut(frame->table, frame->table->slots.count - frame->block->entryCount);
    }
  }
  if (frame->parent && frame->parent->child == frame) frame->parent->child = nullptr;
  if (frame->child && frame->child->parent == frame) frame->child->parent = nullptr;
  frame->parent = frame->child = nullptr;
  ScriptClearFrame(frame);
  instance->freeFrames.Push(frame->id);  // capacity reserved when the frame was made
}
// Releases the frame and every frame below it (innermost first).
void ScriptReleaseBelow(ScriptInstance* instance, ScriptFrame* frame);
// Releases the whole chain the frame belongs to.
void ScriptReleaseChain(ScriptInstance* instance, ScriptFrame* frame);
// Releases and frees every frame and empties the list.
void ScriptFreeFrames(ScriptInstance* instance);
// The innermost frame of the chain below frame (frame itself without a child).
inline ScriptFrame* ScriptInnermost(ScriptFrame* frame) {
  while (frame->child) frame = frame->child;
  return frame;
}
