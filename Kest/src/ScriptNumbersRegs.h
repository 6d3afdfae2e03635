// Internal: the register code of the numbers tier, a run of its own beside the tier's run
// (ScriptNumbersRun.h) for functions whose whole tier code it covers. See ScriptNumbersRegs.cpp.
#pragma once

#include <csignal>

#include "Kest/ScriptEngine.h"
#include "ScriptNumbersRun.h"

struct ScriptInstance;

// The register ops. Slot operands are positions in the running function's window, whose slot
// count at each op is known when the code is made (the tier checks it at run time); the move
// after an op is its steps (summed over the moves and pops it stood for) and the op it lands on.
//   TEST: the value (form, as the tier's TEST) tested: zero takes leave (-1: handed back); else
//   it is kept at slot c when keeps. SET: the tier's SET (c: the slot assigned). PUSH: the value
//   written at slot c. DECLARE: slot c holds (oper, b). SLOTS: a slots from c unassigned.
//   REFERENCE: slot c refers to slot b. OPERATOR: "a (oper)= b", references followed.
//   SET_DECLARED: the tier's SET_DECLARED (a, b, shape, oper). CALL: the b values of pushes
//   computed into slots a on (straight into the callee's window: its slot 0 is the call slot
//   at c, its values the slots after it), then the callee entered (tier: the tier's CALL op).
//   RESULT: the statement after a call (tier: the tier's RESULT op; c: the slot count). RETURN:
//   the function returns (keeps: slot b; else record's value, or none when it is null).
constexpr u8 SCRIPT_REGS_TEST = 0;
constexpr u8 SCRIPT_REGS_SET = 1;
constexpr u8 SCRIPT_REGS_PUSH = 2;
constexpr u8 SCRIPT_REGS_DECLARE = 3;
constexpr u8 SCRIPT_REGS_SLOTS = 4;
constexpr u8 SCRIPT_REGS_REFERENCE = 5;
constexpr u8 SCRIPT_REGS_OPERATOR = 6;
constexpr u8 SCRIPT_REGS_SET_DECLARED = 7;
constexpr u8 SCRIPT_REGS_CALL = 8;
constexpr u8 SCRIPT_REGS_RESULT = 9;
constexpr u8 SCRIPT_REGS_RETURN = 10;
// TEST_EQ + op - OP_EQ: a TEST of slot a against the literal b by the comparison op (OP_EQ to
// OP_GE), computed here when the slot holds a ULONG (by the record's steps else).
constexpr u8 SCRIPT_REGS_TEST_EQ = 11;
constexpr u8 SCRIPT_REGS_TEST_COMPARISONS = OP_GE - OP_EQ + 1;
// SET_SHORT, TEST_SHORT: a SET or TEST of the SHORT form (a value of three ULONG operands),
// computed in line (as SET and TEST when an operand is not a ULONG or the target takes no
// ULONG).
constexpr u8 SCRIPT_REGS_SET_SHORT = SCRIPT_REGS_TEST_EQ + SCRIPT_REGS_TEST_COMPARISONS;
constexpr u8 SCRIPT_REGS_TEST_SHORT = SCRIPT_REGS_SET_SHORT + 1;

constexpr u32 SCRIPT_REGS_NONE = 0xFFFFFFFFu;

struct ScriptRegsOp {
  u8 code;  // SCRIPT_REGS_*
  u8 form;  // TEST, SET, PUSH: SCRIPT_NUMBERS_FORM_*
  u8 oper;
  u8 shape;
  bool keeps;
  // The deepest nest of the blocks its move enters or lands in (ScriptFlatMove::deepest, the
  // most of the moves it stands for), and its leave's: read by the checked run only.
  u8 deepest;
  u8 leaveDeepest;
  u8 oper2;  // FORM_SHORT: as the tier's op
  u32 a;
  u32 b;
  u32 c;
  u32 third;  // FORM_SHORT: as the tier's op
  u32 steps;  // the move after it: its steps and the op it lands on
  u32 next;
  u32 leaveSteps;  // TEST, RESULT: the move when the value is zero (leave -1: none)
  u32 leave;
  u32 ordered;  // CALL: its call slots, and the blocks around it
  u32 nest;
  u32 literals;  // CALL: its first pushes that are literals, their values at ScriptRegsCode::literals
  u32 literal;
  const ScriptPlanFused* record;
  const ScriptCallPushes* pushes;  // CALL
  ScriptNumbersOp* tier;           // CALL, RESULT: the tier's op
};

