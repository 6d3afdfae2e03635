// The statement compiler: ScriptCompileBuffer's source path, the statement dispatch, the
// declarations and control statements, the resolve pass and the link pass.
#include <cstring>

#include "Kest/ScriptCompiledFile.h"
#include "Kest/ScriptCompiler.h"
#include "ScriptCode.h"
#include "ScriptFiles.h"
#include "ScriptTree.h"

namespace {

// True only for a token that is exactly this one character, so "==" does not pass for '='. A null
// token, the end of the list, gives false.
bool IsStatementOp(const char* t, char c) { return t && t[0] == c && t[1] == 0; }

bool IsLoop(const ScriptBlock* block) { return block->kind == SCRIPT_BLOCK_FOR || block->kind == SCRIPT_BLOCK_WHILE; }

// var-declaration := "var" NAME ( "=" expression )? ";"  (cursor on NAME; not moved).
// initialise false: only the declaration (a for loop's first clause initialises it).
i32 CompileVar(ScriptCompileContext* ctx, ScriptCursor cursor, bool initialise) {
  const char* name = cursor.Peek();
  const char* after = cursor.Peek(1);
  if (!name || !(IsStatementOp(after, '=') || IsStatementOp(after, ';'))) {
    return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Left operand must be l-value");
  }
  bool ends = false;
  // The closing ';' is looked for before anything is declared, so a statement without it adds no
  // variable.
  for (u32 i = 1; cursor.Peek(i); ++i) ends = ends || IsStatementOp(cursor.Peek(i), ';');
  if (!ends) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: The specified line must end with ';'");
  const u32 hash = ScriptHashName(name);
  // The search goes outwards through every enclosing function, so a local may not reuse a name
  // already declared around it: with a global i, "var i;" inside a function is an error.
  for (ScriptFunctionRecord* scope = ctx->function; scope; scope = scope->enclosing) {
    if (ScriptFindVariable(scope, name, hash, SCRIPT_VAR_DECLARED)) {
      return ScriptCompileError(ctx, SCRIPT_ERR_TWICE,
                                u"ERROR LINE %02d: The specified variable was initialized more than once: \"%S\"", name);
    }
  }
  ScriptVariable* variable;
  u32 slot;
  i32 status = ScriptDeclareVariable(ctx, name, ctx->declFlags, &variable);
  if (status < 0 || (status = ScriptEmitDeclare(ctx, variable, &slot)) < 0) return status;
  // The cursor is still on the name, so "var a = 1;" compiles "a = 1" as an ordinary assignment to
  // the slot just declared. The value that the expression leaves is then popped.
  if (initialise && (IsStatementOp(after, '=') || IsStatementOp(cursor.Peek(2), '='))) {
    if ((status = ScriptCompileExpression(ctx, &cursor, 0xFFFFFFFFu, false, 1)) < 0) return status;
    status = ScriptEmitPop(ctx, 1);
  }
  return status;
}

// function-declaration := "function" NAME "(" ( "var"? NAME ","? )* ")" "{"  (cursor on NAME).
// The body follows up to the matching "}".
i32 CompileFunction(ScriptCompileContext* ctx, ScriptCursor cursor) {
  const char* name = cursor.Peek();
  if (!name) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Left operand must be l-value");
  const u32 hash = ScriptHashName(name);
  // A record made by a call that came before the declaration is turned into the function itself,
  // so references to that record stay good.
  ScriptFunctionRecord* function = ScriptFindVisibleFunction(ctx->function, name, hash, SCRIPT_FN_FORWARD);
  if (function) {
    function->flags = ctx->declFlags;
  } else if (ScriptFindVisibleFunction(ctx->function, name, hash, SCRIPT_FN_DECLARED)) {
    return ScriptCompileError(ctx, SCRIPT_ERR_BODY, u"ERROR LINE %02d: The specified function already has a body: \"%S\"",
                              name);
  } else if (name[0] >= '0' && name[0] <= '9') {
    return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX,
                              u"ERROR LINE %02d: The specified function have a bad suffix number: \"%S\"", name);
  } else if (!(function = ScriptNewFunction(ctx->function, name, ctx->declFlags, ctx->line))) {
    return ScriptCompileOutOfMemory(ctx);
  }
  i32 status = ScriptCheckNesting(ctx, ctx->scopes.count + 1);
  if (status < 0) return status;
  // Keeps the surrounding function, block and table until CompileBlockEnd takes them back at the
  // "}" of the body.
  if (!ctx->scopes.Push(ScriptScope{ctx->function, ctx->block, ctx->table})) return ScriptCompileOutOfMemory(ctx);
  // The table must be empty here so that the result, declared first, gets slot 0, where
  // CompileReturn sends its value.
  ScriptTableCut(&function->table, function->table.slots.count);
  ctx->table = &function->table;
  ctx->function = function;
  ctx->block = &function->body;
  function->paramCount = 0;
  // The result, then one variable per parameter, each bound to the caller's call slot.
  ScriptVariable* variable;
  u32 slot;
  // The second operand of OP_BIND is the call slot's number: 0 for the result, then 1 and up for
  // the parameters. For f(a, b) the binds are 0, 1 and 2, and paramCount ends at 3 because it
  // includes the result.
  if ((status = ScriptDeclareVariable(ctx, nullptr, SCRIPT_VAR_DECLARED, &variable)) < 0 ||
      (status = ScriptEmitDeclare(ctx, variable, &slot)) < 0 || (status = ScriptEmit(ctx, OP_BIND, slot, 0)) < 0) {
    return status;
  }
  function->paramCount = 1;
  for (cursor.Skip(1); const char* t = cursor.Peek(); cursor.Skip(1)) {
    // Punctuation and "var" are passed over wherever they stand and any other token is a parameter
    // name, so "(var a, b)" and "(a b)" declare the same two.
    if (IsStatementOp(t, ',') || IsStatementOp(t, '(') || IsStatementOp(t, ')') || IsStatementOp(t, '{') || std::strcmp(t, "var") == 0) continue;
    if ((status = ScriptDeclareVariable(ctx, t, SCRIPT_VAR_DECLARED, &variable)) < 0 ||
        (status = ScriptEmitDeclare(ctx, variable, &slot)) < 0 ||
        (status = ScriptEmit(ctx, OP_BIND, slot, function->paramCount)) < 0) {
      return status;
    }
    ++function->paramCount;
  }
  return 0;
}

