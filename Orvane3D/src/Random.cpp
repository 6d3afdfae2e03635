#include "Orvane3D/Random.h"

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {
constexpr u16 kStateSize = 624;
constexpr u16 kShift = 397;

void Regenerate(u32* state) {
  for (u16 i = 0; i < kStateSize; ++i) {
    const u32 y = (state[i] & 0x80000000u) | (state[(i + 1) % kStateSize] & 0x7FFFFFFFu);
    state[i] = state[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
}
}  // namespace

void UtilsRandomSeed(CSharedInfos* sharedInfos, u32 seed) {
  if (seed == 0) {
    crt_srand(GetTickCount());
    seed = static_cast<u32>(crt_rand());
  }
  u32* state = sharedInfos->m_anRandomState;
  state[0] = seed;
  for (u32 i = 1; i < kStateSize; ++i) state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
  sharedInfos->m_nRandomIndex = kStateSize;
}

u32 UtilsRandom(CSharedInfos* sharedInfos) {
  if (sharedInfos->m_nRandomIndex >= kStateSize) {
    Regenerate(sharedInfos->m_anRandomState);
    sharedInfos->m_nRandomIndex = 0;
  }
  u32 y = sharedInfos->m_anRandomState[sharedInfos->m_nRandomIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

u32 UtilsRandomBelow(CSharedInfos* sharedInfos, u32 n) {
  return static_cast<u32>((static_cast<u64>(UtilsRandom(sharedInfos)) * n) >> 32);
}

i32 UtilsRandomTime() {
  crt_srand(GetTickCount());
  return crt_rand();
}
