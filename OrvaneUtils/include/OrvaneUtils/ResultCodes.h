// Result codes. Every operation that can fail returns one: 0 (or any non-negative value) is
// success, every failure has the top bit set, so callers test `result < 0`.
#pragma once

#include "OrvaneUtils/Types.h"

constexpr i32 MakeResult(u32 bits) { return static_cast<i32>(bits); }

constexpr i32 ERR_OK = 0;
// Generic failure; also the answer of an event handler that did not handle the event.
constexpr i32 ERR_FAILED = MakeResult(0x80000001u);
constexpr i32 ERR_OUT_OF_MEMORY = MakeResult(0x80000002u);
constexpr i32 ERR_INVALID_DATA = MakeResult(0x80000003u);
constexpr i32 ERR_NO_WINDOW = MakeResult(0x80000006u);
constexpr i32 ERR_DEVICE = MakeResult(0x80000007u);
constexpr i32 ERR_TEXTURE_MISSING = MakeResult(0x80000009u);
constexpr i32 ERR_VIDEO_NOT_POWER_OF_TWO = MakeResult(0x8000000Cu);
constexpr i32 ERR_TEXTURE_CREATE = MakeResult(0x8001000Au);
constexpr i32 ERR_FILE_NOT_FOUND = MakeResult(0x8001000Bu);
constexpr i32 ERR_NOT_POWER_OF_TWO = MakeResult(0x8001000Cu);
constexpr i32 ERR_NOT_POWER_OF_TWO_MEMORY = MakeResult(0x8003000Cu);
constexpr i32 ERR_PACKER_NOT_FOUND = MakeResult(0x8004000Bu);
constexpr i32 ERR_FILE_NOT_CREATED = MakeResult(0x8005000Bu);
// A picture decoder's refusal of the picture's bytes, kept in the world's m_nLastError so that
// a failed load can say why (the decoders' entries still return their own codes).
constexpr i32 ERR_IMAGE_TRUNCATED = MakeResult(0x8001000Du);  // the bytes end before the picture does
constexpr i32 ERR_IMAGE_TOO_LARGE = MakeResult(0x8002000Du);  // a size over the decoders' limits
constexpr i32 ERR_IMAGE_DAMAGED = MakeResult(0x8003000Du);    // anything else the decoder cannot take
constexpr i32 ERR_IMAGE_FORMAT = MakeResult(0x8004000Du);     // a name of no format the decoders read

// Platform codes the back ends test but never return.
constexpr i32 D3DERR_DEVICELOST = MakeResult(0x88760868u);
constexpr i32 D3DERR_DEVICENOTRESET = MakeResult(0x88760869u);
constexpr i32 DSERR_BUFFERLOST = MakeResult(0x88780096u);

inline bool Succeeded(i32 result) { return result >= 0; }
inline bool Failed(i32 result) { return result < 0; }
