/*
 * Appends instructions to the current block while keeping the compile table in step, so a slot's
 * position here can serve as an operand. Declaring, popping and rebinding change the table first
 * and then emit through ScriptEmit, which stamps the current line. A negative status means failure
 * and is passed up to the caller.
 */
#include "ScriptCode.h"

#include "OrvaneUtils/UtilsString.h"
#include "ScriptTree.h"

i32 ScriptCompileOutOfMemory(ScriptCompileContext* ctx) {
  ScriptStatus(ctx->engine, ERR_OUT_OF_MEMORY);
  return ERR_FAILED;
}

i32 ScriptEmit(ScriptCompileContext* ctx, u32 op, u32 a, u32 b) {
  ScriptArray<ScriptInstruction>& code = ctx->block->code;
  // Adjacent pops collapse: OP_POP 2 followed by OP_POP 1 leaves one OP_POP 3, which keeps the
  // first one's line.
  if (op == OP_POP && code.count > 0 && code[code.count - 1].opcode == OP_POP) {
    code[code.count - 1].a += a;
    return 0;
  }
  if (!code.Push(ScriptInstruction{op, a, b, ctx->line})) return ScriptCompileOutOfMemory(ctx);
  return 0;
}

// A variable has at most one slot in a compile table (a declaration appends one only when there
// is none), and the position is kept in the variable when it is appended.
u32 ScriptSlotOf(const ScriptSlotTable* table, const ScriptVariable* variable) {
  const u32 p = variable->compileSlot;
  // compileSlot goes stale once its slot is popped, reused or rebound, so the position counts only
  // if the slot exists and still names this variable.
  if (p < table->slots.count && table->slots[p].variable == variable && table->slots[p].type < SCRIPT_COMMAND) return p;
  return 0xFFFFFFFFu;
}

i32 ScriptEmitDeclare(ScriptCompileContext* ctx, ScriptVariable* variable, u32* position) {
  u32 p = ScriptSlotOf(ctx->table, variable);
  if (p == 0xFFFFFFFFu) {
    ScriptValue slot{};
    // As at run time: an external name becomes a reference without a variable.
    if (variable->flags & SCRIPT_VAR_EXTERNAL) {
      // With no variable in the slot, ScriptSlotOf cannot find it, so declaring the same external
      // name again appends another slot.
      slot.type = SCRIPT_EXPORTED;
    } else {
      slot.variable = variable;
      if (variable->flags & SCRIPT_VAR_GLOBAL) slot.type = SCRIPT_POINTER;
    }
    p = ctx->table->slots.count;
    if (!ctx->table->slots.Push(slot)) return ScriptCompileOutOfMemory(ctx);
    variable->compileSlot = p;
  }
  *position = p;
  // Emitted even when the slot already existed; the operand then repeats the old position.
  return ScriptEmit(ctx, OP_DECLARE, variable->index, p);
}

i32 ScriptEmitPop(ScriptCompileContext* ctx, u32 count) {
  ScriptTableCut(ctx->table, count);
  return ScriptEmit(ctx, OP_POP, count, 0);
}

i32 ScriptEmitRef(ScriptCompileContext* ctx, u32 a, u32 b) {
  if (a < ctx->table->slots.count) {
    // ScriptSlotOf no longer matches this slot, so declaring its former variable again appends a
    // new one.
    ctx->table->slots[a].variable = nullptr;
    ctx->table->slots[a].type = SCRIPT_COMMAND;
  }
  return ScriptEmit(ctx, OP_REF, a, b);
}

i32 ScriptDeclareVariable(ScriptCompileContext* ctx, const char* name, u8 flags, ScriptVariable** out) {
  if (name) {
    if (name[0] >= '0' && name[0] <= '9') {
      return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX,
                                u"ERROR LINE %02d: The specified variable have a bad suffix number: \"%S\"", name);
    }
    if (!UtilsStrIsIdentifierA(name)) {
      return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX,
                                u"ERROR LINE %02d: The specified variable must be declared in alphanumeric: \"%S\"",
                                name);
    }
  }
  *out = ScriptNewVariable(ctx->function, name, flags, ctx->line);
  return *out ? 0 : ScriptCompileOutOfMemory(ctx);
}

i32 ScriptDeclareTemporary(ScriptCompileContext* ctx, ScriptVariable** out, u32* position) {
  i32 status = ScriptDeclareVariable(ctx, nullptr, SCRIPT_VAR_DECLARED, out);
  if (status < 0) return status;
  return ScriptEmitDeclare(ctx, *out, position);
}

i32 ScriptEnterBlock(ScriptCompileContext* ctx, u32 kind, ScriptBlock** out) {
  ScriptBlock* block = ScriptNewBlock(ctx->function, kind, ctx->block, ctx->table->slots.count);
  if (!block) return ScriptCompileOutOfMemory(ctx);
  // Must precede the switch of ctx->block: OP_ENTER belongs in the enclosing block, which also
  // stays current if this fails.
  const i32 status = ScriptEmit(ctx, OP_ENTER, ctx->function->index, block->index);
  if (status < 0) return status;
  ctx->block = block;
  if (out) *out = block;
  return 0;
}
