// The math object's hot paths: the 4x4 product that every placement goes through, and
// transforming a 100,000-vertex mesh by one matrix as merging and bounds do.
#include <benchmark/benchmark.h>

#include <vector>

#include "Orvane3D/3DMath.h"

namespace {

constexpr int kVertices = 100000;

void BM_Multiply(benchmark::State& state) {
  C3DMath math;
  f32 a[16], b[16], out[16];
  math.Identity(a);
  math.RotateY(a, 0.3f);
  math.Translate(a, 1.0f, 2.0f, 3.0f);
  math.Identity(b);
  const vec3 angles = {0.1f, 0.2f, 0.3f};
  math.Rotate(b, &angles);
  for (auto _ : state) {
    math.Multiply(out, a, b);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Multiply);

// In place: the copy of the aliased input is part of the cost.
void BM_MultiplyInPlace(benchmark::State& state) {
  C3DMath math;
  f32 m[16], b[16];
  math.Identity(m);
  math.Identity(b);
  math.RotateZ(b, 1e-3f);
  for (auto _ : state) {
    math.Multiply(m, m, b);
    benchmark::DoNotOptimize(m);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MultiplyInPlace);

void BM_TransformVertices(benchmark::State& state) {
  C3DMath math;
  std::vector<vec3> in(kVertices), out(kVertices);
  for (int i = 0; i < kVertices; ++i) {
    in[i] = {static_cast<f32>(i % 317), static_cast<f32>(i % 101) * 0.5f, static_cast<f32>(i) * 1e-3f};
  }
  f32 m[16];
  math.Identity(m);
  math.Scale(m, 2.0f);
  math.RotateX(m, 0.4f);
  math.Translate(m, 5.0f, 6.0f, 7.0f);
  for (auto _ : state) {
    for (int i = 0; i < kVertices; ++i) math.Vec3TransformCoord(&out[i], &in[i], m);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_TransformVertices);

}  // namespace

BENCHMARK_MAIN();
