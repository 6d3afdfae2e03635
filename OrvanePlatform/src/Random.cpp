// The C runtime's 0..32767 linear congruential generator, which the game's random
// choices were tuned for (the host's rand() has another range and sequence).
#include "OrvanePlatform/Win32.h"

namespace {
uint32_t g_randState = 1;
}

void crt_srand(unsigned seed) { g_randState = seed; }

int crt_rand() {
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFF);
}
