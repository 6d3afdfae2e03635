// Reading a 100,000-vertex ".3dx" image from memory (C3DObjectRaw::MakeFromAddress: header and
// count checks, field-by-field decoding, index validation), against a plain memcpy of the same
// bytes: the ratio of the two is the reader's cost per byte over the cheapest possible copy.
// Writing the same mesh back to memory is measured beside them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Orvane3D/3DObjectRaw.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/MeshWriter.h"

namespace {

constexpr u32 kSide = 316;  // (316 + 1)^2 = 100,489 vertices, 599,136 indexes

const Bytes& MeshImage() {
  static const Bytes image = BuildMesh3dx(MakeGridMesh(kSide, kSide));
  return image;
}

void BM_MeshLoadFromMemory(benchmark::State& state) {
  const Bytes& image = MeshImage();
  auto shared = std::make_unique<CSharedInfos>();
  C3DObjectRaw raw(shared.get());
  for (auto _ : state) {
    if (raw.MakeFromAddress(image.data(), static_cast<u32>(image.size()), u"grid.3dx") < 0) {
      state.SkipWithError("the mesh was refused");
      break;
    }
    benchmark::DoNotOptimize(raw.m_pData);
    raw.Release();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(image.size()));
}

void BM_MeshMemcpy(benchmark::State& state) {
  const Bytes& image = MeshImage();
  Bytes copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(image.size()));
}

void BM_MeshWriteToMemory(benchmark::State& state) {
  const Bytes& image = MeshImage();
  auto shared = std::make_unique<CSharedInfos>();
  C3DObjectRaw raw(shared.get());
  raw.MakeFromAddress(image.data(), static_cast<u32>(image.size()), u"grid.3dx");
  u32 flags = 0;
  std::memcpy(&flags, image.data() + 16, 4);
  for (auto _ : state) {
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
    stream.Open();
    benchmark::DoNotOptimize(raw.WriteStream(&stream, flags));
    stream.Close();
  }
  raw.Release();
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(image.size()));
}

BENCHMARK(BM_MeshLoadFromMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshWriteToMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
