// Internal: the numbers tier, a second run beside the fast run of flat plans (the interpreter's
// RunFlat) for functions that compute on numbers only. See ScriptNumbersRun.cpp for its design.
#pragma once

#include "ScriptBlockPlan.h"
#include "ScriptNumbers.h"

// A slot of the numbers tier: a value's type and value, without the string and variable a
// table's slot carries (the tier holds no string, and finds no variable through a slot).
struct ScriptNumberSlot {
  u8 type;
  u32 value;
};
static_assert(sizeof(ScriptNumberSlot) == 8);

// The tier's ops, one for each op of the function's flat plan at the same position (a move's
// target is a position of either), then one more, the end (FAIL).
//   FAIL: the tier hands the call back (a NONE of the plan: the end, a binding).
//   MOVE: the move next. POP: a slots removed, then next. DECLARE: a slot pushed at position a,
//   unassigned, or holding a number literal's constant (type oper, value b), which is what every
//   read of a literal's slot finds. SLOTS: a unassigned slots pushed. REFERENCE: a slot referring
//   to position b pushed. OPERATOR: "a (c)= b" on numbers, OP_ASSIGN included, as the fast run's
//   OPERATOR and ASSIGN do it. PUSHES: the b values of a call pushed as its pushes push them
//   (record: their copy in ScriptNumbersCode::pushes; c: the count plus one their declarations
//   find, 0 for none), then the run goes on at the call (a), as the fast run's CALL_VALUES.
//   SET, PUSH, TEST: the fused record's value assigned, pushed or tested (TEST: zero takes the
//   move leave; keeps: the value is pushed when it holds), as the fast run's forms of that
//   record do it, each of which falls back to these steps.
//   SET_DECLARED: the fast run's SET_DECLARED (a, b, c: its third, shape, oper).
//   CALL: the call of the function at position a of the running function's list, its b call
//   slots on top in order (record: its ScriptFastCallee; c: the blocks around it).
//   RESULT: the fused record's statement after a call. RETURN: the function returns (keeps: the
//   number in slot a; else record's value, or none when record is -1).
constexpr u8 SCRIPT_NUMBERS_FAIL = 0;
constexpr u8 SCRIPT_NUMBERS_MOVE = 1;
constexpr u8 SCRIPT_NUMBERS_POP = 2;
constexpr u8 SCRIPT_NUMBERS_DECLARE = 3;
constexpr u8 SCRIPT_NUMBERS_SLOTS = 4;
constexpr u8 SCRIPT_NUMBERS_REFERENCE = 5;
constexpr u8 SCRIPT_NUMBERS_SET = 6;
constexpr u8 SCRIPT_NUMBERS_PUSH = 7;
constexpr u8 SCRIPT_NUMBERS_TEST = 8;
constexpr u8 SCRIPT_NUMBERS_SET_DECLARED = 9;
constexpr u8 SCRIPT_NUMBERS_CALL = 10;
constexpr u8 SCRIPT_NUMBERS_RESULT = 11;
constexpr u8 SCRIPT_NUMBERS_RETURN = 12;
constexpr u8 SCRIPT_NUMBERS_OPERATOR = 13;
constexpr u8 SCRIPT_NUMBERS_PUSHES = 14;

// The value of a SET, PUSH or TEST decoded from its fast form, computed first (the record's
// steps when its operands are not of the types it takes, as the fast form falls back to them):
// RECORD: none. SLOT, LITERAL: slot a (oper) slot b or literal b on ULONGs, or (SLOT) on FLOATs.
// FLOAT_LITERAL: FLOAT slot a (oper) FLOAT literal b. COPY: slot a's number. CONSTANT: the number
// a of type shape. STEP (SET only): ULONG slot a stepped by b, as a loop's step is. SHORT: a
// value of three ULONG operands (a, b, third; oper, oper2, shape: as the fast run's SHORT forms).
constexpr u8 SCRIPT_NUMBERS_FORM_RECORD = 0;
constexpr u8 SCRIPT_NUMBERS_FORM_SLOT = 1;
constexpr u8 SCRIPT_NUMBERS_FORM_LITERAL = 2;
constexpr u8 SCRIPT_NUMBERS_FORM_FLOAT_LITERAL = 3;
constexpr u8 SCRIPT_NUMBERS_FORM_COPY = 4;
constexpr u8 SCRIPT_NUMBERS_FORM_CONSTANT = 5;
constexpr u8 SCRIPT_NUMBERS_FORM_STEP = 6;
constexpr u8 SCRIPT_NUMBERS_FORM_SHORT = 7;

