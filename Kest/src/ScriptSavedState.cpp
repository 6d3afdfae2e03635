/*
 * Writes an instance's globals and call frames into flat byte buffers and reads them back.
 * Pointers become numbers on the way out: a function is its path of indices from an instance's
 * root, a frame its place in the buffer. Loading has two steps: staging parses and checks a whole
 * buffer into a ScriptStagedState, then ScriptApplyStaged moves the result into the instance, so a
 * buffer that fails replaces nothing. Frames are read with their links still as numbers and joined
 * in a later pass, once every frame exists.
 */
#include "Kest/ScriptSavedState.h"

#include <cstring>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptInterpreter.h"
#include "ScriptBytes.h"
#include "ScriptTree.h"

namespace {

// Besides no frame, it marks a slot without a variable, a table that no instance owns, and the
// root's entry at the head of an ancestor list.
constexpr u32 kNoFrame = 0xFFFFFFFFu;
constexpr u32 kWriteStep = 10000;
constexpr u32 kMinSlot = 9;    // u32 -1, u8 type, u32 value
constexpr u32 kMinFrame = 34;  // a released frame

// ---- Writing -----------------------------------------------------------------------------------

void WriteAncestors(ScriptByteWriter& out, const ScriptFunctionRecord* function) {
  // The reader takes the first entry as the root and each later one as an index into the function
  // before it: function 2 inside the root's function 5 is 3, 0xFFFFFFFF, 5, 2.
  out.U32(function->ancestors.count);
  for (u32 i = 0; i < function->ancestors.count; ++i) out.U32(function->ancestors[i]);
}

// ownerFrame: the owner frame id as written (frames are renumbered when saved).
void WriteTable(ScriptByteWriter& out, const ScriptSlotTable& table, u32 ownerFrame) {
  out.U32(table.ownerInstance);
  out.U32(ownerFrame);
  out.U32(table.slots.count);
  for (u32 i = 0; i < table.slots.count; ++i) {
    const ScriptValue& slot = table.slots[i];
    // A variable is saved as its function's path and its index there. Without one, a single
    // 0xFFFFFFFF stands where the path's count would be, which is how ReadTable tells the two
    // apart.
    if (slot.variable) {
      WriteAncestors(out, slot.variable->function);
      out.U32(slot.variable->index);
    } else {
      out.U32(kNoFrame);
    }
    out.U8(slot.type);
    if (slot.type == SCRIPT_STRING) {
      out.Text(slot.string);
    } else {
      out.U32(slot.value);
    }
  }
}

// ---- Reading ------------------------------------------------------------------------------------

struct StateReader {
  ScriptEngine* engine;
  ScriptByteReader in;
  // Set where a read failed for want of memory and not for bad bytes; the stage functions choose
  // between ERR_OUT_OF_MEMORY and ERR_FAILED by it.
  bool outOfMemory = false;
};

// The function an ancestor list names, starting at the instance's root.
bool ReadFunctionPath(StateReader& r, ScriptInstance* instance, ScriptFunctionRecord** out) {
  u32 count, first;
  // The root's mark is consumed here, so the loop starts at 1. An empty list is refused, as it
  // would not even name the root.
  if (!r.in.Count(&count, 4) || count == 0 || !r.in.U32(&first) || first != kNoFrame) return false;
  ScriptFunctionRecord* f = &instance->root;
  for (u32 i = 1; i < count; ++i) {
    u32 index;
    // Each index is checked against the list it selects from before it is followed.
    if (!r.in.U32(&index) || index >= f->functions.count) return false;
    f = f->functions[index];
  }
  *out = f;
  return true;
}

// A STRING slot's text (its bytes up to the first NUL) into a block of the slot's form.
bool ReadString(StateReader& r, ScriptValue* slot) {
  const char* text;
  u32 size;
  if (!r.in.TextView(&text, &size)) return false;
  // No text at all is a valid string slot: string stays null and value 0, as in the zeroed slot
  // ReadTable passes.
  if (!text) return true;
  // For a STRING, value is the text's length. The bytes a, b, NUL, c give 2, and c is dropped.
  slot->value = static_cast<u32>(std::strlen(text));
  if (!(slot->string = ScriptNewString(text, slot->value))) r.outOfMemory = true;
  return slot->string != nullptr;
}

// Reads a slot table record into table (empty on entry); variables are looked up in owner.
bool ReadTable(StateReader& r, ScriptInstance* owner, ScriptSlotTable* table) {
  u32 ownerInstance, ownerFrame, count;
  // The owner pair is read only to step past it: ReadFrame has already set the owner of a frame's
  // table from the frame's id, and staged globals pass on their slots alone.
  if (!r.in.U32(&ownerInstance) || !r.in.U32(&ownerFrame) || !r.in.Count(&count, kMinSlot)) return false;
  // Room for every slot is made here, which is why the result of Push below is not tested.
  if (!table->slots.Reserve(count)) {
    r.outOfMemory = true;
    return false;
  }
  for (u32 i = 0; i < count; ++i) {
    ScriptValue slot{};
    // The first number is read ahead. If it is not 0xFFFFFFFF it is the count of a path, so the
    // reader goes back to the mark and ReadFunctionPath reads it again.
    ScriptByteReader mark = r.in;
    u32 ancestors;
    if (!r.in.U32(&ancestors)) return false;
    if (ancestors != kNoFrame) {
      r.in = mark;
      ScriptFunctionRecord* function;
      u32 index;
      if (!ReadFunctionPath(r, owner, &function) || !r.in.U32(&index) || index >= function->variables.count) return false;
      slot.variable = function->variables[index];
    }
    if (!r.in.U8(&slot.type) || slot.type >= SCRIPT_TYPE_COUNT) return false;
    if (slot.type == SCRIPT_STRING) {
      if (!ReadString(r, &slot)) return false;
    } else if (!r.in.U32(&slot.value)) {
      return false;
    }
    // A slot is added only when complete. After a failure the table holds the whole slots read so
    // far, strings included, and the caller frees them.
    table->slots.Push(slot);
  }
  return true;
}

// A frame being loaded, with its links still as the buffer's numbers. LinkFrames turns them into
// pointers.
struct LoadedFrame {
  ScriptFrame* frame;
  u32 parent;
  u32 child;
  u32 sharedFrame;  // the frame whose table it shares, or -1
};

// For frames that were never handed to a staged state. Only ownTable is freed: a shared table
// belongs to another frame or to an instance.
void FreeLoaded(ScriptArray<LoadedFrame>& frames) {
  for (u32 i = 0; i < frames.count; ++i) {
    ScriptTableFree(&frames[i].frame->ownTable);
    UTILS_FREE(frames[i].frame);
  }
  frames.Free();
}

// Reads record number id. The frame joins loaded before its fields are parsed, so after that a
// false return leaves it to the caller's FreeLoaded. A released frame keeps the null function,
// block and table of its zeroed memory; a live one gets them together, after the checks.
bool ReadFrame(StateReader& r, ScriptArray<LoadedFrame>& loaded, u32 id) {
  ScriptFrame* frame = static_cast<ScriptFrame*>(UTILS_CALLOC(1, sizeof(ScriptFrame)));
  if (!frame || !loaded.Push(LoadedFrame{frame, kNoFrame, kNoFrame, kNoFrame})) {
    UTILS_FREE(frame);
    r.outOfMemory = true;
    return false;
  }
  LoadedFrame& entry = loaded[loaded.count - 1];
  frame->id = id;
  frame->ownTable.ownerFrame = id;
  frame->ownTable.ownerInstance = kNoFrame;
  u32 storedId, instanceIndex;
  // The stored id must equal the record's position, which lets parent, child and owner numbers
  // serve directly as indices into loaded.
  if (!r.in.U32(&storedId) || storedId != id || !r.in.U32(&frame->callRecord) || !r.in.U32(&frame->pc) ||
      !r.in.U32(&instanceIndex) || instanceIndex >= r.engine->instances.count || !r.engine->instances[instanceIndex]) {
    return false;
  }
  // The frame may run a function of another instance than the one being loaded, so its instance
  // comes from the engine's list.
  ScriptInstance* owner = r.engine->instances[instanceIndex];
  ScriptFunctionRecord* function;
  u8 hasBlock, shares;
  if (!ReadFunctionPath(r, owner, &function) || !r.in.U8(&hasBlock)) return false;
  ScriptBlock* block = nullptr;
  if (hasBlock) {
    u32 index;
    if (!r.in.U32(&index)) return false;
    // 0xFFFFFFFF names the function's body. When the function has no further blocks, any index is
    // taken as the body.
    if (index == kNoFrame || function->blocks.count == 0) {
      block = &function->body;
    } else if (index < function->blocks.count) {
      block = function->blocks[index];
    } else {
      return false;
    }
  }
  if (!r.in.U8(&shares)) return false;
  ScriptSlotTable* table = nullptr;
  if (shares) {
    u32 ownerInstance;
    if (!r.in.U32(&ownerInstance)) return false;
    if (ownerInstance != kNoFrame) {
      if (ownerInstance >= r.engine->instances.count || !r.engine->instances[ownerInstance]) return false;
      table = &r.engine->instances[ownerInstance]->globals;
    } else {
      // The owner holds a table of its own; it is looked up once every frame is read, so that
      // buffers listing a block before its owner load too.
      u32 ownerFrame;
      if (!r.in.U32(&ownerFrame) || ownerFrame == id) return false;
      entry.sharedFrame = ownerFrame;
      table = &frame->ownTable;  // placeholder until LinkFrames
    }
  } else {
    u8 hasTable;
    if (!r.in.U8(&hasTable)) return false;
    if (hasTable) {
      if (!ReadTable(r, function->instance, &frame->ownTable)) return false;
      table = &frame->ownTable;
    }
  }
  if (!r.in.U32(&entry.parent) || !r.in.U32(&entry.child)) return false;
  if (table && block) {
    // A pc equal to the code's count is accepted: it stands just past the last op.
    if (frame->pc > block->code.count) return false;
    frame->function = function;
    frame->block = block;
    frame->table = table;
    frame->sharesSlots = shares;
  } else if (table || block) {
    return false;  // a frame has both or neither
  }
  return true;
}

// Links and chains: parent and child agree, both live, no cycle, depth within the limit, and a
// shared frame table belongs to an ancestor.
bool LinkFrames(ScriptArray<LoadedFrame>& loaded) {
  // Three passes: shared tables, then parent and child pointers, then the checks that walk those
  // pointers and so need all of them set.
  const u32 count = loaded.count;
  for (u32 i = 0; i < count; ++i) {
    const u32 owner = loaded[i].sharedFrame;
    if (owner == kNoFrame) continue;
    // An owner may not itself share, so a shared table is always reached in one hop.
    if (owner >= count || loaded[owner].sharedFrame != kNoFrame) return false;
    ScriptFrame* other = loaded[owner].frame;
    // Refuses a released owner, whose table is null, and one that runs on an instance's globals.
    if (other->table != &other->ownTable) return false;
    loaded[i].frame->table = &other->ownTable;
  }
  for (u32 i = 0; i < count; ++i) {
    LoadedFrame& e = loaded[i];
    ScriptFrame* frame = e.frame;
    for (u32 link : {e.parent, e.child}) {
      // A null table marks a released frame, which may neither have a link nor be the target of
      // one.
      if (link != kNoFrame && (link >= count || link == i || !frame->table || !loaded[link].frame->table)) return false;
    }
    frame->parent = e.parent == kNoFrame ? nullptr : loaded[e.parent].frame;
    frame->child = e.child == kNoFrame ? nullptr : loaded[e.child].frame;
  }
  for (u32 i = 0; i < count; ++i) {
    ScriptFrame* frame = loaded[i].frame;
    // Both directions must agree, so two frames cannot claim the same parent: its child can name
    // only one of them.
    if ((frame->parent && frame->parent->child != frame) || (frame->child && frame->child->parent != frame)) return false;
    u32 depth = 0;
    for (ScriptFrame* up = frame->parent; up; up = up->parent) {
      // The test against count ends a walk round a loop. Two frames that are each other's parent
      // and child pass the check above, but here depth reaches 3 with a count of 2 and fails.
      if (++depth >= SCRIPT_FRAME_DEPTH_MAX || depth > count) return false;
    }
    frame->depth = depth;
    if (loaded[i].sharedFrame != kNoFrame) {
      const ScriptFrame* owner = loaded[loaded[i].sharedFrame].frame;
      bool ancestor = false;
      for (ScriptFrame* up = frame->parent; up && !ancestor; up = up->parent) ancestor = up == owner;
      if (!ancestor) return false;
    }
  }
  return true;
}

// The order frames are written in: list order, except that a frame sharing the table of a
// function frame comes after that frame. Released frames are reused last-in first-out, so a
// block can hold a lower id than the body frame that owns its slots; the reader needs owners
// first. Ids are written as positions in this order.
bool SaveOrder(const ScriptInstance* instance, ScriptArray<u32>* order, ScriptArray<u32>* position) {
  const u32 count = instance->frames.count;
  if (!order->Reserve(count) || !position->Reserve(count)) return false;
  ScriptArray<u32> waiting;  // frames whose owner comes later, in list order
  if (!waiting.Reserve(count)) return false;
  auto put = [&](u32 id) {
    (*position)[id] = order->count;
    order->items[order->count++] = id;
  };
  // position is indexed by old id and filled in whatever order put is called, so its count is set
  // beforehand.
  position->count = count;
  for (u32 i = 0; i < count; ++i) {
    const ScriptFrame* frame = instance->frames[i];
    const ScriptSlotTable* table = frame->table;
    // With four frames where frame 1 shares the table of frame 3, frame 1 waits: the order is 0,
    // 2, 3, 1, and position gives 3 for frame 1 and 2 for frame 3.
    if (table && table != &frame->ownTable && table->ownerInstance == kNoFrame && table->ownerFrame > i) {
      waiting.items[waiting.count++] = i;
      continue;
    }
    put(i);
    for (u32 w = 0; w < waiting.count; ++w) {
      if (instance->frames[waiting[w]]->table->ownerFrame == i) put(waiting[w]);
    }
  }
  // An owner that is not in the list leaves its frames behind: they keep list order.
  for (u32 w = 0; w < waiting.count; ++w) {
    if (instance->frames[waiting[w]]->table->ownerFrame >= count) put(waiting[w]);
  }
  waiting.Free();
  return true;
}

}  // namespace

