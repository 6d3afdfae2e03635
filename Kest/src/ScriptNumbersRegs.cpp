// The numbers tier in registers: a function whose tier code (ScriptNumbersRun.cpp) is covered
// whole runs as ops on fixed slots of its window, in a run of its own, small so that the
// compiler keeps its state in registers (cases added to the tier's one large run moved the code
// of all of it).
//
// What changes from the tier's run. The slot count at each op of a tier code is the same on
// every path that reaches it (the plan's blocks push and pop in order), so it is found once,
// when the code is made: the checks the tier makes of it at run time (a declaration at its
// position, a call's statement on the count its call leaves, a pop's slots) are made then, and
// a code where one would fail is not made. Moves and pops then change nothing but the count:
// they are folded into the move of the op before them (their steps added). A call's values are
// computed straight into the callee's window: the window starts at the call slot, which is its
// result slot, so that nothing is copied and a return writes the call slot itself (the tier's
// result slot refers to it). What reads a window's slot 0 directly (the tier's is a reference,
// whose read fails) has no register code.
//
// Exactly as the tier. Each op takes the steps of the tier's ops it stands for (a move's steps
// are checked as one sum: any of them unpaid hands the call back, as paying them one by one
// would), checks what the tier checks at a call (NumbersCallFits) and computes values through
// the same rules; anything else hands the whole call back as the tier's run does, and a callee
// without register code leaves the call to the tier's run (ScriptRegsOutcome::Uncovered).
//
// Released frames. Where the tier's run refuses a call whose deepest move the released frames
// cannot hold, the register run goes on checked (RegsLoop<true>): each move and call entry
// appends the frames it lacks, as the fast run appends them where it meets the same lack (the
// list then grows as it would have, a recursion deeper than any before it included), and a call
// handed back takes them away again (ScriptDropReservedFrames), so that the fast run's rerun
// appends them itself.
#include "ScriptNumbersRegs.h"

#include <iterator>

#include "ScriptNumbers.h"

