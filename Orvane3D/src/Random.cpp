/*
 * Mersenne Twister (MT19937) over state the caller holds, in the shared infos or a RandomSource.
 * Seeding must come before the first draw. Equal nonzero seeds give equal sequences.
 */
#include "Orvane3D/Random.h"

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {
constexpr u16 kStateSize = 624;
constexpr u16 kShift = 397;

void Regenerate(u32* state) {
  for (u16 i = 0; i < kStateSize; ++i) {
    const u32 y = (state[i] & 0x80000000u) | (state[(i + 1) % kStateSize] & 0x7FFFFFFFu);
    // Works in place, so order matters: from i = 227, (227 + 397) % 624 = 0 reads words already
    // renewed in this pass.
    state[i] = state[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
}

void Seed(u32* state, u16* index, u32 seed) {
  state[0] = seed;
  for (u32 i = 1; i < kStateSize; ++i) state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
  *index = kStateSize;
}

u32 Next(u32* state, u16* index) {
  // Seed leaves the index at 624, so the first draw renews the state.
  if (*index >= kStateSize) {
    Regenerate(state);
    *index = 0;
  }
  u32 y = state[(*index)++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}
}  // namespace

void UtilsRandomSeed(CSharedInfos* sharedInfos, u32 seed) {
  // Zero takes a seed from the tick count instead.
  if (seed == 0) {
    crt_srand(GetTickCount());
    seed = static_cast<u32>(crt_rand());
  }
  Seed(sharedInfos->m_anRandomState, &sharedInfos->m_nRandomIndex, seed);
}

u32 UtilsRandom(CSharedInfos* sharedInfos) { return Next(sharedInfos->m_anRandomState, &sharedInfos->m_nRandomIndex); }

void RandomSourceSeed(RandomSource* source, u32 seed) { Seed(source->anState, &source->nIndex, seed); }

u32 RandomSourceNext(RandomSource* source) { return Next(source->anState, &source->nIndex); }

u32 UtilsRandomBelow(CSharedInfos* sharedInfos, u32 n) {
  return RandomScaledBelow(UtilsRandom(sharedInfos), n);
}

i32 UtilsRandomTime() {
  // Reseeds on each call, so calls within one tick return the same value.
  crt_srand(GetTickCount());
  return crt_rand();
}
