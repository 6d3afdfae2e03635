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

static_assert(sizeof(f32) == 4 && sizeof(f64) == 8);
static_assert(sizeof(wchar) == 2);