u8* ScriptSaveGlobals(ScriptEngine* engine, ScriptInstance* instance, u32* size) {
  ScriptByteWriter out(kWriteStep);
  WriteTable(out, instance->globals, instance->globals.ownerFrame);
  u8* data = out.Release(size);
  // Null data counts as out of memory only when the writer says it failed.
  ScriptStatus(engine, data || !out.Failed() ? 0 : ERR_OUT_OF_MEMORY);
  return data;
}

u8* ScriptSaveFrames(ScriptEngine* engine, ScriptInstance* instance, u32* size) {
  // Must come before SaveOrder, since the order, the positions and the records all describe the
  // frame list as this call leaves it.
  ScriptSettleFrames(engine);
  ScriptArray<u32> order, position;
  if (!SaveOrder(instance, &order, &position)) {
    order.Free();
    position.Free();
    ScriptStatus(engine, ERR_OUT_OF_MEMORY);
    return nullptr;
  }
  auto id = [&](const ScriptFrame* frame) { return frame ? position[frame->id] : kNoFrame; };
  ScriptByteWriter out(kWriteStep);
  out.U32(instance->frames.count);
  for (u32 n = 0; n < order.count; ++n) {
    const ScriptFrame* frame = instance->frames[order[n]];
    const bool live = frame->table != nullptr;
    out.U32(n);
    // A spare frame keeps the numbers of the last call it ran, which mean nothing any more:
    // saved as 0, so that two equal states save the same bytes.
    out.U32(live ? frame->callRecord : 0);
    out.U32(live ? frame->pc : 0);
    if (live) {
      out.U32(frame->function->instance->index);
      WriteAncestors(out, frame->function);
      out.U8(1);
      out.U32(frame->block->index);
    } else {
      // A spare frame still names a function, the root, because ReadFrame reads and checks a path
      // before it learns that there is no block.
      out.U32(instance->index);
      WriteAncestors(out, &instance->root);
      out.U8(0);
    }
    const bool shares = live && frame->table != &frame->ownTable;
    out.U8(shares ? 1 : 0);
    if (shares) {
      out.U32(frame->table->ownerInstance);
      if (frame->table->ownerInstance == kNoFrame) {
        const u32 owner = frame->table->ownerFrame;
        // An owner outside the list has no new position, so its number is written unchanged.
        out.U32(owner < position.count ? position[owner] : owner);
      }
    } else {
      out.U8(live ? 1 : 0);
      if (live) WriteTable(out, frame->ownTable, n);
    }
    out.U32(id(frame->parent));
    out.U32(id(frame->child));
  }
  order.Free();
  position.Free();
  u8* data = out.Release(size);
  ScriptStatus(engine, data || !out.Failed() ? 0 : ERR_OUT_OF_MEMORY);
  return data;
}