struct ScriptNumbersCode;
struct ScriptRegsCode;
struct ScriptNumbersOp {
  u8 code;  // SCRIPT_NUMBERS_*
  u8 form;  // SET, PUSH, TEST: SCRIPT_NUMBERS_FORM_*
  bool keeps;
  u8 shape;
  u8 oper;
  u8 oper2;  // FORM_SHORT: the second operator
  u32 a;
  u32 b;
  u32 c;  // SET: the slot assigned; CALL: the blocks around it; SET_DECLARED: its third
  u32 record;
  ScriptFlatMove next;
  ScriptFlatMove leave;
  union {
    // CALL: the callee's tier code, kept once found for a callee the call record names for good
    // (not a parent's).
    ScriptNumbersCode* callee;
    u32 third;  // FORM_SHORT: the third operand
  };
};
static_assert(sizeof(ScriptNumbersOp) == 64);

// A short value's operand (the SHORT forms: ScriptFastOp's, and the tier's decoded form): the
// literal, or the ULONG of slot arg (Slot: a table's slot or the tier's); false when the slot
// holds anything else.
template <class Slot>
[[gnu::always_inline]] inline bool ScriptShortOperand(const Slot* slots, u32 arg, bool literal, u32* value) {
  if (literal) {
    *value = arg;
    return true;
  }
  if (slots[arg].type != SCRIPT_ULONG) return false;
  *value = slots[arg].value;
  return true;
}
// The ULONG value of a SHORT form's op (a fast op, or a tier or register op decoded from one),
// as its fused record's decoded steps give it; false when an operand is not a ULONG or they
// would fail.
template <class Slot, class Op>
[[gnu::always_inline]] inline bool ScriptShortValue(const Slot* slots, const Op& op, u32* value) {
  const u8 shape = op.shape;
  u32 x, y, z;
  if (!ScriptShortOperand(slots, op.a, shape & SCRIPT_SHORT_X_LITERAL, &x) ||
      !ScriptShortOperand(slots, op.b, shape & SCRIPT_SHORT_Y_LITERAL, &y) ||
      !ScriptShortOperand(slots, op.third, shape & SCRIPT_SHORT_Z_LITERAL, &z)) {
    return false;
  }
  u32 v;
  const bool yFirst = shape & SCRIPT_SHORT_Y_FIRST;
  if (!ScriptUlongOperation(op.oper, yFirst ? y : x, yFirst ? x : y, &v)) return false;
  return shape & SCRIPT_SHORT_Z_FIRST ? ScriptUlongOperation(op.oper2, z, v, value)
                                      : ScriptUlongOperation(op.oper2, v, z, value);
}
// ScriptShortValue in the tier, typed. Out of line: inlined in each use, it cost the register
// run's other ops their registers.
template <class Op>
[[gnu::noinline]] bool ScriptNumbersShortValue(const ScriptNumberSlot* slots, const Op& op, u8* type, u32* value) {
  *type = SCRIPT_ULONG;
  return ScriptShortValue(slots, op, value);
}

// The value of a TEST, SET or PUSH in its decoded form (ScriptNumbersOp::form; Op: a tier op or
// a register op, which decode alike), as the fast run's form computes it; false when its operands
// are not of the types it takes (or it has none: its record's steps then decide, as the fast
// form's do).
template <class Op>
[[gnu::always_inline]] inline bool ScriptNumbersFormValue(const ScriptNumberSlot* slots, const Op& op, u8* type,
                                                          u32* value) {
  const ScriptNumberSlot& left = slots[op.a];
  switch (op.form) {
    case SCRIPT_NUMBERS_FORM_SLOT: {
      const ScriptNumberSlot& right = slots[op.b];
      *type = left.type;
      if (left.type != right.type) return false;
      if (left.type == SCRIPT_ULONG) return ScriptUlongOperation(op.oper, left.value, right.value, value);
      return left.type == SCRIPT_FLOAT && ScriptFloatOperation(op.oper, left.value, right.value, value);
    }
    case SCRIPT_NUMBERS_FORM_LITERAL:
      *type = SCRIPT_ULONG;
      return left.type == SCRIPT_ULONG && ScriptUlongOperation(op.oper, left.value, op.b, value);
    case SCRIPT_NUMBERS_FORM_FLOAT_LITERAL:
      *type = SCRIPT_FLOAT;
      return left.type == SCRIPT_FLOAT && ScriptFloatOperation(op.oper, left.value, op.b, value);
    case SCRIPT_NUMBERS_FORM_COPY:
      *type = left.type;
      *value = left.value;
      return left.type == SCRIPT_ULONG || left.type == SCRIPT_FLOAT;
    case SCRIPT_NUMBERS_FORM_CONSTANT:
      *type = op.shape;
      *value = op.a;
      return true;
    case SCRIPT_NUMBERS_FORM_SHORT: return ScriptNumbersShortValue(slots, op, type, value);
    default:
      return false;
  }
}