// if-statement := ("if" | "else" "if" | "while") "(" condition ")" body
i32 CompileConditional(ScriptCompileContext* ctx, ScriptCursor* cursor, u32 kind, const wchar* missing) {
  if (!cursor->Is(0, '(')) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, missing);
  cursor->Skip(1);
  ScriptVariable* condition;
  u32 slot;
  i32 status;
  // The block is entered before the condition is compiled, so the condition's code and the
  // OP_LEAVEZERO that tests it belong to the new block, and leaving on zero skips the body that
  // follows in it.
  if ((status = ScriptEnterBlock(ctx, kind, nullptr)) < 0 ||
      (status = ScriptDeclareTemporary(ctx, &condition, &slot)) < 0 ||
      (status = ScriptCompileExpression(ctx, cursor, slot, true, 1)) < 0 ||
      (status = ScriptEmit(ctx, OP_LEAVEZERO, slot, 0)) < 0) {
    return status;
  }
  // A while drops its condition's slot right after the test, ahead of the body. An if or else if
  // keeps it until the block ends, where CompileBlockEnd cuts the table back to entryCount.
  return kind == SCRIPT_BLOCK_WHILE ? ScriptEmitPop(ctx, 1) : 0;
}

// for-statement := "for" "(" ("var" declaration | expression) ";" condition ";" expression ")" body
i32 CompileFor(ScriptCompileContext* ctx, ScriptCursor* cursor) {
  if (!cursor->Is(0, '(')) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Missing '(' after 'if' command");
  cursor->Skip(1);
  bool declared = false;
  i32 status;
  if (cursor->Peek() && std::strcmp(cursor->Peek(), "var") == 0) {
    cursor->Skip(1);
    // CompileVar works on a copy of the cursor and only declares here. The cursor stays on the
    // name, and the expression below compiles "i = 0" as the first clause, just as it does without
    // "var".
    if ((status = CompileVar(ctx, *cursor, false)) < 0) return status;
    declared = true;
  }
  // The value this leaves is not popped here: it stays below the loop and is counted in popCount.
  if ((status = ScriptCompileExpression(ctx, cursor, 0xFFFFFFFFu, false, 1)) < 0) return status;
  if (!cursor->Is(0, ';')) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Missing ';' before ')'");
  cursor->Skip(1);
  ScriptBlock* loop;
  ScriptVariable* condition;
  u32 slot;
  // The loop block's own code is the condition, its test, an OP_ENTER of the body and, added by
  // CompileBlockEnd, an OP_ENTER of the step. The first clause was compiled before this block was
  // entered, so it is not part of what repeats.
  if ((status = ScriptEnterBlock(ctx, SCRIPT_BLOCK_FOR, &loop)) < 0 ||
      (status = ScriptDeclareTemporary(ctx, &condition, &slot)) < 0 ||
      (status = ScriptCompileExpression(ctx, cursor, slot, true, 1)) < 0 ||
      (status = ScriptEmit(ctx, OP_LEAVEZERO, slot, 0)) < 0 || (status = ScriptEmitPop(ctx, 1)) < 0) {
    return status;
  }
  if (!cursor->Is(0, ';')) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Missing ';' before ')'");
  cursor->Skip(1);
  // Body and step are both children of the loop block, and each records the slot count of this
  // moment, after the condition has been popped.
  ScriptBlock* body = ScriptNewBlock(ctx->function, SCRIPT_BLOCK_PLAIN, loop, ctx->table->slots.count);
  if (!body) return ScriptCompileOutOfMemory(ctx);
  if ((status = ScriptEmit(ctx, OP_ENTER, ctx->function->index, body->index)) < 0) return status;
  ScriptBlock* step = ScriptNewBlock(ctx->function, SCRIPT_BLOCK_PLAIN, loop, ctx->table->slots.count);
  if (!step) return ScriptCompileOutOfMemory(ctx);
  // The third clause runs after the body but its tokens are at hand now, so it is compiled at once
  // into a block of its own, which stepBlock remembers.
  ctx->block = step;
  if ((status = ScriptCompileExpression(ctx, cursor, 0xFFFFFFFFu, false, 1)) < 0 || (status = ScriptEmitPop(ctx, 1)) < 0) {
    return status;
  }
  loop->stepBlock = step->index;
  // What the first clause left for after the loop: its value, and the variable if it declared one.
  // "for (var i = 0; ...)" gives 2, "for (i = 0; ...)" gives 1.
  loop->popCount = declared ? 2 : 1;
  // The statements that follow, up to the matching "}", go into the body.
  ctx->block = body;
  return 0;
}

