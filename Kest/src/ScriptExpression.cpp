// The expression compiler. There is no operator precedence: operands combine strictly from
// left to right into an accumulator slot, each with the operator before it; parentheses give a
// nested accumulator. An assignment ("x = e", "x += e", "x -= e", "x *= e", "x /= e") takes the
// whole rest of its level as its right side, evaluates it into a temporary and only then writes
// the target; "x++" and "x--" give the old value and then step x.
#include <cstring>

#include "OrvaneUtils/UtilsString.h"
#include "ScriptCode.h"
#include "ScriptTree.h"

namespace {

bool IsOp(const char* t, char c) { return t && t[0] == c && t[1] == 0; }
bool EndsExpression(const char* t) { return !t || t[0] == ';' || t[0] == ')' || t[0] == ',' || t[0] == '{'; }
bool IsLiteral(const char* t) { return t[0] == '"' || (t[0] >= '0' && t[0] <= '9'); }
bool IsOperatorStart(char c) {
  switch (c) {
    case '!': case '&': case '|': case '^': case '*': case '/': case '+': case '-': case '<': case '>': case '=': case '(':
      return true;
    default:
      return false;
  }
}

struct Expression {
  ScriptCompileContext* ctx;
  ScriptCursor* cursor;
  u32 acc;
  u32 pending = OP_ASSIGN;
  bool operandSeen = false;  // an operand token was read
  bool termSeen = false;     // any term was applied (also parentheses and calls)
  bool valueUsed;
  u32 depth;
};

// The accumulator takes v's slot with the pending operator; temporaries, literals and call
// slots are popped right after.
i32 Apply(Expression& e, const ScriptVariable* v, u32 position) {
  ScriptCompileContext* ctx = e.ctx;
  const u32 count = ctx->table->slots.count;
  if (e.acc >= count || position >= count) {
    return ScriptCompileError(ctx, SCRIPT_ERR_INTERNAL,
                              u"ERROR LINE %02d: Internal error \"index_ret >= tab_variable_stack_current || "
                              u"index_in >= tab_variable_stack_current\"");
  }
  i32 status = ScriptEmit(ctx, e.pending, e.acc, position);
  if (status >= 0 && (!v->name || (v->flags & SCRIPT_VAR_CALL))) status = ScriptEmitPop(ctx, 1);
  e.pending = OP_ASSIGN;
  e.termSeen = true;
  return status;
}

i32 ReadLiteral(ScriptCompileContext* ctx, const char* token, ScriptVariable** out) {
  i32 status = ScriptDeclareVariable(ctx, nullptr, SCRIPT_VAR_DECLARED, out);
  if (status < 0) return status;
  ScriptVariable* v = *out;
  if (token[0] == '"') {
    const char* last = std::strrchr(token, '"');
    const size_t length = last > token ? static_cast<size_t>(last - token - 1) : 0;
    if (length > SCRIPT_STRING_MAX) {
      return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: String longer than %d bytes",
                                SCRIPT_STRING_MAX);
    }
    v->constType = SCRIPT_STRING;
    v->constValue = static_cast<u32>(length);
    v->constString = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(length + 1)));
    if (!v->constString) return ScriptCompileOutOfMemory(ctx);
    std::memcpy(v->constString, token + 1, length);
    v->constString[length] = 0;
  } else if (std::strchr(token, '.')) {
    v->constType = SCRIPT_FLOAT;
    v->constValue = ScriptFloatToULong(static_cast<f32>(UtilsStrToDoubleA(token)));
  } else {
    // Leading decimal digits; values above 0xFFFFFFFF saturate.
    u64 value = 0;
    for (const char* p = token; *p >= '0' && *p <= '9'; ++p) {
      value = value * 10 + static_cast<u64>(*p - '0');
      if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    v->constType = SCRIPT_ULONG;
    v->constValue = static_cast<u32>(value);
  }
  return 0;
}

// A name: a variable of the current function, else a top-level variable (a new global
// reference), else a name a parent exports (a new external).
i32 ReadName(ScriptCompileContext* ctx, const char* name, ScriptVariable** out) {
  const u32 hash = ScriptHashName(name);
  ScriptFunctionRecord* fn = ctx->function;
  *out = ScriptFindVariable(fn, name, hash, SCRIPT_VAR_DECLARED);
  if (*out) return 0;
  ScriptFunctionRecord* root = &ctx->instance->root;
  if (fn != root) {
    if (ScriptVariable* global = ScriptFindVariable(root, name, hash, SCRIPT_VAR_DECLARED | SCRIPT_VAR_EXPORTED)) {
      *out = ScriptNewVariable(fn, name, SCRIPT_VAR_GLOBAL, ctx->line);
      if (!*out) return ScriptCompileOutOfMemory(ctx);
      (*out)->cacheIndex = global->index;
      return 0;
    }
  }
  if (ScriptParentExportsVariable(ctx->instance, name, hash)) {
    *out = ScriptNewVariable(fn, name, SCRIPT_VAR_EXTERNAL, ctx->line);
    return *out ? 0 : ScriptCompileOutOfMemory(ctx);
  }
  return ScriptCompileError(ctx, SCRIPT_ERR_NO_VARIABLE, u"ERROR LINE %02d: The specified variable is missing: \"%S\"",
                            name);
}