namespace {

// Most tier ops of a function made into registers, most slots of a window, most moves and pops
// followed from one move.
constexpr u32 kRegsOpsMax = 512;
constexpr u32 kRegsWindowMax = 256;
constexpr u32 kMovesFollowed = 64;

// The forms of a RESULT done here (ScriptRegsOp::shape), the tier's rules (ScriptNumbersResultAt)
// else and when their operands are not of the types they take: the slot its temporary refers
// to (op)= the call's ULONG; that slot takes the statement's one operand; a slot takes the
// call's number.
constexpr u8 kResultRecord = 0;
constexpr u8 kResultReferredOperator = 1;
constexpr u8 kResultReferredOperand = 2;
constexpr u8 kResultAssigned = 3;

struct RegsBuild {
  ScriptNumbersCode* code;
  ScriptArray<ScriptRegsOp> ops;
  ScriptArray<ScriptNumberSlot> literals;
  u32* at;      // for each tier op: its register op (kNone: none yet)
  u32* counts;  // for each tier op reached: the slot count there
  u32 window;
};

// Whether a slot an op reads lies in the window below count, not its slot 0 (the tier's
// result slot, a reference, which reads as no number).
bool Reads(u32 slot, u32 count) { return slot != 0 && slot < count; }

bool RecordReads(const ScriptPlanFused& fused, u32 count) {
  for (u32 i = 0; i < fused.count && i < SCRIPT_PLAN_STEPS_MAX; ++i) {
    if (fused.steps[i].kind == SCRIPT_STEP_SLOT && !Reads(fused.steps[i].value, count)) return false;
  }
  return fused.count <= SCRIPT_PLAN_STEPS_MAX;
}

// The slots a TEST, SET or PUSH reads in its decoded form, and through its record.
bool FormReads(const ScriptNumbersCode& code, const ScriptNumbersOp& op, u32 count) {
  switch (op.form) {
    case SCRIPT_NUMBERS_FORM_SHORT:
      if ((!(op.shape & SCRIPT_SHORT_X_LITERAL) && !Reads(op.a, count)) ||
          (!(op.shape & SCRIPT_SHORT_Y_LITERAL) && !Reads(op.b, count)) ||
          (!(op.shape & SCRIPT_SHORT_Z_LITERAL) && !Reads(op.third, count))) {
        return false;
      }
      break;
    case SCRIPT_NUMBERS_FORM_SLOT:
      if (!Reads(op.b, count)) return false;
      [[fallthrough]];
    case SCRIPT_NUMBERS_FORM_LITERAL:
    case SCRIPT_NUMBERS_FORM_FLOAT_LITERAL:
    case SCRIPT_NUMBERS_FORM_COPY:
    case SCRIPT_NUMBERS_FORM_STEP:
      if (!Reads(op.a, count)) return false;
      break;
    default: break;
  }
  return RecordReads(code.records[op.record], count);
}

bool CallValueReads(const ScriptNumbersCode& code, const ScriptCallValue& v, u32 count) {
  switch (v.kind) {
    case SCRIPT_VALUE_LITERAL: return true;
    case SCRIPT_VALUE_SLOT_OP: return Reads(v.a, count) && Reads(v.b, count);
    case SCRIPT_VALUE_COPY:
    case SCRIPT_VALUE_OFFSET:
    case SCRIPT_VALUE_LITERAL_OP: return Reads(v.a, count);
    case SCRIPT_VALUE_FUSED: return RecordReads(code.records[v.fused], count);
    default: return false;
  }
}

bool Emit(RegsBuild& b, u32 pc, u32 count, u32* index);

// The move followed through the MOVE and POP ops it lands on to the op it leads to: its steps
// summed (steps), the deepest nest of their blocks (deepest) and that op's register op (index).
static_assert(SCRIPT_FLAT_NEST_MAX <= 0xFF, "a nest fits the op's byte");
bool Edge(RegsBuild& b, const ScriptFlatMove& move, u32 count, u32* steps, u8* deepest, u32* index) {
  u64 sum = move.steps;
  u32 nest = move.deepest;
  if (count > move.cutTo) count = move.cutTo;
  u32 pc = move.target;
  for (u32 i = 0;; ++i) {
    if (i == kMovesFollowed || pc >= b.code->ops.count) return false;
    const ScriptNumbersOp& op = b.code->ops.items[pc];
    if (op.code == SCRIPT_NUMBERS_POP) {
      if (count < op.a) return false;
      count -= op.a;
    } else if (op.code != SCRIPT_NUMBERS_MOVE) {
      break;
    }
    sum += op.next.steps;
    if (op.next.deepest > nest) nest = op.next.deepest;
    if (count > op.next.cutTo) count = op.next.cutTo;
    pc = op.next.target;
  }
  if (sum > 0xFFFFFFFFu || nest > SCRIPT_FLAT_NEST_MAX) return false;
  *steps = static_cast<u32>(sum);
  *deepest = static_cast<u8>(nest);
  return Emit(b, pc, count, index);
}

// A call (the tier's CALL at pc) whose pushes (n of them, at count) are made with it.
bool MakeCall(RegsBuild& b, u32 pc, u32 count, const ScriptCallPushes* pushes, u32 n, ScriptRegsOp* r) {
  if (pc >= b.code->ops.count || b.code->ops.items[pc].code != SCRIPT_NUMBERS_CALL) return false;
  ScriptNumbersOp& call = b.code->ops.items[pc];
  const u32 top = count + n;
  if (call.b == 0 || call.b > top) return false;
  r->code = SCRIPT_REGS_CALL;
  r->a = count;
  r->b = n;
  r->c = top - call.b;
  r->ordered = call.b;
  r->nest = call.c;
  r->pushes = pushes;
  r->tier = &call;
  r->literal = b.literals.count;
  for (r->literals = 0; r->literals < n && pushes->values[r->literals].kind == SCRIPT_VALUE_LITERAL; ++r->literals) {
    const ScriptCallValue& v = pushes->values[r->literals];
    if (!b.literals.Push(ScriptNumberSlot{v.type, v.b})) return false;
  }
  // (The values bound are checked to be numbers, as the tier binds them, unless every one is a
  // push that gives a number.)
  r->keeps = false;
  for (u32 i = r->c + 1; i < top; ++i) {
    const ScriptCallValue* v = i >= count ? &pushes->values[i - count] : nullptr;
    if (!v || (v->kind == SCRIPT_VALUE_LITERAL && v->type != SCRIPT_ULONG && v->type != SCRIPT_FLOAT)) r->keeps = true;
  }
  if (top + 1 > b.window) b.window = top + 1;
  return Edge(b, call.next, top, &r->steps, &r->deepest, &r->next);
}

// A RESULT at count: its checks of the count made here, its move by what its value is.
bool MakeResult(RegsBuild& b, const ScriptNumbersOp& op, u32 count, ScriptRegsOp* r) {
  const ScriptPlanFused& fused = b.code->records[op.record];
  const u32 t = fused.slot;
  // (The callee's window lies over the call's values: the statement reads none of them. Its
  // decoded form's operands are read when it has one: oper.)
  if (count != t + 2 + fused.arguments || count < fused.arguments + 3 || !RecordReads(fused, t + 2) ||
      (op.oper != 0 && !Reads(op.b, t + 2)) || (op.oper != OP_ASSIGN && op.oper != 0 && !Reads(op.a, t + 2)) ||
      (!fused.reference && fused.tail == 0 && !Reads(fused.target, count))) {
    return false;
  }
  r->code = SCRIPT_REGS_RESULT;
  r->a = t;
  r->shape = kResultRecord;
  if (fused.reference) {
    r->shape = fused.steps[0].value != t ? kResultReferredOperand
               : op.oper > OP_ASSIGN    ? kResultReferredOperator
                                        : kResultRecord;
  } else if (fused.tail == 0 && op.oper == OP_ASSIGN) {
    r->shape = kResultAssigned;
  }
  r->c = count;
  r->record = &fused;
  r->tier = const_cast<ScriptNumbersOp*>(&op);
  u32 after = count - fused.arguments - 1;
  if (!fused.reference && fused.tail == 0) after = count - fused.arguments - 3;
  if (!fused.reference && (fused.tail == 1 || fused.tail == 2) && op.leave.target != kNone &&
      !Edge(b, op.leave, after, &r->leaveSteps, &r->leaveDeepest, &r->leave)) {
    return false;
  }
  if (!fused.reference && fused.tail == 1) after -= 1;
  return Edge(b, op.next, after, &r->steps, &r->deepest, &r->next);
}

// The register op of the tier op at pc, reached with count slots.
bool Make(RegsBuild& b, u32 pc, u32 count, ScriptRegsOp* r) {
  const ScriptNumbersCode& code = *b.code;
  const ScriptNumbersOp& op = code.ops.items[pc];
  r->form = op.form;
  r->oper = op.oper;
  r->oper2 = op.oper2;
  r->third = op.form == SCRIPT_NUMBERS_FORM_SHORT ? op.third : 0;
  r->shape = op.shape;
  r->keeps = op.keeps;
  r->a = op.a;
  r->b = op.b;
  r->c = count;
  u32 after = count;
  switch (op.code) {
    case SCRIPT_NUMBERS_TEST:
      if (!FormReads(code, op, count)) return false;
      r->code = SCRIPT_REGS_TEST;
      if (op.form == SCRIPT_NUMBERS_FORM_LITERAL && op.oper >= OP_EQ && op.oper <= OP_GE) {
        r->code = static_cast<u8>(SCRIPT_REGS_TEST_EQ + op.oper - OP_EQ);
      } else if (op.form == SCRIPT_NUMBERS_FORM_SHORT) {
        r->code = SCRIPT_REGS_TEST_SHORT;
      }
      r->record = &code.records[op.record];
      if (op.leave.target != kNone && !Edge(b, op.leave, count, &r->leaveSteps, &r->leaveDeepest, &r->leave)) {
        return false;
      }
      after += op.keeps ? 1 : 0;
      break;
    case SCRIPT_NUMBERS_SET:
      if (!FormReads(code, op, count) || !Reads(op.c, count) || !Reads(code.records[op.record].target, count)) {
        return false;
      }
      r->code = op.form == SCRIPT_NUMBERS_FORM_SHORT ? SCRIPT_REGS_SET_SHORT : SCRIPT_REGS_SET;
      r->c = op.c;
      r->record = &code.records[op.record];
      break;
    case SCRIPT_NUMBERS_PUSH:
      if (!FormReads(code, op, count)) return false;
      r->code = SCRIPT_REGS_PUSH;
      r->record = &code.records[op.record];
      after += 1;
      break;
    case SCRIPT_NUMBERS_DECLARE:
      if (op.a != count) return false;
      r->code = SCRIPT_REGS_DECLARE;
      after += 1;
      break;
    case SCRIPT_NUMBERS_SLOTS:
      r->code = SCRIPT_REGS_SLOTS;
      after += op.a;
      break;
    case SCRIPT_NUMBERS_REFERENCE:
      r->code = SCRIPT_REGS_REFERENCE;
      after += 1;
      break;
    case SCRIPT_NUMBERS_OPERATOR:
      if (!Reads(op.a, count) || !Reads(op.b, count)) return false;
      r->code = SCRIPT_REGS_OPERATOR;
      r->oper = static_cast<u8>(op.c);
      break;
    case SCRIPT_NUMBERS_SET_DECLARED:
      if (count != op.c || !Reads(op.b, count) || (!(op.shape & SCRIPT_SHORT_X_LITERAL) && !Reads(op.a, count))) {
        return false;
      }
      r->code = SCRIPT_REGS_SET_DECLARED;
      break;
    case SCRIPT_NUMBERS_PUSHES: {
      const ScriptCallPushes& pushes = code.pushes.items[op.record];
      if (op.c != 0 && op.c != count + 1) return false;
      for (u32 i = 0; i < op.b; ++i) {
        if (!CallValueReads(code, pushes.values[i], count + i)) return false;
      }
      return MakeCall(b, op.a, count, &pushes, op.b, r);
    }
    case SCRIPT_NUMBERS_CALL: return MakeCall(b, pc, count, nullptr, 0, r);
    case SCRIPT_NUMBERS_RESULT: return MakeResult(b, op, count, r);
    case SCRIPT_NUMBERS_RETURN:
      r->code = SCRIPT_REGS_RETURN;
      if (op.keeps) return Reads(op.b, count);
      r->record = op.record != kNone ? &code.records[op.record] : nullptr;
      return !r->record || RecordReads(*r->record, count);
    default: return false;
  }
  if (after + 1 > b.window) b.window = after + 1;
  return Edge(b, op.next, after, &r->steps, &r->deepest, &r->next);
}

// The register op of the tier op at pc reached with count slots, made once (a second path to it
// must come with the same count).
bool Emit(RegsBuild& b, u32 pc, u32 count, u32* index) {
  if (pc >= b.code->ops.count) return false;
  if (b.at[pc] != kNone) {
    *index = b.at[pc];
    return b.counts[pc] == count;
  }
  if (b.ops.count == kRegsOpsMax || count >= kRegsWindowMax || !b.ops.Reserve(b.ops.count + 1)) return false;
  const u32 i = b.ops.count++;
  b.at[pc] = i;
  b.counts[pc] = count;
  if (count + 1 > b.window) b.window = count + 1;
  ScriptRegsOp r{};
  r.next = r.leave = kNone;
  if (!Make(b, pc, count, &r)) return false;
  b.ops.items[i] = r;
  *index = i;
  return true;
}

// ---- The run ----------------------------------------------------------------------------------

[[gnu::always_inline]] inline bool Value(const ScriptNumberSlot* slots, const ScriptRegsOp& op, u8* type,
                                         u32* value) {
  return ScriptNumbersFormValue(slots, op, type, value) || ScriptNumbersFusedValue(slots, *op.record, type, value);
}

// A SET as the tier's NumbersSet.
[[gnu::always_inline]] inline bool Set(ScriptNumberSlot* slots, const ScriptRegsOp& op) {
  return ScriptNumbersSetAs(slots, op, [&] { return ScriptNumbersPlanSet(slots, *op.record); });
}

// A value of a call computed into out, as the tier's NumbersCallValue (whose record's steps are
// inline there, out of line here; one template for both cost the register run's calls 0.3-0.7 %).
[[gnu::always_inline]] inline bool CallValue(const ScriptNumberSlot* slots, const ScriptCallValue& v,
                                             const ScriptPlanFused* records, ScriptNumberSlot* out) {
  switch (v.kind) {
    case SCRIPT_VALUE_LITERAL: *out = ScriptNumberSlot{v.type, v.b}; return true;
    case SCRIPT_VALUE_COPY:
      *out = slots[v.a];
      return out->type == SCRIPT_ULONG || out->type == SCRIPT_FLOAT;
    case SCRIPT_VALUE_OFFSET:
      if (slots[v.a].type != SCRIPT_ULONG) break;
      *out = ScriptNumberSlot{SCRIPT_ULONG, slots[v.a].value + v.b};
      return true;
    case SCRIPT_VALUE_SLOT_OP:
    case SCRIPT_VALUE_LITERAL_OP: {
      const bool literal = v.kind == SCRIPT_VALUE_LITERAL_OP;
      u32 value;
      if (slots[v.a].type == SCRIPT_ULONG && (literal || slots[v.b].type == SCRIPT_ULONG) &&
          ScriptUlongOperation(OP_MUL + v.oper, slots[v.a].value, literal ? v.b : slots[v.b].value, &value)) {
        *out = ScriptNumberSlot{SCRIPT_ULONG, value};
        return true;
      }
      break;
    }
    default: break;
  }
  u8 type;
  u32 value;
  if (!ScriptNumbersFusedValue(slots, records[v.fused], &type, &value) ||
      (type != SCRIPT_ULONG && type != SCRIPT_FLOAT)) {
    return false;
  }
  *out = ScriptNumberSlot{type, value};
  return true;
}

// The plain slot slot t refers to, as the tier's NumbersReferred (the window's slot 0 is the
// call slot the tier's result slot refers to).
[[gnu::always_inline]] inline ScriptNumberSlot* Referred(ScriptNumberSlot* slots, u32 count, u32 t) {
  ScriptNumberSlot* slot = &slots[t];
  if (slot->type < SCRIPT_POINTER) return slot;
  if (slot->type != SCRIPT_COMMAND || slot->value >= count) return nullptr;
  ScriptNumberSlot* target = &slots[slot->value];
  return target->type < SCRIPT_POINTER ? target : nullptr;
}

// "a (oper)= b" as the tier's NumbersOperator.
[[gnu::always_inline]] inline bool Operator(ScriptNumberSlot* slots, const ScriptRegsOp& op) {
  ScriptNumberSlot* left = Referred(slots, op.c, op.a);
  const ScriptNumberSlot* right = Referred(slots, op.c, op.b);
  if (!left || !right || (right->type != SCRIPT_ULONG && right->type != SCRIPT_FLOAT)) return false;
  if (op.oper != OP_ASSIGN) {
    if (left->type == SCRIPT_ULONG && right->type == SCRIPT_ULONG) {
      return ScriptUlongOperation(op.oper, left->value, right->value, &left->value);
    }
    return ScriptNumbersOperate(op.oper, left, right->type, right->value);
  }
  if (left->type != right->type && left->type != SCRIPT_UNKNOWN) return false;
  *left = *right;
  return true;
}

// A SET_DECLARED as the tier's NumbersDeclaredSet (its count checked when the code was made).
[[gnu::always_inline]] inline bool DeclaredSet(ScriptNumberSlot* slots, const ScriptRegsOp& op) {
  u8 type = op.oper;
  u32 value = op.a;
  if (!(op.shape & SCRIPT_SHORT_X_LITERAL)) {
    type = slots[op.a].type;
    value = slots[op.a].value;
    if (type != SCRIPT_ULONG && type != SCRIPT_FLOAT) return false;
  }
  ScriptNumberSlot& target = slots[op.b];
  if (target.type != type && target.type != SCRIPT_UNKNOWN) return false;
  target.type = type;
  target.value = value;
  return true;
}

// A return's value put in the window's slot 0 (the call slot), as the tier's RETURN.
[[gnu::always_inline]] inline bool Return(ScriptNumberSlot* slots, const ScriptRegsOp& op) {
  ScriptNumberSlot* into = &slots[0];
  if (op.keeps) {
    const ScriptNumberSlot& source = slots[op.b];
    if (into->type > SCRIPT_FLOAT || (source.type != SCRIPT_ULONG && source.type != SCRIPT_FLOAT)) return false;
    if (into->type == SCRIPT_FLOAT && source.type == SCRIPT_ULONG) {
      into->value = ScriptFloatBits(static_cast<f32>(source.value));
    } else {
      *into = source;
    }
    return true;
  }
  return !op.record || ScriptNumbersReturnValue(into, slots, *op.record);
}

// A RESULT in the forms above (the tier's ReferredResult, ResultReady and ResultTaken on
// them): -1 handed back, 0 the move next, 1 the move leave.
[[gnu::always_inline]] inline int Result(ScriptNumberSlot* slots, const ScriptRegsOp& op) {
  const u32 t = op.a;
  ScriptNumberSlot* into = nullptr;
  if (op.record->reference) {
    into = Referred(slots, op.c, t);
    if (!into || (into >= &slots[t + 1] && into < slots + op.c) || into->type > SCRIPT_FLOAT) return -1;
    const ScriptNumberSlot& called = slots[op.b];
    if (op.shape == kResultReferredOperator && into->type == SCRIPT_ULONG && called.type == SCRIPT_ULONG) {
      return ScriptUlongOperation(op.oper, into->value, called.value, &into->value) ? 0 : -1;
    }
    if (op.shape == kResultReferredOperand) {
      const ScriptPlanStep& step = op.record->steps[0];
      ScriptNumberSlot value{step.type, step.value};
      if (step.kind != SCRIPT_STEP_LITERAL) {
        value = slots[step.value];
        if (value.type != SCRIPT_ULONG && value.type != SCRIPT_FLOAT) return -1;
      }
      if (into->type == SCRIPT_FLOAT && value.type == SCRIPT_ULONG) {
        value = ScriptNumberSlot{SCRIPT_FLOAT, ScriptFloatBits(static_cast<f32>(value.value))};
      }
      *into = value;
      return 0;
    }
  } else if (op.shape == kResultAssigned) {
    const ScriptNumberSlot called = slots[op.b];
    ScriptNumberSlot& target = slots[op.record->target];
    if ((op.record->steps[0].value == t || slots[t].type == SCRIPT_UNKNOWN) &&
        (called.type == SCRIPT_ULONG || called.type == SCRIPT_FLOAT) && target.type <= SCRIPT_FLOAT) {
      if (target.type == SCRIPT_FLOAT && called.type == SCRIPT_ULONG) {
        target.value = ScriptFloatBits(static_cast<f32>(called.value));
      } else {
        target = called;
      }
      return 0;
    }
  }
  return ScriptNumbersResultAt(into, slots, op.c, *op.tier, *op.record);
}

// The values of a CALL computed into its window (at slots + op.a on), checked to be numbers
// where they are bound and not known to be.
[[gnu::always_inline]] inline bool CallValues(ScriptNumberSlot* slots, const ScriptRegsOp& op,
                                              const ScriptRegsCode& regs, const ScriptPlanFused* records) {
  const ScriptNumberSlot* literals = regs.literals.items + op.literal;
  ScriptNumberSlot* out = slots + op.a;
  for (u32 i = 0; i < op.literals; ++i) out[i] = literals[i];
  // (A copy, the commonest value, without the switch of the others.)
  for (u32 i = op.literals; i < op.b; ++i) {
    const ScriptCallValue& v = op.pushes->values[i];
    if (v.kind == SCRIPT_VALUE_COPY) {
      out[i] = slots[v.a];
      if (out[i].type != SCRIPT_ULONG && out[i].type != SCRIPT_FLOAT) return false;
    } else if (!CallValue(slots, v, records, &out[i])) {
      return false;
    }
  }
  if (op.keeps) {
    for (u32 i = op.c + 1; i < op.a + op.b; ++i) {
      if (slots[i].type != SCRIPT_ULONG && slots[i].type != SCRIPT_FLOAT) return false;
    }
  }
  return true;
}

}  // namespace

