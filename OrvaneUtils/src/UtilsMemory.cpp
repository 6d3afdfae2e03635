/*
 * Wraps the C heap behind u32 sizes, with a countdown that makes a chosen allocation fail, and
 * adds byte-swap, XOR and power-of-two helpers. The allocating calls all consult ShouldFail first,
 * so they share one count. A size of 0 is raised to at least one byte, so null means failure and
 * not an empty block.
 */
#include "OrvaneUtils/UtilsMemory.h"

#include <cstdlib>
#include <cstring>

namespace {
// Test hook state: the number of allocations left before one fails (0 = never).
u32 g_nFailAfter = 0;

bool ShouldFail() {
  if (g_nFailAfter == 0) return false;
  // Set to 1, the very next allocation fails. Reaching 0 also switches the hook off, so it fires
  // once.
  return --g_nFailAfter == 0;
}
}  // namespace

void UtilsFailAllocationAfter(u32 n) { g_nFailAfter = n; }

void* UtilsAlloc(u32 size, const char*, u32) {
  if (ShouldFail()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* UtilsCalloc(u32 count, u32 size, const char*, u32) {
  if (ShouldFail()) return nullptr;
  const u64 total = static_cast<u64>(count) * size;
  // The product is 64-bit because 65536 * 65536 would wrap to 0 in u32.
  if (total > 0xFFFFFFFFu) return nullptr;
  return std::calloc(total == 0 ? 1 : static_cast<size_t>(total), 1);
}

void* UtilsCallocAligned(u32 count, u32 size, u32 alignment, const char*, u32) {
  if (ShouldFail()) return nullptr;
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return nullptr;
  const u64 total = static_cast<u64>(count) * size;
  if (total > 0xFFFFFFFFu) return nullptr;
  // aligned_alloc takes a multiple of the alignment.
  const size_t bytes = static_cast<size_t>(total == 0 ? 1 : total);
  // 20 bytes at alignment 16 become 32.
  const size_t rounded = (bytes + alignment - 1) & ~static_cast<size_t>(alignment - 1);
  void* block = std::aligned_alloc(alignment, rounded);
  if (block) std::memset(block, 0, rounded);
  return block;
}

void* UtilsRealloc(void* block, u32 size, const char*, u32) {
  if (ShouldFail()) return nullptr;
  // On null the old block is still allocated and still the caller's.
  return std::realloc(block, size == 0 ? 1 : size);
}

void UtilsFree(void* block, const char*, u32) { std::free(block); }

u16 UtilsSwap16(u16 v) { return static_cast<u16>((v << 8) | (v >> 8)); }

u32 UtilsSwap32(u32 v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void UtilsXorBuffer(u8* buffer, u32 size, const u8* key, u32 keyLength) {
  if (!buffer || !key || keyLength == 0) return;
  for (u32 i = 0; i < size; ++i) buffer[i] ^= key[i % keyLength];
}

u32 NextPowerOfTwo(u32 n) {
  if (n == 0) return 2;
  // Above this the shift would wrap p to 0 and the loop would never end.
  if (n > 0x80000000u) return 0x80000000u;
  u32 p = 1;
  while (p < n) p <<= 1;
  return p;
}