// The call slot "_%s_%d_" of a call: a flag-32 variable of that name whose slot is not in use,
// else a new one (so a call nested in another call of the same function has its own slots).
i32 CallSlot(ScriptCompileContext* ctx, const char* function, u32 number, ScriptVariable** out) {
  char name[300];
  ScriptFormatSlotName(name, sizeof(name), function, number);
  const u32 hash = ScriptHashName(name);
  ScriptFunctionRecord* fn = ctx->function;
  for (ScriptVariable* v = ScriptFindVariable(fn, name, hash, SCRIPT_VAR_CALL); v; v = ScriptPreviousSameName(v)) {
    if ((v->flags & SCRIPT_VAR_CALL) && ScriptSlotOf(ctx->table, v) == 0xFFFFFFFFu) {
      *out = v;
      return 0;
    }
  }
  *out = ScriptNewVariable(fn, name, SCRIPT_VAR_CALL, ctx->line);
  return *out ? 0 : ScriptCompileOutOfMemory(ctx);
}

// The function record a call of that name goes through, in the current function's own list.
i32 FindCallee(ScriptCompileContext* ctx, const char* name, ScriptFunctionRecord** out) {
  ScriptFunctionRecord* fn = ctx->function;
  const u32 hash = ScriptHashName(name);
  *out = ScriptFindFunction(fn, name, hash, SCRIPT_FN_DECLARED);
  if (*out) return 0;
  // A placeholder made by an earlier call of this name serves again.
  *out = ScriptFindFunction(fn, name, hash, SCRIPT_FN_FORWARD | SCRIPT_FN_RESOLVED | SCRIPT_FN_PARENT);
  if (*out) return 0;
  ScriptFunctionRecord* found = ScriptFindVisibleFunction(fn, name, hash, SCRIPT_FN_DECLARED);
  if (!found) found = ScriptFindVisibleFunction(fn, name, hash, SCRIPT_FN_EXPORTED);
  // Host functions are reached by their top-level position; a script function of an enclosing
  // list is called through a reference by name in this list.
  if (found && found->hostIndex != 0xFFFFFFFFu) {
    *out = found;
    return 0;
  }
  if (!found && name[0] >= '0' && name[0] <= '9') {
    return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX,
                              u"ERROR LINE %02d: The specified function have a bad suffix number: \"%S\"", name);
  }
  u8 flags = SCRIPT_FN_FORWARD;
  if (found) {
    flags = SCRIPT_FN_RESOLVED;
  } else if (ScriptFindParentFunction(ctx->instance, name, hash, nullptr)) {
    flags = SCRIPT_FN_PARENT;
  }
  *out = ScriptNewFunction(fn, name, flags, ctx->line);
  if (!*out) return ScriptCompileOutOfMemory(ctx);
  (*out)->hasResult = found ? found->hasResult : 1;
  (*out)->cacheTarget = found;
  return 0;
}

i32 CompileCall(Expression& e, const char* name) {
  ScriptCompileContext* ctx = e.ctx;
  ScriptCursor* cursor = e.cursor;
  if (ctx->function->name && std::strcmp(name, ctx->function->name) == 0) {
    return ScriptCompileError(ctx, SCRIPT_ERR_UNSUPPORTED,
                              u"ERROR LINE %02d: Unsupported recursive operation on \"%S\"", name);
  }
  ScriptFunctionRecord* callee;
  i32 status = FindCallee(ctx, name, &callee);
  if (status < 0) return status;
  if (!callee->hasResult) {
    return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX,
                              u"ERROR LINE %02d: The specified function must have a return variable: \"%S\"", name);
  }
  ScriptVariable* result;
  u32 resultSlot;
  if ((status = CallSlot(ctx, name, 0, &result)) < 0 || (status = ScriptEmitDeclare(ctx, result, &resultSlot)) < 0 ||
      (status = ScriptEmit(ctx, OP_LONG, resultSlot, 0)) < 0) {
    return status;
  }
  cursor->Skip(2);  // the name and '('
  u32 argc = 0;
  if (cursor->Is(0, ')')) {
    cursor->Skip(1);
  } else {
    for (;;) {
      ScriptVariable* arg;
      u32 argSlot;
      if ((status = CallSlot(ctx, name, ++argc, &arg)) < 0 || (status = ScriptEmitDeclare(ctx, arg, &argSlot)) < 0 ||
          (status = ScriptCompileExpression(ctx, cursor, argSlot, true, e.depth + 1)) < 0) {
        return status;
      }
      if (cursor->Is(0, ',')) {
        cursor->Skip(1);
        continue;
      }
      if (!cursor->Is(0, ')')) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Missing ')'");
      cursor->Skip(1);
      break;
    }
  }
  status = callee->hostIndex != 0xFFFFFFFFu ? ScriptEmit(ctx, OP_CALLHOST, callee->index, callee->hostIndex)
                                            : ScriptEmit(ctx, OP_CALLSCRIPT, callee->index, 0xFFFFFFFFu);
  // Every slot above the result goes: the call slots, and the slot of a global an argument read,
  // which would otherwise stay above the result and take the place of a later call's slot of
  // the same name in the search from the top (`f(f(g, 1), 2)` lost the outer call's result).
  const u32 above = ctx->table->slots.count - (resultSlot + 1);
  if (status >= 0 && above > 0) status = ScriptEmitPop(ctx, above);
  if (status < 0) return status;
  return Apply(e, result, ScriptSlotOf(ctx->table, result));
}