// break-statement := "break" ";"  /  continue-statement := "continue" ";"
i32 CompileLoopExit(ScriptCompileContext* ctx, u32 op, const wchar* outside) {
  // The walk stays within the current function, since a function's body has no parent: a break in
  // a function declared inside a loop is refused. The search is only a check; the op emitted is
  // the same whichever loop is found.
  for (ScriptBlock* block = ctx->block; block; block = block->parent) {
    if (IsLoop(block)) return ScriptEmit(ctx, op, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, outside);
}

// return-statement := "return" expression? ";"
i32 CompileReturn(ScriptCompileContext* ctx, ScriptCursor* cursor) {
  ScriptVariable* temporary;
  u32 slot;
  // The temporary is the target of the expression. Inside a function it must be made a reference
  // to slot 0 before the expression is compiled, so that the value goes through it into the
  // result.
  i32 status = ScriptDeclareTemporary(ctx, &temporary, &slot);
  // Inside a function the value goes to the result (slot 0); the top level has no result slot
  // (its slot 0 is the first global).
  if (status >= 0 && ctx->function->enclosing) status = ScriptEmitRef(ctx, slot, 0);
  if (status < 0 || (status = ScriptCompileExpression(ctx, cursor, slot, true, 1)) < 0 ||
      (status = ScriptEmit(ctx, OP_RETURN, 0, 0)) < 0) {
    return status;
  }
  // Set by any return statement, one without an expression included.
  ctx->function->hasResult = 1;
  return 0;
}

// "}": ends the current block, a for loop with its body, or a function body.
i32 CompileBlockEnd(ScriptCompileContext* ctx) {
  ScriptBlock* block = ctx->block;
  // The header of a for opened two blocks, the loop and its body, but one "}" closes them. Moving
  // to the loop block first puts the OP_ENTER of the step in the loop's code, after that of the
  // body. A plain block nested in the body has the body as its parent and so closes alone.
  if (block->parent && block->parent->kind == SCRIPT_BLOCK_FOR) block = ctx->block = block->parent;
  i32 status = 0;
  if (block->stepBlock != 0xFFFFFFFFu && (status = ScriptEmit(ctx, OP_ENTER, ctx->function->index, block->stepBlock)) < 0) {
    return status;
  }
  // Drops the slots declared inside the block, so that slot numbers given after it continue from
  // the count it was entered with.
  if (ctx->table->slots.count > block->entryCount) {
    ScriptTableCut(ctx->table, ctx->table->slots.count - block->entryCount);
  }
  if (block->parent) {
    ctx->block = block->parent;
  } else {
    // A block without a parent is a function's body or the top level. Only a function has a saved
    // scope, so an empty list means a "}" that closes nothing.
    if (ctx->scopes.count == 0) {
      return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: The '}' command are too many");
    }
    ScriptTableCut(&ctx->function->table, ctx->function->table.slots.count);
    const ScriptScope scope = ctx->scopes[--ctx->scopes.count];
    ctx->function = scope.function;
    ctx->block = scope.block;
    ctx->table = scope.table;
  }
  // Emitted once ctx->block has moved outwards, so the pop lands in the code around the loop and
  // not in the code that repeats. block still points to the one that ended.
  return block->popCount ? ScriptEmitPop(ctx, block->popCount) : 0;
}

// statement := "export"? ("var" ... | "function" ...) | if | else if | else | for | while
//            | break | continue | return | "{" | "}" | expression ";"
i32 CompileTokens(ScriptCompileContext* ctx, ScriptCursor* cursor) {
  // Reset for each statement, so that an "export" does not carry over to the next.
  ctx->declFlags = SCRIPT_VAR_DECLARED;
  const char* t = cursor->Peek();
  if (!t) return 0;
  // Looks at the cursor anew on each call, so it follows the keywords skipped below, and is false
  // at the end of the tokens.
  auto is = [&](const char* keyword) { return cursor->Peek() && std::strcmp(cursor->Peek(), keyword) == 0; };
  if (is("export")) {
    // Only the root has no enclosing function, so exports are limited to the top level.
    if (ctx->function->enclosing) {
      return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX,
                                u"ERROR LINE %02d: The 'export' command cannot be used in a function");
    }
    ctx->declFlags = SCRIPT_VAR_DECLARED | SCRIPT_VAR_EXPORTED;
    cursor->Skip(1);
    if (!cursor->Peek()) return 0;
  }
  if (is("var")) {
    cursor->Skip(1);
    return CompileVar(ctx, *cursor, true);
  }
  if (is("function")) {
    cursor->Skip(1);
    return CompileFunction(ctx, *cursor);
  }
  if (is("if")) {
    cursor->Skip(1);
    return CompileConditional(ctx, cursor, SCRIPT_BLOCK_IF, u"ERROR LINE %02d: Missing '(' after 'if' command");
  }
  if (is("else")) {
    cursor->Skip(1);
    // "else if" becomes one block of its own kind and not an if inside an else, so a single "}"
    // closes it.
    if (is("if")) {
      cursor->Skip(1);
      return CompileConditional(ctx, cursor, SCRIPT_BLOCK_ELSE_IF, u"ERROR LINE %02d: Missing '(' after 'else if' command");
    }
    return ScriptEnterBlock(ctx, SCRIPT_BLOCK_ELSE, nullptr);
  }
  if (is("for")) {
    cursor->Skip(1);
    return CompileFor(ctx, cursor);
  }
  if (is("while")) {
    cursor->Skip(1);
    return CompileConditional(ctx, cursor, SCRIPT_BLOCK_WHILE, u"ERROR LINE %02d: Missing '(' after 'while' command");
  }
  if (is("break")) {
    return CompileLoopExit(ctx, OP_BREAK, u"ERROR LINE %02d: Illegal 'break' command outside 'while' or 'for' blocks");
  }
  if (is("continue")) {
    return CompileLoopExit(ctx, OP_CONTINUE,
                           u"ERROR LINE %02d: Illegal 'continue' command outside 'while' or 'for' blocks");
  }
  if (is("return")) {
    cursor->Skip(1);
    return CompileReturn(ctx, cursor);
  }
  if (is("{")) return ScriptEnterBlock(ctx, SCRIPT_BLOCK_PLAIN, nullptr);
  if (is("}")) return CompileBlockEnd(ctx);
  // Whatever the expression leaves is popped, so a statement's value does not stay on the table.
  i32 status = ScriptCompileExpression(ctx, cursor, 0xFFFFFFFFu, false, 1);
  return status < 0 ? status : ScriptEmitPop(ctx, 1);
}

