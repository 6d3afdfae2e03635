// Easing curves: stateless functions mapping a progress t in 0..1 onto an eased progress, so
// that a movement, scaling, fade or volume change starts or ends softly, overshoots, bounces
// or springs. t is not clamped: callers pass 0 <= t <= 1. Every curve gives 0 at t = 0 and 1
// at t = 1 (the Expo and Elastic curves exactly); the in-out curves give 0.5 at t = 0.5.
//
// Data chooses a curve by name through EaseCurveTable, whose row numbers are kept by its users.
#pragma once

#include "OrvaneUtils/Types.h"

using EaseCurve = f32 (*)(f32 t);

struct EaseCurveRow {
  const char* name;
  EaseCurve function;  // null for "none"
};

constexpr i32 EASE_CURVE_ROW_COUNT = 26;

// Rows 0 "none" (no function), 1 "linear", 2..4 Quad, 5..7 Cubic, 8..10 Expo, 11..13 Circ,
// 14..16 Sin, 17 "outBounce", 18 "inBounce", 19 "inEaseOutBounce", 20..22 Back,
// 23..25 Elastic; within each family the order is in, out, in-out.
extern const EaseCurveRow EaseCurveTable[EASE_CURVE_ROW_COUNT];

// The row whose name equals name byte for byte (case matters, no trimming), the first of
// rows 0..25; -1 when none does or name is null.
i32 EaseCurveFindRow(const char* name);
// The function of the row found by name; null for "none" and for an unknown name.
EaseCurve EaseCurveFindFunction(const char* name);
// The table's own copy of the name found (outlives the caller's string); null when unknown.
const char* EaseCurveFindName(const char* name);

f32 linear(f32 t);
f32 inQuad(f32 t);
f32 outQuad(f32 t);
f32 inEaseOutQuad(f32 t);
f32 inCubic(f32 t);
f32 outCubic(f32 t);
f32 inEaseOutCubic(f32 t);
f32 inExpo(f32 t);
f32 outExpo(f32 t);
f32 inEaseOutExpo(f32 t);
f32 inCirc(f32 t);
f32 outCirc(f32 t);
f32 inEaseOutCirc(f32 t);
f32 inSin(f32 t);
f32 outSin(f32 t);
f32 inEaseOutSin(f32 t);
// Four parabolas of factor 7.5625 meeting the top at t = 1/2.75, 2/2.75, 2.5/2.75 and 1.
f32 outBounce(f32 t);
f32 inBounce(f32 t);
f32 inEaseOutBounce(f32 t);
// Overshoot 1.70158 (in-out: 1.70158 * 1.525).
f32 inBack(f32 t);
f32 outBack(f32 t);
f32 inEaseOutBack(f32 t);
// Amplitude 1, period 0.3 (in-out: 0.45).
f32 inElastic(f32 t);
f32 outElastic(f32 t);
f32 inEaseOutElastic(f32 t);
