// Allocation and byte helpers. Every buffer and plain record is allocated through these; the
// source file and line name the caller so that a tracking build can report leaks per place
// (this build ignores them). Use the UTILS_ALLOC family to pass them.
#pragma once

#include <memory>

#include "OrvaneUtils/Types.h"

// malloc of size bytes, contents undefined; null on failure.
void* UtilsAlloc(u32 size, const char* sourceFile, u32 line);
// count x size zeroed bytes; null on failure or when the product overflows.
void* UtilsCalloc(u32 count, u32 size, const char* sourceFile, u32 line);
// UtilsCalloc of a block whose start is a multiple of alignment (a power of two, at least the
// size of a pointer), freed by UtilsFree.
void* UtilsCallocAligned(u32 count, u32 size, u32 alignment, const char* sourceFile, u32 line);
// realloc; null on failure with the old block kept. A null block behaves like UtilsAlloc.
void* UtilsRealloc(void* block, u32 size, const char* sourceFile, u32 line);
// free; null is allowed.
void UtilsFree(void* block, const char* sourceFile, u32 line);

#define UTILS_ALLOC(size) UtilsAlloc((size), __FILE__, __LINE__)
#define UTILS_CALLOC(count, size) UtilsCalloc((count), (size), __FILE__, __LINE__)
#define UTILS_CALLOC_ALIGNED(count, size, alignment) \
  UtilsCallocAligned((count), (size), (alignment), __FILE__, __LINE__)
#define UTILS_REALLOC(block, size) UtilsRealloc((block), (size), __FILE__, __LINE__)
#define UTILS_FREE(block) UtilsFree((block), __FILE__, __LINE__)

// UtilsReadU16 and UtilsReadU32: little-endian words from bytes, shared with the platform layer.
#include "OrvanePlatform/ByteOrder.h"

// Owns a block of the UTILS_ALLOC family and frees it on every path:
//   UtilsBuffer<u8> block(static_cast<u8*>(UTILS_ALLOC(size)));
struct UtilsFreeDeleter {
  void operator()(void* block) const { UTILS_FREE(block); }
};
template <typename T>
using UtilsBuffer = std::unique_ptr<T, UtilsFreeDeleter>;

u16 UtilsSwap16(u16 v);
u32 UtilsSwap32(u32 v);
// buffer[i] ^= key[i % keyLength] for every i below size; a key length of 0 changes nothing.
void UtilsXorBuffer(u8* buffer, u32 size, const u8* key, u32 keyLength);
// The smallest power of two not below n; 0 gives 2; values above 2^31 saturate at 2^31.
u32 NextPowerOfTwo(u32 n);

// Test hook: when set above 0, the n-th following allocation (1 = the next) fails once.
void UtilsFailAllocationAfter(u32 n);