// A SET done as the fast run's forms do it (a loop's step, or ScriptNumbersFormValue into a
// target of its type or unassigned), else by fallback (its record's steps); false when it is
// handed back.
template <class Op, class Fallback>
[[gnu::always_inline]] inline bool ScriptNumbersSetAs(ScriptNumberSlot* slots, const Op& op, Fallback fallback) {
  u8 type;
  u32 value;
  if (op.form == SCRIPT_NUMBERS_FORM_STEP) {
    if (slots[op.a].type == SCRIPT_ULONG) {
      slots[op.a].value += op.b;
      return true;
    }
  } else if (ScriptNumbersFormValue(slots, op, &type, &value)) {
    // (A target of the value's type or unassigned takes it; any other, by the record's rules.)
    ScriptNumberSlot& target = slots[op.c];
    if (target.type == type || target.type == SCRIPT_UNKNOWN) {
      target.type = type;
      target.value = value;
      return true;
    }
  }
  return fallback();
}

// A function's code in the tier (ScriptBlockPlan::numbers), made from its flat plan, with what a
// call of it needs known once: its values bound in order from the call slots (binds of them,
// the result first), the steps its entry takes (ScriptFastCallee::steps), the deepest nest of
// its blocks (a call needs 1 + maxNest lazy entries past its own nest) and the most frames any
// of its moves needs released (ScriptFlatMove::deepest), checked once at its entry.
struct ScriptNumbersCode {
  ScriptArray<ScriptNumbersOp> ops;
  // The pushes of the PUSHES ops, as the plan had them when the code was made (the fast run may
  // give a call's pushes their own ops back later: the same pushes, one by one).
  ScriptArray<ScriptCallPushes> pushes;
  ScriptFunctionRecord* function;
  ScriptBlockPlan* flat;
  const ScriptPlanFused* records;
  u32 binds;
  u32 steps;
  u32 maxNest;
  u32 deepest;
  // The move a call of it starts with when its first op after the binding is a MOVE (that op's
  // move, taken at once); else to that op (target 1).
  ScriptFlatMove entry;
  // It makes calls: a call of it from the fast run is worth entering the tier for (a call of a
  // function that makes none costs the fast run about as much as the tier's entry).
  bool calls;
  // Calls of it the tier handed back, and calls it ran to their return: a function whose calls
  // keep being handed back is no longer entered (ScriptNumbersEnters).
  u32 handedBack;
  u32 finished;
  // Its register code (ScriptNumbersRegs.h), when every op the tier runs of it has one: null
  // else, or once a call of it met a callee without one.
  ScriptRegsCode* regs;
  ScriptRegsCode* regsMade;
};

// Most calls handed back before a function is no longer entered, unless it ran that many
// times as often to its return.
constexpr u32 SCRIPT_NUMBERS_HANDBACKS_MAX = 64;

// What a flat plan has in the tier (ScriptBlockPlan::numbersState): not known yet; code a call
// of it from the fast run enters; the same, run in registers (ScriptNumbersRegs.h); no code;
// code run only for calls made inside the tier (it makes no calls, or its calls from the fast
// run kept being handed back: ScriptNumbersEnters), so that the fast run's call of it tests one
// byte (entered: at most REGS).
constexpr u8 SCRIPT_NUMBERS_UNTRIED = 0;
constexpr u8 SCRIPT_NUMBERS_ENTERED = 1;
constexpr u8 SCRIPT_NUMBERS_REGS = 2;
constexpr u8 SCRIPT_NUMBERS_NONE = 3;
constexpr u8 SCRIPT_NUMBERS_INSIDE = 4;

// The tier's code of a function with a flat plan, made on first use; null when the plan holds an
// op the tier does not take (or memory ran out: the function is then not tried again).
ScriptNumbersCode* ScriptNumbersOf(ScriptFunctionRecord* function, ScriptBlockPlan* flat);

// Whether a call of the function may be tried in the tier.
inline bool ScriptNumbersEnters(const ScriptNumbersCode* code) {
  return code->handedBack < SCRIPT_NUMBERS_HANDBACKS_MAX || code->finished / 4 > code->handedBack;
}

// Frees a plan's tier code (with the plan).
void ScriptFreeNumbers(ScriptNumbersCode* code);