bool ScriptRegsCompile(ScriptNumbersCode* code) {
  const u32 n = code->ops.count;
  if (n == 0 || n > kRegsOpsMax) return false;
  RegsBuild b{code, {}, {}, static_cast<u32*>(UTILS_CALLOC(n, sizeof(u32))),
              static_cast<u32*>(UTILS_CALLOC(n, sizeof(u32))), 0};
  bool ok = b.at && b.counts;
  for (u32 i = 0; ok && i < n; ++i) b.at[i] = kNone;
  u32 first = 0;
  u32 entrySteps = 0;
  u8 entryDeepest = 0;
  if (ok) {
    const ScriptFlatMove& entry = code->entry;
    ok = entry.target == 1 ? Emit(b, 1, code->binds, &first)
                           : Edge(b, entry, code->binds, &entrySteps, &entryDeepest, &first);
  }
  UTILS_FREE(b.at);
  UTILS_FREE(b.counts);
  auto* regs = ok && first == 0 ? static_cast<ScriptRegsCode*>(UTILS_CALLOC(1, sizeof(ScriptRegsCode))) : nullptr;
  if (!regs) {
    b.ops.Free();
    b.literals.Free();
    return false;
  }
  regs->ops = b.ops;
  regs->literals = b.literals;
  regs->entrySteps = entrySteps;
  regs->entryDeepest = entryDeepest;
  regs->window = b.window;
  code->regs = code->regsMade = regs;
  return true;
}

