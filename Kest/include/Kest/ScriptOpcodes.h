// The instruction set, written once. Every instruction is {opcode, a, b, line}; a and b are
// positions in the running frame's slot table unless the effect says otherwise. Every other
// table (the enum, the names, the operand kinds the compiled-file reader checks) derives from
// this list.
//
// Notes:
// - References (POINTER, EXTERN, COMMAND, external) are followed before a slot is read or
//   written; a right-hand slot that belongs to a literal constant reads the constant.
// - OP_DECLARE's b is the slot position the compiler gave the variable. The handler uses it
//   when that slot really is the variable's, and otherwise searches as the rule says.
// - OP_ENTER and the skip-else test address blocks of the running function: a names that
//   function (its index) for the reader, b is the block.
#pragma once

#include "OrvaneUtils/Types.h"

// X(name, kind of a, kind of b, effect). Operand kinds: Slot (slot position), Var (variable
// index of the running function), Count, Long (a constant), Func (function position), Host
// (host index), Block (block index), Pc (instruction index), None.
#define KEST_OPCODES(X)                                                                            \
  X(OP_REF, Slot, Slot, "slot a becomes COMMAND referring to slot b, with no variable")           \
  X(OP_BIND, Slot, Count, "parameter b from the caller's call slot: 0 EXTERN, else a copy")       \
  X(OP_DECLARE, Var, Slot, "makes the slot of variable a exist (b: the compiler's position)")     \
  X(OP_POP, Count, None, "removes the top a slots")                                                \
  X(OP_ASSIGN, Slot, Slot, "slot a takes slot b (-1: the top slot) by the assignment rules")       \
  X(OP_LONG, Slot, Long, "slot a becomes ULONG b")                                                 \
  X(OP_NOT, Slot, None, "ULONG slot a becomes 1 when 0, else 0 (never emitted)")                   \
  X(OP_MUL, Slot, Slot, "a = a * b")                                                               \
  X(OP_DIV, Slot, Slot, "a = a / b")                                                               \
  X(OP_ADD, Slot, Slot, "a = a + b (strings append)")                                              \
  X(OP_SUB, Slot, Slot, "a = a - b")                                                               \
  X(OP_EQ, Slot, Slot, "a = a == b")                                                               \
  X(OP_NE, Slot, Slot, "a = a != b")                                                               \
  X(OP_LT, Slot, Slot, "a = a < b")                                                                \
  X(OP_LE, Slot, Slot, "a = a <= b")                                                               \
  X(OP_GT, Slot, Slot, "a = a > b")                                                                \
  X(OP_GE, Slot, Slot, "a = a >= b")                                                               \
  X(OP_AND, Slot, Slot, "a = a && b")                                                              \
  X(OP_OR, Slot, Slot, "a = a || b")                                                               \
  X(OP_JUMPZERO, Slot, Pc, "when slot a is zero the frame goes on at b (never emitted)")           \
  X(OP_LEAVEZERO, Slot, None, "when slot a is zero the block is left")                             \
  X(OP_CALLHOST, Func, Host, "calls host function b (a: its position in the top-level list)")      \
  X(OP_CALLSCRIPT, Func, None, "calls the function at position a of the running function's list")  \
  X(OP_ENTER, Func, Block, "pushes a frame for block b of the running function, sharing slots")    \
  X(OP_RETURN, None, None, "returns from the running function")                                    \
  X(OP_BREAK, None, None, "leaves the innermost loop")                                             \
  X(OP_CONTINUE, None, None, "goes on with the next turn of the innermost loop")

enum ScriptOpcode : u32 {
#define KEST_OPCODE_ENUM(name, a, b, effect) name,
  KEST_OPCODES(KEST_OPCODE_ENUM)
#undef KEST_OPCODE_ENUM
  OP_COUNT
};
static_assert(OP_COUNT == 27);

enum class ScriptOperand : u8 { None, Slot, Var, Count, Long, Func, Host, Block, Pc };

struct ScriptOpcodeInfo {
  const char* name;
  ScriptOperand a;
  ScriptOperand b;
  const char* effect;
};

// One row per opcode, in opcode order.
extern const ScriptOpcodeInfo g_aScriptOpcodes[OP_COUNT];
