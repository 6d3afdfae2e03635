// Fixed-width types shared by every library of the project.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = uint8_t;
using u16 = uint16_t;
using u32 = uint32_t;
using u64 = uint64_t;
using i8 = int8_t;
using i16 = int16_t;
using i32 = int32_t;
using i64 = int64_t;
using f32 = float;
using f64 = double;

// Wide text is UTF-16 held in char16_t; narrow text is 8-bit bytes.
using wchar = char16_t;

// Characters of the fixed path buffers (file and folder names, terminator included) that the
// stored layouts and the world data keep.
constexpr u32 UTILS_PATH_MAX = 260;

// A float's integer part as an i32, as the stored layouts and the settings truncate: 0 for a
// value that is not a number, saturated beyond the i32 range (a plain cast is undefined there).
// 2^31 is exact in a float, and every float below it truncates into range.
constexpr i32 TruncateToI32(f32 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<i32>(v);
}

static_assert(sizeof(f32) == 4 && sizeof(f64) == 8);
static_assert(sizeof(wchar) == 2);
