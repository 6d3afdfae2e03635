// Little-endian words from bytes: every file format of the system stores its numbers this way.
// They live here, in the lowest library, so that the platform's file readers share them with
// the utility library, which hands the same names on to everything above (OrvaneUtils/UtilsMemory.h).
#pragma once

#include <cstdint>

// The little-endian u16 at p.
inline uint16_t UtilsReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The little-endian u32 at p.
inline uint32_t UtilsReadU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
