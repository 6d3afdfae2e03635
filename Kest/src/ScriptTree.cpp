/*
 * Builds, searches and frees a tree of functions with their blocks and variables, and keeps each
 * instance's pool of frames. Creation code gives a record its position in the owning list, so
 * lists only grow at the end until they are freed. Named variables also go through a hash index,
 * which later lookups read instead of scanning the list. Frames form parent and child chains and
 * are recycled through a stack of free ids. Since frames in a chain may share one slot table, they
 * are released from the innermost outwards.
 */
#include "ScriptTree.h"

#include <cstring>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptInterpreter.h"

void ScriptInitFunction(ScriptFunctionRecord* function, ScriptInstance* instance, ScriptFunctionRecord* enclosing,
                        u8 flags, u32 index, u32 line) {
  *function = ScriptFunctionRecord{};
  function->flags = flags;
  function->index = index;
  function->line = line;
  function->hostIndex = 0xFFFFFFFFu;
  function->enclosing = enclosing;
  function->instance = instance;
  function->body.index = 0xFFFFFFFFu;
  function->body.stepBlock = 0xFFFFFFFFu;
  // Differs from the owner values ScriptFillFrame gives a frame's own table: a real frame id, with
  // 0xFFFFFFFF as instance.
  function->table.ownerFrame = 0xFFFFFFFEu;
  function->table.ownerInstance = 0xFFFFFFFEu;
}

static void FreeBlock(ScriptBlock* block) {
  ScriptFreeBlockPlan(block);
  block->code.Free();
}

static void FreeVariable(ScriptVariable* variable) {
  UTILS_FREE(variable->constString);
  UTILS_FREE(variable->name);
  UTILS_FREE(variable);
}

void ScriptFreeFunctionContents(ScriptFunctionRecord* function) {
  for (u32 i = 0; i < function->functions.count; ++i) {
    ScriptFunctionRecord* nested = function->functions[i];
    ScriptFreeFunctionContents(nested);
    UTILS_FREE(nested);
  }
  function->functions.Free();
  for (u32 i = 0; i < function->blocks.count; ++i) {
    FreeBlock(function->blocks[i]);
    UTILS_FREE(function->blocks[i]);
  }
  function->blocks.Free();
  for (u32 i = 0; i < function->variables.count; ++i) FreeVariable(function->variables[i]);
  function->variables.Free();
  function->variableNames.entries.Free();
  UTILS_FREE(function->variableNames.buckets);
  function->variableNames.buckets = nullptr;
  function->variableNames.capacity = 0;
  FreeBlock(&function->body);
  ScriptFreeFlatPlan(function);
  ScriptTableFree(&function->table);
  function->ancestors.Free();
  UTILS_FREE(function->name);
  function->name = nullptr;
  function->nameHash = 0;
}

// The copy is made before the old name is freed, so a failure leaves field and hash as they were,
// and name may even be the current *field. A null name clears the field and sets the hash to 0.
bool ScriptSetName(char** field, u32* hash, const char* name) {
  char* copy = nullptr;
  if (name) {
    copy = ScriptStrDup(name, 0);
    if (!copy) return false;
  }
  UTILS_FREE(*field);
  *field = copy;
  *hash = copy ? ScriptHashName(copy) : 0;
  return true;
}

bool ScriptBuildAncestors(ScriptFunctionRecord* function) {
  u32 depth = 0;
  for (ScriptFunctionRecord* f = function; f; f = f->enclosing) ++depth;
  ScriptArray<u32> list;
  if (!list.Reserve(depth)) return false;
  list.count = depth;
  u32 i = depth;
  // Filled from the back while walking outwards. For a function with index 1 inside one with index
  // 2 under the root, depth is 3 and the list becomes 0xFFFFFFFF, 2, 1.
  for (ScriptFunctionRecord* f = function; f; f = f->enclosing) list[--i] = f->enclosing ? f->index : 0xFFFFFFFFu;
  function->ancestors.Free();
  function->ancestors = list;
  return true;
}

