// Internal: the run-time form of a block (its plan), built from the block's validated
// code on its first run and never stored.
//
// The plan is the block's code without the declarations that find their variable's slot where
// the compiler put it (such a declaration does nothing), with the statements that only compute
// on numbers fused into one instruction each. Which declarations do nothing is known from the
// block's own code once the table is as the block expects at its start: the entry count of
// slots, and each slot the block declares before touching it holding that variable (checked on
// every run that starts at the first instruction). A host call leaves the slots as they were, so
// the plan goes on after it; after a block or a called function the run comes back into the
// plan where it left it (a resume point) when the frame left it there and the slot count is
// the one the plan expects. Function bodies have plans too, used in the functions declared in
// functions and at the top level (whose slots are the globals) only up to the first call.
//
// A fused statement computes in a register, without the slots its temporaries would take, and
// writes only at its end; when an operand is not a plain ULONG or FLOAT (a string, a reference,
// a division by zero, anything that may fail), it writes nothing and the run goes on with the
// block's own code from the statement's first instruction, which then does what it always did.
#pragma once

#include <cstring>

#include "Kest/ScriptHost.h"
#include "Kest/ScriptOpcodes.h"
#include "Kest/ScriptRecords.h"

// Opcodes of the fused statements, beyond the instruction set (plans only).
//   SCRIPT_PLAN_SET (a: fused record): target slot = the computed value, by the assignment rules
//   (or combined with it by the record's operator).
//   SCRIPT_PLAN_TEST (a: fused record): the block is left when the computed value is zero;
//   otherwise the condition's temporary is pushed with the value when the block keeps it.
//   SCRIPT_PLAN_PUSH (a: fused record): a slot of the variable is pushed holding the value (an
//   argument or result slot of a call, a temporary).
constexpr u32 SCRIPT_PLAN_SET = OP_COUNT + 1;
constexpr u32 SCRIPT_PLAN_TEST = OP_COUNT + 2;
//   SCRIPT_PLAN_RESULT (a: fused record): after a call, its argument slots and its result slot
//   are popped and the result goes on into the statement's temporary, which is then assigned
//   to the target (SET), tested (TEST) or kept with the value (neither).
//   SCRIPT_PLAN_SLOTS (a: fused record): the slots of several variables are pushed, unassigned.
constexpr u32 SCRIPT_PLAN_PUSH = OP_COUNT + 3;
constexpr u32 SCRIPT_PLAN_RESULT = OP_COUNT + 4;
//   SCRIPT_PLAN_PARAMETERS (a: fused record): the result and parameter slots of a function body
//   are pushed and bound to the caller's call slots (each step: the variable's index in value,
//   the value number in op).
constexpr u32 SCRIPT_PLAN_SLOTS = OP_COUNT + 5;
constexpr u32 SCRIPT_PLAN_PARAMETERS = OP_COUNT + 6;
//   SCRIPT_PLAN_RETURN (a: fused record): "return" of a value computed on numbers: the value goes
//   where the function's result slot leads (the caller's result slot, or the result itself), by
//   the assignment rules of its first operand, then the function returns. The statement's
//   temporary, a reference to the result that the return frees at once, is never pushed.
constexpr u32 SCRIPT_PLAN_RETURN = OP_COUNT + 7;
//   SCRIPT_PLAN_REFERENCE (b: a slot position): a temporary pushed and made a reference to slot b
//   (the accumulator of a "return" of calls).
constexpr u32 SCRIPT_PLAN_REFERENCE = OP_COUNT + 8;
//   SCRIPT_PLAN_ENTER (a: flat block, b: move) and SCRIPT_PLAN_END (a: flat block, b: move): a
//   function's flat plan only (below): the entry into a block and the end of its code, each
//   with the move that follows from it.
constexpr u32 SCRIPT_PLAN_ENTER = OP_COUNT + 9;
constexpr u32 SCRIPT_PLAN_END = OP_COUNT + 10;
constexpr u32 SCRIPT_PLAN_OPCODES = OP_COUNT + 11;

// One operand of a fused statement with the operator that applies it (OP_ASSIGN for the first):
// a slot position of the running table, or a literal ULONG or FLOAT. An expression in
// parentheses is its own steps between an OPEN step (with the operator that applies the
// expression's value) and a CLOSE step; its first step takes the operand as the first does.
constexpr u8 SCRIPT_STEP_SLOT = 0;
constexpr u8 SCRIPT_STEP_LITERAL = 1;  // type and value are the literal's
constexpr u8 SCRIPT_STEP_OPEN = 2;
constexpr u8 SCRIPT_STEP_CLOSE = 3;
struct ScriptNumbersCode;

struct ScriptPlanStep {
  u32 op;
  u8 kind;     // SCRIPT_STEP_*
  u8 type;
  u32 value;   // slot position, or the literal's value word
};

// Most steps of a fused statement, and most parentheses nested in one (longer statements run
// as they are).
constexpr u32 SCRIPT_PLAN_STEPS_MAX = 42;
constexpr u32 SCRIPT_PLAN_GROUPS_MAX = 6;

// A fused value's step decoded for ULONG operands (ScriptPlanFused::ulongs): the kind of step
// with the operator folded in, so that one switch does it. LOAD: the value becomes the operand;
// APPLY: value = value (op) operand; OPEN: the value is set aside for the expression in
// parentheses that follows; CLOSE: value = the value set aside (op) value; APPLY_TO: value =
// operand (op) value (the first operand of "x (op) (group)", applied once the group is
// computed). An operand is a slot position or a literal.
constexpr u8 SCRIPT_ULONG_LOAD_SLOT = 0;
constexpr u8 SCRIPT_ULONG_LOAD_LITERAL = 1;
constexpr u8 SCRIPT_ULONG_OPEN = 2;
constexpr u8 SCRIPT_ULONG_OPERATORS = OP_OR - OP_MUL + 1;
constexpr u8 SCRIPT_ULONG_APPLY_SLOT = 16;                                             // + op - OP_MUL
constexpr u8 SCRIPT_ULONG_APPLY_LITERAL = SCRIPT_ULONG_APPLY_SLOT + SCRIPT_ULONG_OPERATORS;  // + op - OP_MUL
constexpr u8 SCRIPT_ULONG_CLOSE = SCRIPT_ULONG_APPLY_LITERAL + SCRIPT_ULONG_OPERATORS;       // + op - OP_MUL
constexpr u8 SCRIPT_ULONG_APPLY_TO_SLOT = SCRIPT_ULONG_CLOSE + SCRIPT_ULONG_OPERATORS;        // + op - OP_MUL
constexpr u8 SCRIPT_ULONG_APPLY_TO_LITERAL = SCRIPT_ULONG_APPLY_TO_SLOT + SCRIPT_ULONG_OPERATORS;  // + op - OP_MUL
// REMAINDER: value = value - ((value / operand) * operand), the steps of "x - ((x / k) * k)" as
// one (on ULONGs, whose division is unsigned and whose product never passes x: x % k).
constexpr u8 SCRIPT_ULONG_REMAINDER_SLOT = SCRIPT_ULONG_APPLY_TO_LITERAL + SCRIPT_ULONG_OPERATORS;
constexpr u8 SCRIPT_ULONG_REMAINDER_LITERAL = SCRIPT_ULONG_REMAINDER_SLOT + 1;
struct ScriptUlongStep {
  u8 code;  // SCRIPT_ULONG_*
  u8 type;  // a literal's (ULONG or FLOAT; 0 for the other steps)
  u32 arg;  // slot position or literal
};

