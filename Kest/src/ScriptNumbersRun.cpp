// The numbers tier: script calls of functions that compute on numbers only, run to their return
// on one contiguous stack of small slots, beside the fast run of flat plans (RunFlat in
// ScriptInterpreter.cpp), which enters it at a call.
//
// Why. The fast run handles every case in one loop: its slots carry strings and variables, and
// each script call writes a level record, takes a frame's table, binds its values with their
// variables and checks what strings are lent or borrowed; the return undoes all of it. On
// call-heavy code that bookkeeping is most of the work. A call whose callee's code holds numbers
// only needs none of it: no string, no host call and no suspension can happen inside it.
//
// What is entered. A function's flat plan is translated once, on its first call in the tier,
// into ops of its own (ScriptNumbersOp), one at each position of the plan, so that the plan's
// moves keep their targets: moves, pops, declarations (a number literal's slot holding its
// constant), operators on slots, the fused records' statements (assigned, pushed, tested),
// the pushes of a call's values (computed in one op, as the fast run's CALL_VALUES computes
// them), statements after calls, returns and script calls. Each fast form of a fused record
// falls back to that record's steps: the tier computes the form's value when its operands are
// of the types it takes (ULONG or FLOAT operators, copies, constants, a loop's step), else the
// record's steps, through the same rule functions as the fast run (templates on the slot type),
// so that the bits are the same by construction. A plan with anything else (globals, strings,
// host calls, a call whose slots are not on top in order) has no tier code; a call of it is
// never tried in the tier, and a call of it met in the tier is handed back. A move that lands on
// a plain MOVE op is joined with that op's move once the code is made (their steps added), so
// that the run goes on at once where the second would take it.
//
// When it is entered. At a call of the fast run (EnterCall, PushAndEnter) whose callee has tier
// code that makes calls: the tier's gain is in the calls it makes inside (no level record, no
// frame table, no binding of variables); a call of a function that makes none costs the fast
// run about what the tier's entry costs. The callee's plan says which in one byte (numbersState),
// which the fast run tests before it pushes the call's values: a call it may enter goes on in a
// copy of the fast run's call made apart (PushAndEnterTier), so that the path of the calls it
// does not enter keeps its registers.
// A function whose every op the register code covers (ScriptNumbersRegs.cpp) is entered there
// instead (its state REGS), with the same entry, checks and hand-back.
//
// The run. Levels are windows of one stack of 8-byte slots (type and value); a call's window
// starts above its caller's slots, its result slot referring to the caller's call slot as the
// fast run's binding makes it refer, its values copied from the caller's top slots. No level
// record but a window's base, its caller's, its position and its lazy entries is kept. Types stay
// dynamic: each value is checked as the fast run's forms and records check it.
//
// Exactly as the fast run. The tier takes the budget's steps at the same points and the same
// number (a move's steps, a call's entry steps when the budget is counted, one for a return),
// refuses what the fast run refuses (a move the steps cannot pay for; a call past the fast run's
// level limit, lazy entry limit (FlatCalls::needMax), released frames, steps or stop flag, as
// DirectTable checks them; a level whose deepest move the released frames cannot hold, checked
// once at its entry), and fails where a record's steps fail (a division by zero, a value that
// is not a number).
//
// Hand-over. Any failure or refusal hands the whole call back: the tier wrote nothing the run
// can see (its stack is its own, the caller's result slot is written only once the call
// returned, the steps taken are given back), so the fast run makes the call itself from its
// start, as it would have without the tier, and meets the failure at the op where it happens,
// with its own levels, tables, lazy entries and frames. That a failure anywhere fails the whole
// call is what lets the tier check less than the fast run at each op (the frames' room once per
// level, the steps by one comparison per move): the call's outcome is all that counts. What the
// call did before the failure is done twice; a function whose calls keep being handed back is no
// longer entered (ScriptNumbersEnters). A stop flag raised from outside while the tier runs is
// met by the fast run as if raised before the call.
#include "ScriptNumbersRun.h"

#include <initializer_list>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptInterpreter.h"
#include "ScriptNumbersRegs.h"

