// Parameter-set lookups over a text the size of the built-in world settings, in both search
// modes, and a lookup of a key that is absent (a full pass over the text).
#include <benchmark/benchmark.h>

#include <string>

#include "OrvaneUtils/UtilsParameters.h"
#include "SeekData/ParamsWriter.h"

namespace {

// About 18 KB of parameter text in 40 sections of 20 keys, scrambled as the program's own texts.
const Bytes& Text() {
  static const Bytes text = [] {
    std::string plain;
    for (int s = 0; s < 40; ++s) {
      plain += "[SECTION_" + std::to_string(s) + "]\n";
      for (int k = 0; k < 20; ++k) plain += "KEY_" + std::to_string(k) + " = " + std::to_string(s * 100 + k) + "\n";
    }
    return ScrambleParameterText(plain);
  }();
  return text;
}

void Lookups(benchmark::State& state, u32 mode, const wchar* section, const wchar* key) {
  CUtilsParametersStatic set(Text().data(), static_cast<u32>(Text().size()), UTILS_PARAM_KEY);
  set.SetSearchMode(mode);
  for (auto _ : state) benchmark::DoNotOptimize(set.GetInt(section, key, -1));
}

void BM_ParametersFirstSection(benchmark::State& state) { Lookups(state, 0, u"SECTION_0", u"KEY_10"); }
void BM_ParametersLastSection(benchmark::State& state) { Lookups(state, 0, u"SECTION_39", u"KEY_19"); }
void BM_ParametersLastSectionResumed(benchmark::State& state) { Lookups(state, 1, u"SECTION_39", u"KEY_19"); }
void BM_ParametersAbsentKey(benchmark::State& state) { Lookups(state, 0, u"NO_SECTION", u"KEY_0"); }

}  // namespace

BENCHMARK(BM_ParametersFirstSection);
BENCHMARK(BM_ParametersLastSection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParametersLastSectionResumed);
BENCHMARK(BM_ParametersAbsentKey)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