// An assignment to the named variable v (slot p): the rest of the level is its right side.
i32 CompileAssignment(Expression& e, ScriptVariable* v, u32 p) {
  ScriptCompileContext* ctx = e.ctx;
  ScriptCursor* cursor = e.cursor;
  if (!v->name || (v->flags & SCRIPT_VAR_CALL)) {
    return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Left operand must be l-value");
  }
  if (p > e.acc && !(v->flags & (SCRIPT_VAR_GLOBAL | SCRIPT_VAR_EXTERNAL))) {
    return ScriptCompileError(ctx, SCRIPT_ERR_INTERNAL, u"ERROR LINE %02d: Internal error \"index_ret < _variable_index\"");
  }
  const char* n1 = cursor->Peek(1);
  const char* n2 = cursor->Peek(2);
  i32 status = 0;
  if ((IsOp(n1, '+') && IsOp(n2, '+')) || (IsOp(n1, '-') && IsOp(n2, '-'))) {
    // Postfix step: the value is the old one.
    if (e.valueUsed || !EndsExpression(cursor->Peek(3))) {
      if ((status = ScriptEmit(ctx, e.pending, e.acc, p)) < 0) return status;
      e.pending = OP_ASSIGN;
      e.termSeen = true;
    }
    ScriptVariable* one;
    u32 oneSlot;
    if ((status = ScriptDeclareTemporary(ctx, &one, &oneSlot)) < 0 || (status = ScriptEmit(ctx, OP_LONG, oneSlot, 1)) < 0 ||
        (status = ScriptEmit(ctx, n1[0] == '+' ? OP_ADD : OP_SUB, p, oneSlot)) < 0 ||
        (status = ScriptEmitPop(ctx, 1)) < 0) {
      return status;
    }
    cursor->Skip(3);
    return 0;
  }
  u32 op = OP_ASSIGN;
  if (n1[0] == '=') {
    cursor->Skip(2);
  } else {
    op = n1[0] == '+' ? OP_ADD : n1[0] == '-' ? OP_SUB : n1[0] == '*' ? OP_MUL : OP_DIV;
    cursor->Skip(3);
  }
  ScriptVariable* right;
  u32 rightSlot;
  if ((status = ScriptDeclareTemporary(ctx, &right, &rightSlot)) < 0 ||
      (status = ScriptCompileExpression(ctx, cursor, rightSlot, true, e.depth + 1)) < 0 ||
      (status = ScriptEmit(ctx, op, p, rightSlot)) < 0 || (status = ScriptEmitPop(ctx, 1)) < 0) {
    return status;
  }
  return e.valueUsed ? Apply(e, v, p) : 0;
}

i32 CompileOperand(Expression& e, const char* token) {
  ScriptCompileContext* ctx = e.ctx;
  ScriptVariable* v;
  u32 p;
  i32 status = IsLiteral(token) ? ReadLiteral(ctx, token, &v) : ReadName(ctx, token, &v);
  if (status < 0 || (status = ScriptEmitDeclare(ctx, v, &p)) < 0) return status;
  e.operandSeen = true;
  const char* n1 = e.cursor->Peek(1);
  const char* n2 = e.cursor->Peek(2);
  const bool assignment = n1 && ((IsOp(n1, '=') && !IsOp(n2, '=')) ||
                                 ((IsOp(n1, '+') || IsOp(n1, '-') || IsOp(n1, '*') || IsOp(n1, '/')) && IsOp(n2, '=')) ||
                                 (IsOp(n1, '+') && IsOp(n2, '+')) || (IsOp(n1, '-') && IsOp(n2, '-')));
  if (assignment) return CompileAssignment(e, v, p);
  status = Apply(e, v, p);
  e.cursor->Skip(1);
  return status;
}