ScriptFunctionRecord* ScriptNewFunction(ScriptFunctionRecord* enclosing, const char* name, u8 flags, u32 line) {
  auto* function = static_cast<ScriptFunctionRecord*>(UTILS_ALLOC(sizeof(ScriptFunctionRecord)));
  if (!function) return nullptr;
  ScriptInitFunction(function, enclosing->instance, enclosing, flags, enclosing->functions.count, line);
  // The push comes last, so a failure in any of these steps never leaves the enclosing list
  // pointing at the record freed below.
  if (!ScriptSetName(&function->name, &function->nameHash, name) || !ScriptBuildAncestors(function) ||
      !enclosing->functions.Push(function)) {
    ScriptFreeFunctionContents(function);
    UTILS_FREE(function);
    return nullptr;
  }
  return function;
}

// The bucket of that name: its entry's, or the empty one where it would go.
static u32* FindBucket(const ScriptNameIndex& index, const char* name, u32 hash) {
  const u32 mask = index.capacity - 1;
  for (u32 at = hash & mask;; at = (at + 1) & mask) {
    u32* bucket = &index.buckets[at];
    if (*bucket == 0) return bucket;
    const ScriptNameEntry& entry = index.entries[*bucket - 1];
    if (entry.hash == hash && std::strcmp(entry.name, name) == 0) return bucket;
  }
}

// Room for one more name: the bucket array stays at most half full.
static bool GrowIndex(ScriptNameIndex* index) {
  // Reserved here so that the push in ScriptIndexVariable needs no further memory.
  if (!index->entries.Reserve(index->entries.count + 1)) return false;
  // With capacity 16, the eighth name still fits (16 >= 16), while the ninth needs 18 and doubles
  // the array to 32.
  if (index->capacity >= 2 * (index->entries.count + 1)) return true;
  const u32 capacity = index->capacity ? index->capacity * 2 : 16;
  if (capacity > 0x3FFFFFFFu) return false;
  u32* buckets = static_cast<u32*>(UTILS_CALLOC(capacity, sizeof(u32)));
  if (!buckets) return false;
  UTILS_FREE(index->buckets);
  index->buckets = buckets;
  index->capacity = capacity;
  // A name's bucket depends on the mask, so each entry is placed again in the new array. The
  // entries themselves do not move, so their numbers stay valid.
  for (u32 i = 0; i < index->entries.count; ++i) {
    *FindBucket(*index, index->entries[i].name, index->entries[i].hash) = i + 1;
  }
  return true;
}

// Variables must be entered in index order with their flags already set: each flag bit remembers
// the newest index plus one, and a later call simply overwrites it.
bool ScriptIndexVariable(ScriptFunctionRecord* function, ScriptVariable* variable) {
  if (!variable->name) return true;
  ScriptNameIndex* index = &function->variableNames;
  if (!GrowIndex(index)) return false;
  u32* bucket = FindBucket(*index, variable->name, variable->nameHash);
  if (*bucket == 0) {
    // The entry borrows the first variable's name pointer, so that string must stay in place as
    // long as the index is used.
    index->entries.Push(ScriptNameEntry{variable->name, variable->nameHash, {}});
    *bucket = index->entries.count;
  }
  ScriptNameEntry& entry = index->entries[*bucket - 1];
  u32 previous = 0;
  // The newest earlier variable of this name under any flag bit becomes the link. If variable 3
  // has flag 1 and variable 5 has flag 2, variable 5 gets sameName 4, and last then holds 4 and 6
  // for those bits.
  for (u32 bit = 0; bit < 6; ++bit) previous = entry.last[bit] > previous ? entry.last[bit] : previous;
  variable->sameName = previous;
  for (u32 bit = 0; bit < 6; ++bit) {
    if (variable->flags & (1u << bit)) entry.last[bit] = variable->index + 1;
  }
  return true;
}

ScriptVariable* ScriptNewVariable(ScriptFunctionRecord* function, const char* name, u8 flags, u32 line) {
  auto* variable = static_cast<ScriptVariable*>(UTILS_CALLOC(1, sizeof(ScriptVariable)));
  if (!variable) return nullptr;
  variable->flags = flags;
  variable->index = function->variables.count;
  variable->line = line;
  variable->function = function;
  variable->cacheIndex = 0xFFFFFFFFu;
  variable->compileSlot = 0xFFFFFFFFu;
  // Room in the list is reserved first and indexing comes last, so once the index refers to the
  // variable nothing can fail and free it.
  if (!function->variables.Reserve(function->variables.count + 1) ||
      !ScriptSetName(&variable->name, &variable->nameHash, name) || !ScriptIndexVariable(function, variable)) {
    FreeVariable(variable);
    return nullptr;
  }
  function->variables.Push(variable);
  return variable;
}

