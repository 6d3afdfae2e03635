// Internal: the compile context and the code emitter. The compile table mirrors, instruction
// by instruction, the slots the run-time frame will hold, so that slot positions can be
// emitted as operands: OP_DECLARE appends or reuses the variable's slot, OP_POP removes the top
// slots, OP_REF unbinds its target slot (as at run time).
#pragma once

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptOpcodes.h"
#include "ScriptLexer.h"

// Where compilation continues after a nested function's body ends.
struct ScriptScope {
  ScriptFunctionRecord* function;
  ScriptBlock* block;
  ScriptSlotTable* table;
};

struct ScriptCompileContext {
  ScriptEngine* engine;
  ScriptInstance* instance;
  ScriptFunctionRecord* function;  // current function
  ScriptBlock* block;              // current block
  ScriptSlotTable* table;          // current compile table
  u32 line;                        // line of the statement being compiled
  u8 declFlags;                    // 1, or 3 after "export"
  ScriptArray<ScriptScope> scopes; // enclosing functions whose bodies are open
  u32 depth;                       // nesting of braced bodies being compiled
  ScriptTokens tokens;             // the statement being compiled
};

// A token cursor over one statement.
struct ScriptCursor {
  char** tokens;  // null-terminated list
  u32 at;
  const char* Peek(u32 ahead = 0) const {
    for (u32 i = 0; i < ahead; ++i) {
      if (!tokens[at + i]) return nullptr;
    }
    return tokens[at + ahead];
  }
  bool Is(u32 ahead, char c) const {
    const char* t = Peek(ahead);
    return t && t[0] == c && t[1] == 0;
  }
  void Skip(u32 n) {
    for (u32 i = 0; i < n && tokens[at]; ++i) ++at;
  }
};

// Allocation failure: status ERR_OUT_OF_MEMORY in the engine, ERR_FAILED answered.
i32 ScriptCompileOutOfMemory(ScriptCompileContext* ctx);
// "ERROR LINE %02d: " + the message, with the statement's line first.
template <class... A>
i32 ScriptCompileError(ScriptCompileContext* ctx, i32 status, const wchar* format, const A&... args) {
  return ScriptFail(ctx->engine, status, format, ctx->line, args...);
}

// Appends {op, a, b, line} to the current block; an OP_POP right after an OP_POP is merged.
i32 ScriptEmit(ScriptCompileContext* ctx, u32 op, u32 a, u32 b);
// OP_DECLARE for the variable; *position receives its slot in the compile table.
i32 ScriptEmitDeclare(ScriptCompileContext* ctx, ScriptVariable* variable, u32* position);
// OP_POP count, removing as many slots from the compile table.
i32 ScriptEmitPop(ScriptCompileContext* ctx, u32 count);
// OP_REF a, b: slot a refers to slot b and belongs to no variable from then on.
i32 ScriptEmitRef(ScriptCompileContext* ctx, u32 a, u32 b);
// The position of the variable's slot in the compile table, or -1.
u32 ScriptSlotOf(const ScriptSlotTable* table, const ScriptVariable* variable);

// A variable of the current function with the name rules (digit first: "bad suffix number";
// not alphanumeric: "must be declared in alphanumeric"); null name = anonymous.
i32 ScriptDeclareVariable(ScriptCompileContext* ctx, const char* name, u8 flags, ScriptVariable** out);
// An anonymous flag-1 variable with its OP_DECLARE; *position receives its slot.
i32 ScriptDeclareTemporary(ScriptCompileContext* ctx, ScriptVariable** out, u32* position);
// Creates a block of the current function (entry count = the compile table's count), emits
// OP_ENTER for it in the current block and makes it current.
i32 ScriptEnterBlock(ScriptCompileContext* ctx, u32 kind, ScriptBlock** out);

// The expression compiler: tokens from the cursor into the accumulator slot (a new temporary
// when -1), leaving the cursor on the token that ended the expression (';', ')', ',' or '{' of its
// own level) or at the end. valueUsed false: the value is thrown away, so an assignment need not
// copy it into the accumulator.
i32 ScriptCompileExpression(ScriptCompileContext* ctx, ScriptCursor* cursor, u32 accumulator, bool valueUsed,
                            u32 depth);
// "ERROR LINE %02d: Nesting deeper than %d levels" when depth passes SCRIPT_NESTING_MAX.
i32 ScriptCheckNesting(ScriptCompileContext* ctx, u32 depth);
