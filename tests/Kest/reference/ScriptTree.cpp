// The interpreter as it stood before the call path was reworked, kept to compare against (see
// ScriptDifferentialTest.cpp): the frame list helpers of Kest/src/ScriptTree.cpp, copied into
// namespace kest_reference.
#include "ScriptTree.h"

#include "Kest/ScriptEngine.h"

namespace kest_reference {

// ---- Frames ---------------------------------------------------------------------------------

ScriptFrame* ScriptNewFrame(ScriptInstance* instance, ScriptFunctionRecord* function, ScriptBlock* block,
                            ScriptFrame* parent, ScriptSlotTable* shared) {
  ScriptFrame* frame = nullptr;
  if (instance->freeFrames.count > 0) {
    frame = instance->frames[instance->freeFrames[--instance->freeFrames.count]];
  } else {
    frame = static_cast<ScriptFrame*>(UTILS_CALLOC(1, sizeof(ScriptFrame)));
    if (!frame) return nullptr;
    // The free list must be able to take every frame back without allocating.
    if (!instance->freeFrames.Reserve(instance->frames.count + 1) || !instance->frames.Push(frame)) {
      UTILS_FREE(frame);
      return nullptr;
    }
    frame->id = instance->frames.count - 1;
  }
  frame->callRecord = parent ? parent->callRecord : 0;
  frame->pc = 0;
  frame->block = block;
  frame->function = function;
  frame->parent = parent;
  frame->child = nullptr;
  frame->depth = parent ? parent->depth + 1 : 0;
  frame->busy = 0;
  frame->planned = 0;
  if (parent) parent->child = frame;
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
  return frame;
}

void ScriptReleaseFrame(ScriptInstance* instance, ScriptFrame* frame) {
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
  frame->table = nullptr;
  frame->block = nullptr;
  frame->function = nullptr;
  frame->sharesSlots = 0;
  frame->pc = 0;
  frame->planned = 0;
  instance->freeFrames.Push(frame->id);  // capacity reserved when the frame was made
}

void ScriptReleaseBelow(ScriptInstance* instance, ScriptFrame* frame) {
  ScriptFrame* inner = ScriptInnermost(frame);
  while (inner != frame) {
    ScriptFrame* up = inner->parent;
    ScriptReleaseFrame(instance, inner);
    if (!up) break;
    inner = up;
  }
  ScriptReleaseFrame(instance, frame);
}

void ScriptFreeFrames(ScriptInstance* instance) {
  // Chains are released from their innermost frame, so shared tables are cut back before the
  // tables they share are emptied.
  for (u32 i = 0; i < instance->frames.count; ++i) {
    ScriptFrame* frame = instance->frames[i];
    if (frame->table && !frame->parent) ScriptReleaseBelow(instance, frame);
  }
  for (u32 i = 0; i < instance->frames.count; ++i) {
    ScriptTableFree(&instance->frames[i]->ownTable);
    UTILS_FREE(instance->frames[i]);
  }
  instance->frames.Free();
  instance->freeFrames.Free();
}

}  // namespace kest_reference