i32 CompileText(ScriptCompileContext* ctx, const char* text, u32 length) {
  // The token list belongs to the context and is filled again for each text, so a cursor is good
  // only until the next call.
  if (!ScriptTokenize(text, length, &ctx->tokens)) return ScriptCompileOutOfMemory(ctx);
  ScriptCursor cursor{ctx->tokens.list.items, 0};
  return CompileTokens(ctx, &cursor);
}

// One statement; a header with a one-statement body is compiled as header + "{", the body
// (itself perhaps a header), and "}".
i32 CompileStatement(ScriptCompileContext* ctx, const char* text, u32 length, u32 depth) {
  i32 status = ScriptCheckNesting(ctx, depth);
  if (status < 0) return status;
  u32 headEnd;
  // Without a header that lacks its braces, the text is compiled as it stands.
  if (!ScriptBraceBody(text, length, &headEnd)) return CompileText(ctx, text, length);
  // Two bytes more than the header: the added "{" and the closing NUL, which the length passed to
  // CompileText leaves out.
  char* head = static_cast<char*>(UTILS_ALLOC(headEnd + 2));
  if (!head) return ScriptCompileOutOfMemory(ctx);
  std::memcpy(head, text, headEnd);
  head[headEnd] = '{';
  head[headEnd + 1] = 0;
  status = CompileText(ctx, head, headEnd + 1);
  UTILS_FREE(head);
  // "while (a) if (b) c = 1;" is compiled as "while (a) {", then by this call at depth 2 as "if
  // (b) {", "c = 1;" and "}", and last the outer "}". The depth is what ScriptCheckNesting limits,
  // so a long chain of headers cannot recurse without end.
  if (status >= 0) status = CompileStatement(ctx, text + headEnd, length - headEnd, depth + 1);
  if (status >= 0) status = CompileText(ctx, "}", 1);
  return status;
}

