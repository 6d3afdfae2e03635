// The world's random source: one MT19937 generator whose state lives in the world data.
#pragma once

#include "OrvaneUtils/Types.h"

struct CSharedInfos;

// Seeds the generator; seed 0 takes a seed from the clock.
void UtilsRandomSeed(CSharedInfos* sharedInfos, u32 seed);
// The next 32-bit number.
u32 UtilsRandom(CSharedInfos* sharedInfos);
// A number below n (0 for n = 0): the next number scaled to n in 64-bit integers, so that the
// answer never reaches n whatever n is.
u32 UtilsRandomBelow(CSharedInfos* sharedInfos, u32 n);
// The same scaling of a number already drawn.
inline u32 RandomScaledBelow(u32 drawn, u32 n) { return static_cast<u32>((static_cast<u64>(drawn) * n) >> 32); }
// A clock-seeded value in 0..32767.
i32 UtilsRandomTime();

// An MT19937 source of its own, for what draws apart from the world's source (and saves where
// its sequence stands).
struct RandomSource {
  u32 anState[624];
  u16 nIndex;
};
void RandomSourceSeed(RandomSource* source, u32 seed);
u32 RandomSourceNext(RandomSource* source);