ScriptBlock* ScriptNewBlock(ScriptFunctionRecord* function, u32 kind, ScriptBlock* parent, u32 entryCount) {
  auto* block = static_cast<ScriptBlock*>(UTILS_CALLOC(1, sizeof(ScriptBlock)));
  if (!block) return nullptr;
  block->index = function->blocks.count;
  block->kind = kind;
  block->parent = parent;
  block->entryCount = entryCount;
  block->stepBlock = 0xFFFFFFFFu;
  if (!function->blocks.Push(block)) {
    UTILS_FREE(block);
    return nullptr;
  }
  return block;
}

// A null name matches nothing, not even another null, so unnamed functions are never found by
// name.
static bool SameName(const char* a, u32 hashA, const char* b, u32 hashB) {
  return a && b && hashA == hashB && std::strcmp(a, b) == 0;
}

ScriptVariable* ScriptFindVariable(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags) {
  const ScriptNameIndex& index = function->variableNames;
  if (!name || index.capacity == 0) return nullptr;
  const u32 bucket = *FindBucket(index, name, hash);
  if (bucket == 0) return nullptr;
  const ScriptNameEntry& entry = index.entries[bucket - 1];
  u32 last = 0;
  // The highest number among the requested bits wins. With last holding 4 and 6 for flags 1 and 2,
  // asking for both flags returns variables[5], and asking for flag 1 alone returns variables[3].
  for (u32 bit = 0; bit < 6; ++bit) {
    if ((flags & (1u << bit)) && entry.last[bit] > last) last = entry.last[bit];
  }
  return last && last <= function->variables.count ? function->variables[last - 1] : nullptr;
}

ScriptVariable* ScriptPreviousSameName(const ScriptVariable* variable) {
  const ScriptFunctionRecord* function = variable->function;
  const u32 previous = variable->sameName;
  return previous && previous <= function->variables.count ? function->variables[previous - 1] : nullptr;
}

ScriptFunctionRecord* ScriptFindFunction(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags) {
  for (u32 i = 0; i < function->functions.count; ++i) {
    ScriptFunctionRecord* f = function->functions[i];
    if ((f->flags & flags) && SameName(f->name, f->nameHash, name, hash)) return f;
  }
  return nullptr;
}

// The function's own nested functions hide outer ones of the same name. The function itself is
// found one step later, in its enclosing function's list.
ScriptFunctionRecord* ScriptFindVisibleFunction(ScriptFunctionRecord* function, const char* name, u32 hash, u8 flags) {
  for (ScriptFunctionRecord* scope = function; scope; scope = scope->enclosing) {
    if (ScriptFunctionRecord* f = ScriptFindFunction(scope, name, hash, flags)) return f;
  }
  return nullptr;
}

// The search begins at the parent, so the instance's own functions are not considered. owner may
// be null and is left untouched when nothing is found.
ScriptFunctionRecord* ScriptFindParentFunction(ScriptInstance* instance, const char* name, u32 hash,
                                               ScriptInstance** owner) {
  for (ScriptInstance* p = instance->parent; p; p = p->parent) {
    if (ScriptFunctionRecord* f = ScriptFindFunction(&p->root, name, hash, SCRIPT_FN_EXPORTED)) {
      if (owner) *owner = p;
      return f;
    }
  }
  return nullptr;
}

// Searches the live slots, not the variable records, so an exported variable matches only while a
// slot is bound to it and the slot's type is below SCRIPT_COMMAND. Both output pointers are
// required, and are written only on success.
bool ScriptFindParentGlobal(ScriptInstance* instance, const char* name, u32 hash, ScriptInstance** owner,
                            u32* position) {
  for (ScriptInstance* p = instance->parent; p; p = p->parent) {
    const ScriptArray<ScriptValue>& slots = p->globals.slots;
    for (u32 i = 0; i < slots.count; ++i) {
      const ScriptVariable* v = slots[i].variable;
      if (v && (v->flags & SCRIPT_VAR_EXPORTED) && slots[i].type < SCRIPT_COMMAND &&
          SameName(v->name, v->nameHash, name, hash)) {
        *owner = p;
        *position = i;
        return true;
      }
    }
  }
  return false;
}