// Frees what was staged and not applied. ScriptApplyStaged empties the arrays it takes, so nothing
// is freed twice.
ScriptStagedState::~ScriptStagedState() {
  ScriptTableFree(&globals);
  for (u32 i = 0; i < frames.count; ++i) {
    ScriptTableFree(&frames[i]->ownTable);
    UTILS_FREE(frames[i]);
  }
  frames.Free();
  freeFrames.Free();
}

i32 ScriptStageGlobals(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size,
                       ScriptStagedState* staged) {
  StateReader r{engine, ScriptByteReader(buffer, size)};
  ScriptSlotTable table{};
  if (!ReadTable(r, instance, &table)) {
    ScriptTableFree(&table);
    return ScriptStatus(engine, r.outOfMemory ? ERR_OUT_OF_MEMORY : ERR_FAILED);
  }
  // Earlier staged globals are dropped only once the new ones are complete. The slot array then
  // changes hands, which is why table is not freed on this path.
  ScriptTableFree(&staged->globals);
  staged->globals.slots = table.slots;
  staged->hasGlobals = true;
  return ScriptStatus(engine, 0);
}

i32 ScriptStageFrames(ScriptEngine* engine, ScriptInstance*, const u8* buffer, u32 size, ScriptStagedState* staged) {
  // (The staged frames replace the instance's when applied.)
  ScriptSettleFrames(engine);
  StateReader r{engine, ScriptByteReader(buffer, size)};
  ScriptArray<LoadedFrame> loaded;
  u32 count;
  bool ok = r.in.Count(&count, kMinFrame) && loaded.Reserve(count);
  for (u32 i = 0; ok && i < count; ++i) ok = ReadFrame(r, loaded, i);
  ok = ok && LinkFrames(loaded);
  ScriptArray<ScriptFrame*> frames;
  ScriptArray<u32> freeFrames;
  // Both lists get their room while loaded still owns every frame, so a failure here has one owner
  // to clean up and the pushes below cannot run out.
  if (ok && (!frames.Reserve(count + 1) || !freeFrames.Reserve(count + 1))) {
    r.outOfMemory = true;
    ok = false;
  }
  if (!ok) {
    frames.Free();
    freeFrames.Free();
    FreeLoaded(loaded);
    return ScriptStatus(engine, r.outOfMemory ? ERR_OUT_OF_MEMORY : ERR_FAILED);
  }
  for (u32 i = 0; i < count; ++i) {
    frames.Push(loaded[i].frame);
    if (!loaded[i].frame->table) freeFrames.Push(i);
  }
  // Frees only the array of entries; the frames now belong to the frames list.
  loaded.Free();
  ScriptStagedState old;  // frees what an earlier stage left
  old.frames = staged->frames;
  old.freeFrames = staged->freeFrames;
  staged->frames = frames;
  staged->freeFrames = freeFrames;
  staged->hasFrames = true;
  return ScriptStatus(engine, 0);
}

