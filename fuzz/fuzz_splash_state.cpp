// Fuzz target: the splash screens' profile state (chunk 160000) from any bytes, read as the game
// checks it before showing anything: the picture record, then the scripts waiting for it. A
// record that reads must name only plain relative pictures and keep its clocks finite.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzChunk.h"
#include "FuzzSeed.h"
#include "Managers/CommandList.h"
#include "OrvaneUtils/SharedInfos.h"
#include "World/Splashscreens.h"

namespace {

constexpr u32 kSplashChunk = 160000;

// An image shown whole, the second of three start-up splashes, with no script waiting.
std::vector<u8> Seed() {
  FuzzChunk saved(kSplashChunk, [](CUtilsStreamChunkTree*, CUtilsStreamChunk* c) {
    const u32 mode = 1, count = 3, next = 1, transition = 2, waiting = 0;
    const u8 done = 0;
    const f32 time = 2.0f, clock = 0.5f;
    return c->Write(&mode, 4, 1) && c->Write(&done, 1, 1) && c->Write(&count, 4, 1) && c->Write(&next, 4, 1) &&
           c->Write(&time, 4, 1) && c->Write(&clock, 4, 1) && c->Write(&transition, 4, 1) &&
           c->WriteStringW(u"splashscreen_2_1024x768.jpg", true) && c->WriteStringW(nullptr, true) &&
           c->Write(&waiting, 4, 1);
  });
  return saved.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool seeded = [] {
    fuzz::WriteSeed(Seed());
    return true;
  }();
  (void)seeded;
  FuzzChunk input = FuzzChunk::FromBytes(kSplashChunk, data, size);
  auto shared = std::make_unique<CSharedInfos>();
  SplashState state;
  if (CSplashscreens::ReadState(input.chunk, &state) < 0) return 0;
  if (state.nMode > SPLASH_NONE || !std::isfinite(state.fTime) || !std::isfinite(state.fClock)) __builtin_trap();
  CCommandList waiting(shared.get());
  waiting.LoadState(input.chunk);
  waiting.Release();
  return 0;
}
