// Runs of big-endian single floats moved between guest memory and host arrays in one go: a
// run wholly in plain memory (below the uncached mirror) is checked once and swapped word by
// word in place; any other run goes word by word through the helpers. The four-float forms
// move one matrix row in an SSE2 register (each lane is an IEEE single, so lane-wise
// products and sums round exactly as the scalar steps).
#pragma once
#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/memory.h"

// Unchecked single-float access for bodies whose runs were all found plain beforehand.
inline float plain_rf32(const uint8_t* h) {
  uint32_t w;
  std::memcpy(&w, h, 4);
  return std::bit_cast<float>(__builtin_bswap32(w));
}
inline void plain_wf32(uint8_t* h, float v) {
  uint32_t w = __builtin_bswap32(std::bit_cast<uint32_t>(v));
  std::memcpy(h, &w, 4);
}

// N floats by value: the slow path returns them in registers, so the plain path never has to
// keep its values in a stack array just to meet the slow path's writes.
template <uint32_t N>
struct F32Run {
  float v[N];
};

// Runs that are not plain memory: out of line, so the plain path keeps its registers free.
template <uint32_t N>
[[gnu::noinline, gnu::cold]] F32Run<N> load_f32s_slow(uint32_t a) {
  F32Run<N> r;
  for (uint32_t i = 0; i < N; ++i) r.v[i] = RF32(a + 4 * i);
  return r;
}
template <uint32_t N>
[[gnu::noinline, gnu::cold]] void store_f32s_slow(uint32_t a, F32Run<N> in) {
  for (uint32_t i = 0; i < N; ++i) WF32(a + 4 * i, in.v[i]);
}

template <uint32_t N>
[[gnu::always_inline]] inline void load_f32s(uint32_t a, float (&out)[N]) {
  F32Run<N> r;
  if (__builtin_expect(plain_range(a, 4 * N), 1)) {
    const uint8_t* h = host_ptr(a);
    for (uint32_t i = 0; i < N; ++i) r.v[i] = plain_rf32(h + 4 * i);
  } else {
    r = load_f32s_slow<N>(a);
  }
  for (uint32_t i = 0; i < N; ++i) out[i] = r.v[i];
}

template <uint32_t N>
[[gnu::always_inline]] inline void store_f32s(uint32_t a, const float (&in)[N]) {
  if (__builtin_expect(plain_range(a, 4 * N), 1)) {
    uint8_t* h = host_ptr(a);
    for (uint32_t i = 0; i < N; ++i) plain_wf32(h + 4 * i, in[i]);
  } else {
    F32Run<N> r;
    for (uint32_t i = 0; i < N; ++i) r.v[i] = in[i];
    store_f32s_slow<N>(a, r);
  }
}

[[gnu::always_inline]] inline __m128i bswap32x4(__m128i x) {
  x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}
// Four big-endian floats at a plain guest address.
[[gnu::always_inline]] inline __m128 load4_be(uint32_t a) {
  return _mm_castsi128_ps(
      bswap32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(host_ptr(a)))));
}
[[gnu::always_inline]] inline void store4_be(uint32_t a, __m128 v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(host_ptr(a)), bswap32x4(_mm_castps_si128(v)));
}
// The first three lanes only.
[[gnu::always_inline]] inline void store3_be(uint32_t a, __m128 v) {
  __m128i x = bswap32x4(_mm_castps_si128(v));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(host_ptr(a)), x);
  uint32_t z = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x, 8)));
  std::memcpy(host_ptr(a) + 8, &z, 4);
}
// A vec3's twelve bytes copied as three words, all three loaded before any store (memmove's
// result for any overlap), where both runs are plain memory; false (nothing moved) otherwise.
// A source just written by word stores forwards to word loads, where the wider loads of a
// byte copy would wait for the stores to retire; the empty asm keeps the loads word-sized.
inline bool plain_copy12(uint32_t dst, uint32_t src) {
  if (!(plain_range(dst, 12) && plain_range(src, 12))) return false;
  const uint8_t* s = host_ptr(src);
  uint32_t w0, w1, w2;
  std::memcpy(&w0, s, 4);
  std::memcpy(&w1, s + 4, 4);
  std::memcpy(&w2, s + 8, 4);
  asm("" : "+r"(w0), "+r"(w1), "+r"(w2));
  uint8_t* d = host_ptr(dst);
  std::memcpy(d, &w0, 4);
  std::memcpy(d + 4, &w1, 4);
  std::memcpy(d + 8, &w2, 4);
  return true;
}

// Guest words of records a body reads and writes by address: straight to host memory where the
// records were all found plain beforehand (PlainMem), or through the checked accessors
// (CheckedMem). A body written once over M runs either way.
struct PlainMem {
  static constexpr bool kPlain = true;
  static uint8_t r8(uint32_t a) { return *host_ptr(a); }
  static uint16_t r16(uint32_t a) {
    uint16_t v;
    std::memcpy(&v, host_ptr(a), 2);
    return __builtin_bswap16(v);
  }
  static uint32_t r32(uint32_t a) {
    uint32_t v;
    std::memcpy(&v, host_ptr(a), 4);
    return __builtin_bswap32(v);
  }
  static float rf(uint32_t a) { return std::bit_cast<float>(r32(a)); }
  static void w8(uint32_t a, uint32_t v) { *host_ptr(a) = uint8_t(v); }
  static void w32(uint32_t a, uint32_t v) {
    v = __builtin_bswap32(v);
    std::memcpy(host_ptr(a), &v, 4);
  }
  static void wf(uint32_t a, float v) { w32(a, std::bit_cast<uint32_t>(v)); }
};
struct CheckedMem {
  static constexpr bool kPlain = false;
  static uint8_t r8(uint32_t a) { return R8(a); }
  static uint16_t r16(uint32_t a) { return R16(a); }
  static uint32_t r32(uint32_t a) { return R32(a); }
  static float rf(uint32_t a) { return RF32(a); }
  static void w8(uint32_t a, uint32_t v) { W8(a, v); }
  static void w32(uint32_t a, uint32_t v) { W32(a, v); }
  static void wf(uint32_t a, float v) { WF32(a, v); }
};

// Lane i of v in all four lanes.
template <int I>
inline __m128 splat(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I));
}

// The two ways a body written once over an accessor runs: straight to host memory, or through
// the checked helpers (uncached mirror, hardware window, the edge of the address space). A
// body takes a run at a guest address and reads and writes floats at byte offsets in it.
struct PlainAccess {
  struct Run {
    uint8_t* h;
    float rf(uint32_t off) const { return plain_rf32(h + off); }
    void wf(uint32_t off, float v) const { plain_wf32(h + off, v); }
  };
  static Run run(uint32_t a) { return {host_ptr(a)}; }
};
struct CheckedAccess {
  struct Run {
    uint32_t a;
    float rf(uint32_t off) const { return RF32(a + off); }
    void wf(uint32_t off, float v) const { WF32(a + off, v); }
  };
  static Run run(uint32_t a) { return {a}; }
};

template <class Body>
[[gnu::noinline, gnu::cold]] void run_checked(Body body) {
  body(CheckedAccess{});
}
// Runs `body(PlainAccess{})` when every run [addr, addr + len) is plain memory, otherwise
// `body(CheckedAccess{})` out of line. Bodies capture only the context and read their
// addresses from it: a closure of several addresses gets its stores merged into one wide
// load that defeats store forwarding from the caller's register writes.
template <class Body, class... A>
inline void with_access(Body body, uint32_t len, A... addrs) {
  if (__builtin_expect((plain_range(addrs, len) && ...), 1)) return body(PlainAccess{});
  run_checked(body);
}
