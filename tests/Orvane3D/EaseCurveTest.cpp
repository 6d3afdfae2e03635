/*
 * Checks the easing functions and the table that finds them by name. One pass walks the table and
 * tests what the curves have in common, their end values and, for the two-sided ones, the
 * midpoint; a second compares single curves with worked values. The lookups are then held against
 * the table rows, so reordering the table breaks the row numbers written here.
 */
#include "Orvane3D/EaseCurve.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Curves with an exact-equality test at their ends give exactly 0 and 1 there.
bool HasExactEnds(const std::string& name) {
  return name.find("Expo") != std::string::npos || name.find("Elastic") != std::string::npos;
}

}  // namespace

TEST(EaseCurve, EveryCurveRunsFromZeroToOne) {
  // Row 0 is "none", which has no function to call, so the walk starts at 1.
  for (i32 row = 1; row < EASE_CURVE_ROW_COUNT; ++row) {
    const EaseCurveRow& r = EaseCurveTable[row];
    ASSERT_NE(r.function, nullptr) << r.name;
    const std::string name = r.name;
    if (HasExactEnds(name)) {
      EXPECT_EQ(r.function(0.0f), 0.0f) << name;
      EXPECT_EQ(r.function(1.0f), 1.0f) << name;
    } else {
      EXPECT_NEAR(r.function(0.0f), 0.0f, 1e-6f) << name;
      EXPECT_NEAR(r.function(1.0f), 1.0f, 1e-6f) << name;
    }
    // A match at position 0 means the name starts with this prefix. Such curves join two halves,
    // which must meet at 0.5.
    if (name.rfind("inEaseOut", 0) == 0) {
      EXPECT_NEAR(r.function(0.5f), 0.5f, 1e-6f) << name;
    }
  }
}

TEST(EaseCurve, ValuesAtChosenPoints) {
  struct Case {
    EaseCurve curve;
    f32 t;
    f32 expected;
    f32 tolerance;
  };
  // A tolerance of 0 demands the exact float. Related rows check each other: inBounce at 0.5 is 1
  // - 0.765625 = 0.234375, and inEaseOutBounce at 0.25 is half of that, 0.1171875.
  const Case cases[] = {
      {linear, 0.3f, 0.3f, 0.0f},
      {inQuad, 0.5f, 0.25f, 0.0f},
      {outQuad, 0.5f, 0.75f, 0.0f},
      {inEaseOutQuad, 0.25f, 0.125f, 0.0f},
      {inCubic, 0.5f, 0.125f, 0.0f},
      {outCubic, 0.5f, 0.875f, 0.0f},
      {inEaseOutCubic, 0.25f, 0.0625f, 0.0f},
      {inEaseOutCubic, 0.75f, 0.9375f, 0.0f},
      {inExpo, 0.5f, 0.03125f, 1e-7f},
      {inExpo, 0.0001f, 0.0009772f, 1e-6f},  // just inside 0: through the formula
      {outExpo, 0.5f, 0.96875f, 1e-7f},
      {inCirc, 0.6f, 0.2f, 1e-6f},
      {outCirc, 0.4f, 0.8f, 1e-6f},
      {inSin, 0.5f, 0.29289323f, 1e-6f},
      {outSin, 0.5f, 0.70710677f, 1e-6f},
      {inEaseOutSin, 0.25f, 0.14644662f, 1e-6f},
      {outBounce, 0.5f, 0.765625f, 1e-6f},
      {inBounce, 0.5f, 0.234375f, 1e-6f},
      {outBounce, 0.2f, 0.3025f, 1e-6f},
      {outBounce, 0.8f, 0.94f, 1e-5f},
      {outBounce, 0.95f, 0.98453125f, 1e-6f},
      {inEaseOutBounce, 0.25f, 0.1171875f, 1e-6f},
      {inBack, 0.42f, -0.100004f, 1e-6f},  // the dip below 0
      {outBack, 0.58f, 1.100004f, 1e-6f},  // the overshoot
      {inEaseOutBack, 0.25f, -0.0997f, 1e-4f},
      {inEaseOutBack, 0.75f, 1.0997f, 1e-4f},
      {outElastic, 0.075f, 1.0f, 1e-6f},  // the first crossing of the target
      {inElastic, 0.925f, 0.0f, 1e-6f},
      {inEaseOutElastic, 0.45f, 0.043412f, 1e-6f},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(k.curve(k.t), k.expected, k.tolerance) << "t " << k.t << " expected " << k.expected;
  }
  // Just past the crossing at 0.075 the curve must be above its target, not merely touching it.
  EXPECT_GT(outElastic(0.1f), 1.0f);
}

TEST(EaseCurve, LookupByExactName) {
  struct Case {
    const char* name;
    i32 row;
  };
  // Case and trailing spaces count, and an empty or null name gives -1 like an unknown one.
  const Case cases[] = {
      {"none", 0},   {"linear", 1}, {"inEaseOutElastic", 25}, {"outExpo", 9},
      {"Linear", -1}, {"linear ", -1}, {"", -1},              {nullptr, -1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(EaseCurveFindRow(k.name), k.row) << (k.name ? k.name : "(null)");
    const EaseCurve expected = k.row < 0 ? nullptr : EaseCurveTable[k.row].function;
    EXPECT_EQ(EaseCurveFindFunction(k.name), expected);
  }
  // "none" is found, at row 0, yet its function is null; only the row number tells it from an
  // unknown name.
  EXPECT_EQ(EaseCurveFindFunction("none"), nullptr);
  EXPECT_EQ(EaseCurveFindFunction("inSin"), &inSin);

  // The name returned is the table's own, not the caller's string.
  std::string caller = "outBounce";
  const char* name = EaseCurveFindName(caller.c_str());
  // These compare addresses, not text: the result must not point into the caller's string, which
  // may go away first.
  EXPECT_EQ(name, EaseCurveTable[17].name);
  EXPECT_NE(name, caller.c_str());
  EXPECT_EQ(EaseCurveFindName("Linear"), nullptr);
}
