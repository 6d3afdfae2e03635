// Internal: building, searching and freeing the function tree, and the frame list helpers that
// the interpreter, the saved state and the engine share.
#pragma once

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

// A frame for the block of the function, child of parent, on the shared table (null: the
// globals for the root's body, else the frame's own table). Reuses a released frame when there
// is one (its id kept), else appends. Null when out of memory.
ScriptFrame* ScriptNewFrame(ScriptInstance* instance, ScriptFunctionRecord* function, ScriptBlock* block,
                            ScriptFrame* parent, ScriptSlotTable* shared);
// Releases one frame: a block's table is cut back to its entry count and a function body's
// own table emptied (the top level keeps its globals); unlinked from parent and child; its
// id becomes free for reuse. Harmless on a released frame.
void ScriptReleaseFrame(ScriptInstance* instance, ScriptFrame* frame);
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
