// The vector and matrix routines beside the same computation on host floats.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_ctx.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "runtime/guest.h"

namespace {
using math::vec3_write;
// Times four routines in pairs: a guest benchmark works on operands in guest memory, and its host
// twin does the arithmetic on float arrays holding the same inputs. The guest benchmarks share
// these fixed slots, and each writes the operands it reads, so they can run alone or in any order.
// Vectors take 12 bytes of a 16-byte slot; matrices fill their 64-byte slots exactly.
constexpr uint32_t V = 0x80700000, W = 0x80700010, OUT = 0x80700020;
constexpr uint32_t MA = 0x80700100, MB = 0x80700140, MO = 0x80700180;

// Image constants for the run; square_root is the C runtime's own stand-in. The routines are
// reached by dispatch with their arguments already in the registers, from a translated caller's
// context.
Ctx bench_ctx() {
  WF32(math::kImgZero, 0.0f);
  WF32(math::kImgOne, 1.0f);
  // The same tolerance is written out in host_normalize; keep the two equal.
  WF32(math::kImgUnitTolerance, 1e-5f);
  return bench_guest_ctx();
}
const float kA[16] = {0.9f,  0.1f,  -0.3f, 0.25f,  -0.2f, 1.1f,  0.4f,  -0.5f,
                      0.35f, -0.6f, 0.8f,  0.125f, 5.0f,  -7.5f, 2.25f, 1.5f};
const float kB[16] = {1.3f,   -0.7f, 0.2f,  0.0f,   0.45f, 0.3f, -1.9f, 0.6f,
                      -0.15f, 2.2f,  0.55f, -0.05f, -1.0f, 3.0f, 0.5f,  2.0f};

void BM_Vec3NormalizeGuest(benchmark::State& st) {
  Ctx c = bench_ctx();
  for (auto _ : st) {
    // The result replaces the input, so the vector is put back each time; otherwise later calls
    // would get one already of unit length. Its squares sum to 9 + 16 + 144 = 169, so the length
    // is 13.
    vec3_write(V, {3.0f, -4.0f, 12.0f});
    math::vec3_normalize(&c, V);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Vec3NormalizeGuest);

// The plain forms are out-of-line functions reached through a pointer, as the translated
// ones are reached through dispatch, so neither side folds into the benchmark loop.
__attribute__((noinline)) void host_normalize(float* v) {
  float s = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
  if (std::fabs(s - 1.0f) < 1e-5f) return;
  if (s > 0.0f) {
    float inv = 1.0f / float(std::sqrt(double(s)));
    v[0] *= inv, v[1] *= inv, v[2] *= inv;
  } else {
    // Reached when the sum is zero, and also when it is NaN, since both comparisons above are then
    // false.
    v[0] = v[1] = v[2] = 0.0f;
  }
}
__attribute__((noinline)) void host_cross(float* o, const float* a, const float* b) {
  // All three components are computed before any is stored, so o may be the same array as a or b.
  float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  o[0] = r[0], o[1] = r[1], o[2] = r[2];
}
__attribute__((noinline)) void host_multiply(float* o, const float* a, const float* b) {
  float r[16];
  // Row i of a times column k of b, stored row by row: r[0] is 1.17 + 0.045 + 0.045 - 0.25 = 1.01
  // for kA and kB.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      r[4 * i + k] = ((a[4 * i] * b[k] + a[4 * i + 1] * b[4 + k]) + a[4 * i + 2] * b[8 + k]) +
                     a[4 * i + 3] * b[12 + k];
  for (int k = 0; k < 16; ++k) o[k] = r[k];
}
__attribute__((noinline)) void host_transform(float* o, const float* p, const float* m) {
  float r[3];
  // The point is a row vector with an implied w of 1, so the translation comes from m[12] to m[14]
  // and the fourth column is not read. With the benchmark's point and kA, r[0] is 1.35 + 0.15 +
  // 0.7 + 5 = 7.2.
  for (int k = 0; k < 3; ++k)
    r[k] = ((p[0] * m[k] + p[1] * m[4 + k]) + p[2] * m[8 + k]) + m[12 + k];
  o[0] = r[0], o[1] = r[1], o[2] = r[2];
}

void BM_Vec3NormalizeHost(benchmark::State& st) {
  // Volatile forces the pointer to be read again for each call, so the compiler cannot assume
  // which function it reaches.
  void (*volatile fn)(float*) = &host_normalize;
  float v[3];
  for (auto _ : st) {
    v[0] = 3.0f, v[1] = -4.0f, v[2] = 12.0f;
    fn(v);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Vec3NormalizeHost);

void BM_Vec3CrossGuest(benchmark::State& st) {
  Ctx c = bench_ctx();
  vec3_write(V, {1.25f, -3.0f, 0.7f});
  vec3_write(W, {2.0f, 0.3f, -5.5f});
  for (auto _ : st) {
    math::vec3_cross(&c, OUT, V, W);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Vec3CrossGuest);

void BM_Vec3CrossHost(benchmark::State& st) {
  void (*volatile fn)(float*, const float*, const float*) = &host_cross;
  float a[3] = {1.25f, -3.0f, 0.7f}, b[3] = {2.0f, 0.3f, -5.5f}, o[3];
  for (auto _ : st) {
    fn(o, a, b);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Vec3CrossHost);

void BM_Mtx44MultiplyGuest(benchmark::State& st) {
  Ctx c = bench_ctx();
  for (uint32_t k = 0; k < 16; ++k) WF32(MA + 4 * k, kA[k]), WF32(MB + 4 * k, kB[k]);
  for (auto _ : st) {
    math::mtx44_multiply(&c, MO, MA, MB);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mtx44MultiplyGuest);

void BM_Mtx44MultiplyHost(benchmark::State& st) {
  void (*volatile fn)(float*, const float*, const float*) = &host_multiply;
  float o[16];
  for (auto _ : st) {
    fn(o, kA, kB);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mtx44MultiplyHost);

void BM_Mtx44TransformPointGuest(benchmark::State& st) {
  Ctx c = bench_ctx();
  // Written again here because the multiply benchmark, which also fills MA, may not have run.
  for (uint32_t k = 0; k < 16; ++k) WF32(MA + 4 * k, kA[k]);
  vec3_write(V, {1.5f, -0.75f, 2.0f});
  for (auto _ : st) {
    math::mtx44_transform_point(&c, OUT, V, MA);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mtx44TransformPointGuest);

void BM_Mtx44TransformPointHost(benchmark::State& st) {
  void (*volatile fn)(float*, const float*, const float*) = &host_transform;
  float p[3] = {1.5f, -0.75f, 2.0f}, o[3];
  for (auto _ : st) {
    fn(o, p, kA);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mtx44TransformPointHost);
}  // namespace