i32 StatementSink(void* context, const char* text, u32 length, u32 line) {
  auto* ctx = static_cast<ScriptCompileContext*>(context);
  // Set once for the whole statement, so errors in any of the pieces CompileStatement makes of it
  // report the same line.
  ctx->line = line;
  return CompileStatement(ctx, text, length, 1);
}

// Forward references become references by name (flag 16) when a function of that name is
// visible from where they were made, else references to the parents' exported functions.
void ResolveCalls(ScriptFunctionRecord* function) {
  // Run after the whole source is compiled, so a function declared further down than its call is
  // found. Each name is looked up from the function that holds the forward record, and nested
  // functions are then treated likewise.
  for (u32 i = 0; i < function->functions.count; ++i) {
    ScriptFunctionRecord* f = function->functions[i];
    if (f->flags & SCRIPT_FN_FORWARD) {
      ScriptFunctionRecord* found = ScriptFindVisibleFunction(function, f->name, f->nameHash, SCRIPT_FN_DECLARED);
      f->flags = static_cast<u8>((f->flags & ~SCRIPT_FN_FORWARD) | (found ? SCRIPT_FN_RESOLVED : SCRIPT_FN_PARENT));
      // Null for a function left to the parents, which LinkFunctions looks for by name.
      f->cacheTarget = found;
    }
    ResolveCalls(f);
  }
}

i32 LinkFunctions(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function) {
  for (u32 i = 0; i < function->functions.count; ++i) {
    ScriptFunctionRecord* f = function->functions[i];
    // Only a check: the parent function found is not kept, as the null last argument shows. A
    // record passes when it refers to no parent or when one of them has the name now.
    const bool missing = (f->flags & SCRIPT_FN_FORWARD) ||
                         ((f->flags & SCRIPT_FN_PARENT) && !ScriptFindParentFunction(instance, f->name, f->nameHash, nullptr));
    if (missing) {
      return ScriptFail(engine, SCRIPT_ERR_NO_FUNCTION, u"ERROR LINE %02d: The specified function is missing: \"%S\"",
                        f->line, f->name ? f->name : "(null)");
    }
    const i32 status = LinkFunctions(engine, instance, f);
    if (status < 0) return status;
  }
  return 0;
}

