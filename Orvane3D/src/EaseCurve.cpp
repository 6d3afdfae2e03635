/*
 * Finds easing curves by name and computes them. A curve maps progress t, meant to run from 0 to
 * 1, to an eased position that starts at 0 and ends at 1, up to rounding. The name and function
 * lookups share one linear search of the table. The curves do not clamp t, and the back and
 * elastic ones leave the 0 to 1 range on the way.
 */
#include "Orvane3D/EaseCurve.h"

#include <cmath>

#include "OrvaneUtils/UtilsString.h"

// The constants are the single-precision values the curves have always used; changing one
// changes eased positions that data was tuned against.

namespace {

f32 Pow2(f32 x) { return static_cast<f32>(std::pow(2.0, static_cast<f64>(x))); }

}  // namespace

// The row order is what EaseCurveFindRow returns, so new rows in the middle shift the indices
// after them. "none" has a null function, so EaseCurveFindFunction gives null both for it and for
// an unknown name; only the row, 0 against -1, tells them apart.
const EaseCurveRow EaseCurveTable[EASE_CURVE_ROW_COUNT] = {
    {"none", nullptr},
    {"linear", linear},
    {"inQuad", inQuad},
    {"outQuad", outQuad},
    {"inEaseOutQuad", inEaseOutQuad},
    {"inCubic", inCubic},
    {"outCubic", outCubic},
    {"inEaseOutCubic", inEaseOutCubic},
    {"inExpo", inExpo},
    {"outExpo", outExpo},
    {"inEaseOutExpo", inEaseOutExpo},
    {"inCirc", inCirc},
    {"outCirc", outCirc},
    {"inEaseOutCirc", inEaseOutCirc},
    {"inSin", inSin},
    {"outSin", outSin},
    {"inEaseOutSin", inEaseOutSin},
    {"outBounce", outBounce},
    {"inBounce", inBounce},
    {"inEaseOutBounce", inEaseOutBounce},
    {"inBack", inBack},
    {"outBack", outBack},
    {"inEaseOutBack", inEaseOutBack},
    {"inElastic", inElastic},
    {"outElastic", outElastic},
    {"inEaseOutElastic", inEaseOutElastic},
};

i32 EaseCurveFindRow(const char* name) {
  if (!name) return -1;
  for (i32 row = 0; row < EASE_CURVE_ROW_COUNT; ++row) {
    // A result of zero means the names match.
    if (UtilsStrEqualA(name, EaseCurveTable[row].name) == 0) return row;
  }
  return -1;
}

EaseCurve EaseCurveFindFunction(const char* name) {
  const i32 row = EaseCurveFindRow(name);
  return row < 0 ? nullptr : EaseCurveTable[row].function;
}

// Returns the table's own string, so the result stays valid after the argument is gone.
const char* EaseCurveFindName(const char* name) {
  const i32 row = EaseCurveFindRow(name);
  return row < 0 ? nullptr : EaseCurveTable[row].name;
}

f32 linear(f32 t) { return t; }

f32 inQuad(f32 t) { return t * t; }

f32 outQuad(f32 t) { return -(t - 2.0f) * t; }

// The halves meet at 0.5 and mirror each other: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
f32 inEaseOutQuad(f32 t) {
  const f32 u = 2.0f * t;
  if (u < 1.0f) return 2.0f * t * t;
  return -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

f32 inCubic(f32 t) { return t * t * t; }

f32 outCubic(f32 t) {
  const f32 v = t - 1.0f;
  return v * v * v + 1.0f;
}

f32 inEaseOutCubic(f32 t) {
  const f32 u = 2.0f * t;
  if (u < 1.0f) return 4.0f * t * t * t;
  const f32 w = u - 2.0f;
  return 0.5f * (w * w * w + 2.0f);
}

f32 inExpo(f32 t) {
  // The formula gives 2^-10, about 0.001, at t = 0, so the start is pinned to exactly 0.
  if (t == 0.0f) return 0.0f;
  return Pow2(10.0f * (t - 1.0f));
}

f32 outExpo(f32 t) {
  if (t == 1.0f) return 1.0f;
  return 1.0f - Pow2(-10.0f * t);
}

f32 inEaseOutExpo(f32 t) {
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  const f32 u = 2.0f * t;
  if (u < 1.0f) return 0.5f * Pow2(10.0f * (u - 1.0f));
  return 0.5f * (2.0f - Pow2(-10.0f * (u - 1.0f)));
}

// A t beyond 1 makes the root's argument negative and the result NaN.
f32 inCirc(f32 t) { return -(std::sqrt(1.0f - t * t) - 1.0f); }

f32 outCirc(f32 t) { return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f)); }

f32 inEaseOutCirc(f32 t) {
  const f32 u = 2.0f * t;
  if (u < 1.0f) return -0.5f * (std::sqrt(1.0f - u * u) - 1.0f);
  const f32 w = u - 2.0f;
  return 0.5f * (std::sqrt(1.0f - w * w) + 1.0f);
}

f32 inSin(f32 t) { return 1.0f - std::cos(t * 1.5707964f); }

f32 outSin(f32 t) { return std::sin(t * 1.5707964f); }

f32 inEaseOutSin(f32 t) { return -0.5f * (std::cos(t * 3.1415927f) - 1.0f); }

f32 outBounce(f32 t) {
  if (t < 0.36363637f) return 7.5625f * t * t;
  if (t < 0.72727275f) {
    const f32 v = t - 0.54545456f;
    return 7.5625f * v * v + 0.75f;
  }
  if (t < 0.90909094f) {
    const f32 v = t - 0.8181818f;
    return 7.5625f * v * v + 0.9375f;
  }
  const f32 v = t - 0.95454544f;
  return 7.5625f * v * v + 0.984375f;
}

f32 inBounce(f32 t) { return 1.0f - outBounce(1.0f - t); }

f32 inEaseOutBounce(f32 t) {
  if (t < 0.5f) return 0.5f * inBounce(2.0f * t);
  return 0.5f * (outBounce(2.0f * t - 1.0f) + 1.0f);
}

// Goes below zero first: t = 0.5 gives about -0.088.
f32 inBack(f32 t) { return t * t * (2.70158f * t - 1.70158f); }

f32 outBack(f32 t) {
  const f32 v = t - 1.0f;
  return v * v * (2.70158f * v + 1.70158f) + 1.0f;
}

f32 inEaseOutBack(f32 t) {
  const f32 u = 2.0f * t;
  if (u < 1.0f) return 0.5f * u * u * (3.5949095f * u - 2.5949095f);
  const f32 w = u - 2.0f;
  return 0.5f * (w * w * (3.5949095f * w + 2.5949095f) + 2.0f);
}

f32 inElastic(f32 t) {
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  const f32 v = t - 1.0f;
  return -(Pow2(10.0f * v) * std::sin((v - 0.075f) * 20.943951f));
}

f32 outElastic(f32 t) {
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  return Pow2(-10.0f * t) * std::sin((t - 0.075f) * 20.943951f) + 1.0f;
}

// Both halves reach 0.5 at v = 0, where the sine is -1, so the curve has no jump in the middle.
f32 inEaseOutElastic(f32 t) {
  if (t == 0.0f) return 0.0f;
  const f32 u = 2.0f * t;
  if (u == 2.0f) return 1.0f;
  const f32 v = u - 1.0f;
  if (u < 1.0f) return -0.5f * Pow2(10.0f * v) * std::sin((v - 0.1125f) * 13.962634f);
  return 0.5f * Pow2(-10.0f * v) * std::sin((v - 0.1125f) * 13.962634f) + 1.0f;
}
