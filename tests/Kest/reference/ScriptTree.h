// The interpreter as it stood before the call path was reworked, kept to compare against (see
// ScriptDifferentialTest.cpp): the frame list helpers of Kest/src/ScriptTree.h, copied into
// namespace kest_reference, and the library's lookups of the function tree, which the copy
// calls as they are.
#pragma once

#include "Kest/ScriptRecords.h"

// The library's lookups (declared in Kest/src/ScriptTree.h, which the copy cannot include: its
// frame helpers carry the same names as the copy's).
ScriptVariable* ScriptFindVariable(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags);
ScriptFunctionRecord* ScriptFindFunction(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags);
ScriptFunctionRecord* ScriptFindVisibleFunction(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags);
ScriptFunctionRecord* ScriptFindParentFunction(ScriptInstance* instance, const char* name, u32 hash,
                                               ScriptInstance** owner);
bool ScriptFindParentGlobal(ScriptInstance* instance, const char* name, u32 hash, ScriptInstance** owner,
                            u32* position);

namespace kest_reference {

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
// Releases and frees every frame and empties the list.
void ScriptFreeFrames(ScriptInstance* instance);
// The innermost frame of the chain below frame (frame itself without a child).
inline ScriptFrame* ScriptInnermost(ScriptFrame* frame) {
  while (frame->child) frame = frame->child;
  return frame;
}

}  // namespace kest_reference