// The code of a function in registers (ScriptNumbersCode::regs): its ops from its entry, the
// literals its calls push first, the steps of its entry's move, the most slots its window holds.
struct ScriptRegsCode {
  ScriptArray<ScriptRegsOp> ops;
  ScriptArray<ScriptNumberSlot> literals;
  u32 entrySteps;
  u32 entryDeepest;
  u32 window;
};

// Most slots of the register run's stack, and most of its frames.
constexpr u32 SCRIPT_REGS_SLOTS_MAX = 2048;
constexpr u32 SCRIPT_REGS_FRAMES_MAX = SCRIPT_FRAME_DEPTH_MAX;

struct ScriptRegsFrame {
  ScriptNumbersCode* code;
  ScriptNumberSlot* slots;
  u32 lazy;  // the lazy entries its fast run's level would hold
  u32 at;    // its call's op while the call runs
};

// A run of register code (ScriptRegsRun): what the tier's run is given (NumbersState), the
// first frame set up by the caller, its result slot at stack[0].
struct ScriptRegsState {
  ScriptEngine* engine;
  ScriptInstance* instance;  // whose released frames the checked run appends to
  const volatile std::sig_atomic_t* stop;
  u32 needMax;
  u32 levelsMax;   // the fast run's levels (a call at level l needs l + 1 below it)
  u32 first;       // the fast run's level the first frame stands for
  u32 left;        // the steps left
  u32 freeFrames;  // the instance's released frames
  bool counted;    // the budget is counted (a call's entry takes its steps)
  // The function whose call met a callee without register code (RegsOutcome::Uncovered).
  ScriptNumbersCode* uncovered;
  ScriptNumberSlot stack[SCRIPT_REGS_SLOTS_MAX];
  ScriptRegsFrame frames[SCRIPT_REGS_FRAMES_MAX];
};

// What a register run came to: handed back (as the tier's run), returned, or met a callee it
// cannot run (the tier's run may make the call).
enum class ScriptRegsOutcome : u8 { HandedBack, Returned, Uncovered };

// Makes the register code of a function's tier code (code->regs); false when some op of it
// has none.
bool ScriptRegsCompile(ScriptNumbersCode* code);
void ScriptFreeRegs(ScriptRegsCode* regs);

// Runs the first frame (set up in s) to its return.
ScriptRegsOutcome ScriptRegsRun(ScriptRegsState& s);

// The tier's rules the register run shares, made in ScriptInterpreter.cpp (out of line: the
// rarer cases).
bool ScriptNumbersFusedValue(const ScriptNumberSlot* slots, const ScriptPlanFused& fused, u8* type, u32* value);
bool ScriptNumbersPlanSet(ScriptNumberSlot* slots, const ScriptPlanFused& fused);
bool ScriptNumbersReturnValue(ScriptNumberSlot* into, const ScriptNumberSlot* slots, const ScriptPlanFused& fused);
bool ScriptNumbersOperate(u32 op, ScriptNumberSlot* left, u8 type, u32 value);
// A RESULT (the tier's op) on slots holding count, into the slot its temporary refers to (into)
// when it is one that refers: -1 handed back, 0 the move next, 1 the move leave.
int ScriptNumbersResultAt(ScriptNumberSlot* into, ScriptNumberSlot* slots, u32 count, const ScriptNumbersOp& op,
                          const ScriptPlanFused& fused);
// The callee of a tier CALL op of code, found (and kept in the op) as the tier finds it.
ScriptNumbersCode* ScriptNumbersCalleeOf(ScriptEngine* engine, const ScriptNumbersCode& code, ScriptNumbersOp& op);
