// The packer index: building it for a packer of 10,000 entries, and opening entries by name
// through the index against the scan it replaces.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/PackerWriter.h"

namespace {

constexpr u32 kEntries = 10000;

// The folder number repeats every 37 entries, but the full i at the end keeps each name unique:
// entry 7919 is textures/level1/item_7919.png.
std::string EntryName(u32 i) {
  return "textures/level" + std::to_string(i % 37) + "/item_" + std::to_string(i) + ".png";
}

// One packer file for the whole run, in a temporary folder removed at exit.
class PackerFile {
 public:
  PackerFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "seekwell-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place. If it fails, m_folder stays empty and
    // the destructor removes nothing.
    if (!mkdtemp(pattern.data())) return;
    m_folder = pattern;
    std::vector<PackerEntry> entries;
    for (u32 i = 0; i < kEntries; ++i) entries.push_back({EntryName(i), Bytes(64, static_cast<u8>(i))});
    Bytes bytes;
    BuildPacker(std::move(entries), &bytes);
    m_path = m_folder + "/bench.pak";
    WriteFileBytes(m_path, bytes);
  }
  ~PackerFile() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, error);
  }
  std::u16string Path() const { return UtilsUtf8ToUtf16(m_path); }

 private:
  std::string m_folder, m_path;
};

const PackerFile& File() {
  // Built on the first call, which each benchmark makes before its timed loop, so writing the
  // packer is not measured.
  static const PackerFile file;
  return file;
}

std::vector<std::u16string> Probes(u32 count) {
  std::vector<std::u16string> names;
  // 7919 shares no factor with 10,000, so names do not repeat within 10,000 probes and neighbours
  // lie far apart: 0, 7919, 5838, 3757.
  for (u32 i = 0; i < count; ++i) names.push_back(UtilsUtf8ToUtf16(EntryName((i * 7919u) % kEntries)));
  return names;
}

void BM_PackerIndexBuild(benchmark::State& state) {
  ResPacker packer{};
  if (OpenResPacker(&packer, File().Path().c_str(), 0) < 0) return state.SkipWithError("no packer");
  for (auto _ : state) benchmark::DoNotOptimize(LoadResPackerDichotomy(&packer, nullptr));
  CloseResPacker(&packer);
}

void BM_PackerLookupIndexed(benchmark::State& state) {
  ResPacker packer{};
  if (OpenResPacker(&packer, File().Path().c_str(), 0) < 0 || LoadResPackerDichotomy(&packer, nullptr) < 0) {
    return state.SkipWithError("no packer");
  }
  const std::vector<std::u16string> names = Probes(1024);
  size_t i = 0;
  // The mask wraps i over the 1,024 names without a division; it must stay one less than the
  // count, and the count a power of two.
  for (auto _ : state) benchmark::DoNotOptimize(OpenResPackerEntry(names[i++ & 1023].c_str(), &packer));
  CloseResPacker(&packer);
}

void BM_PackerLookupScan(benchmark::State& state) {
  ResPacker packer{};
  if (OpenResPacker(&packer, File().Path().c_str(), 0) < 0) return state.SkipWithError("no packer");
  // LoadResPackerDichotomy is not called here, so these lookups go without the index. The mask 63
  // below belongs to this count.
  const std::vector<std::u16string> names = Probes(64);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(OpenResPackerEntry(names[i++ & 63].c_str(), &packer));
  CloseResPacker(&packer);
}

}  // namespace

BENCHMARK(BM_PackerIndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackerLookupIndexed);
BENCHMARK(BM_PackerLookupScan)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