void ScriptFreeRegs(ScriptRegsCode* regs) {
  if (!regs) return;
  regs->ops.Free();
  regs->literals.Free();
  UTILS_FREE(regs);
}

namespace {

// The checked run's frames: where the released frames number fewer than need (a move's blocks or
// a call's entry past the frame's lazy entries), the frames the fast run would append there are
// appended (ScriptReserveFreeFrames), so that the list holds what it would hold had the fast run
// made the call; false when memory ran out. Undone by the caller when the call is handed back.
[[gnu::noinline, gnu::cold]] bool ReserveFrames(ScriptRegsState& s, u32 need, u32* freeFrames) {
  if (!ScriptReserveFreeFrames(s.instance, need)) return false;
  *freeFrames = s.instance->freeFrames.count;
  return true;
}

// The run of frame d from its op pc, with left steps. Unchecked, every frame entered has room
// among the released frames for all of its moves (ScriptNumbersCode::deepest), checked once at
// its call; a call that lacks it goes on in the checked run, from that call, where each move and
// call entry has the frames it needs, or has them appended (ReserveFrames).
template <bool kChecked>
[[gnu::noinline]] ScriptRegsOutcome RegsLoop(ScriptRegsState& s, u32 d, u32 pc, u32 left) {
  constexpr ScriptRegsOutcome kBack = ScriptRegsOutcome::HandedBack;
  ScriptRegsFrame* frame = &s.frames[d];
  ScriptNumbersCode* code = frame->code;
  const ScriptRegsOp* ops = code->regs->ops.items;
  ScriptNumberSlot* slots = frame->slots;
  // (The limits a call checks, read once: a call at frame d stands for the fast run's level
  // first + d + 1.)
  const u32 depthMax = s.levelsMax - s.first;
  const u32 needMax = s.needMax;
  u32 freeFrames = s.freeFrames;
  const bool counted = s.counted;
  const volatile std::sig_atomic_t* const stop = s.stop;
  const ScriptNumberSlot* const end = s.stack + SCRIPT_REGS_SLOTS_MAX;
  // (A move's or call entry's frames: the checked run's, in line; their lack, out of it.)
  auto framesFor = [&](u32 need) {
    return !kChecked || need <= freeFrames || ReserveFrames(s, need, &freeFrames);
  };
  u8 type;
  u32 value;
  // Each op jumps to the next one's code itself (one indirect jump per op, each predicted on its
  // own), after its move unless it moved.
  static const void* const kCodes[] = {&&TEST,     &&SET,     &&PUSH,    &&DECLARE, &&SLOTS,   &&REFERENCE,
                                       &&OPERATOR, &&SET_DECLARED, &&CALL, &&RESULT,  &&RETURN,  &&TEST_EQ,
                                       &&TEST_NE,  &&TEST_LT, &&TEST_LE, &&TEST_GT, &&TEST_GE, &&SET_SHORT,
                                       &&TEST_SHORT};
  static_assert(std::size(kCodes) == SCRIPT_REGS_TEST_SHORT + 1, "a label for each code");
  const ScriptRegsOp* op;
#define KEST_REGS_DISPATCH() \
  do {                       \
    op = &ops[pc];           \
    goto* kCodes[op->code];  \
  } while (0)
  // The op's move (its frames: the checked run's to append; in the unchecked run, checked at the
  // call).
#define KEST_REGS_NEXT()                                                                 \
  do {                                                                                   \
    if (op->steps > left || !framesFor(frame->lazy + op->deepest)) return kBack;         \
    left -= op->steps;                                                                   \
    pc = op->next;                                                                       \
    KEST_REGS_DISPATCH();                                                                \
  } while (0)
  KEST_REGS_DISPATCH();
TEST_EQ:
  value = slots[op->a].value == op->b;
  goto compared;
TEST_NE:
  value = slots[op->a].value != op->b;
  goto compared;
TEST_LT:
  value = slots[op->a].value < op->b;
  goto compared;
TEST_LE:
  value = slots[op->a].value <= op->b;
  goto compared;
TEST_GT:
  value = slots[op->a].value > op->b;
  goto compared;
TEST_GE:
  value = slots[op->a].value >= op->b;
compared:
  // (Of a slot that is no ULONG, the record's steps decide, as the tier's form leaves it.)
  type = SCRIPT_ULONG;
  if (slots[op->a].type != SCRIPT_ULONG && !ScriptNumbersFusedValue(slots, *op->record, &type, &value)) return kBack;
  goto tested;
TEST_SHORT:
  type = SCRIPT_ULONG;
  if (!ScriptShortValue(slots, *op, &value)) goto TEST;
  goto tested;
TEST:
  if (!Value(slots, *op, &type, &value)) return kBack;
tested:
  if (PlanZero(type, value)) {
    if (op->leave == kNone || op->leaveSteps > left || !framesFor(frame->lazy + op->leaveDeepest)) return kBack;
    left -= op->leaveSteps;
    pc = op->leave;
    KEST_REGS_DISPATCH();
  }
  if (op->keeps) slots[op->c] = ScriptNumberSlot{type, value};
  KEST_REGS_NEXT();
SET_SHORT: {
  // (A target of another type, or operands that are not ULONGs: as SET, which computes the
  // value again.)
  ScriptNumberSlot& target = slots[op->c];
  if ((target.type != SCRIPT_ULONG && target.type != SCRIPT_UNKNOWN) || !ScriptShortValue(slots, *op, &value)) {
    goto SET;
  }
  target = ScriptNumberSlot{SCRIPT_ULONG, value};
  KEST_REGS_NEXT();
}
SET:
  if (!Set(slots, *op)) return kBack;
  KEST_REGS_NEXT();
PUSH:
  if (!Value(slots, *op, &type, &value)) return kBack;
  slots[op->c] = ScriptNumberSlot{type, value};
  KEST_REGS_NEXT();
DECLARE:
  slots[op->c] = ScriptNumberSlot{op->oper, op->b};
  KEST_REGS_NEXT();
SLOTS:
  for (u32 i = 0; i < op->a; ++i) slots[op->c + i] = ScriptNumberSlot{SCRIPT_UNKNOWN, 0};
  KEST_REGS_NEXT();
REFERENCE:
  slots[op->c] = ScriptNumberSlot{SCRIPT_COMMAND, op->b};
  KEST_REGS_NEXT();
OPERATOR:
  if (!Operator(slots, *op)) return kBack;
  KEST_REGS_NEXT();
SET_DECLARED:
  if (!DeclaredSet(slots, *op)) return kBack;
  KEST_REGS_NEXT();
CALL: {
  if (!CallValues(slots, *op, *code->regs, code->records)) return kBack;
  ScriptNumbersOp& tier = *op->tier;
  ScriptNumbersCode* callee = tier.callee ? tier.callee : ScriptNumbersCalleeOf(s.engine, *code, tier);
  if (!callee) return kBack;
  if (!callee->regs || callee->binds != op->ordered) {
    s.uncovered = code;
    return ScriptRegsOutcome::Uncovered;
  }
  // (As the tier's NumbersCallFits: the fast run's levels, lazy entries, released frames,
  // steps and stop flag; and room for the callee's window.)
  ScriptNumberSlot* window = slots + op->c;
  const u32 entered = frame->lazy + op->nest + 1;
  if (d + 1 >= depthMax || entered + callee->maxNest > needMax || left < callee->steps ||
      static_cast<u32>(end - window) < callee->regs->window || *stop) {
    return kBack;
  }
  if constexpr (kChecked) {
    // (The call's entry and its entry move's blocks: the frames of the deeper one cover both.)
    if (!framesFor(entered + callee->regs->entryDeepest)) return kBack;
  } else if (entered + callee->deepest > freeFrames) {
    // (The call again, in the checked run: its values are computed again, from the same slots.)
    return RegsLoop<true>(s, d, pc, left);
  }
  if (counted) left -= callee->steps;
  frame->at = pc;
  frame = &s.frames[++d];
  frame->code = callee;
  frame->slots = window;
  frame->lazy = entered;
  code = callee;
  ops = callee->regs->ops.items;
  slots = window;
  if (callee->regs->entrySteps > left) return kBack;
  left -= callee->regs->entrySteps;
  pc = 0;
  KEST_REGS_DISPATCH();
}
RESULT: {
  const int taken = Result(slots, *op);
  if (taken < 0) return kBack;
  if (taken > 0) {
    if (op->leave == kNone || op->leaveSteps > left || !framesFor(frame->lazy + op->leaveDeepest)) return kBack;
    left -= op->leaveSteps;
    pc = op->leave;
    KEST_REGS_DISPATCH();
  }
  KEST_REGS_NEXT();
}
RETURN:
  if (left == 0 || !Return(slots, *op)) return kBack;
  left -= 1;
  if (d == 0) {
    s.left = left;
    return ScriptRegsOutcome::Returned;
  }
  frame = &s.frames[--d];
  code = frame->code;
  ops = code->regs->ops.items;
  slots = frame->slots;
  pc = frame->at;
  // (The call's op: its move.)
  op = &ops[pc];
  KEST_REGS_NEXT();
#undef KEST_REGS_NEXT
#undef KEST_REGS_DISPATCH
}

}  // namespace

ScriptRegsOutcome ScriptRegsRun(ScriptRegsState& s) {
  const ScriptRegsFrame& first = s.frames[0];
  const ScriptRegsCode& regs = *first.code->regs;
  if (regs.entrySteps > s.left) return ScriptRegsOutcome::HandedBack;
  const u32 left = s.left - regs.entrySteps;
  if (first.lazy + first.code->deepest <= s.freeFrames) return RegsLoop<false>(s, 0, 0, left);
  // (The call's own entry and its entry move, as the checked run's calls take them.)
  u32 freeFrames = s.freeFrames;
  const u32 need = first.lazy + regs.entryDeepest;
  if (need > freeFrames && !ReserveFrames(s, need, &freeFrames)) return ScriptRegsOutcome::HandedBack;
  s.freeFrames = freeFrames;
  return RegsLoop<true>(s, 0, 0, left);
}
