// The project formatter against the C runtime's snprintf on the formats the engine uses most.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "OrvaneUtils/UtilsFormat.h"

namespace {

// Each format is timed twice with the same text and arguments, through UtilsSprintf on wchar
// strings and through snprintf on char strings, so a change to one half of a pair has to be made
// in the other. The bodies reuse one stack buffer and hand the returned value to DoNotOptimize,
// which keeps the call from being dropped.
void BM_UtilsSprintf_LogLine(benchmark::State& state) {
  wchar buffer[4096];
  for (auto _ : state) {
    benchmark::DoNotOptimize(UtilsSprintf(buffer, u"# CWorld::Load failed! %s\n", u"m_p3DEngine failed !!!"));
  }
}
void BM_snprintf_LogLine(benchmark::State& state) {
  char buffer[4096];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "# CWorld::Load failed! %s\n", "m_p3DEngine failed !!!"));
  }
}

// Five string arguments and a literal tail join into "Data_full_Win32/Seekwell_Win32.HD.pak", 37
// characters, so most of the work is short copies.
void BM_UtilsSprintf_PackerPath(benchmark::State& state) {
  wchar buffer[260];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        UtilsSprintf(buffer, u"%s%s%s%s%s.pak", u"Data_full_Win32/", u"Seekwell", u"_", u"Win32", u".HD"));
  }
}
void BM_snprintf_PackerPath(benchmark::State& state) {
  char buffer[260];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(buffer, sizeof buffer, "%s%s%s%s%s.pak", "Data_full_Win32/", "Seekwell", "_", "Win32", ".HD"));
  }
}

void BM_UtilsSprintf_Size(benchmark::State& state) {
  wchar buffer[64];
  int w = 1024;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UtilsSprintf(buffer, u"%d x %d", w, 768));
    // Makes the compiler take the buffer as read, so the characters must really be stored on each
    // pass.
    benchmark::ClobberMemory();
  }
}
void BM_snprintf_Size(benchmark::State& state) {
  char buffer[64];
  int w = 1024;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%d x %d", w, 768));
    benchmark::ClobberMemory();
  }
}

void BM_UtilsSprintf_Float(benchmark::State& state) {
  wchar buffer[64];
  // The nearest float lies just below 1.005 (about 1.004999995), so two decimals round down to
  // "1.00".
  float v = 1.005f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UtilsSprintf(buffer, u"%.02f", v));
    benchmark::ClobberMemory();
  }
}
void BM_snprintf_Float(benchmark::State& state) {
  char buffer[64];
  float v = 1.005f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.02f", v));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_UtilsSprintf_LogLine);
BENCHMARK(BM_snprintf_LogLine);
BENCHMARK(BM_UtilsSprintf_PackerPath);
BENCHMARK(BM_snprintf_PackerPath);
BENCHMARK(BM_UtilsSprintf_Size);
BENCHMARK(BM_snprintf_Size);
BENCHMARK(BM_UtilsSprintf_Float);
BENCHMARK(BM_snprintf_Float);

BENCHMARK_MAIN();