bool ScriptParentExportsVariable(ScriptInstance* instance, const char* name, u32 hash) {
  for (ScriptInstance* p = instance->parent; p; p = p->parent) {
    if (ScriptFindVariable(&p->root, name, hash, SCRIPT_VAR_EXPORTED)) return true;
  }
  return false;
}

// ---- Frames ---------------------------------------------------------------------------------

ScriptFrame* ScriptAppendFrame(ScriptInstance* instance) {
  auto* frame = static_cast<ScriptFrame*>(UTILS_CALLOC(1, sizeof(ScriptFrame)));
  if (!frame) return nullptr;
  // The free list must be able to take every frame back without allocating.
  if (!instance->freeFrames.Reserve(instance->frames.count + 1) || !instance->frames.Push(frame)) {
    UTILS_FREE(frame);
    return nullptr;
  }
  frame->id = instance->frames.count - 1;
  return frame;
}

// New ids go in at the bottom because ScriptNewFrame takes from the top. With 5 frames, free list
// 2 and count 3, the list becomes 5, 2 and then 6, 5, 2, so frames are taken as 2, 5, 6.
bool ScriptReserveFreeFrames(ScriptInstance* instance, u32 count) {
  ScriptArray<u32>& free = instance->freeFrames;
  while (free.count < count) {
    const ScriptFrame* frame = ScriptAppendFrame(instance);
    if (!frame) return false;
    // (ScriptAppendFrame reserved room for every id.)
    std::memmove(free.items + 1, free.items, free.count * sizeof(u32));
    free.items[0] = frame->id;
    ++free.count;
  }
  return true;
}

// Relies on the appended ids still being the lowest entries of the free list. With 7 frames, free
// list 6, 5, 2 and count 5, the two bottom ids are cut off and 2 remains.
void ScriptDropReservedFrames(ScriptInstance* instance, u32 count) {
  if (instance->frames.count <= count) return;
  const u32 appended = instance->frames.count - count;
  ScriptArray<u32>& free = instance->freeFrames;
  std::memmove(free.items, free.items + appended, (free.count - appended) * sizeof(u32));
  free.count -= appended;
  for (u32 i = count; i < instance->frames.count; ++i) {
    ScriptTableFree(&instance->frames[i]->ownTable);
    UTILS_FREE(instance->frames[i]);
  }
  instance->frames.count = count;
}

void ScriptReleaseBelow(ScriptInstance* instance, ScriptFrame* frame) {
  ScriptFrame* inner = ScriptInnermost(frame);
  while (inner != frame) {
    // Read before the release, which clears the frame's links.
    ScriptFrame* up = inner->parent;
    ScriptReleaseFrame(instance, inner);
    // The walk up can end without meeting frame if a parent link is already cut; frame is then
    // still released below.
    if (!up) break;
    inner = up;
  }
  ScriptReleaseFrame(instance, frame);
}

void ScriptReleaseChain(ScriptInstance* instance, ScriptFrame* frame) {
  while (frame->parent) frame = frame->parent;
  ScriptReleaseBelow(instance, frame);
}

void ScriptFreeFrames(ScriptInstance* instance) {
  // Chains are released from their innermost frame, so shared tables are cut back before the
  // tables they share are emptied.
  for (u32 i = 0; i < instance->frames.count; ++i) {
    ScriptFrame* frame = instance->frames[i];
    // A released frame has no table and is skipped. Starting only at frames without a parent
    // covers each chain once, from its outermost frame.
    if (frame->table && !frame->parent) ScriptReleaseBelow(instance, frame);
  }
  // Freeing waits for a second pass because a chain's frames can sit anywhere in the list, and
  // releasing one still touches its parent and child. The free id list also has to outlive the
  // first pass, which pushes onto it.
  for (u32 i = 0; i < instance->frames.count; ++i) {
    ScriptTableFree(&instance->frames[i]->ownTable);
    UTILS_FREE(instance->frames[i]);
  }
  instance->frames.Free();
  instance->freeFrames.Free();
}