// A value of ULONG steps that is comparisons joined by "&&" and "||" (any nesting), each
// comparison of two values of one or two operands ("px < (x + w)"), decoded from the steps
// (ScriptPlanFused::condition), so that it is computed without going over them. A term is one
// comparison, or one value taken as true when not zero ("x != 0", which gives the same 1 or 0).
// On ULONGs every term gives 1 or 0, and so do "&&" and "||" of them: the terms are taken in
// order, each leading to the next one that can still change the value, or to the value. The
// terms skipped would give what the steps give, which cannot change it, unless one of them
// would fail: so the slots they read are checked as the steps would find them (ULONGs, and
// divisors not zero), else the steps decide, and fail where they fail.
constexpr u32 SCRIPT_CONDITION_TERMS_MAX = 8;
constexpr u32 SCRIPT_CONDITION_CHECKS_MAX = 16;
// A term's next when the value is known: SCRIPT_CONDITION_FALSE + the value.
constexpr u8 SCRIPT_CONDITION_FALSE = 0xFE;
constexpr u8 SCRIPT_CONDITION_TRUE = 0xFF;
// A value's operator: none (its first operand alone), or OP_MUL to OP_SUB, or the remainder
// (OP_MUL + SCRIPT_FAST_REMAINDER below).
constexpr u8 SCRIPT_CONDITION_ALONE = 0;
// The orders of a term's left value against its right one, as its next is indexed.
constexpr u32 SCRIPT_CONDITION_GREATER = 0;
constexpr u32 SCRIPT_CONDITION_EQUAL = 1;
constexpr u32 SCRIPT_CONDITION_LESS = 2;
// A term's shape, read first: two slots, a slot and a literal (the right value), or any other.
constexpr u8 SCRIPT_CONDITION_ANY = 0;
constexpr u8 SCRIPT_CONDITION_SLOTS = 1;
constexpr u8 SCRIPT_CONDITION_SLOT_LITERAL = 2;
struct ScriptConditionTerm {
  u8 opers[2];     // the left value's operator, the right one's
  u8 shape;        // SCRIPT_CONDITION_SLOTS, _SLOT_LITERAL (each value an operand alone) or _ANY
  u8 literals;     // bit i: operand i is a literal
  // The term taken next (or the value) by the order of its values (SCRIPT_CONDITION_GREATER,
  // EQUAL, LESS), as its comparison gives 0 or 1.
  u8 next[3];
  // When the value is known after it: the first of the condition's checks left to make (the
  // terms taken before it are the ones before it in order, or the checks start from the first).
  u8 checkFrom;
  u32 operands[4];  // the left value's two, the right one's two (slot positions or literals)
};
struct ScriptCondition {
  u32 count = 0;       // terms (0: the value is not of that form)
  u32 checkCount = 0;  // the slots the terms read, in the order they are first read ...
  u32 divisors = 0;    // ... (bit i: check i is of a divisor, not zero)
  u32 checks[SCRIPT_CONDITION_CHECKS_MAX] = {};
  ScriptConditionTerm terms[SCRIPT_CONDITION_TERMS_MAX] = {};
};

// A move of a function's flat plan (ScriptFlatBlock below).
struct ScriptFlatMove {
  u32 steps;   // of the run budget
  u32 cutTo;   // the slot count the table is cut back to (-1: none)
  u32 target;  // the plan position the run goes on at (-1: no move)
  // The deepest nest of the blocks it enters or lands in (the body not counted): the frames
  // those entries would take must be in the instance's list before it is taken.
  u32 deepest = 0;
};

