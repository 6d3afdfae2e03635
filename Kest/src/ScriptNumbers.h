// Internal: the arithmetic and comparison rules on ULONG and FLOAT values. The handlers and the
// fused statements of a block's plan (ScriptBlockPlan.h) both compute through these, so the two
// paths give the same bits.
#pragma once

#include <cstring>

#include "Kest/ScriptOpcodes.h"
#include "Kest/ScriptRecords.h"

inline f32 ScriptBitsToFloat(u32 bits) {
  f32 value;
  std::memcpy(&value, &bits, 4);
  return value;
}

inline u32 ScriptFloatBits(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Whether a fused condition's value is zero (a FLOAT's -0.0 too), as OP_LEAVEZERO tests it.
[[gnu::always_inline]] inline bool PlanZero(u8 type, u32 value) {
  return type == SCRIPT_ULONG ? value == 0 : ScriptBitsToFloat(value) == 0.0f;
}

// l (op) r for OP_MUL to OP_SUB, each side ULONG or FLOAT. Two ULONGs give a wrapping 32-bit
// result (division unsigned); any FLOAT makes the result FLOAT, computed in double and rounded to
// 32 bits, with a left ULONG taken as signed for MUL and ADD and as unsigned for DIV and SUB, and
// a right ULONG as signed. false for a ULONG division by zero (nothing written).
inline bool ScriptNumberArithmetic(u32 op, u8 l, u32 lv, u8 r, u32 rv, u8* type, u32* value) {
  if (l == SCRIPT_ULONG && r == SCRIPT_ULONG) {
    switch (op) {
      case OP_MUL: *value = lv * rv; break;
      case OP_DIV:
        if (rv == 0) return false;
        *value = lv / rv;
        break;
      case OP_ADD: *value = lv + rv; break;
      default: *value = lv - rv; break;
    }
    *type = SCRIPT_ULONG;
    return true;
  }
  const f64 a = l == SCRIPT_ULONG ? ((op == OP_MUL || op == OP_ADD) ? static_cast<f64>(static_cast<i32>(lv))
                                                                     : static_cast<f64>(lv))
                                  : static_cast<f64>(ScriptBitsToFloat(lv));
  const f64 b = r == SCRIPT_ULONG ? static_cast<f64>(static_cast<i32>(rv)) : static_cast<f64>(ScriptBitsToFloat(rv));
  const f64 result = op == OP_MUL ? a * b : op == OP_DIV ? a / b : op == OP_ADD ? a + b : a - b;
  *type = SCRIPT_FLOAT;
  *value = ScriptFloatBits(static_cast<f32>(result));
  return true;
}

// The remainder l - ((l / r) * r) of two ULONGs (l % r), as an operator past OP_OR of
// ScriptUlongOperation.
constexpr u32 SCRIPT_OP_REMAINDER = OP_OR + 1;

// l (op) r for OP_MUL to OP_OR (and SCRIPT_OP_REMAINDER) on two ULONGs, with the bits
// ScriptNumberArithmetic and ScriptNumberCompare give (a comparison gives 1 or 0), in one
// switch; false for a division or remainder by zero (nothing written).
[[gnu::always_inline]] inline bool ScriptUlongOperation(u32 op, u32 lv, u32 rv, u32* value) {
  switch (op) {
    case OP_MUL: *value = lv * rv; return true;
    case OP_DIV:
      if (rv == 0) return false;
      *value = lv / rv;
      return true;
    case OP_ADD: *value = lv + rv; return true;
    case OP_SUB: *value = lv - rv; return true;
    case OP_EQ: *value = lv == rv; return true;
    case OP_NE: *value = lv != rv; return true;
    case OP_LT: *value = lv < rv; return true;
    case OP_LE: *value = lv <= rv; return true;
    case OP_GT: *value = lv > rv; return true;
    case OP_GE: *value = lv >= rv; return true;
    case OP_AND: *value = lv && rv; return true;
    case OP_OR: *value = lv || rv; return true;
    default:
      if (rv == 0) return false;
      *value = lv % rv;
      return true;
  }
}

// l (op) r for OP_EQ to OP_OR on two values of the same type: ULONGs compared unsigned (AND and
// OR: non-zero is true), FLOATs as floats (not AND and OR). false when the pair is not one of
// these (the handler reports it).
inline bool ScriptNumberCompare(u32 op, u8 type, u32 lv, u32 rv, bool* result) {
  if (type == SCRIPT_ULONG) {
    switch (op) {
      case OP_EQ: *result = lv == rv; break;
      case OP_NE: *result = lv != rv; break;
      case OP_LT: *result = lv < rv; break;
      case OP_LE: *result = lv <= rv; break;
      case OP_GT: *result = lv > rv; break;
      case OP_GE: *result = lv >= rv; break;
      case OP_AND: *result = lv && rv; break;
      default: *result = lv || rv; break;
    }
    return true;
  }
  if (type != SCRIPT_FLOAT || op > OP_GE) return false;
  const f32 a = ScriptBitsToFloat(lv), b = ScriptBitsToFloat(rv);
  switch (op) {
    case OP_EQ: *result = a == b; break;
    case OP_NE: *result = a != b; break;
    case OP_LT: *result = a < b; break;
    case OP_LE: *result = a <= b; break;
    case OP_GT: *result = a > b; break;
    default: *result = a >= b; break;
  }
  return true;
}

// l (op) r for OP_MUL to OP_GE on two FLOATs, with the bits ScriptNumberArithmetic and
// ScriptNumberCompare give (a comparison gives 1 or 0, which stays a FLOAT's bits); false for
// OP_AND and OP_OR, which FLOATs do not take.
[[gnu::always_inline]] inline bool ScriptFloatOperation(u32 op, u32 lv, u32 rv, u32* value) {
  if (op <= OP_SUB) {
    u8 type;
    return ScriptNumberArithmetic(op, SCRIPT_FLOAT, lv, SCRIPT_FLOAT, rv, &type, value);
  }
  bool result;
  if (!ScriptNumberCompare(op, SCRIPT_FLOAT, lv, rv, &result)) return false;
  *value = result ? 1 : 0;
  return true;
}