i32 LinkVariables(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function) {
  for (u32 i = 0; i < function->variables.count; ++i) {
    ScriptVariable* v = function->variables[i];
    ScriptInstance* owner;
    u32 position;
    // As with functions, the owner and position found are dropped; only a failed search matters.
    if ((v->flags & SCRIPT_VAR_EXTERNAL) && !ScriptFindParentGlobal(instance, v->name, v->nameHash, &owner, &position)) {
      return ScriptFail(engine, SCRIPT_ERR_NO_VARIABLE, u"ERROR LINE %02d: The specified variable is missing: \"%S\"",
                        v->line, v->name ? v->name : "(null)");
    }
  }
  for (u32 i = 0; i < function->functions.count; ++i) {
    const i32 status = LinkVariables(engine, instance, function->functions[i]);
    if (status < 0) return status;
  }
  return 0;
}

i32 CompileSource(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size) {
  if (!ScriptBuildAncestors(&instance->root)) return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  ScriptCompileContext ctx{};
  ctx.engine = engine;
  ctx.instance = instance;
  // The top level is compiled as the root's body with the instance's globals as its slot table, so
  // a top-level variable's slot is its position in the globals.
  ctx.function = &instance->root;
  ctx.block = &instance->root.body;
  ctx.table = &instance->globals;
  u32 lastLine = 1;
  bool trailing = false;
  i32 status = ScriptCutStatements(reinterpret_cast<const char*>(buffer), size, StatementSink, &ctx, &lastLine, &trailing);
  // Text left over after the last complete statement is an error, reported at the last line
  // reached.
  if (status >= 0 && trailing) {
    ctx.line = lastLine;
    status = ScriptCompileError(&ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: The specified line must end with ';'");
  }
  if (status >= 0) instance->state = 1;
  // From here on the steps are the same for success and failure, so a failed compile also ends
  // with empty globals and with its forward references settled.
  ctx.scopes.Free();
  ctx.tokens.Free();
  // The compile-time mirror of the globals is dropped: the first run of the top level fills them.
  ScriptTableCut(&instance->globals, instance->globals.slots.count);
  ResolveCalls(&instance->root);
  return status;
}

}  // namespace

i32 ScriptCompileBuffer(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size) {
  engine->lastStatus = 0;
  if (ScriptInstanceReset(engine, instance, false) < 0) return ScriptStatus(engine, ERR_FAILED);
  // The host functions are added to the root before the buffer is looked at, so they come ahead of
  // the functions it brings. hostIndex ties each record to its entry in hosts.
  for (u32 i = 0; i < instance->hosts.count; ++i) {
    ScriptFunctionRecord* f = ScriptNewFunction(&instance->root, instance->hosts[i]->name, SCRIPT_FN_EXPORTED, 0);
    if (!f) return ScriptStatus(engine, ERR_FAILED);
    f->hasResult = 1;
    f->hostIndex = i;
  }
  i32 status;
  // The size is tested first because the mark takes four bytes. A shorter buffer, or one that
  // starts otherwise, is taken as source text.
  if (size >= 4 && UtilsReadU32(buffer) == SCRIPT_COMPILED_MAGIC) {
    status = ScriptReadCompiled(engine, instance, buffer, size);
    if (status >= 0) instance->state = 1;
  } else {
    status = CompileSource(engine, instance, buffer, size);
  }
  if (status >= 0) return ScriptStatus(engine, 0);
  // lastStatus was cleared on entry, so a negative value here was set by the failure itself and is
  // kept; otherwise the returned status takes its place.
  if (static_cast<i32>(engine->lastStatus) >= 0) engine->lastStatus = static_cast<u32>(status);
  return status;
}

i32 ScriptCompileFile(ScriptEngine* engine, ScriptInstance* instance, const wchar* path) {
  u8* data;
  u32 size;
  i32 status = ScriptReadWholeFile(path, &data, &size);
  if (status < 0) return ScriptStatus(engine, status);
  status = ScriptCompileBuffer(engine, instance, data, size);
  // The file's bytes go as soon as the compile returns, whatever its status.
  UTILS_FREE(data);
  return status;
}

// Looks names up in the instance's parents, so they must be in place and compiled before this is
// called. Functions are checked before variables, and the first missing name ends the link with
// its error.
i32 ScriptLink(ScriptEngine* engine, ScriptInstance* instance) {
  i32 status = LinkFunctions(engine, instance, &instance->root);
  if (status >= 0) status = LinkVariables(engine, instance, &instance->root);
  return status < 0 ? status : ScriptStatus(engine, 0);
}