namespace {

constexpr u32 kNumbersNoRecord = 0xFFFFFFFFu;

// Whether the variable's slot holds its own value, not a literal's constant.
bool PlainVariable(const ScriptFunctionRecord* function, u32 index) {
  return index < function->variables.count && function->variables.items[index]->constType == 0;
}

// A declaration of the variable at index: unassigned, or a number literal's constant; false for
// a string literal (or a variable the function does not have).
bool Declared(const ScriptFunctionRecord* function, u32 index, ScriptNumbersOp* out) {
  if (index >= function->variables.count) return false;
  const ScriptVariable* variable = function->variables.items[index];
  out->oper = variable->constType;
  out->b = variable->constType ? variable->constValue : 0;
  return variable->constType == 0 || variable->constType == SCRIPT_ULONG || variable->constType == SCRIPT_FLOAT;
}

// Whether the fused record is one the tier computes (its index within the plan's list).
bool KnownRecord(const ScriptBlockPlan* flat, u32 record) { return record < flat->fused.count; }

// The fast codes whose record's steps are their meaning, by what they do with the value.
u8 RecordForm(u8 code) {
  if (code == SCRIPT_FAST_SET || code == SCRIPT_FAST_SET_COPY || code == SCRIPT_FAST_SET_FLOAT ||
      code == SCRIPT_FAST_FLOAT_SET_SLOT || code == SCRIPT_FAST_FLOAT_SET_LITERAL || code == SCRIPT_FAST_SET_SHORT ||
      code == SCRIPT_FAST_SET_MIXED || code == SCRIPT_FAST_SET_FROM_LITERAL || code == SCRIPT_FAST_SET_CONSTANT ||
      (code >= SCRIPT_FAST_SET_SLOT && code < SCRIPT_FAST_PUSH_SLOT) ||
      (code >= SCRIPT_FAST_STEP_SLOT && code < SCRIPT_FAST_CALL) || code == SCRIPT_FAST_STEP_VALUE ||
      code == SCRIPT_FAST_STEP_SHORT ||
      (code >= SCRIPT_FAST_FLOAT_SET_OPERATOR && code < SCRIPT_FAST_FLOAT_PUSH_OPERATOR)) {
    return SCRIPT_NUMBERS_SET;
  }
  if (code == SCRIPT_FAST_PUSH || code == SCRIPT_FAST_PUSH_COPY || code == SCRIPT_FAST_PUSH_FLOAT ||
      code == SCRIPT_FAST_FLOAT_PUSH_SLOT || code == SCRIPT_FAST_FLOAT_PUSH_LITERAL ||
      code == SCRIPT_FAST_PUSH_SHORT || code == SCRIPT_FAST_PUSH_MIXED || code == SCRIPT_FAST_PUSH_FROM_LITERAL ||
      code == SCRIPT_FAST_PUSH_CONSTANT || (code >= SCRIPT_FAST_PUSH_SLOT && code < SCRIPT_FAST_TEST_SLOT) ||
      (code >= SCRIPT_FAST_FLOAT_PUSH_OPERATOR && code < SCRIPT_FAST_FLOAT_TEST_OPERATOR)) {
    return SCRIPT_NUMBERS_PUSH;
  }
  if (code == SCRIPT_FAST_TEST || code == SCRIPT_FAST_TEST_FLOAT || code == SCRIPT_FAST_FLOAT_TEST_SLOT ||
      code == SCRIPT_FAST_FLOAT_TEST_LITERAL || code == SCRIPT_FAST_TEST_SHORT || code == SCRIPT_FAST_TEST_MIXED ||
      code == SCRIPT_FAST_TEST_CONDITION || (code >= SCRIPT_FAST_TEST_SLOT && code < SCRIPT_FAST_STEP_SLOT) ||
      (code >= SCRIPT_FAST_FLOAT_TEST_OPERATOR && code < SCRIPT_FAST_CODES)) {
    return SCRIPT_NUMBERS_TEST;
  }
  return SCRIPT_NUMBERS_FAIL;
}

// The form a SET, PUSH or TEST fast op decodes its value in (SCRIPT_NUMBERS_FORM_*), with the
// operator it applies; RECORD for the others.
u8 ValueForm(const ScriptFastOp& op, u8* oper) {
  const u8 code = op.code;
  for (const u8 base : {SCRIPT_FAST_SET_SLOT, SCRIPT_FAST_PUSH_SLOT, SCRIPT_FAST_TEST_SLOT, SCRIPT_FAST_SET_LITERAL,
                        SCRIPT_FAST_PUSH_LITERAL, SCRIPT_FAST_TEST_LITERAL}) {
    if (code >= base && code < base + SCRIPT_FAST_OPERATORS) {
      *oper = static_cast<u8>(OP_MUL + code - base);
      const bool literal = base == SCRIPT_FAST_SET_LITERAL || base == SCRIPT_FAST_PUSH_LITERAL ||
                           base == SCRIPT_FAST_TEST_LITERAL;
      return literal ? SCRIPT_NUMBERS_FORM_LITERAL : SCRIPT_NUMBERS_FORM_SLOT;
    }
  }
  for (const u8 base : {SCRIPT_FAST_FLOAT_SET_OPERATOR, SCRIPT_FAST_FLOAT_PUSH_OPERATOR,
                        SCRIPT_FAST_FLOAT_TEST_OPERATOR}) {
    if (code >= base && code < base + SCRIPT_FAST_FLOAT_OPERATORS) {
      *oper = static_cast<u8>(OP_MUL + code - base);
      return SCRIPT_NUMBERS_FORM_FLOAT_LITERAL;
    }
  }
  *oper = op.oper;
  if (code == SCRIPT_FAST_FLOAT_SET_SLOT || code == SCRIPT_FAST_FLOAT_PUSH_SLOT ||
      code == SCRIPT_FAST_FLOAT_TEST_SLOT) {
    return SCRIPT_NUMBERS_FORM_SLOT;
  }
  if (code == SCRIPT_FAST_FLOAT_SET_LITERAL || code == SCRIPT_FAST_FLOAT_PUSH_LITERAL ||
      code == SCRIPT_FAST_FLOAT_TEST_LITERAL) {
    return SCRIPT_NUMBERS_FORM_FLOAT_LITERAL;
  }
  if (code == SCRIPT_FAST_SET_COPY || code == SCRIPT_FAST_PUSH_COPY) return SCRIPT_NUMBERS_FORM_COPY;
  if (code == SCRIPT_FAST_SET_CONSTANT || code == SCRIPT_FAST_PUSH_CONSTANT) return SCRIPT_NUMBERS_FORM_CONSTANT;
  if ((code == SCRIPT_FAST_SET_SHORT || code == SCRIPT_FAST_PUSH_SHORT || code == SCRIPT_FAST_TEST_SHORT) &&
      !(op.shape & SCRIPT_SHORT_Z_FLOAT)) {
    return SCRIPT_NUMBERS_FORM_SHORT;
  }
  if ((code >= SCRIPT_FAST_STEP_SLOT && code < SCRIPT_FAST_CALL) || code == SCRIPT_FAST_STEP_VALUE ||
      code == SCRIPT_FAST_STEP_SHORT) {
    return SCRIPT_NUMBERS_FORM_STEP;
  }
  return SCRIPT_NUMBERS_FORM_RECORD;
}

// The tier's op for a fast op of the plan; false when the tier does not take it.
bool Translate(const ScriptFunctionRecord* function, const ScriptBlockPlan* flat, const ScriptFastOp& op,
               ScriptNumbersOp* out, ScriptNumbersCode* code) {
  *out = ScriptNumbersOp{SCRIPT_NUMBERS_FAIL, SCRIPT_NUMBERS_FORM_RECORD, op.keeps, op.shape, op.oper, 0, op.a, op.b,
                         op.target, op.fused, op.next, op.leave, {nullptr}};
  const u8 form = RecordForm(op.code);
  if (form != SCRIPT_NUMBERS_FAIL) {
    if (!KnownRecord(flat, op.fused)) return false;
    out->code = form;
    out->form = ValueForm(op, &out->oper);
    // (A constant's type is its oper; a compound assignment's value goes through its record,
    // but for a loop's step, which steps a ULONG alike either way.)
    out->shape = op.oper;
    if (out->form == SCRIPT_NUMBERS_FORM_SHORT) {
      out->shape = op.shape;
      out->oper2 = op.oper2;
      out->third = op.third;
    }
    if (form == SCRIPT_NUMBERS_SET) {
      const ScriptPlanFused& record = flat->fused.items[op.fused];
      out->c = record.target;
      if (out->form != SCRIPT_NUMBERS_FORM_STEP && (record.assign != OP_ASSIGN || record.target != op.target)) {
        out->form = SCRIPT_NUMBERS_FORM_RECORD;
      }
    } else if (out->form == SCRIPT_NUMBERS_FORM_STEP) {
      out->form = SCRIPT_NUMBERS_FORM_RECORD;
    }
    return true;
  }
  switch (op.code) {
    case SCRIPT_FAST_NONE: return true;
    case SCRIPT_FAST_MOVE: out->code = SCRIPT_NUMBERS_MOVE; return true;
    case SCRIPT_FAST_POP:
    case SCRIPT_FAST_POP_MOVE: out->code = SCRIPT_NUMBERS_POP; return true;
    case SCRIPT_FAST_DECLARE: out->code = SCRIPT_NUMBERS_DECLARE; return Declared(function, op.b, out);
    case SCRIPT_FAST_ASSIGN:
    case SCRIPT_FAST_OPERATOR:
      out->code = SCRIPT_NUMBERS_OPERATOR;
      out->c = op.code == SCRIPT_FAST_ASSIGN ? OP_ASSIGN : op.target;
      return true;
    case SCRIPT_FAST_REFERENCE: out->code = SCRIPT_NUMBERS_REFERENCE; return true;
    case SCRIPT_FAST_SLOTS: {
      if (!KnownRecord(flat, op.fused)) return false;
      const ScriptPlanFused& record = flat->fused.items[op.fused];
      for (u32 i = 0; i < record.count; ++i) {
        if (!PlainVariable(function, record.steps[i].value)) return false;
      }
      out->code = SCRIPT_NUMBERS_SLOTS;
      out->a = record.count;
      return true;
    }
    case SCRIPT_FAST_SET_DECLARED:
      out->code = SCRIPT_NUMBERS_SET_DECLARED;
      out->c = op.third;
      return true;
    case SCRIPT_FAST_CALL:
      out->code = SCRIPT_NUMBERS_CALL;
      return op.b != 0 && op.fused < flat->callees.count;
    case SCRIPT_FAST_CALL_VALUES:
    case SCRIPT_FAST_CALL_ENTER: {
      if (op.fused >= flat->pushes.count) return false;
      const ScriptCallPushes& pushes = flat->pushes.items[op.fused];
      if (pushes.count == 0 || pushes.count > SCRIPT_CALL_VALUES_MAX || pushes.call >= flat->fast.count ||
          !code->pushes.Reserve(code->pushes.count + 1)) {
        return false;
      }
      for (u32 i = 0; i < pushes.count; ++i) {
        const ScriptCallValue& v = pushes.values[i];
        if (v.kind == SCRIPT_VALUE_STRING || (v.kind != SCRIPT_VALUE_COPY && v.kind != SCRIPT_VALUE_LITERAL &&
                                              !KnownRecord(flat, v.fused))) {
          return false;
        }
      }
      out->code = SCRIPT_NUMBERS_PUSHES;
      out->a = pushes.call;
      out->b = pushes.count;
      out->c = op.third;
      out->record = code->pushes.count;
      code->pushes.items[code->pushes.count++] = pushes;
      return true;
    }
    case SCRIPT_FAST_CALL_STRINGS:
      // (It stands at its first push, whose own op its record keeps; the ops it stands for are
      // behind it.)
      return op.fused < flat->pushes.count && flat->pushes.items[op.fused].count != 0 &&
             flat->pushes.items[op.fused].first.code != op.code &&
             Translate(function, flat, flat->pushes.items[op.fused].first, out, code);
    case SCRIPT_FAST_RESULT: out->code = SCRIPT_NUMBERS_RESULT; return KnownRecord(flat, op.fused);
    case SCRIPT_FAST_RETURN:
      out->code = SCRIPT_NUMBERS_RETURN;
      return op.keeps || op.fused == kNumbersNoRecord || KnownRecord(flat, op.fused);
    default: return false;
  }
}

// The count of values a call binds, when it binds them in order from its call slots (the
// plan's first instruction binds the values, each from the call slot of its number): 0 else.
u32 BoundInOrder(const ScriptFunctionRecord* function, const ScriptBlockPlan* flat) {
  if (flat->code.count == 0 || flat->code.items[0].opcode != SCRIPT_PLAN_PARAMETERS ||
      flat->code.items[0].a >= flat->fused.count) {
    return 0;
  }
  const ScriptPlanFused& values = flat->fused.items[flat->code.items[0].a];
  if (values.count == 0 || values.count > SCRIPT_CALL_VALUES_MAX) return 0;
  for (u32 i = 0; i < values.count; ++i) {
    if (values.steps[i].op != i || values.steps[i].value >= function->variables.count) return 0;
  }
  return values.count;
}

// The most frames released any move of the code needs.
u32 Deepest(const ScriptNumbersCode& code) {
  u32 deepest = 0;
  for (u32 i = 0; i < code.ops.count; ++i) {
    const ScriptNumbersOp& op = code.ops.items[i];
    if (op.next.deepest > deepest) deepest = op.next.deepest;
    if (op.leave.target != kNumbersNoRecord && op.leave.deepest > deepest) deepest = op.leave.deepest;
  }
  return deepest;
}

// Most MOVE ops one move is followed through (a loop of moves alone is left as it is).
constexpr u32 kNumbersMovesJoined = 16;

// The move followed on through the MOVE ops it lands on, as one move: their steps added (a
// failure to pay any of them hands the call back, as paying them one by one would), the slot
// count cut to the least of theirs, the deepest nest the most of theirs.
void JoinMoves(const ScriptNumbersCode& code, ScriptFlatMove* move) {
  for (u32 i = 0; i < kNumbersMovesJoined && move->target < code.ops.count; ++i) {
    const ScriptNumbersOp& next = code.ops.items[move->target];
    if (next.code != SCRIPT_NUMBERS_MOVE || next.next.target == move->target) return;
    const u64 steps = u64{move->steps} + next.next.steps;
    if (steps > 0xFFFFFFFFu) return;
    move->steps = static_cast<u32>(steps);
    if (next.next.cutTo < move->cutTo) move->cutTo = next.next.cutTo;
    if (next.next.deepest > move->deepest) move->deepest = next.next.deepest;
    move->target = next.next.target;
  }
}

// The code's moves joined through the MOVE ops they land on, so that the run dispatches none.
void JoinOps(ScriptNumbersCode* code) {
  for (u32 i = 0; i < code->ops.count; ++i) {
    ScriptNumbersOp& op = code->ops.items[i];
    if (op.code == SCRIPT_NUMBERS_FAIL) continue;
    JoinMoves(*code, &op.next);
    if (op.leave.target != kNumbersNoRecord) JoinMoves(*code, &op.leave);
  }
}

}  // namespace