i32 UnsupportedOperator(ScriptCompileContext* ctx, const wchar* op) {
  return ScriptCompileError(ctx, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported operator \"%s\"", op);
}

// '+' or '-' followed by the same sign with no variable before it: steps the accumulator.
i32 StepAccumulator(Expression& e, char sign) {
  ScriptCompileContext* ctx = e.ctx;
  if (!e.operandSeen) {
    return ScriptCompileError(ctx, SCRIPT_ERR_UNSUPPORTED,
                              sign == '+' ? u"ERROR LINE %02d: Unsupported operator \"++var\", use \"var++\" instead"
                                          : u"ERROR LINE %02d: Unsupported operator \"--var\", use \"var--\" instead");
  }
  ScriptVariable* one;
  u32 oneSlot;
  i32 status;
  if ((status = ScriptDeclareTemporary(ctx, &one, &oneSlot)) < 0 || (status = ScriptEmit(ctx, OP_LONG, oneSlot, 1)) < 0) {
    return status;
  }
  e.pending = sign == '+' ? OP_ADD : OP_SUB;
  e.cursor->Skip(2);
  return Apply(e, one, oneSlot);
}

}  // namespace

i32 ScriptCheckNesting(ScriptCompileContext* ctx, u32 depth) {
  if (depth <= SCRIPT_NESTING_MAX) return 0;
  return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Nesting deeper than %d levels",
                            SCRIPT_NESTING_MAX);
}

i32 ScriptCompileExpression(ScriptCompileContext* ctx, ScriptCursor* cursor, u32 accumulator, bool valueUsed,
                            u32 depth) {
  i32 status = ScriptCheckNesting(ctx, depth);
  if (status < 0) return status;
  if (accumulator == 0xFFFFFFFFu) {
    ScriptVariable* temporary;
    if ((status = ScriptDeclareTemporary(ctx, &temporary, &accumulator)) < 0) return status;
  }
  Expression e{ctx, cursor, accumulator, OP_ASSIGN, false, false, valueUsed, depth};
  for (;;) {
    const char* t = cursor->Peek();
    if (EndsExpression(t)) return 0;
    const char* next = cursor->Peek(1);
    const char c = t[0];
    const bool single = t[1] == 0;
    if (!single || !IsOperatorStart(c)) {
      status = (next && IsOp(next, '(') && !IsLiteral(t)) ? CompileCall(e, t) : CompileOperand(e, t);
    } else if (c == '!' || c == '&' || c == '|') {
      const char second = c == '!' ? '=' : c;
      if (!IsOp(next, second)) {
        return UnsupportedOperator(ctx, c == '!' ? u"!" : c == '&' ? u"&" : u"|");
      }
      e.pending = c == '!' ? OP_NE : c == '&' ? OP_AND : OP_OR;
      cursor->Skip(2);
    } else if (c == '^') {
      return UnsupportedOperator(ctx, u"^");
    } else if (c == '*' || c == '/') {
      e.pending = c == '*' ? OP_MUL : OP_DIV;
      cursor->Skip(IsOp(next, '=') ? 2 : 1);
    } else if (c == '+' || c == '-') {
      if (IsOp(next, c)) {
        status = StepAccumulator(e, c);
      } else if (c == '-' && !e.termSeen) {
        // A leading minus negates what follows: 0 - operand.
        status = ScriptEmit(ctx, OP_LONG, e.acc, 0);
        e.pending = OP_SUB;
        e.termSeen = true;
        cursor->Skip(1);
      } else {
        e.pending = c == '+' ? OP_ADD : OP_SUB;
        cursor->Skip(IsOp(next, '=') ? 2 : 1);
      }
    } else if (c == '<' || c == '>') {
      const bool orEqual = IsOp(next, '=');
      e.pending = c == '<' ? (orEqual ? OP_LE : OP_LT) : (orEqual ? OP_GE : OP_GT);
      cursor->Skip(orEqual ? 2 : 1);
    } else if (c == '=') {
      const bool equal = IsOp(next, '=');
      e.pending = equal ? OP_EQ : OP_ASSIGN;
      cursor->Skip(equal ? 2 : 1);
    } else {  // '('
      cursor->Skip(1);
      ScriptVariable* inner;
      u32 innerSlot;
      if ((status = ScriptDeclareTemporary(ctx, &inner, &innerSlot)) < 0 ||
          (status = ScriptCompileExpression(ctx, cursor, innerSlot, true, depth + 1)) < 0) {
        return status;
      }
      if (!cursor->Is(0, ')')) return ScriptCompileError(ctx, SCRIPT_ERR_SYNTAX, u"ERROR LINE %02d: Missing ')'");
      cursor->Skip(1);
      status = Apply(e, inner, innerSlot);
    }
    if (status < 0) return status;
  }
}