struct ScriptPlanFused {
  u32 count;               // steps (SLOTS: variables, their indices in the steps' values)
  u32 target;              // SET, RESULT: the slot assigned (RESULT: -1 for none)
  ScriptVariable* temp;    // TEST: the temporary the block keeps (null: none); PUSH: the variable
  ScriptPlanStep steps[SCRIPT_PLAN_STEPS_MAX];
  // RESULT: the statement's temporary, the call's argument count, and what follows: 0 an
  // assignment to target, 1 a condition that pops the temporary, 2 one that keeps it, 3 the
  // temporary keeps the value.
  u32 slot;
  u32 arguments;
  u32 tail;
  bool reference;          // RESULT: the temporary refers to the slot that takes the value
  // Of the decoded steps for operands of either type (mixedCount, below), the first ones that
  // take no FLOAT literal and close every group they open (0: fewer than two): on ULONG operands
  // they give what the ULONG steps give, so that they are computed so first, and the steps after
  // them from that ULONG. (A byte beside reference: the record keeps its size.)
  u8 mixedLead = 0;
  // SET: OP_ASSIGN (the target takes the value by the assignment rules), or the operator the
  // target applies to the value (a compound assignment: "x += e", "x++").
  u32 assign = OP_ASSIGN;
  // SET, TEST (in a flat plan): the move of the marker that follows, taken at once once the
  // statement is done (target -1: none).
  ScriptFlatMove then{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // TEST (in a flat plan): the move that leaves the block the condition is in, taken at once
  // when the condition is false (target -1: none).
  ScriptFlatMove leave{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // SET, TEST, PUSH, RESULT, RETURN: the steps decoded once for the common case of ULONG
  // operands (0: not decoded, as when a literal is a FLOAT): when every slot they read holds a
  // ULONG, they give the value the steps give, without following types.
  u32 ulongCount = 0;
  ScriptUlongStep ulongs[SCRIPT_PLAN_STEPS_MAX] = {};
  // The same decoded steps for FLOAT operands, when every literal is a FLOAT and every operator
  // one that FLOATs take (0: not decoded): when every slot they read holds a FLOAT, they give
  // the value the steps give (a FLOAT; a comparison's 1 or 0 stays one, as the steps keep it).
  u32 floatCount = 0;
  // The same decoded steps, in the order of the statement, when its literals are of both types
  // (0: not decoded): each step applied by the rules of its operands' types, as the steps apply
  // it, so that a statement that converts ("(i - k) + 0.0") needs no steps of its own.
  u32 mixedCount = 0;
  // The ULONG steps of a condition of comparisons (ScriptCondition), when they are one.
  ScriptCondition condition = {};
};

// A flat plan's instruction decoded for its fast run (the interpreter's RunFlat), which does the
// common cases of the fused statements, declarations, pops, moves, script calls and returns
// with nothing to look up: the handler with the operator folded in, operands as slot positions
// or literals, the move that follows. Whatever it does not do (an operand that is not a plain
// number, a slot table that would have to grow, a move the budget refuses) it leaves to the
// interpreter's handlers at that instruction, before doing any of it.
//   NONE: left to the handlers. MOVE: a marker, a "break" or a "continue": its move (next). DECLARE: an unassigned slot
//   of variable b (a local or a literal) pushed, at position a. POP: a slots removed. SLOTS: the fused record's
//   variables pushed, unassigned. ASSIGN: slot a takes the number in slot b, of its own type
//   or unassigned (keeps: b is a temporary its next op, a POP, removes, whose string may be
//   moved into slot a rather than copied). LONG: slot a, a plain number or unassigned, becomes ULONG b. SET, PUSH,
//   TEST: the fused record as its handler does it (the temporary a PUSH or TEST pushes is the
//   variable at index target). SET_COPY / PUSH_COPY: the value is the number in slot a.
//   SET_SLOT / SET_LITERAL + op - OP_MUL (or + SCRIPT_FAST_REMAINDER): target = slot a (op) slot b /
//   literal b, on ULONGs;
//   PUSH_SLOT / PUSH_LITERAL + op - OP_MUL: the same value pushed;
//   TEST_SLOT / TEST_LITERAL + op - OP_MUL: the same value tested, as TEST tests it. Each falls
//   back to its fused record's steps when an operand is not a ULONG.
//   STEP_SLOT / STEP_LITERAL + op - OP_EQ: a loop's step and condition in one: ULONG slot a
//   steps by b (a SET_LITERAL of OP_ADD or OP_SUB to slot a itself), then its move leads to a
//   TEST_SLOT / TEST_LITERAL of that operator whose first operand is slot a, done at once.
//   CALL: a script call of the function at position a of the running function's list, whose
//   b call slots (0 to b-1) are the table's top slots in order (0: not known; its ScriptCallMap
//   then tells where they lie, when the plan can): the callee's flat
//   plan runs as a level of the fast run, its values bound straight from those slots (target:
//   the blocks around the call in the plan, the body not counted; fused: its ScriptFastCallee
//   in the plan's list). RESULT: the
//   fused record's statement after a call (leave: the block's move when its condition is
//   false). REFERENCE: a temporary pushed, referring to slot b. RETURN: a called function
//   returns (fused: the fused record of its value, -1 for a plain "return"). OPERATOR: the
//   instruction "a (target)= b" of OP_MUL to OP_OR on two numbers, references (to the table, the
//   caller's result, a global) followed and a literal's slot read as its constant. GLOBAL: the
//   slot of a global reference (variable b) pushed at position a, as its declaration pushes it.
//   LEAVEZERO: the block is left by the move leave when slot a (references followed) holds a
//   zero number. GLOBAL_VALUE: a global's value read into a new temporary, as the instructions
//   "declare temporary (variable target) at a; declare the global (variable b) at a + 1;
//   a = a + 1" do, then, when fused is not -1, "declare the literal (variable fused) at a + 2;
//   a (oper)= a + 2; pop 1" (keeps: "a (oper)= slot fused", a plain slot below a):
//   the temporary and the global's slot stay pushed. GLOBAL_SET: a global (variable b)
//   assigned a value (oper OP_ASSIGN) or combined with it by the operator oper, as "declare the
//   global at a; push the fused record's value at a + 1; a (oper)= a + 1; pop 2" do. GLOBAL_TEST: a GLOBAL_VALUE whose next op is the LEAVEZERO of its temporary:
//   the block is left by the move leave (that op's) when the value is zero, else the run goes
//   on with that op's next.
//   The string forms read the strings where they are, without the temporaries' copies. STRING_SET:
//   slot target assigned the string literal (variable b) through the statement's two
//   temporaries, as "push the fused record's variables (SLOTS), the last two, the temporaries,
//   at a - 2; declare the literal at a; a - 1 = a; pop 1; target = a - 1; pop 2" do.
//   STRING_JOIN: the string literal (variable b) joined to the string of slot target, as
//   "declare the temporary at a; push a copy of slot target at a + 1; declare the literal at
//   a + 2; a + 1 += a + 2; pop 1; target = a + 1; pop 2" do. STRING_TEST: the condition
//   "slot fused (oper) the string literal (variable b)" of OP_EQ or OP_NE, as "push a copy of
//   slot fused (the temporary, variable target) at a; declare the literal at a + 1;
//   a (oper)= a + 1; pop 1; leave on zero" do: the block is left by the move leave when it is
//   false, else the run goes on at next with the temporary pushed. GLOBAL_STRING: a global
//   (variable b) assigned the string literal (variable fused), as "declare the global at a;
//   declare the temporary at a + 1; declare the literal at a + 2; a + 1 = a + 2; pop 1;
//   a = a + 1; pop 2" do. GLOBAL_GET: slot target assigned a global's value (variable b), as
//   "push the fused record's variables (SLOTS) up to a, the last one the temporary; declare the
//   global at a; a - 1 = a; target = a - 1; pop 2" do: the variables below the temporary stay
//   pushed.
//   GLOBAL_STORE: a global (variable b) assigned the value of the GLOBAL_VALUE at position fused
//   (one that reads a global), as "declare the temporary (variable target) at a; declare the
//   global at a + 1; that GLOBAL_VALUE at a + 2; a + 1 = a + 2; pop 2" do: the temporary and the
//   global's slot stay pushed. RETURN_GLOBAL: "return" of a global's number (variable target),
//   as "push a reference to slot b (the result) at a; declare the global at a + 1; a = a + 1",
//   then the fused OPERATORs after them ("a (op)= slot below a", or "declare a number literal
//   at a + 2; a (op)= a + 2; pop 1"), then the RETURN, do; next is
//   the reference's, whose op it does alone when the rest is not done so. DISCARD: a call's
//   result dropped, as "pop a; target = target + 1; pop 2" do (the call's values, then the
//   result assigned to the statement's temporary at target and both popped); oper
//   SCRIPT_DISCARD_NO_VALUES: after a call of no values, as "target = b; pop 2" (a 0, b
//   target + 1), whose assignment it does alone when the rest is not done so.
//   HOST: a host call (OP_CALLHOST), made without the frames of the run's lazy entries or of
//   its calls (the interpreter's FastHostCall); the run goes on after it unless something made
//   them or the call suspended or failed.
//   b: its call slots known to be the table's top slots in order (ScriptBlockPlan::hostSlots);
//   fused: its ScriptHostSite in the plan's list.
//   CALL_VALUES: the pushes of a call's values and the call (a CALL's fields), in one: the
//   values of the plain PUSH forms before the call (ScriptCallPushes, in the plan's list at the
//   call's fused) computed and pushed in one pass, and bound at once into the callee's table
//   when its level is entered; it stands at the first push, whose op the record keeps, and the
//   ops it stands for stay as they are behind it.
constexpr u8 SCRIPT_FAST_NONE = 0;
constexpr u8 SCRIPT_FAST_MOVE = 1;
constexpr u8 SCRIPT_FAST_DECLARE = 2;
constexpr u8 SCRIPT_FAST_POP = 3;
constexpr u8 SCRIPT_FAST_SLOTS = 4;
constexpr u8 SCRIPT_FAST_SET = 5;
constexpr u8 SCRIPT_FAST_PUSH = 6;
constexpr u8 SCRIPT_FAST_TEST = 7;
constexpr u8 SCRIPT_FAST_ASSIGN = 8;
constexpr u8 SCRIPT_FAST_LONG = 9;
constexpr u8 SCRIPT_FAST_SET_COPY = 10;
constexpr u8 SCRIPT_FAST_PUSH_COPY = 11;
// The forms with an operator folded in take the operators OP_MUL to OP_OR, then the remainder
// (SCRIPT_FAST_REMAINDER: a - ((a / b) * b), a REMAINDER step).
constexpr u8 SCRIPT_FAST_OPERATORS = SCRIPT_ULONG_OPERATORS + 1;
constexpr u8 SCRIPT_FAST_REMAINDER = SCRIPT_ULONG_OPERATORS;
constexpr u8 SCRIPT_FAST_SET_SLOT = 12;
constexpr u8 SCRIPT_FAST_SET_LITERAL = SCRIPT_FAST_SET_SLOT + SCRIPT_FAST_OPERATORS;
constexpr u8 SCRIPT_FAST_PUSH_SLOT = SCRIPT_FAST_SET_LITERAL + SCRIPT_FAST_OPERATORS;
constexpr u8 SCRIPT_FAST_PUSH_LITERAL = SCRIPT_FAST_PUSH_SLOT + SCRIPT_FAST_OPERATORS;
constexpr u8 SCRIPT_FAST_TEST_SLOT = SCRIPT_FAST_PUSH_LITERAL + SCRIPT_FAST_OPERATORS;
constexpr u8 SCRIPT_FAST_TEST_LITERAL = SCRIPT_FAST_TEST_SLOT + SCRIPT_FAST_OPERATORS;
constexpr u8 SCRIPT_FAST_COMPARISONS = OP_GE - OP_EQ + 1;
constexpr u8 SCRIPT_FAST_STEP_SLOT = SCRIPT_FAST_TEST_LITERAL + SCRIPT_FAST_OPERATORS;
constexpr u8 SCRIPT_FAST_STEP_LITERAL = SCRIPT_FAST_STEP_SLOT + SCRIPT_FAST_COMPARISONS;
constexpr u8 SCRIPT_FAST_CALL = SCRIPT_FAST_STEP_LITERAL + SCRIPT_FAST_COMPARISONS;
constexpr u8 SCRIPT_FAST_RESULT = SCRIPT_FAST_CALL + 1;
constexpr u8 SCRIPT_FAST_REFERENCE = SCRIPT_FAST_CALL + 2;
constexpr u8 SCRIPT_FAST_RETURN = SCRIPT_FAST_CALL + 3;
constexpr u8 SCRIPT_FAST_OPERATOR = SCRIPT_FAST_CALL + 4;
constexpr u8 SCRIPT_FAST_GLOBAL = SCRIPT_FAST_CALL + 5;
constexpr u8 SCRIPT_FAST_LEAVEZERO = SCRIPT_FAST_CALL + 6;
constexpr u8 SCRIPT_FAST_GLOBAL_VALUE = SCRIPT_FAST_CALL + 7;
constexpr u8 SCRIPT_FAST_GLOBAL_SET = SCRIPT_FAST_CALL + 8;
constexpr u8 SCRIPT_FAST_GLOBAL_TEST = SCRIPT_FAST_CALL + 9;
constexpr u8 SCRIPT_FAST_STRING_SET = SCRIPT_FAST_CALL + 10;
constexpr u8 SCRIPT_FAST_STRING_TEST = SCRIPT_FAST_CALL + 11;
constexpr u8 SCRIPT_FAST_STRING_JOIN = SCRIPT_FAST_CALL + 12;
constexpr u8 SCRIPT_FAST_HOST = SCRIPT_FAST_CALL + 13;
constexpr u8 SCRIPT_FAST_GLOBAL_STRING = SCRIPT_FAST_CALL + 14;
constexpr u8 SCRIPT_FAST_GLOBAL_GET = SCRIPT_FAST_CALL + 15;
constexpr u8 SCRIPT_FAST_CALL_VALUES = SCRIPT_FAST_CALL + 16;
// STEP_VALUE: a loop's step as the STEP forms take it, whose move leads to a TEST of any value
// decoded for ULONGs ("q < (v + 3)"), computed at once.
constexpr u8 SCRIPT_FAST_STEP_VALUE = SCRIPT_FAST_CALL + 17;
constexpr u8 SCRIPT_FAST_GLOBAL_STORE = SCRIPT_FAST_CALL + 18;
constexpr u8 SCRIPT_FAST_RETURN_GLOBAL = SCRIPT_FAST_CALL + 19;
constexpr u8 SCRIPT_FAST_DISCARD = SCRIPT_FAST_CALL + 20;
// The forms on FLOATs. SET_FLOAT, PUSH_FLOAT, TEST_FLOAT: the fused record's value of FLOAT
// operands (its decoded FLOAT steps, every literal a FLOAT), assigned (by OP_ASSIGN), pushed or
// tested. FLOAT_SET_SLOT ... FLOAT_TEST_LITERAL: the forms with an operator, oper (OP_MUL to
// OP_GE), on FLOAT operands (a literal b: its FLOAT bits). Each falls back to its fused record's
// steps when an operand is not a FLOAT. (The SLOT forms on ULONGs, whose oper is their operator
// too, fall back to the FLOAT SLOT form first: operands in slots may be of either type.)
constexpr u8 SCRIPT_FAST_SET_FLOAT = SCRIPT_FAST_CALL + 21;
constexpr u8 SCRIPT_FAST_PUSH_FLOAT = SCRIPT_FAST_CALL + 22;
constexpr u8 SCRIPT_FAST_TEST_FLOAT = SCRIPT_FAST_CALL + 23;
constexpr u8 SCRIPT_FAST_FLOAT_SET_SLOT = SCRIPT_FAST_CALL + 24;
constexpr u8 SCRIPT_FAST_FLOAT_SET_LITERAL = SCRIPT_FAST_CALL + 25;
constexpr u8 SCRIPT_FAST_FLOAT_PUSH_SLOT = SCRIPT_FAST_CALL + 26;
constexpr u8 SCRIPT_FAST_FLOAT_PUSH_LITERAL = SCRIPT_FAST_CALL + 27;
constexpr u8 SCRIPT_FAST_FLOAT_TEST_SLOT = SCRIPT_FAST_CALL + 28;
constexpr u8 SCRIPT_FAST_FLOAT_TEST_LITERAL = SCRIPT_FAST_CALL + 29;
// STRING_PUSH: a slot of variable target pushed at a holding a copy of the string literal
// (variable b), as "declare the slot at a; declare the literal at a + 1; a = a + 1; pop 1" do
// (a string argument of a call given as a literal).
constexpr u8 SCRIPT_FAST_STRING_PUSH = SCRIPT_FAST_CALL + 30;
// The forms of a value of three operands on ULONGs ("s + (j - i)", "j < (i + 8)"): a ULONG value
// decoded in three steps without parentheses held in the op itself (ScriptFastOp: a, b, third,
// oper, oper2, shape), so that it is computed without the fused record's steps; or a FLOAT
// made of such a value of two ULONG operands by a FLOAT literal ("(i - k) + 0.0", shape
// SCRIPT_SHORT_Z_FLOAT), as the steps for either type compute it. SET_SHORT: slot target
// assigned it (by OP_ASSIGN); TEST_SHORT: it tested, as TEST tests it; STEP_SHORT: a loop's step
// as the STEP forms take it, whose move leads to a TEST_SHORT, computed at once. Each falls back
// to its fused record's steps when an operand is not a ULONG or the value fails.
constexpr u8 SCRIPT_FAST_SET_SHORT = SCRIPT_FAST_CALL + 31;
constexpr u8 SCRIPT_FAST_TEST_SHORT = SCRIPT_FAST_CALL + 32;
constexpr u8 SCRIPT_FAST_STEP_SHORT = SCRIPT_FAST_CALL + 33;
// SET_DECLARED: a variable just declared (a for loop's) given its first value, as "push a
// copy of slot a (SCRIPT_SHORT_X_LITERAL in shape: the literal a, of type oper) as the
// temporary (variable target) at third; b = third; pop 1" do; next is the pop's (or the marker's
// after it).
constexpr u8 SCRIPT_FAST_SET_DECLARED = SCRIPT_FAST_CALL + 34;
// POP_MOVE: a POP (a slots) whose next op is a MOVE (a block's end, a loop's next turn), with
// that move (next) taken at once.
constexpr u8 SCRIPT_FAST_POP_MOVE = SCRIPT_FAST_CALL + 35;
// PUSH_SHORT: a SHORT form's value pushed, as PUSH pushes it.
constexpr u8 SCRIPT_FAST_PUSH_SHORT = SCRIPT_FAST_CALL + 36;
// SET_MIXED, PUSH_MIXED, TEST_MIXED: the SHORT forms of the shape SCRIPT_SHORT_Z_FLOAT.
constexpr u8 SCRIPT_FAST_SET_MIXED = SCRIPT_FAST_CALL + 37;
constexpr u8 SCRIPT_FAST_PUSH_MIXED = SCRIPT_FAST_CALL + 38;
constexpr u8 SCRIPT_FAST_TEST_MIXED = SCRIPT_FAST_CALL + 39;
// SET_CONSTANT, PUSH_CONSTANT: a number literal (value a, type oper) assigned (by OP_ASSIGN) to
// slot target or pushed, as SET and PUSH do it (SET when the target is not of its type or
// unassigned).
constexpr u8 SCRIPT_FAST_SET_CONSTANT = SCRIPT_FAST_CALL + 40;
constexpr u8 SCRIPT_FAST_PUSH_CONSTANT = SCRIPT_FAST_CALL + 41;
// GLOBALS_RUN: a run of plain steps on numbers that reads or writes globals (ScriptGlobalRun, in
// the plan's list at fused), done at once as those ops do them; first the op it took the place
// of, which the run goes on with when an operand is not a plain number.
constexpr u8 SCRIPT_FAST_GLOBALS_RUN = SCRIPT_FAST_CALL + 42;
// CALL_STRINGS: a CALL_VALUES with a string literal among its values, or whose values were found
// to have a string slot's copy among them (the interpreter's PushAndEnter sets it then), which
// pushes those strings with the call too.
constexpr u8 SCRIPT_FAST_CALL_STRINGS = SCRIPT_FAST_CALL + 43;
// HOST_VALUES: the pushes of a host call's values and the call (the HOST op's fields; third:
// the values' count), as CALL_VALUES stands for a script call's: the values of the plain PUSH
// forms before the call, after the statement's temporaries a SLOTS pushes just before them
// (a ScriptCallPushes in the plan's hostPushes, at the op's fused, whose first values are
// literals) computed and pushed in one pass by the interpreter's
// FastHostCall, then the call made; it stands at the first push, and the ops it stands for stay
// as they are behind it.
constexpr u8 SCRIPT_FAST_HOST_VALUES = SCRIPT_FAST_CALL + 44;
// STRING_COMPARE: slot fused compared (oper, OP_EQ or OP_NE) with the string literal (variable b)
// into a temporary (variable target) at a, as "push a copy of slot fused at a; declare the literal
// at a + 1; a (oper)= a + 1" do, the value then taken on by the op after it (a part of a compound
// condition); keeps: b is a slot below a, as "push a copy of slot fused at a; a (oper)= b" do.
constexpr u8 SCRIPT_FAST_STRING_COMPARE = SCRIPT_FAST_CALL + 45;
// TEST_CONDITION: a TEST whose value is a condition of comparisons (ScriptPlanFused::condition),
// computed by its terms, as TEST tests it; else by the fused record's steps.
constexpr u8 SCRIPT_FAST_TEST_CONDITION = SCRIPT_FAST_CALL + 46;
// CALL_ENTER: a CALL_VALUES whose callee was found direct and never ending at once (the
// interpreter's PushAndEnter sets it then), made by the path of the calls entered alone.
constexpr u8 SCRIPT_FAST_CALL_ENTER = SCRIPT_FAST_CALL + 47;
// GLOBAL_PAIR_TEST: a block's condition on two globals (variables b and fused) combined by the
// operator oper ("qHead < qTail"), as "declare the temporary (variable target) at a; declare the
// global b at a + 1; a = a + 1; declare the global fused at a + 2; a (oper)= a + 2; leave on
// zero" do: the block is left by the move leave when the value is zero, else the run goes on at
// next (the LEAVEZERO's) with the three slots pushed. Anything but two numbers of one type is the
// handlers'.
constexpr u8 SCRIPT_FAST_GLOBAL_PAIR_TEST = SCRIPT_FAST_CALL + 48;
// GLOBAL_TEST_OTHER: a GLOBAL_TEST whose literal is a FLOAT or a string (the global most likely
// holds one too): the global is looked up once and tried as those first.
constexpr u8 SCRIPT_FAST_GLOBAL_TEST_OTHER = SCRIPT_FAST_CALL + 49;
// SET_FROM_LITERAL, PUSH_FROM_LITERAL: a value of a number literal (value a, type oper2) and a
// slot b by the operator oper, the literal first ("-x", which is "0 - x", "0.0 - y", "1.0 / x"),
// assigned to slot target (by OP_ASSIGN) or pushed, on numbers of either type by the rules of
// their types; else by the fused record's steps. With SCRIPT_LITERAL_AS_FLOAT in shape, third
// is the FLOAT that gives the same value as the literal against a FLOAT slot (the literal
// itself, or a ULONG one converted as the operator converts it, when that is exact).
constexpr u8 SCRIPT_FAST_SET_FROM_LITERAL = SCRIPT_FAST_CALL + 50;
constexpr u8 SCRIPT_FAST_PUSH_FROM_LITERAL = SCRIPT_FAST_CALL + 51;
constexpr u8 SCRIPT_LITERAL_AS_FLOAT = 1;
// FLOAT_SET_OPERATOR, FLOAT_PUSH_OPERATOR, FLOAT_TEST_OPERATOR + op - OP_MUL (OP_MUL to OP_GE):
// the FLOAT_SET_LITERAL, FLOAT_PUSH_LITERAL and FLOAT_TEST_LITERAL forms with their operator
// folded in.
constexpr u8 SCRIPT_FAST_FLOAT_OPERATORS = OP_GE - OP_MUL + 1;
constexpr u8 SCRIPT_FAST_FLOAT_SET_OPERATOR = SCRIPT_FAST_CALL + 52;
constexpr u8 SCRIPT_FAST_FLOAT_PUSH_OPERATOR = SCRIPT_FAST_FLOAT_SET_OPERATOR + SCRIPT_FAST_FLOAT_OPERATORS;
constexpr u8 SCRIPT_FAST_FLOAT_TEST_OPERATOR = SCRIPT_FAST_FLOAT_PUSH_OPERATOR + SCRIPT_FAST_FLOAT_OPERATORS;
constexpr u8 SCRIPT_FAST_CODES = SCRIPT_FAST_FLOAT_TEST_OPERATOR + SCRIPT_FAST_FLOAT_OPERATORS;
// The shape of a short value: x = slot or literal a, y = b, z = third; the value is
// (x oper y) oper2 z, with y before x (Y_FIRST: y oper x) and z before the rest (Z_FIRST:
// z oper2 (..)) as flagged; an oper of OP_MUL + SCRIPT_FAST_REMAINDER is the remainder.
constexpr u8 SCRIPT_SHORT_X_LITERAL = 1;
constexpr u8 SCRIPT_SHORT_Y_LITERAL = 2;
constexpr u8 SCRIPT_SHORT_Z_LITERAL = 4;
constexpr u8 SCRIPT_SHORT_Y_FIRST = 8;
constexpr u8 SCRIPT_SHORT_Z_FIRST = 16;
constexpr u8 SCRIPT_SHORT_Z_FLOAT = 32;
// A CALL's oper: its next op, reached without a move of its own, is its RESULT through a
// reference, which the callee's return goes on to at once.
constexpr u8 SCRIPT_CALL_REFERRED = 1;
// A flag of a CALL's oper: its next op (a RESULT or DISCARD it keeps, or a RESULT through a
// reference) pops only slots its CALL_VALUES pushes.
constexpr u8 SCRIPT_CALL_POPS_PUSHED = 2;
// A DISCARD's oper: the call has no values to pop, and the DISCARD stands at its assignment.
constexpr u8 SCRIPT_DISCARD_NO_VALUES = 1;
// A GLOBAL_STORE's storeFlags: its value reads the global it assigns ("g = g + x"), whose slot
// the read finds for both.
constexpr u8 SCRIPT_STORE_SAME_GLOBAL = 1;
struct ScriptFastOp {
  u8 code;              // SCRIPT_FAST_*
  bool keeps;           // TEST forms: the condition's temporary is pushed when it holds;
                        // GLOBAL_VALUE, GLOBAL_TEST: the operand fused is a slot; CALL: its next
                        // op is its RESULT or DISCARD, which the callee's return goes on to at once;
                        // RETURN: its value is slot b's number ("return x;"); ASSIGN: b is a
                        // temporary the next op pops; HOST_VALUES: the op after its HOST
                        // takes the host's number at once (MarkHostResults)
  bool enter;           // the fast run is worth entering here (it goes on for a while)
  u32 a;                // see the codes
  u32 b;
  u32 target;           // SET forms: the slot assigned
  u32 fused;            // the fused record of SET, PUSH, TEST, SLOTS, RESULT, RETURN, GLOBAL_SET and
                        // GLOBAL_GET forms; GLOBAL_VALUE, GLOBAL_TEST: the operand (-1: none);
                        // GLOBAL_STRING: the literal; GLOBAL_STORE: the value's op;
                        // RETURN_GLOBAL: the ops of its operators
  ScriptFlatMove next;  // the move once it is done ({0, -1, the next position} when none)
  ScriptFlatMove leave; // TEST forms, RESULT, LEAVEZERO, GLOBAL_TEST: the move when the value is zero (-1: none);
                        // STEP forms: its move and its condition's when that holds, as one (-1: none)
  u8 oper = 0;          // GLOBAL_VALUE: the operator applied to the literal; GLOBAL_SET: to the value;
                        // STRING_TEST: the comparison; the forms with an operator folded in: it
                        // (OP_MUL + SCRIPT_FAST_REMAINDER for the remainder); CALL: flags
                        // SCRIPT_CALL_REFERRED, SCRIPT_CALL_POPS_PUSHED; DISCARD: 0 or SCRIPT_DISCARD_NO_VALUES
  u8 oper2 = 0;         // SHORT forms: the second operator, ...
  u8 shape = 0;         // ... the operands' kinds and order (SCRIPT_SHORT_*) ...
  u8 storeFlags = 0;    // GLOBAL_STORE: SCRIPT_STORE_SAME_GLOBAL or 0
  u32 third = 0;        // ... and the third operand; CALL_VALUES: see ScriptCallPushes;
                        // STRING_TEST, STRING_COMPARE of a literal, GLOBAL_TEST_OTHER comparing
                        // one: 1 + its length when it is compared in line (0: not);
                        // STRING_SET: the same, when the op pushes
                        // the statement's two temporaries alone
  u8 unused[4] = {};    // (to 64 bytes: the fast run finds an op by a shift)
};
static_assert(sizeof(ScriptFastOp) == 64);

// Most values pushed with their call (a longer call pushes them one by one).
constexpr u32 SCRIPT_CALL_VALUES_MAX = 16;

// The return a call ended at once comes to when its callee's first condition is false (the
// interpreter's AtOnceElse): its value's fused record in the callee's flat plan, or (record null)
// the slot it returns; the budget's steps the callee's run takes up to and with it (0: none).
struct ScriptAtOnceElse {
  const ScriptPlanFused* record = nullptr;
  u32 slot = 0;
  u32 steps = 0;
};

// What a CALL of a flat plan's fast run knows of its callee, found on the first call made once
// the callee's plans are built (the interpreter's EnterCall), so that later calls look nothing
// up. A call record names the same function for as long as the caller's code lives, except one
// found among a parent's functions, which is found again on each call (the parent instance may
// be reset): its callee and that instance's generation then tell whether the rest still holds.
struct ScriptFastCallee {
  ScriptFunctionRecord* callee;    // null: not found yet
  u32 generation;                  // the callee's instance's, when found
  bool parent;                     // the call record names a parent's function
  ScriptBlockPlan* flat;           // the callee's flat plan; null: the handlers make the call
  const ScriptPlanFused* values;   // its first instruction's binding of the values
  u32 steps;                       // the budget's steps its entry takes
  // Its body plan when the call may end at once (the interpreter's AtOnceShape); null when it
  // cannot, or while that is not known.
  bool atOnceKnown;
  const ScriptBlockPlan* atOnce;
  // For such a call entered because its first statement's condition is false (found along with
  // atOnce): the moves of the callee's flat plan into that if block and out of it as the false
  // condition leaves it, as one (target -1: none), taken at once instead of testing it again.
  ScriptFlatMove pastGuard{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // For such a call whose callee's body returns right after that if block ("if (c) return x;
  // return y;"): the return the false condition comes to, made at once too (steps 0: none).
  ScriptAtOnceElse orElse{};
  // Each value is bound from the call slot of its own number (0 the result, then the
  // parameters in order).
  bool inOrder = false;
  // Found once the call's at-once shape is known: the call names a function of its own
  // instance, its values are bound in order from its call slots (no more than it has) and its
  // move takes nothing, so that a call whose values are pushed with it may end at once on them
  // or bind them at once.
  // (A call found not direct gets its first push's own op back: the interpreter's UnfusePushes.)
  bool direct = false;
  // The callee's slots (bit i: slot i, a parameter) that no instruction of it writes, refers to
  // or pops: bound to the caller's short string where it lies, without a copy (the interpreter's
  // BorrowableParameters).
  u32 borrowable = 0;
  // The call's nest (its op's target) and the lazy entries its callee's body and deepest block
  // take, found along with atOnce: what the call adds to its caller's lazy entries and depth,
  // which the fast run holds below one limit (the interpreter's FlatCalls::needMax).
  u32 need = 0;
  // Found along with atOnce: the borrowed word of the level a direct call entered with its values
  // pushed as numbers takes (the interpreter's kPushedNumbers, or 0 when the return would gain
  // nothing by it: the callee's plan does not keep numbers, nor does the caller's statement after
  // the call pop only the slots it pushes).
  u32 pushedMark = 0;
  // The callee's variables its first values are bound as (the binding's steps looked up once),
  // so that a direct call's entry binds each value with one read.
  ScriptVariable* bound[SCRIPT_CALL_VALUES_MAX] = {};
};

// What a HOST op of a flat plan's fast run knows of the host function it calls, found on its
// first call (the interpreter's FindHostSite), so that later calls look nothing up and read the
// values by the argument shape found then. The call's function record stands for as long as the
// caller's code lives; the instance's host at the call's position may be registered again (its
// record replaced, or its fields set anew), which changes the engine's hostGeneration: the site
// holds while that is the one found.
constexpr u8 SCRIPT_HOST_ARG_NONE = 0xFF;  // an argument the common shape hands over as 0
struct ScriptHostSite {
  const ScriptHostFunction* host;  // null: not found yet
  u32 generation;                  // the engine's hostGeneration when found
  ScriptFunctionRecord* record;
  ScriptHostMember member;         // the host's, and the context it is called with
  void* context;
  // The common shape: a member of an object or a manager taking numbers only, its call slots
  // known to be the table's top slots in order (the op's b); argc of them, each handed over
  // when its slot holds a number of the type kinds[i] (SCRIPT_HOST_ARG_NONE: never).
  bool numbers;
  u8 argc;
  u8 kinds[SCRIPT_HOST_ARGS_MAX];
};

// A value of a call pushed with the call (SCRIPT_FAST_CALL_VALUES), as a variable of the
// function: a copy of slot a's number, a literal (type, value b; SCRIPT_UNKNOWN for a slot
// pushed unassigned, among a host call's values only), a ULONG slot a (oper) slot b
// or literal b (oper: as the fast forms fold it, op - OP_MUL or SCRIPT_FAST_REMAINDER), a ULONG
// slot a plus or minus a literal as one addition of b (modulo 2^32, as either wraps), the value
// of a fused record (the operator forms' too when an operand is not a ULONG), or the string
// literal of variable b (a STRING_PUSH).
constexpr u8 SCRIPT_VALUE_COPY = 0;
constexpr u8 SCRIPT_VALUE_LITERAL = 1;
constexpr u8 SCRIPT_VALUE_SLOT_OP = 2;
constexpr u8 SCRIPT_VALUE_LITERAL_OP = 3;
constexpr u8 SCRIPT_VALUE_FUSED = 4;
constexpr u8 SCRIPT_VALUE_OFFSET = 5;
constexpr u8 SCRIPT_VALUE_STRING = 6;
struct ScriptCallValue {
  u8 kind;  // SCRIPT_VALUE_*
  u8 type;  // LITERAL: the literal's (ULONG or FLOAT)
  u8 oper;
  u32 a;
  u32 b;
  u32 fused;
  ScriptVariable* variable;
};
// The pushes of a call's values made with the call (one for each CALL of a flat plan, in the
// order of its callees; count 0: none).
// A CALL_VALUES may push, before the call's values, the declarations, references and plain
// pushes of the statement just before them (its temporaries, as in "s = s + f(x)"): the first
// before of the count, one op each, a reference as a LITERAL of SCRIPT_COMMAND, a declaration
// as a LITERAL of no type (SCRIPT_UNKNOWN), made only at the slot count its DECLARE checks (the
// CALL_VALUES op's third, plus 1; 0: none declares).
struct ScriptCallPushes {
  u32 count;
  u32 call;            // the call's position in the plan
  ScriptFastOp first;  // the first push's own op, which the CALL_VALUES op took the place of
  ScriptCallValue values[SCRIPT_CALL_VALUES_MAX];
  u32 before = 0;
  // A host call's: how many of the first values are literals (its temporaries and its result's
  // slot, pushed as they are without asking each value's kind).
  u32 literals = 0;
};

// Where the call slots of a script call lie when they are not the table's top slots in order (a
// global read in an argument leaves its slot among them until the call's pops): for each number
// from 0 (the result), the slot the handlers' search finds, the first from the top with that
// number, as its distance from the top of the slots count the plan expects at the call. The
// numbers 0 to count - 1 are mapped (count 0: no map, the call's slots are on top in order or
// the plan cannot tell where they lie). Every slot from the top down to the deepest mapped one
// is known to the plan and plain.
constexpr u32 SCRIPT_CALL_MAP_MAX = 16;
struct ScriptCallMap {
  u32 slots;
  u8 count;
  u8 fromTop[SCRIPT_CALL_MAP_MAX];
};

// A run of a flat plan's ops on numbers (SCRIPT_FAST_GLOBALS_RUN) that declare slots (temporaries,
// number literals, globals' references), push fused values, refer to slots, assign or combine
// slots and pop them, and may end in a block's condition (LEAVEZERO). What its operands stand for
// are its places: a slot it pushes (its value held in a register until the run's end), a
// literal's constant, a global's slot (the same for each reference of one name) or a slot below
// the run's (references followed). The run reads and checks every place first, computes in
// registers, then writes the places it changed and the slots its ops leave pushed, so that it
// writes nothing when anything is not a plain number.
constexpr u8 SCRIPT_PLACE_PUSHED = 0;   // variable: the slot's
constexpr u8 SCRIPT_PLACE_LITERAL = 1;  // variable: the literal, never written
constexpr u8 SCRIPT_PLACE_GLOBAL = 2;   // variable: its first reference's
constexpr u8 SCRIPT_PLACE_BELOW = 3;    // position: a slot below the run's
struct ScriptRunPlace {
  u8 kind;       // SCRIPT_PLACE_*
  bool written;  // a step writes it
  u32 variable;  // index among the function's variables
  u32 position;
};
// A step: place dst (op)= place src (OP_ASSIGN: takes it), or (fused not -1) dst takes that
// fused record's value, as a PUSH form gives it.
struct ScriptRunStep {
  u8 op;
  u8 dst;
  u8 src;
  u32 fused;
};
// A slot the run leaves pushed: a pushed place's slot holding its value, a literal's or a global
// reference's slot (its place, from the variable's index), or a reference to slot position.
constexpr u8 SCRIPT_LEFT_VALUE = 0;
constexpr u8 SCRIPT_LEFT_LITERAL = 1;
constexpr u8 SCRIPT_LEFT_GLOBAL = 2;
constexpr u8 SCRIPT_LEFT_REFERENCE = 3;
struct ScriptRunLeft {
  u8 kind;  // SCRIPT_LEFT_*
  u8 place;
  u32 variable;  // index among the function's variables; REFERENCE: the position
};
// A step of a global run's trace: id dst = id a (op) id b on numbers of the types ta and tb,
// whose result has type (fused not -1: that fused record's value, of that type).
struct ScriptRunTraced {
  u8 op;
  u8 dst;
  u8 a;
  u8 b;
  u8 ta;
  u8 tb;
  u8 type;
  u32 fused;
};
constexpr u32 SCRIPT_RUN_PLACES_MAX = 24;
constexpr u32 SCRIPT_RUN_STEPS_MAX = 24;
constexpr u32 SCRIPT_RUN_GLOBALS_MAX = 16;
constexpr u32 SCRIPT_RUN_LEFT_MAX = 24;
constexpr u8 SCRIPT_RUN_NO_TEST = 0xFF;
struct ScriptGlobalRun {
  u32 base;  // the slot count at its start
  u32 peak;  // the most slots its ops push
  u8 placeCount;
  u8 stepCount;
  u8 globalCount;
  u8 leftCount;
  u8 test;   // the place its LEAVEZERO tests (SCRIPT_RUN_NO_TEST: none)
  ScriptRunPlace places[SCRIPT_RUN_PLACES_MAX];
  ScriptRunStep steps[SCRIPT_RUN_STEPS_MAX];
  // Each global reference declared, in order: the variable (its index) and its place.
  u32 globals[SCRIPT_RUN_GLOBALS_MAX];
  u8 globalPlaces[SCRIPT_RUN_GLOBALS_MAX];
  ScriptRunLeft left[SCRIPT_RUN_LEFT_MAX];
  ScriptFastOp first;  // the op it took the place of
  // Decoded from the above for the run: the places read from slots (globals', then those below)
  // and those of them written; each place's value before the steps (a pushed slot's unassigned,
  // a literal's constant); the slots left as they are pushed, then the values (VALUE) and the
  // globals' indices (GLOBAL) put into them.
  u8 loadCount;
  u8 writeCount;
  u8 valueCount;
  u8 indexCount;
  u8 loads[SCRIPT_RUN_PLACES_MAX];
  u8 writes[SCRIPT_RUN_PLACES_MAX];
  u8 valueLeft[SCRIPT_RUN_LEFT_MAX];
  u8 valuePlace[SCRIPT_RUN_LEFT_MAX];
  u8 indexLeft[SCRIPT_RUN_LEFT_MAX];
  u8 indexPlace[SCRIPT_RUN_LEFT_MAX];
  // For the run by its trace, whose slots read are kept by load: the loads of globals (the
  // first in loads) and the load of each place written.
  u8 globalLoads;
  u8 writeLoads[SCRIPT_RUN_PLACES_MAX];
  ScriptValue initial[SCRIPT_RUN_PLACES_MAX];
  ScriptValue pushed[SCRIPT_RUN_LEFT_MAX];
  // The globals' indices as their declarations found them, for as long as the instance's
  // top-level variables are the ones they were found among (cacheVariables and cacheCount:
  // that list's storage and count then; null: not found yet). Written by the run.
  const void* cacheVariables;
  u32 cacheCount;
  u32 cacheIndex[SCRIPT_RUN_PLACES_MAX];
  const ScriptVariable* cacheTop[SCRIPT_RUN_PLACES_MAX];  // the top-level variable at each index
  // The slots of the globals' loads (globalLoads) in the instance's globals list, for as long as
  // that list's storage and count are those found (slotsFound, slotsCount; null: not found) and
  // the globals' indices are the ones above; each read only while it holds its variable.
  const void* slotsFound;
  u32 slotsCount;
  ScriptValue* loadSlots[SCRIPT_RUN_PLACES_MAX];
  const ScriptVariable* loadTops[SCRIPT_RUN_PLACES_MAX];
  // Its trace: the steps for the types of the places read that its first run found (typed: 0
  // not made yet, 1 made, 2 none), each value a number of known type held by its id (the places
  // read first, in loads' order, then the literals' constants, then each step's result), the
  // assignments being only ids passed on. Taken when the places read hold those types.
  u8 typed;
  u8 retraces;  // the times it was made again for other types
  u8 constEnd;  // the ids past the literals'
  u8 traceCount;
  u8 testId;
  u8 testType;
  u8 assumed[SCRIPT_RUN_PLACES_MAX];  // each place read's type
  ScriptRunTraced trace[SCRIPT_RUN_STEPS_MAX];
  u32 constants[SCRIPT_RUN_PLACES_MAX + SCRIPT_RUN_STEPS_MAX];  // each id's value when a constant
  u8 writeIds[SCRIPT_RUN_PLACES_MAX];  // the id each place written (writes' order) ends with ...
  u8 writeTypes[SCRIPT_RUN_PLACES_MAX];  // ... and its type
  u8 valueIds[SCRIPT_RUN_LEFT_MAX];  // the id each VALUE slot left ends with (-1: unassigned)
  ScriptValue traced[SCRIPT_RUN_LEFT_MAX];  // pushed, with the VALUE slots' types
};

// How a call of a function may end at once, without running its body (the body plan's, found on
// the first call that asks once the plans it needs are built).
constexpr u8 SCRIPT_AT_ONCE_UNKNOWN = 0;
constexpr u8 SCRIPT_AT_ONCE_RETURN = 1;  // it binds its values and returns an expression of them
constexpr u8 SCRIPT_AT_ONCE_GUARD = 2;   // its first statement is "if (condition) return expression;"
constexpr u8 SCRIPT_AT_ONCE_NEVER = 3;

// Where a run comes back into the plan after a block entry or a script call.
struct ScriptPlanResume {
  u32 pc;     // the block's instruction after the entry or call
  u32 at;     // the plan's
  u32 slots;  // the slot count there
};

// A function's flat plan lays its body and every block it enters out in one code, each entered
// block's code in place of the instruction that enters it, between a SCRIPT_PLAN_ENTER and a
// SCRIPT_PLAN_END, so that the run moves into, out of and around blocks (a loop's next turn, the
// else blocks skipped after an if block that ran to its end) by jumps. What such moves cost
// and do is known once the plan is built: the steps of the run budget the frame switches would
// take, the slot count the table is cut back to and where the run goes on (a move through
// several blocks' ends and entries is one). Which block encloses each instruction is known too,
// so that the lazy entries of the blocks around the run, and their frames, can be made from the
// position alone (the interpreter makes them when it leaves the flat plan).
struct ScriptFlatBlock {
  ScriptBlock* block;  // the function's block (its body for the first)
  u32 parent;          // the flat block that enters it (-1 for the body)
  u32 nest;            // blocks around it, the body not counted
  u32 enterAt;         // the plan position of its SCRIPT_PLAN_ENTER ...
  u32 endAt;           // ... and of its SCRIPT_PLAN_END
  u32 after;           // where the run goes on once it is left ...
  u32 done;            // ... and once it ran to its end (past the else blocks after an if block)
  u32 leave;           // the move that leaves it
};
// Most blocks nested in one another that a flat plan takes (deeper functions run block by block).
constexpr u32 SCRIPT_FLAT_NEST_MAX = 32;

// A fused value of one slot, or of a slot and a slot or literal by one operator, taken from its
// steps decoded for ULONG operands (ScriptPlanFused::ulongs), so that a call ended at once
// computes it without going over the steps.
constexpr u8 SCRIPT_TWO_NONE = 0;     // not of that form
constexpr u8 SCRIPT_TWO_SLOT = 1;     // slot a
constexpr u8 SCRIPT_TWO_SLOTS = 2;    // slot a (oper) slot b
constexpr u8 SCRIPT_TWO_LITERAL = 3;  // slot a (oper) literal b
struct ScriptTwoOperands {
  u8 form = SCRIPT_TWO_NONE;
  u8 oper = 0;
  u32 a = 0;
  u32 b = 0;
};

// A body that returns a value of globals, parameters and number literals right after binding
// its values (ScriptBlockPlan::atOnceGlobals): its terms in order, the first assigned to the
// result, each next applied to it by its operator, as the body's instructions do through its
// reference to the result. A term reads a parameter's slot (value), a literal (type, value) or
// a global (its reference, found as the fast run finds it).
constexpr u32 SCRIPT_AT_ONCE_TERMS_MAX = 6;
constexpr u8 SCRIPT_TERM_PARAMETER = 0;
constexpr u8 SCRIPT_TERM_LITERAL = 1;
constexpr u8 SCRIPT_TERM_GLOBAL = 2;
struct ScriptAtOnceTerm {
  u8 oper;  // OP_ASSIGN for the first, then OP_MUL to OP_OR
  u8 kind;  // SCRIPT_TERM_*
  u8 type;
  u32 value;
  ScriptVariable* global;
};
struct ScriptAtOnceGlobals {
  u32 count;                        // terms (0: the return is not of that form)
  ScriptFunctionRecord* function;  // the body's, whose instance holds the globals
  ScriptAtOnceTerm terms[SCRIPT_AT_ONCE_TERMS_MAX];
};

struct ScriptBlockPlan {
  ScriptArray<ScriptInstruction> code;
  ScriptArray<u32> pcs;                    // each instruction's position in the block, then the end
  ScriptArray<u32> checkSlots;             // slots the start of a run must find ...
  ScriptArray<ScriptVariable*> checkVars;  // ... holding these variables
  ScriptArray<ScriptPlanFused> fused;
  ScriptArray<ScriptPlanResume> resumes;
  // A function body's: how a call may end at once (SCRIPT_AT_ONCE_*), with the records it
  // reads: the binding of the values, the if block's condition (GUARD) and the return.
  u8 atOnce;
  // The values are bound from the call slots of their numbers in order, and the condition and
  // the return read the parameters only: they may read the caller's call slots in place.
  bool atOnceInPlace;
  // The condition compares two slots (== or !=), which may hold strings.
  bool atOnceTestSlots;
  const ScriptPlanFused* atOnceValues;
  const ScriptPlanFused* atOnceTest;
  const ScriptPlanFused* atOnceReturn;
  // The condition and the return in the short forms of ULONG operands, when they are.
  ScriptTwoOperands atOnceTestTwo;
  ScriptTwoOperands atOnceReturnTwo;
  // The condition compares a parameter with a string literal (== or !=, atOnceLiteralOp): the
  // literal (null: it does not); atOnceTest is then the push of the parameter's copy.
  ScriptVariable* atOnceLiteral;
  u8 atOnceLiteralOp;
  // A RETURN whose value reads globals (atOnceReturn is then null): its terms (made apart,
  // ScriptAtOnceGlobalsOf: plans of other bodies keep their size).
  ScriptAtOnceGlobals* atOnceGlobals;
  // The plan covers the whole block and enters no block or host call (a script call's body
  // touches only the call's result slot), and nothing in it changes which variables the slots
  // below the block's own hold: a turn that stays in the plan (or comes back into it after a
  // call) leaves the table fit for the next.
  bool closed;
  // The run comes back into the plan after its block entries (a function's plan, whose entered
  // blocks never make the slots below their own references); entriesKeepTable: nor do they call
  // the host.
  bool entriesResume;
  bool entriesKeepTable;
  u32 sourceCount;                         // the block's instruction count it was built from
  // A flat plan's (above): the flat block enclosing each instruction (then the body's, for the
  // end), its blocks (the body first) and moves, and its deepest nest.
  bool flat;
  ScriptArray<u32> owners;
  ScriptArray<ScriptFlatBlock> blocks;
  ScriptArray<ScriptFlatMove> moves;
  u32 maxNest;
  // A flat plan's: each instruction decoded for the fast run (ScriptFastOp; then one more, the
  // end, a NONE past fast.count), and what its script calls know of their callees.
  ScriptArray<ScriptFastOp> fast;
  // No fast op of it puts a string in a slot unless by copying one a slot holds: a fast run of
  // it whose slots held no string at its start holds none at its return (KeepsNumbers, at its build).
  bool keepsNumbers;
  ScriptArray<ScriptFastCallee> callees;
  ScriptArray<ScriptCallPushes> pushes;  // each call's, at the same position as its callee's
  ScriptArray<ScriptGlobalRun> globalRuns;  // the GLOBALS_RUN ops' records
  // Each OP_CALLSCRIPT's of the plan's code, in its order (for a flat plan, at the same position
  // as its callee's).
  ScriptArray<ScriptCallMap> callMaps;
  // Each OP_CALLHOST's of the plan's code, in its order: how many of its call slots, from its
  // result on, are the table's top slots in order (0: not known).
  ScriptArray<u32> hostSlots;
  // A flat plan's: each HOST op's site and the pushes of its values made with it (count 0:
  // none), at its fused, in the order of the ops.
  ScriptArray<ScriptHostSite> hostSites;
  ScriptArray<ScriptCallPushes> hostPushes;
  // A flat plan's code in the numbers tier (ScriptNumbersRun.h), made on its first call there
  // (numbersState: SCRIPT_NUMBERS_UNTRIED and the others of ScriptNumbersRun.h).
  ScriptNumbersCode* numbers;
  u8 numbersState;
};

// Builds the plan of a block (ScriptPlanOf).
ScriptBlockPlan* ScriptBuildPlan(ScriptFunctionRecord* function, ScriptBlock* block, const ScriptSlotTable* table);

// The plan of a block of the function, built on first use; null when the block runs as it is.
// A plan is built only while the table holds the block's entry count of slots (a run at the
// block's start), so that the entry count read from a file never sizes the work by itself.
inline ScriptBlockPlan* ScriptPlanOf(ScriptFunctionRecord* function, ScriptBlock* block,
                                     const ScriptSlotTable* table) {
  if (block->planState == 1 && block->plan->sourceCount == block->code.count) return block->plan;
  if (block->planState == 2) return nullptr;
  return ScriptBuildPlan(function, block, table);
}

// The record of a body plan's return of globals (ScriptBlockPlan::atOnceGlobals), made on first
// use and freed with the plan; null when memory runs out.
ScriptAtOnceGlobals* ScriptAtOnceGlobalsOf(ScriptBlockPlan* plan);

// Whether two variables have one name (two references to one global).
inline bool ScriptSameName(const ScriptVariable* a, const ScriptVariable* b) {
  return a->name && b->name && a->nameHash == b->nameHash && std::strcmp(a->name, b->name) == 0;
}

// The flat plan of a nested function, built on first use; null when it has none (its blocks
// then run one by one).
ScriptBlockPlan* ScriptBuildFlatPlan(ScriptFunctionRecord* function);
inline ScriptBlockPlan* ScriptFlatPlanOf(ScriptFunctionRecord* function) {
  if (function->flatState == 1) return function->flat;
  if (function->flatState == 2) return nullptr;
  return ScriptBuildFlatPlan(function);
}

// The plan position where a frame that left the plan at a block entry or call goes on (its
// block pc), or -1.
inline u32 ScriptPlanResumeAt(const ScriptBlockPlan* plan, u32 pc, const ScriptSlotTable* table) {
  for (u32 i = 0; i < plan->resumes.count; ++i) {
    const ScriptPlanResume& resume = plan->resumes.items[i];
    if (resume.pc == pc) return resume.slots == table->slots.count ? resume.at : 0xFFFFFFFFu;
  }
  return 0xFFFFFFFFu;
}

// Whether the table is as the plan expects at the start of the block.
[[gnu::always_inline]] inline bool ScriptPlanFits(const ScriptBlockPlan* plan, const ScriptBlock* block, const ScriptSlotTable* table) {
  if (table->slots.count != block->entryCount) return false;
  for (u32 i = 0; i < plan->checkSlots.count; ++i) {
    const ScriptValue& slot = table->slots.items[plan->checkSlots.items[i]];
    if (slot.variable != plan->checkVars.items[i] || slot.type >= SCRIPT_COMMAND) return false;
  }
  return true;
}