ScriptNumbersCode* ScriptNumbersOf(ScriptFunctionRecord* function, ScriptBlockPlan* flat) {
  if (flat->numbersState != SCRIPT_NUMBERS_UNTRIED) return flat->numbers;
  flat->numbersState = SCRIPT_NUMBERS_NONE;
  const u32 binds = BoundInOrder(function, flat);
  if (binds == 0) return nullptr;
  auto* code = static_cast<ScriptNumbersCode*>(UTILS_CALLOC(1, sizeof(ScriptNumbersCode)));
  if (!code) return nullptr;
  const u32 count = flat->fast.count;
  bool ok = code->ops.Reserve(count + 1);
  for (u32 i = 0; ok && i < count; ++i) ok = Translate(function, flat, flat->fast.items[i], &code->ops.items[i], code);
  if (!ok) {
    ScriptFreeNumbers(code);
    return nullptr;
  }
  code->function = function;
  code->flat = flat;
  code->records = flat->fused.items;
  code->binds = binds;
  code->steps = 1 + function->body.code.count / SCRIPT_STEP_INSTRUCTIONS;
  code->maxNest = flat->maxNest;
  code->ops.items[count] = ScriptNumbersOp{};
  code->ops.count = count + 1;
  code->deepest = Deepest(*code);
  JoinOps(code);
  code->entry = ScriptFlatMove{0, kNumbersNoRecord, 1, 0};
  if (count > 0 && code->ops.items[1].code == SCRIPT_NUMBERS_MOVE) code->entry = code->ops.items[1].next;
  for (u32 i = 0; i < code->ops.count; ++i) code->calls = code->calls || code->ops.items[i].code == SCRIPT_NUMBERS_CALL;
  flat->numbers = code;
  const bool regs = ScriptRegsCompile(code);
  flat->numbersState = !code->calls ? SCRIPT_NUMBERS_INSIDE : regs ? SCRIPT_NUMBERS_REGS : SCRIPT_NUMBERS_ENTERED;
  return code;
}

void ScriptFreeNumbers(ScriptNumbersCode* code) {
  if (!code) return;
  code->ops.Free();
  code->pushes.Free();
  ScriptFreeRegs(code->regsMade);
  UTILS_FREE(code);
}