// Has no way to fail, as all parsing and allocation is done by then. A caller can stage both
// globals and frames and apply them only if both succeeded.
void ScriptApplyStaged(ScriptInstance* instance, ScriptStagedState* staged) {
  if (staged->hasGlobals) {
    ScriptTableFree(&instance->globals);
    // Frames that share the globals point at this table and not at its slots, so they see the new
    // slots.
    instance->globals.slots = staged->globals.slots;
    staged->globals.slots = ScriptArray<ScriptValue>{};
    staged->hasGlobals = false;
  }
  if (staged->hasFrames) {
    ScriptFreeFrames(instance);
    instance->frames = staged->frames;
    instance->freeFrames = staged->freeFrames;
    staged->frames = ScriptArray<ScriptFrame*>{};
    staged->freeFrames = ScriptArray<u32>{};
    staged->hasFrames = false;
  }
}

i32 ScriptLoadGlobals(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size) {
  ScriptStagedState staged;
  const i32 status = ScriptStageGlobals(engine, instance, buffer, size, &staged);
  if (status >= 0) ScriptApplyStaged(instance, &staged);
  return status;
}

i32 ScriptLoadFrames(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size) {
  // On failure its destructor frees whatever the staging left, and the instance's frames are not
  // replaced.
  ScriptStagedState staged;
  const i32 status = ScriptStageFrames(engine, instance, buffer, size, &staged);
  if (status >= 0) ScriptApplyStaged(instance, &staged);
  return status;
}
