// Matrices as the guest stores them: rows of four big-endian words. In plain memory a matrix moves
// as one block; elsewhere (the hardware window) word by word, as the guest's stores would.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/guest.h"

namespace mtx_detail {
template <int Rows>
struct MatrixWords {
  uint32_t w[Rows * 4];
};

template <int Rows>
MatrixWords<Rows> matrix_words(const float (&m)[Rows][4]) {
  MatrixWords<Rows> b;
  for (int k = 0; k < Rows * 4; ++k)
    b.w[k] = __builtin_bswap32(std::bit_cast<uint32_t>(m[k / 4][k % 4]));
  return b;
}

template <int Rows>
void store_matrix_words(uint32_t a, const MatrixWords<Rows>& b) {
  if (plain_range(a, sizeof b.w)) {
    std::memcpy(host_ptr(a), b.w, sizeof b.w);
    return;
  }
  for (int k = 0; k < Rows * 4; ++k) W32(a + 4 * k, __builtin_bswap32(b.w[k]));
}
}  // namespace mtx_detail
